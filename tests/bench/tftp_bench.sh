#!/bin/bash
# TFTP benchmark on the test LAN (run through tests/net/testnet.sh): reads of
# 128 KiB and writes of 4 MiB and 32 MiB through tftpd-hpa at block sizes 512,
# 1024 and 1436, by ortel-probe (our client), the tftp-hpa client (512 only:
# it has no block size option) and curl, in the same run.  Each figure is
# the best of $RUNS runs, in seconds; every transfer is checked with cmp.
# Last, the CPU time that waiting 3 s for a silent device costs.
#
#   tests/net/testnet.sh -- tests/bench/tftp_bench.sh BUILD/bin
set -eu
bin="${1:?usage: $0 BUILD_BIN_DIR}"
probe="$bin/ortel-probe"
RUNS="${RUNS:-3}"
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

# best TIME of RUNS runs of "$@"; CHECK is run after each and must succeed.
best() {
  local check="$1"; shift
  local b="" t
  for _ in $(seq "$RUNS"); do
    rm -f "$srv"/up* "$work/out"
    local s e
    s=$(date +%s%N)
    if ! "$@" >/dev/null 2>"$work/err"; then echo "fail"; return; fi
    e=$(date +%s%N)
    # servers may close the file a moment after their last ACK
    for _ in $(seq 50); do eval "$check" && break; sleep 0.02; done
    eval "$check" || { echo "bad"; return; }
    t=$(( (e - s) / 1000 ))
    if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
  done
  printf '%d.%03d' $((b / 1000000)) $(((b / 1000) % 1000))
}

ratio() {  # ours other -> other/ours, "-" when either is missing
  case "$1$2" in *fail*|*bad*|*-*) echo "-"; return ;; esac
  awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0) printf "%.2f", b / a; else print "-" }'
}

printf '%-10s %6s %9s %9s %9s %12s %9s\n' transfer blksize ortel tftp-hpa curl tftp-hpa/ort curl/ort
for size in 512 1024 1436; do
  ours=$(best 'cmp -s "$work/out" "$srv/r128k"' "$probe" tftp-get "$host" r128k "$work/out" --blksize $size)
  hpa="-"
  [ $size = 512 ] && hpa=$(best 'cmp -s "$work/out" "$srv/r128k"' tftp -m binary "$host" -c get r128k "$work/out")
  crl=$(best 'cmp -s "$work/out" "$srv/r128k"' curl -s --tftp-blksize $size -o "$work/out" "tftp://$host/r128k")
  printf '%-10s %6s %9s %9s %9s %12s %9s\n' "read 128K" $size "$ours" "$hpa" "$crl" "$(ratio "$ours" "$hpa")" "$(ratio "$ours" "$crl")"
  for w in w4m w32m; do
    ours=$(best "cmp -s \"\$work/$w\" \"\$srv/up\"" "$probe" tftp-put "$host" up "$work/$w" --blksize $size)
    hpa="-"
    [ $size = 512 ] && hpa=$(best "cmp -s \"\$work/$w\" \"\$srv/up\"" tftp -m binary "$host" -c put "$work/$w" up)
    crl=$(best "cmp -s \"\$work/$w\" \"\$srv/up\"" curl -s --tftp-blksize $size -T "$work/$w" "tftp://$host/up")
    sz=${w#w}
    printf '%-10s %6s %9s %9s %9s %12s %9s\n' "write ${sz^^}" $size "$ours" "$hpa" "$crl" "$(ratio "$ours" "$hpa")" "$(ratio "$ours" "$crl")"
  done
done
echo "(fail: the client refused or failed; a write of 32 MiB at 512 needs 65537 blocks, more than a 16-bit block number counts)"

# Waiting for a device that never answers: 3 s of 200 ms waits.
TIMEFORMAT='%R %U %S'
{ time "$probe" tftp-get 192.0.2.250 sysinfo "$work/none" --timeout 3 >/dev/null 2>&1 || true; } 2>"$work/t"
read -r real user sys < "$work/t"
echo "silent device, 3 s time-out: ${real}s elapsed, ${user}s user, ${sys}s system CPU"
