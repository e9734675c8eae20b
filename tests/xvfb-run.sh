#!/bin/sh
# Runs one test program against an Xvfb server of its own, never the
# developer's display.  Usage: xvfb-run.sh PROGRAM [ARGS...]
set -u
fifo_dir=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$fifo_dir"' EXIT INT TERM
mkfifo "$fifo_dir/fd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo_dir/fd" 2>"$fifo_dir/xvfb.log" &
xvfb=$!
read -r num <"$fifo_dir/fd" || { echo "Xvfb did not start:" >&2; cat "$fifo_dir/xvfb.log" >&2; exit 1; }
# The benchmarks read the server's processor time.
XVFB_PID=$xvfb DISPLAY=":$num" "$@"
rc=$?
exit $rc
