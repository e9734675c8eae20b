#!/bin/sh
# make demo: Ortelcraft on a private test LAN with three simulated devices of
# the sample types, so that everything can be tried without a real device.
#
#   scripts/demo.sh BINDIR SHAREDIR
#
#   192.0.2.11  new-r3100   an ORTEL R3100 fresh from the factory: the search
#                           at start finds it and offers its setup wizard
#                           (give it the address 192.0.2.101)
#   192.0.2.12  gw-office   an ORTEL R3100, configured, no password
#   192.0.2.13  phone-box   an ORTEL A240, configured, password "demo"
#
# The LAN is made of network namespaces (tests/net/testnet.sh), which needs
# root.  The program runs with a scratch HOME, so your own ~/.ortelcraft is
# neither read nor written.  When the program ends (quit, or killed by any
# signal), or the terminal hangs up, the simulated devices, the namespaces
# and the scratch files go with it.
set -eu
bin=$(cd "${1:?usage: $0 BINDIR SHAREDIR}" && pwd)
share=$(cd "${2:?usage: $0 BINDIR SHAREDIR}" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)

if [ "${ORTEL_DEMO_INSIDE:-}" != 1 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "make demo needs root for its private test LAN of network namespaces: run it as root (sudo make demo)." >&2
    exit 2
  fi
  [ -n "${DISPLAY:-}" ] || { echo "make demo needs an X display (DISPLAY is not set)." >&2; exit 2; }
  export ORTEL_DEMO_INSIDE=1
  exec "$here/tests/net/testnet.sh" --devices 3 -- "$0" "$bin" "$share"
fi

# On the PC of the test LAN.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ortelcraft-demo.XXXXXX")
pids=""
cleanup() {
  status=$?
  trap - EXIT HUP INT QUIT TERM
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  for pid in $pids; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
  exit "$status"
}
trap cleanup EXIT
# A closed terminal (HUP) cleans up like Ctrl+C.
trap 'exit 129' HUP
trap 'exit 130' INT TERM
trap 'exit 131' QUIT

device() {  # K SAMPLE [OPTIONS]
  k=$1 sample=$2
  shift 2
  eval ns=\$ORTEL_NET_DEV$k addr=\$ORTEL_NET_DEV${k}_ADDR
  mkdir -p "$scratch/device$k"
  ip netns exec "$ns" "$bin/ortel-devsim" --state "$scratch/device$k" --sample "$sample" --ip "$addr" \
    --reply-from-destination "$@" 2>>"$scratch/devices.log" &
  pids="$pids $!"
}
device 1 r3100-factory
device 2 r3100
device 3 a240 --password demo
for k in 1 2 3; do
  i=0
  until [ -e "$scratch/device$k/ready" ] || [ $i -ge 100 ]; do i=$((i + 1)); sleep 0.05; done
done

mkdir -p "$scratch/home"
printf 'WARNSIMPLE 0\nUSERLEVEL 1\nLANSEARCHTIMEOUT 2\n' > "$scratch/home/.ortelcraft"
echo "Ortelcraft demo: three simulated devices on 192.0.2.0/24; the A240's password is \"demo\"."
status=0
HOME="$scratch/home" XAPPLRESDIR="$share/" "$bin/ortelcraft" || status=$?
exit $status
