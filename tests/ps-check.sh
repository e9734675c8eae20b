#!/bin/sh
# Checks a PostScript document of the printout with Ghostscript.
# Usage: ps-check.sh DOC [--text TEXT]... [--pixel X,Y=R,G,B]... [--png FILE]
#   - renders it to the null device: no PostScript error;
#   - every page's bounding box lies inside 566 x 790;
#   - the number of pages rendered = the "%%Page:" lines = the trailer's count,
#     and the comments come in order (header, prolog, pages, trailer, EOF);
#   - page 2 (when there is one) renders alone, cut out by psselect;
#   - each TEXT is found in the text Ghostscript extracts;
#   - each pixel of page 1 at 72 dpi (X, Y from the top left of an A4 page)
#     has the colour R,G,B;
#   - --png keeps page 1 as a picture.
# Prints one line for each failure and exits 1 when there was one.
set -u
doc=$1
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "ps-check: $doc: $*"; failed=1; }
gsq() { gs -q -dSAFER -dNOPAUSE -dBATCH -sPAPERSIZE=a4 "$@"; }

gsq -sDEVICE=nullpage "$doc" >"$tmp/null.out" 2>&1 || fail "Ghostscript error: $(head -3 "$tmp/null.out")"
grep -q "Error" "$tmp/null.out" && fail "Ghostscript error: $(grep Error "$tmp/null.out" | head -1)"

# Bounding boxes, one per page.
gsq -sDEVICE=bbox "$doc" 2>"$tmp/bbox" >/dev/null
pages=$(grep -c '^%%BoundingBox:' "$tmp/bbox")
awk '/^%%BoundingBox:/ { if ($2 < 0 || $3 < 0 || $4 > 566 || $5 > 790) { print "box " $0; bad = 1 } } END { exit bad }' \
  "$tmp/bbox" || fail "a page's box lies outside 566 x 790: $(grep '^%%BoundingBox' "$tmp/bbox" | tr '\n' ' ')"

# Page count three ways, and the order of the comments.
marks=$(grep -c '^%%Page: ' "$doc")
trailer=$(sed -n 's/^%%Pages: \([0-9][0-9]*\)$/\1/p' "$doc" | tail -1)
[ "$pages" = "$marks" ] || fail "$pages pages rendered, $marks %%Page: lines"
[ "$trailer" = "$marks" ] || fail "the trailer counts $trailer pages, $marks %%Page: lines"
order=$(grep -E '^%(!PS-Adobe|%(EndComments|BeginProlog|EndProlog|Page:|Trailer|EOF))' "$doc" | sed 's/ .*//' | uniq |
  tr '\n' ' ')
case "$order" in
  "%!PS-Adobe-2.0 %%EndComments %%BeginProlog %%EndProlog %%Page: %%Trailer %%EOF ") ;;
  *) fail "comments out of order: $order" ;;
esac
n=1
grep '^%%Page: ' "$doc" | while read -r _ a b; do
  [ "$a" = "$n" ] && [ "$b" = "$n" ] || { echo "ps-check: $doc: page $n numbered $a $b"; exit 1; }
  n=$((n + 1))
done || failed=1

if [ "$marks" -ge 2 ]; then
  psselect -q -p2 "$doc" "$tmp/page2.ps" 2>/dev/null || fail "psselect cannot cut out page 2"
  gsq -sDEVICE=nullpage "$tmp/page2.ps" >"$tmp/p2.out" 2>&1 || fail "page 2 alone does not render"
  grep -q "Error" "$tmp/p2.out" && fail "page 2 alone: $(grep Error "$tmp/p2.out" | head -1)"
fi

gsq -sDEVICE=txtwrite -sOutputFile="$tmp/text" "$doc" >/dev/null 2>&1
gsq -sDEVICE=ppmraw -r72 -dFirstPage=1 -dLastPage=1 -sOutputFile="$tmp/page1.ppm" "$doc" >/dev/null 2>&1
while [ $# -gt 0 ]; do
  case "$1" in
    --text)
      grep -qF -- "$2" "$tmp/text" || fail "text not found: $2"
      shift 2 ;;
    --pixel)
      xy=${2%%=*} want=${2#*=}
      got=$(convert "$tmp/page1.ppm" -format "%[fx:int(255*u.p{$xy}.r)],%[fx:int(255*u.p{$xy}.g)],%[fx:int(255*u.p{$xy}.b)]" info: 2>/dev/null)
      [ "$got" = "$want" ] || fail "pixel $xy is $got, not $want"
      shift 2 ;;
    --png)
      convert "$tmp/page1.ppm" "$2" 2>/dev/null || fail "cannot write $2"
      shift 2 ;;
    *) fail "unknown option $1"; shift ;;
  esac
done
exit $failed
