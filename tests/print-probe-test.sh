#!/bin/sh
# ortel-probe print against Ghostscript: the fixture's printout checked by
# ps-check.sh (page 1 kept as a picture), and bad input: no description,
# a full disk, a reader that goes away early.
# Usage: print-probe-test.sh PROBE DATA SCREENSHOTS
set -u
probe=$1 data=$2 shots=$3
here=$(dirname "$0")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export TZ=UTC HOME=$tmp
mkdir "$tmp/lib"
mkdir -p "$shots"
cp "$data/dsc/router-full.DSC" "$tmp/lib/"
args="--libpath $tmp/lib --sysinfo $data/sysinfo/r4100-dial.txt --config $data/cfg/router-full.cfg"
failed=0
fail() { echo "print-probe-test: $*"; failed=1; }

"$probe" print $args --clock "2026-12-14 12:00:00" >"$tmp/doc.ps" || fail "print failed"
"$here/ps-check.sh" "$tmp/doc.ps" --text "Configuration of gw-berlin" --text "Basic settings - LAN" \
  --text "DHCP server" --text "Addresses in the pool: 32" --text "Page 1 - Ortelcraft 1.00.0020 - Mon Dec 14 12:00:00 2026" \
  --pixel "56,81=191,0,255" --png "$shots/printout-router-full-page1.png" || failed=1
# The same document twice with a fixed clock.
"$probe" print $args --clock "2026-12-14 12:00:00" | cmp -s - "$tmp/doc.ps" || fail "two runs differ"

# No description: exit 1, the message, no output.
"$probe" print --libpath "$tmp/none" --sysinfo "$data/sysinfo/r4100-dial.txt" --config "$data/cfg/router-full.cfg" \
  >"$tmp/out" 2>"$tmp/err"
[ $? = 1 ] || fail "no description: not exit 1"
[ -s "$tmp/out" ] && fail "no description: output written"
grep -q "No description file for ORTEL R4100, firmware version 4.21." "$tmp/err" || fail "no description: $(cat "$tmp/err")"
grep -qx "Library folder searched: $tmp/none" "$tmp/err" || fail "no description, no folder: $(cat "$tmp/err")"

# A full disk and a reader that stops early are write errors, not signals.
"$probe" print $args >/dev/full 2>"$tmp/err"
[ $? = 1 ] || fail "/dev/full: not exit 1"
grep -q "write error" "$tmp/err" || fail "/dev/full: $(cat "$tmp/err")"
# (A printout far larger than a pipe holds, so the reader is gone before
# the writer is done.)
mkdir "$tmp/big"
{ echo 'VERSION "ORTEL R4100 4.2"'; echo 'SECTION Many, Sliders'
  awk 'BEGIN { for (i = 1; i <= 20000; i++) printf "NUMERIC_SLIDER 1.%d\nDESCRIPTION \"Slider %d\"\n\n", i, i }'
} >"$tmp/big/BIG.DSC"
status=$( { "$probe" print --libpath "$tmp/big" --sysinfo "$data/sysinfo/r4100-dial.txt" \
  --config "$data/cfg/router-full.cfg" 2>/dev/null; echo $? >"$tmp/status"; } | head -c 100 >/dev/null; cat "$tmp/status")
[ "$status" = 1 ] || fail "| head -c 100: exit status $status"
exit $failed
