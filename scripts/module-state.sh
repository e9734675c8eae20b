#!/bin/sh
# Lists the program's module state: every mutable variable at namespace
# scope, class static or function-local static in the libraries of BUILD
# (default: build), as "library/object<TAB>variable", sorted.  Constants, tables
# and compiler bookkeeping (guard variables, vtables, typeinfo) are left
# out.  tests/module_state.txt names each entry and says why it is there;
# the module_state test fails when the two differ.
set -eu
build=${1:-build}
if ! ls "$build"/libortel_*.a >/dev/null 2>&1; then
    echo "module-state: no libortel_*.a in $build" >&2
    exit 1
fi
for lib in "$build"/libortel_*.a; do
    name=$(basename "$lib" .a)
    name=${name#lib}
    objdump -t -C "$lib" 2>/dev/null |
        awk -v lib="$name" -F'\t' '
            # objdump -t: a "name.o:     file format ..." line per member,
            # then "addr flags section<TAB>size name" per symbol
            /^[^ \t]+\.o: +file format/ { object = $0; sub(/: .*/, "", object); next }
            {
                split($1, head, " ")
                section = head[length(head)]
                if (section !~ /^\.(bss|data|data\.rel|data\.rel\.local|tbss|tdata)$/)
                    next
                if ($1 !~ / O / && section !~ /^\.t(bss|data)$/)
                    next
                symbol = $2
                sub(/^[0-9a-f]+ +/, "", symbol)
                sub(/^\.hidden /, "", symbol)
                if (symbol ~ /^(guard variable for|vtable for|typeinfo|DW\.ref\.)/)
                    next
                print lib "/" object "\t" symbol
            }'
done | LC_ALL=C sort -u
