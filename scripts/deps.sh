#!/bin/sh
# Installs the Debian packages that building, running and testing need,
# skipping whatever is already there.  Usage: scripts/deps.sh build|run|test
set -e
build="cmake g++ make pkg-config libmotif-dev libxpm-dev libxt-dev libx11-dev xfonts-base libsecret-1-dev"
run="$build"
test="$build libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xdotool x11-apps imagemagick clang libclang-rt-14-dev locales dbus gnome-keyring libsecret-tools"
case "${1:-test}" in
  build) want=$build ;;
  run) want=$run ;;
  test) want=$test ;;
  *) echo "usage: $0 build|run|test" >&2; exit 2 ;;
esac
missing=""
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq || true
$sudo apt-get install -y -qq --no-install-recommends $missing
