#!/bin/sh
# Runs every test program of BUILD whole, its tests in shuffled order
# (GTEST_SHUFFLE=1), once for each SEED, so that a test that passes only
# after another one fails here.  The programs come from
# BUILD/shuffled-programs.txt (written by tests/CMakeLists.txt); those marked
# serial run alone after the others, as ctest runs them.
# Usage: shuffled.sh [-j JOBS] [-l all|core|unit] BUILD SEED...
#   -l core: only the programs that need neither display nor network;
#   -l unit: of those, only the ones that may run beside others (not the
#            console and transfer programs that ctest runs alone).
set -u

# One run, as the script calls itself: --one BUILD NAME SEED ENVIRONMENT
# COMMAND; its output goes to a log of its own and one line
# "PASS|FAIL name seed seconds" to the output.  Each run has a temporary
# folder of its own, and each seed a screenshot folder, so that runs beside
# each other (or another checkout's tests) never share a fixed file name.
if [ "${1:-}" = --one ]; then
  build=$2 name=$3 seed=$4 env=$5 command=$6
  log=$build/shuffled-logs/$name.seed$seed.log
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/ortel-shuffled-XXXXXX")
  chmod 1777 "$tmp"  # as /tmp: a test may run its program as another user
  start=$(date +%s%N)
  # shellcheck disable=SC2086  # the environment and command are word lists
  shots=$build/shuffled-logs/screenshots.seed$seed
  mkdir -p "$shots"
  (cd "$build/tests" && exec env TMPDIR="$tmp" TEST_TMPDIR="$tmp/" \
     GTEST_SHUFFLE=1 GTEST_RANDOM_SEED="$seed" $env ORTEL_SCREENSHOTS="$shots" $command) >"$log" 2>&1
  rc=$?
  rm -rf "$tmp"
  tenths=$((($(date +%s%N) - start) / 100000000))
  seconds=$((tenths / 10)).$((tenths % 10))
  if [ $rc = 0 ]; then
    printf 'PASS %-32s seed %s %7s s\n' "$name" "$seed" "$seconds"
  else
    printf 'FAIL %-32s seed %s %7s s  (log: %s)\n' "$name" "$seed" "$seconds" "$log"
  fi
  exit 0
fi

jobs=2
level=all
while getopts j:l: opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    l) level=$OPTARG ;;
    *) echo "usage: $0 [-j JOBS] [-l all|core|unit] BUILD SEED..." >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || { echo "usage: $0 [-j JOBS] [-l all|core|unit] BUILD SEED..." >&2; exit 2; }
build=$(cd "$1" && pwd)
shift
seeds=$*
list=$build/shuffled-programs.txt
[ -r "$list" ] || { echo "$0: no $list (configure and build first)" >&2; exit 2; }
rm -rf "$build/shuffled-logs"
mkdir -p "$build/shuffled-logs"
results=$build/shuffled-logs/results

# The runs of one kind (parallel or serial), seed by seed, so that one
# program seldom runs twice at a time: NUL-separated arguments of --one,
# five to a run.
runs() {
  for seed in $seeds; do
    while IFS="|" read -r name serial env command; do
      [ "$serial" = "$1" ] || continue
      if [ "$level" != all ] && { [ -n "$env" ] || [ "${command#"$build"}" = "$command" ]; }; then
        continue  # a display (environment) or a wrapper (network, keyring)
      fi
      [ "$level" = unit ] && [ "$serial" = serial ] && continue
      printf '%s\0%s\0%s\0%s\0%s\0' "$build" "$name" "$seed" "$env" "$command"
    done <"$list"
  done
}

start=$(date +%s)
: >"$results"
runs parallel | xargs -0 -r -n 5 -P "$jobs" "$0" --one | tee -a "$results"
runs serial | xargs -0 -r -n 5 -P 1 "$0" --one | tee -a "$results"
total=$(($(date +%s) - start))
failed=$(grep -c '^FAIL' "$results")
echo "$(wc -l <"$results") shuffled runs (seeds $seeds) in $total s, $failed failed"
[ "$failed" = 0 ]
