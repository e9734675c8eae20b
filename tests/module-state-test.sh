#!/bin/sh
# The module-state listing and check against a fixture with every kind of
# module state (tests/data/module-state/state.cpp): each compiler named on
# the command line that is installed builds it with several flag sets, and
# every build must list the same variables; the check must pass with the
# right list, in either line form, and fail on a variable that is added
# without a line or a line whose variable is gone.
#
#     module-state-test.sh COMPILER...
set -eu
here=$(cd "$(dirname "$0")" && pwd)
fixture=$here/data/module-state/state.cpp
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cat > "$tmp/expected" <<'LIST'
fixture/state.cpp	Cache::entries
fixture/state.cpp	Counter::Count()::count
fixture/state.cpp	Depth
fixture/state.cpp	Label
fixture/state.cpp	LastName()::last
fixture/state.cpp	NextNumber()::next
fixture/state.cpp	NextNumber()::{lambda}::operator()()::calls
fixture/state.cpp	Slot()::value
fixture/state.cpp	counter
fixture/state.cpp	fixture::Hits
fixture/state.cpp	names
LIST

# build DIR COMPILER FLAGS...: the fixture as the library libortel_fixture.a.
build()
{
    dir=$1
    shift
    mkdir -p "$dir"
    "$@" -std=c++20 -c "$fixture" -o "$dir/state.cpp.o" && ar rc "$dir/libortel_fixture.a" "$dir/state.cpp.o"
}

# Each compiler once, however it is named.
compilers=$(for c in "$@"; do p=$(command -v "$c" 2>/dev/null) && readlink -f "$p"; done | awk '!seen[$0]++')
n=0
for cxx in $compilers; do
    for flags in "-O2" "-O0 -fdata-sections -fPIC -fno-threadsafe-statics"; do
        n=$((n + 1))
        # shellcheck disable=SC2086
        build "$tmp/b$n" "$cxx" $flags || { fail "$cxx $flags: the fixture did not build"; continue; }
        "$here/../scripts/module-state.sh" "$tmp/b$n" > "$tmp/actual"
        diff -u "$tmp/expected" "$tmp/actual" || fail "$cxx $flags: listing differs"
    done
done
[ "$n" -gt 0 ] || { echo "FAIL: none of the compilers $* is installed" >&2; exit 1; }
cxx=$(echo "$compilers" | head -n 1)

# The check: a list as objdump names the variables (the older form), the
# same with a stale line, and a build with one more variable.
cat > "$tmp/list" <<'LIST'
# comment lines and blank lines are skipped

ortel_fixture/state.cpp.o	(anonymous namespace)::Cache::entries
ortel_fixture/state.cpp.o	Counter::Count() const::count
ortel_fixture/state.cpp.o	Depth
ortel_fixture/state.cpp.o	Label[abi:cxx11]
ortel_fixture/state.cpp.o	LastName[abi:cxx11]()::last[abi:cxx11]
ortel_fixture/state.cpp.o	NextNumber(int)::next
ortel_fixture/state.cpp.o	NextNumber(int)::{lambda(int)#1}::operator()(int) const::calls
ortel_fixture/state.cpp.o	(anonymous namespace)::Slot<int>()::value
ortel_fixture/state.cpp.o	(anonymous namespace)::Slot<long>()::value
ortel_fixture/state.cpp.o	(anonymous namespace)::counter.lto_priv.0
ortel_fixture/state.cpp.o	fixture::Hits
fixture/state.cpp	names
LIST
{ cat "$tmp/list"; printf 'ortel_fixture/state.cpp.o\t(anonymous namespace)::gone\n'; } > "$tmp/stale"
build "$tmp/extra" "$cxx" -O2 -DORTEL_FIXTURE_EXTRA

"$here/module-state-check.sh" "$tmp/b1" "$tmp/list" > "$tmp/out" 2>&1 || { cat "$tmp/out"; fail "check refused the right list"; }
if "$here/module-state-check.sh" "$tmp/b1" "$tmp/stale" > "$tmp/out" 2>&1; then
    fail "check passed a list with a variable that is gone"
elif ! grep -q '^-fixture/state.cpp	gone$' "$tmp/out"; then
    cat "$tmp/out"; fail "check did not name the variable that is gone"
fi
if "$here/module-state-check.sh" "$tmp/extra" "$tmp/list" > "$tmp/out" 2>&1; then
    fail "check passed a new variable without a line"
elif ! grep -q '^+fixture/state.cpp	Extra$' "$tmp/out"; then
    cat "$tmp/out"; fail "check did not name the new variable"
fi

[ "$failures" -eq 0 ] || exit 1
echo "module-state listing alike over $n builds; the check catches new and gone variables"
