#!/bin/sh
# Fails when the module state of the libraries in BUILD differs from the
# annotated list in tests/module_state.txt: a new mutable variable at
# namespace scope (or static in a function or class) has to be listed there
# with its reason, and one that is gone has to be struck off.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1
expected=$(mktemp)
actual=$(mktemp)
trap 'rm -f "$expected" "$actual"' EXIT
grep -v '^#' "$here/module_state.txt" | grep -v '^$' | cut -f1,2 | LC_ALL=C sort -u > "$expected"
"$here/../scripts/module-state.sh" "$build" > "$actual"
if ! diff -u "$expected" "$actual"; then
    echo "module state differs from tests/module_state.txt (+ new, - gone); list each variable with its reason" >&2
    exit 1
fi
echo "$(wc -l < "$actual") variables of module state, each listed with its reason"
