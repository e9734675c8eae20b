#!/bin/sh
# Installs the Debian packages that building, running and testing need,
# skipping whatever is already there.  Usage: scripts/deps.sh build|run|demo|test
set -e
build="cmake g++ make pkg-config libmotif-dev libxpm-dev libxt-dev libx11-dev libxft-dev xfonts-base libsecret-1-dev"
run="$build"
# The TFTP tests run real servers inside network namespaces (iproute2):
# tftpd-hpa and atftpd; the benchmark compares with the tftp-hpa client and curl.
net="iproute2 tftpd-hpa tftp-hpa curl libwrap0 libpcre2-8-0"
# The start-up tests run the program in a network namespace of its own
# (unshare) and measure an Xft font (fonts-dejavu-core).
# The configuration benchmark clicks through XTest itself (libxtst-dev).
# The credential store is tested against gnome-keyring on a private D-Bus.
keyring="dbus gnome-keyring libsecret-tools"
# The display tests that need a window manager (its close button, focus,
# placement) run the small openbox on their Xvfb.
wm="openbox"
test="$build libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xdotool libxtst-dev x11-apps imagemagick clang libclang-rt-14-dev locales fonts-dejavu-core util-linux $net $keyring $wm lrzsz ghostscript psutils"
# make demo: the program on a test LAN of network namespaces.
demo="$run iproute2"
# atftpd conflicts with tftpd-hpa as a package, so it is unpacked here instead.
atftpd_dir=/opt/ortelcraft-test/atftpd
mode="${1:-test}"
case "$mode" in
  build) want=$build ;;
  run) want=$run ;;
  demo) want=$demo ;;
  test) want=$test ;;
  *) echo "usage: $0 build|run|demo|test" >&2; exit 2 ;;
esac
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

missing=""
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  $sudo apt-get update -qq || true
  # Server packages must not start their daemons on this machine's
  # interfaces: the tests start their own inside namespaces.
  policy=""
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee /usr/sbin/policy-rc.d >/dev/null
    $sudo chmod 755 /usr/sbin/policy-rc.d
    policy=1
  fi
  status=0
  $sudo apt-get install -y -qq --no-install-recommends $missing || status=$?
  [ -n "$policy" ] && $sudo rm -f /usr/sbin/policy-rc.d
  [ $status = 0 ] || exit $status
  case "$missing" in
    *tftpd-hpa*)
      # In case a service manager started it anyway: stop it and keep it off.
      if command -v systemctl >/dev/null 2>&1 && [ -d /run/systemd/system ]; then
        $sudo systemctl disable --now tftpd-hpa >/dev/null 2>&1 || true
      fi
      [ -x /etc/init.d/tftpd-hpa ] && $sudo /etc/init.d/tftpd-hpa stop >/dev/null 2>&1 || true
      $sudo update-rc.d tftpd-hpa disable >/dev/null 2>&1 || true
      ;;
  esac
fi

if [ "$mode" = test ] && [ ! -x "$atftpd_dir/usr/sbin/atftpd" ] && ! [ -x /usr/sbin/atftpd ]; then
  tmp=$(mktemp -d)
  chmod 755 "$tmp"
  (cd "$tmp" && { apt-get download atftpd >/dev/null 2>&1 || { $sudo apt-get update -qq; apt-get download atftpd; }; })
  $sudo mkdir -p "$atftpd_dir"
  $sudo dpkg-deb -x "$tmp"/atftpd_*.deb "$atftpd_dir"
  rm -rf "$tmp"
fi
