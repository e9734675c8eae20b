#!/bin/sh
# Lists the program's module state: every mutable variable at namespace
# scope, class static or function-local static in the libraries of BUILD
# (default: build), as "source file<TAB>variable", sorted.
#
#     module-state.sh [BUILD]       the list, from the objects' symbol tables
#     module-state.sh --normalize   the same form for "object<TAB>symbol" lines
#                                   on standard input (older lists)
#
# The list depends on the source alone, not on one compiler's symbols:
# constants, tables and what the compiler makes itself (guard variables,
# vtables, typeinfo, TLS helpers, the standard library's own statics) are
# left out; a variable is named without the anonymous namespace, ABI tags,
# template arguments, parameter types and the suffixes optimisers add
# (".lto_priv.0", ".constprop.0", ...), so "State()::state" stands for the
# static in every instance of State.  tests/module_state.txt names each
# entry and says why it is there; the module_state test fails when the two
# differ.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)

# The normalising part, shared by both uses.  Input: "object<TAB>symbol",
# where object is "library/name.o" (library without "lib", "_x" for the
# widget half) or already a source path.  The source files of the tree come
# first, one "folder<TAB>base name<TAB>path" a line, from the file "sources".
normalize='
function Name(s) {
    # What optimisers append to a symbol.
    while (match(s, /\.(lto_priv|constprop|isra|part|llvm|cold|localalias)(\.[0-9]+)*$/) || match(s, /\.[0-9]+$/))
        s = substr(s, 1, RSTART - 1)
    gsub(/\[abi:[^]]*\]/, "", s)
    gsub(/\(anonymous namespace\)::/, "", s)
    while (gsub(/<[^<>]*>/, "", s))
        ;
    # Parameter lists become "()", and the qualifiers after them go.
    while (gsub(/\([^()]*\)/, "\001", s))
        ;
    gsub(/\001( (const|volatile|&|&&))*/, "()", s)
    gsub(/\{lambda\(\)#[0-9]+\}/, "{lambda}", s)
    gsub(/\$_[0-9]+/, "{lambda}", s)
    return s
}
function Compiled(s) {
    if (s ~ /^(guard variable for|vtable for|VTT for|construction vtable for|typeinfo|TLS init function|TLS wrapper function|reference temporary|DW\.ref\.|\.L|_GLOBAL_|__)/)
        return 1
    if (s ~ /^(std|__gnu_cxx|__cxxabiv1)::/)
        return 1
    # __PRETTY_FUNCTION__ and the like, kept in a function.
    return s ~ /::__[A-Za-z_]*$/
}
function Source(object,    folder, base) {
    if (object !~ /^[A-Za-z0-9_]+\/[^\/]+\.o$/)
        return object
    folder = object; sub(/\/.*/, "", folder); sub(/^ortel_/, "", folder); sub(/_x$/, "", folder)
    base = object; sub(/^[^\/]*\//, "", base); sub(/\.o$/, "", base)
    return (folder SUBSEP base) in path ? path[folder, base] : folder "/" base
}
FILENAME == "sources" { if ($1 SUBSEP $2 in path) path[$1, $2] = $1 "/" $2; else path[$1, $2] = $3; next }
{
    symbol = $2
    sub(/^\.hidden /, "", symbol)
    if (Compiled(symbol))
        next
    print Source($1) "\t" Name(symbol)
}'

# "folder<TAB>base<TAB>path" for each source file (the path only where the
# base name is unique in its folder).
sources()
{
    for dir in "$src"/*/CMakeLists.txt; do
        dir=${dir%/CMakeLists.txt}
        folder=${dir##*/}
        (cd "$src" && find "$folder" -name '*.cpp' -printf "$folder\t%f\t%p\n")
    done
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sources > "$scratch/sources"

if [ "${1:-}" = --normalize ]; then
    (cd "$scratch" && awk -F'\t' -v OFS='\t' "$normalize" sources -) | LC_ALL=C sort -u
    exit 0
fi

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
            # then "addr flags section<TAB>size name" per symbol.  Writable
            # data only, in whatever sections the compiler split it into.
            /^[^ \t]+\.o: +file format/ { object = $0; sub(/: .*/, "", object); next }
            {
                n = split($1, head, " ")
                section = head[n]
                if (section ~ /^\.data\.rel\.ro/ || section !~ /^(\.(bss|data|tbss|tdata|sbss|sdata|lbss|ldata)(\..*)?|\*COM\*)$/)
                    next
                if ($1 !~ / O / && section !~ /^\.t(bss|data)/)
                    next
                symbol = $2
                sub(/^[0-9a-f]+ +/, "", symbol)
                print lib "/" object "\t" symbol
            }'
done > "$scratch/symbols"
(cd "$scratch" && awk -F'\t' -v OFS='\t' "$normalize" sources symbols) | LC_ALL=C sort -u
