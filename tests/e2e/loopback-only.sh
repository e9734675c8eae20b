#!/bin/sh
# Runs a command in a network namespace of its own whose only interface is
# the loopback, so that nothing the command sends (a broadcast search, for
# instance) can leave it.  Usage: loopback-only.sh PROGRAM [ARGS...]
set -u
if [ "${ORTEL_LOOPBACK_ONLY:-}" != 1 ]; then
  export ORTEL_LOOPBACK_ONLY=1
  # As root a plain network namespace; else one inside a user namespace.
  if unshare -n true 2>/dev/null; then
    exec unshare -n "$0" "$@"
  elif unshare -rn true 2>/dev/null; then
    exec unshare -rn "$0" "$@"
  fi
  echo "$0: cannot make a network namespace (unshare -n)" >&2
  exit 1
fi
ip link set lo up 2>/dev/null || true
exec "$@"
