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
# The devices answer at the address their configuration gives them, and
# after a firmware upload (SHAREDIR/firmware holds an image for each type)
# they restart and report the firmware they were sent.
#
# The LAN is made of network namespaces (tests/net/testnet.sh), which needs
# root.  The program runs with a scratch HOME, so your own ~/.ortelcraft is
# neither read nor written.  When the program ends (quit, or killed by any
# signal), when the demo gets a HUP, INT or TERM, or the terminal hangs up,
# the simulated devices, the namespaces and the scratch files go with it.
# A demo killed with KILL cannot clean up: the next one removes what it
# left (its namespaces, the processes in them and its scratch folder), as
# recorded in /run/ortelcraft-demo.
#
# ORTEL_DEMO_COMMAND, when set, is run by sh on the demo's PC in place of
# the program (tests), with HOME, XAPPLRESDIR and ORTEL_DEMO_SCRATCH set.
set -eu
bin=$(cd "${1:?usage: $0 BINDIR SHAREDIR}" && pwd)
share=$(cd "${2:?usage: $0 BINDIR SHAREDIR}" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
records=/run/ortelcraft-demo

# Whether the process runs (a child that ended and was not yet waited for
# does not).
running() {
  state=$(sed -n 's/.*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# Removes what demos killed with KILL left: each record is named by the
# demo's top process and holds its scratch folder.  A demo whose process
# still runs (as this script or the LAN script it became) is left alone.
sweep() {
  [ -d "$records" ] || return 0
  for record in "$records"/*; do
    [ -f "$record" ] || continue
    top=${record##*/}
    case "$top" in ''|*[!0-9]*) continue ;; esac
    if running "$top" && tr '\0' ' ' < "/proc/$top/cmdline" 2>/dev/null | grep -Eq 'demo\.sh|testnet\.sh'; then
      continue
    fi
    for ns in $(ip netns list 2>/dev/null | sed -n "s/^\\(ortel-$top-[^ ]*\\).*/\\1/p"); do
      for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
      ip netns del "$ns" 2>/dev/null || true
    done
    scratch=$(head -n 1 "$record")
    case "$scratch" in
      /*/ortelcraft-demo.*) rm -rf "$scratch" ;;
    esac
    rm -f "$record"
  done
}

if [ "${ORTEL_DEMO_INSIDE:-}" != 1 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "make demo needs root for its private test LAN of network namespaces: run it as root (sudo make demo)." >&2
    exit 2
  fi
  [ -n "${DISPLAY:-}" ] || [ -n "${ORTEL_DEMO_COMMAND:-}" ] ||
    { echo "make demo needs an X display (DISPLAY is not set)." >&2; exit 2; }
  sweep
  mkdir -p "$records"
  : > "$records/$$"
  # The LAN script takes this process (its namespaces are named after it)
  # and removes the record once they are gone.
  export ORTEL_DEMO_INSIDE=1 ORTEL_NET_RECORD="$records/$$"
  exec "$here/tests/net/testnet.sh" --devices 3 -- "$0" "$bin" "$share"
fi

# On the PC of the test LAN.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ortelcraft-demo.XXXXXX")
[ -z "${ORTEL_NET_RECORD:-}" ] || echo "$scratch" > "$ORTEL_NET_RECORD"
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
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 131' QUIT

device() {  # K SAMPLE [OPTIONS]
  k=$1 sample=$2
  shift 2
  eval ns=\$ORTEL_NET_DEV$k addr=\$ORTEL_NET_DEV${k}_ADDR
  mkdir -p "$scratch/device$k"
  # Reached where its configuration puts it, as a real device; a firmware
  # upload restarts it (a few seconds without an answer).
  ip netns exec "$ns" "$bin/ortel-devsim" --state "$scratch/device$k" --sample "$sample" --ip "$addr" \
    --reply-from-destination --own-address --take-address eth0 --silent-after-firmware 3 \
    "$@" 2>>"$scratch/devices.log" &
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
# The firmware upload offers the demo's images.
printf 'WARNSIMPLE 0\nUSERLEVEL 1\nLANSEARCHTIMEOUT 2\nUPXPATH "%s"\n' "$share/firmware" \
  > "$scratch/home/.ortelcraft"
echo "Ortelcraft demo: three simulated devices on 192.0.2.0/24; the A240's password is \"demo\"."
echo "Firmware images to upload: $share/firmware"
# The program runs in the background, so that a signal to this script is
# taken at once; it ends with the demo.
if [ -n "${ORTEL_DEMO_COMMAND:-}" ]; then
  HOME="$scratch/home" XAPPLRESDIR="$share/" ORTEL_DEMO_SCRATCH="$scratch" sh -c "$ORTEL_DEMO_COMMAND" &
else
  HOME="$scratch/home" XAPPLRESDIR="$share/" "$bin/ortelcraft" &
fi
program=$!
pids="$program $pids"
wait "$program"
