#!/bin/sh
# Runs a command in a network namespace of its own that has nothing but the
# loopback interface (up), so that it can find no LAN and reach nothing
# outside.  Usage: loopback-only.sh -- COMMAND [ARG...].  Needs root.
set -eu
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || { echo "usage: $0 -- COMMAND [ARG...]" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "$0: needs root for network namespaces" >&2; exit 2; }
# The test checks that it runs in another namespace than this one.
ORTEL_NET_OUTER_NS=$(stat -L -c %i /proc/self/ns/net)
export ORTEL_NET_OUTER_NS
exec unshare --net -- sh -c 'ip link set lo up && ORTEL_NET_LOOPBACK_ONLY=1 exec "$@"' sh "$@"
