#!/bin/sh
# Builds a small test LAN out of network namespaces, runs a command on its
# "PC" and removes everything afterwards, also when it is hung up,
# interrupted or ended (HUP, INT, QUIT, TERM): the command gets a TERM and
# some seconds to end and clean up after itself, then whatever still runs
# in the namespaces is killed.  Nothing is sent on the machine's own
# interfaces: every host of the LAN lives in a namespace of its own.
#
#   testnet.sh [--devices N] [--second-lan] -- COMMAND [ARG...]
#
# LAN A (192.0.2.0/24): the PC's eth0 is 192.0.2.1; device K (1..N) has eth0
# with 192.0.2.(10+K) and a second address 192.0.2.(100+K).
# --second-lan adds LAN B (198.51.100.0/24): the PC's eth1 is 198.51.100.1
# and device 1 gets eth1 with 198.51.100.11, so that it answers a search on
# both interfaces.
# The command runs inside the PC namespace with these variables set:
#   ORTEL_NET_PC, ORTEL_NET_PC_ADDR, ORTEL_NET_DEVICES,
#   ORTEL_NET_DEV<K>, ORTEL_NET_DEV<K>_ADDR, ORTEL_NET_DEV<K>_ALT,
#   ORTEL_NET_LAN_B (1 or 0), ORTEL_NET_DEV1_ADDR_B.
# Start a server on device K with: ip netns exec "$ORTEL_NET_DEV<K>" ...
# The namespaces are named "ortel-PID-..." with this script's process id.
# ORTEL_NET_RECORD, when set, names a file removed once they are gone.
set -eu

devices=1
lanb=0
while [ $# -gt 0 ]; do
  case "$1" in
    --devices) devices="$2"; shift 2 ;;
    --second-lan) lanb=1; shift ;;
    --) shift; break ;;
    *) echo "usage: $0 [--devices N] [--second-lan] -- COMMAND [ARG...]" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "$0: no command" >&2; exit 2; }
case "$devices" in ''|*[!0-9]*) echo "$0: bad device count" >&2; exit 2 ;; esac
[ "$devices" -ge 1 ] && [ "$devices" -le 50 ] || { echo "$0: 1 to 50 devices" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "$0: needs root for network namespaces" >&2; exit 2; }

id="ortel-$$"
sw="$id-sw"
pc="$id-pc"
spaces=""

child=""

# Whether the process runs (a child that ended and was not yet waited for
# does not).
running() {
  state=$(sed -n 's/.*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

cleanup() {
  status=$?
  trap - EXIT HUP INT QUIT TERM
  if [ -n "$child" ]; then
    # The command ends first, so that it can clean up after itself.
    if running "$child"; then
      kill -TERM "$child" 2>/dev/null || true
      i=0
      while running "$child" && [ $i -lt 100 ]; do i=$((i + 1)); sleep 0.1; done
      kill -KILL "$child" 2>/dev/null || true
    fi
    wait "$child" 2>/dev/null || true
  fi
  for ns in $spaces; do
    # End what is still running in our namespaces (servers the command left).
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
  done
  for ns in $spaces; do ip netns del "$ns" 2>/dev/null || true; done
  [ -z "${ORTEL_NET_RECORD:-}" ] || rm -f "$ORTEL_NET_RECORD"
  exit $status
}
trap cleanup EXIT
# A closed terminal (HUP) cleans up like Ctrl+C.
trap 'exit 129' HUP
trap 'exit 130' INT TERM
trap 'exit 131' QUIT

newns() {
  ip netns add "$1"
  spaces="$spaces $1"
  ip -n "$1" link set lo up
  ip netns exec "$1" sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1 >/dev/null 2>&1 || true
}

# host namespace, its interface name, the bridge, the switch port name, address/prefix...
plug() {
  host="$1"; ifname="$2"; bridge="$3"; port="$4"; shift 4
  ip link add "$ifname" netns "$host" type veth peer name "$port" netns "$sw"
  ip -n "$sw" link set "$port" master "$bridge"
  ip -n "$sw" link set "$port" up
  for a in "$@"; do ip -n "$host" addr add "$a" broadcast + dev "$ifname"; done
  ip -n "$host" link set "$ifname" up
}

newns "$sw"
ip -n "$sw" link add brA type bridge stp_state 0 forward_delay 0
ip -n "$sw" link set brA up
if [ "$lanb" = 1 ]; then
  ip -n "$sw" link add brB type bridge stp_state 0 forward_delay 0
  ip -n "$sw" link set brB up
fi

newns "$pc"
plug "$pc" eth0 brA a-pc 192.0.2.1/24
[ "$lanb" = 1 ] && plug "$pc" eth1 brB b-pc 198.51.100.1/24
# A device may answer on LAN B from its LAN A address.
ip netns exec "$pc" sh -c 'for f in /proc/sys/net/ipv4/conf/*/rp_filter; do echo 0 > "$f"; done'

export ORTEL_NET_PC="$pc" ORTEL_NET_PC_ADDR=192.0.2.1 ORTEL_NET_DEVICES="$devices" ORTEL_NET_LAN_B="$lanb"
k=1
while [ "$k" -le "$devices" ]; do
  ns="$id-d$k"
  newns "$ns"
  plug "$ns" eth0 brA "a-d$k" "192.0.2.$((10 + k))/24" "192.0.2.$((100 + k))/24"
  export "ORTEL_NET_DEV$k=$ns" "ORTEL_NET_DEV${k}_ADDR=192.0.2.$((10 + k))" "ORTEL_NET_DEV${k}_ALT=192.0.2.$((100 + k))"
  k=$((k + 1))
done
if [ "$lanb" = 1 ]; then
  plug "$id-d1" eth1 brB b-d1 198.51.100.11/24
  export ORTEL_NET_DEV1_ADDR_B=198.51.100.11
fi

# The first packets need ARP; make sure the LAN carries before the command.
i=0
until ip netns exec "$pc" ping -c1 -W1 192.0.2.11 >/dev/null 2>&1 || [ $i -ge 20 ] || ! command -v ping >/dev/null; do
  i=$((i + 1)); sleep 0.1
done

# The command runs in the background, with this script's standard input,
# so that a signal to this script is taken at once (a shell takes a trapped
# signal only after the command in the foreground has ended).
set +e
exec 3<&0
ip netns exec "$pc" "$@" 0<&3 3<&- &
child=$!
exec 3<&-
wait "$child"
