#!/bin/sh
# Runs one test program against an Xvfb server of its own, never the
# developer's display.  Usage: xvfb-run.sh PROGRAM [ARGS...]
#
# With ORTEL_XVFB_SHARED_SOCKET=1 the server takes a display number whose
# socket file no other server has (from 200 on): for tests whose clients
# run in other network namespaces, which reach the server through that
# file alone.  (A server in another namespace that takes the same number
# from -displayfd would replace the file and remove it when it ends.)
#
# The program gets the server's process id in XVFB_PID: the benchmarks
# count the server's processor time.
set -u
fifo_dir=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$fifo_dir"' EXIT INT TERM
if [ "${ORTEL_XVFB_SHARED_SOCKET:-}" = 1 ]; then
  num=$((200 + $$ % 500))
  while [ -e "/tmp/.X11-unix/X$num" ] || [ -e "/tmp/.X$num-lock" ]; do num=$((num + 1)); done
  Xvfb ":$num" -screen 0 1280x1024x24 -nolisten tcp -noreset 2>"$fifo_dir/xvfb.log" &
  xvfb=$!
  i=0
  until [ -S "/tmp/.X11-unix/X$num" ] || [ $i -ge 100 ]; do i=$((i + 1)); sleep 0.1; done
  [ -S "/tmp/.X11-unix/X$num" ] || { echo "Xvfb did not start:" >&2; cat "$fifo_dir/xvfb.log" >&2; exit 1; }
else
  mkfifo "$fifo_dir/fd"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo_dir/fd" 2>"$fifo_dir/xvfb.log" &
  xvfb=$!
  read -r num <"$fifo_dir/fd" || { echo "Xvfb did not start:" >&2; cat "$fifo_dir/xvfb.log" >&2; exit 1; }
fi
XVFB_PID=$xvfb DISPLAY=":$num" "$@"
rc=$?
exit $rc
