#!/bin/bash
# TFTP benchmark on the test LAN (run through tests/net/testnet.sh): reads of
# 128 KiB and writes of 4 MiB and 32 MiB through tftpd-hpa at block sizes 512,
# 1024 and 1436, by ortel-probe (our client), the tftp-hpa client (512 only:
# it has no block size option) and curl, in the same run.  Our client and
# each other client take turns, $RUNS pairs each; it prints the medians and
# spreads of the times in seconds and of the pairs' ratios; every transfer
# is checked with cmp.
# Last, the CPU time that waiting 3 s for a silent device costs.
#
#   tests/net/testnet.sh -- tests/bench/tftp_bench.sh BUILD/bin
set -eu
bin="${1:?usage: $0 BUILD_BIN_DIR}"
probe="$bin/ortel-probe"
RUNS="${RUNS:-5}"
[ -n "${ORTEL_NET_DEV1:-}" ] || { echo "$0: run me through tests/net/testnet.sh" >&2; exit 2; }
host="$ORTEL_NET_DEV1_ADDR"

work=$(mktemp -d /tmp/ortel-bench-XXXXXX)
srv="$work/srv"
mkdir -p "$srv"
chmod 777 "$srv"
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
head -c $((128 * 1024)) /dev/urandom > "$srv/r128k"
head -c $((4 * 1024 * 1024)) /dev/urandom > "$work/w4m"
head -c $((32 * 1024 * 1024)) /dev/urandom > "$work/w32m"
chmod 666 "$srv/r128k"

ip netns exec "$ORTEL_NET_DEV1" /usr/sbin/in.tftpd -L -u root -c -p -s "$srv" -a 0.0.0.0:69 &
server=$!
for _ in $(seq 100); do grep -q ':0045 ' /proc/$server/net/udp 2>/dev/null && break; sleep 0.05; done

# One run of "$@" in microseconds, "fail" or "bad"; CHECK is run after it
# and must succeed.
once() {
  local check="$1"; shift
  rm -f "$srv"/up* "$work/out"
  local s e
  s=$(date +%s%N)
  if ! "$@" >/dev/null 2>"$work/err"; then echo "fail"; return; fi
  e=$(date +%s%N)
  # servers may close the file a moment after their last ACK
  for _ in $(seq 50); do eval "$check" && break; sleep 0.02; done
  eval "$check" || { echo "bad"; return; }
  echo $(( (e - s) / 1000 ))
}

# "median [least-most]" of numbers, with the printf format given.
spread() {
  local fmt="$1"; shift
  printf '%s\n' "$@" | sort -g | awk -v f="$fmt" '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf f " [" f "-" f "]", m, v[1], v[NR] }'
}

# A transfer by our client beside each other client given, RUNS times in
# pairs (ours first in odd runs, second in even ones); prints our median
# time and per other client its median time and the median [spread] of the
# pairs' ratios other/ours.  Arguments: TITLE BLKSIZE CHECK, then the
# commands as NAME=... strings split on '|'.
pairs() {
  local title="$1" size="$2" check="$3"; shift 3
  local ourcmd="$1"; shift
  local -a ourt=()
  local -A times=() ratios=()
  local i name cmd t o other ourfail=""
  for i in $(seq "$RUNS"); do
    for other in "$@"; do
      name=${other%%=*}; cmd=${other#*=}
      if [ $((i % 2)) = 1 ]; then
        o=$(once "$check" $ourcmd); t=$(once "$check" $cmd)
      else
        t=$(once "$check" $cmd); o=$(once "$check" $ourcmd)
      fi
      case "$o" in fail|bad) ourfail="$o" ;; *) ourt+=("$o") ;; esac
      case "$t" in
        fail|bad) times[$name]="$t" ;;
        *) [ "${times[$name]:-}" = fail ] || [ "${times[$name]:-}" = bad ] || {
             times[$name]="${times[$name]:-} $(awk -v t="$t" 'BEGIN { printf "%.6f", t / 1e6 }')"
             case "$o" in fail|bad) ;; *)
               ratios[$name]="${ratios[$name]:-} $(awk -v a="$o" -v b="$t" 'BEGIN { printf "%.4f", b / a }')" ;;
             esac; } ;;
      esac
    done
  done
  local ours="$ourfail"
  [ -n "$ours" ] || ours="$(spread '%.3f' $(for t in "${ourt[@]}"; do awk -v t="$t" 'BEGIN { printf "%.6f\n", t / 1e6 }'; done)) s"
  printf '%-10s %6s ortel %s' "$title" "$size" "$ours"
  for other in "$@"; do
    name=${other%%=*}
    case "${times[$name]:-}" in
      fail|bad) printf '; %s %s' "$name" "${times[$name]}" ;;
      *) printf '; %s %s s' "$name" "$(spread '%.3f' ${times[$name]})"
         [ -n "$ourfail" ] || printf ', %s/ortel %s' "$name" "$(spread '%.2f' ${ratios[$name]})" ;;
    esac
  done
  printf '\n'
}

echo "Each client beside ours in $RUNS alternating pairs: median [least-most] seconds, ratios pair by pair"
for size in 512 1024 1436; do
  check='cmp -s "$work/out" "$srv/r128k"'
  others=("curl=curl -s --tftp-blksize $size -o $work/out tftp://$host/r128k")
  [ $size = 512 ] && others=("tftp-hpa=tftp -m binary $host -c get r128k $work/out" "${others[@]}")
  pairs "read 128K" $size "$check" "$probe tftp-get $host r128k $work/out --blksize $size" "${others[@]}"
  for w in w4m w32m; do
    check="cmp -s \"\$work/$w\" \"\$srv/up\""
    others=("curl=curl -s --tftp-blksize $size -T $work/$w tftp://$host/up")
    [ $size = 512 ] && others=("tftp-hpa=tftp -m binary $host -c put $work/$w up" "${others[@]}")
    sz=${w#w}
    pairs "write ${sz^^}" $size "$check" "$probe tftp-put $host up $work/$w --blksize $size" "${others[@]}"
  done
done
echo "(fail: the client refused or failed; a write of 32 MiB at 512 needs 65537 blocks, more than a 16-bit block number counts)"

# Waiting for a device that never answers: 3 s of 200 ms waits.
TIMEFORMAT='%R %U %S'
{ time "$probe" tftp-get 192.0.2.250 sysinfo "$work/none" --timeout 3 >/dev/null 2>&1 || true; } 2>"$work/t"
read -r real user sys < "$work/t"
echo "silent device, 3 s time-out: ${real}s elapsed, ${user}s user, ${sys}s system CPU"
