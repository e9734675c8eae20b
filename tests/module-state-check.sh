#!/bin/sh
# Fails when the module state of the libraries in BUILD differs from the
# annotated list in tests/module_state.txt (or LIST): a new mutable variable
# at namespace scope (or static in a function or class) has to be listed
# there with its reason, and one that is gone has to be struck off.  Both
# sides are compared by source file and variable name, whatever form the
# list's lines have (see scripts/module-state.sh).
#
#     module-state-check.sh BUILD [LIST]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1
list=${2:-$here/module_state.txt}
expected=$(mktemp)
actual=$(mktemp)
trap 'rm -f "$expected" "$actual"' EXIT
grep -v '^#' "$list" | grep -v '^$' | cut -f1,2 | "$here/../scripts/module-state.sh" --normalize > "$expected"
"$here/../scripts/module-state.sh" "$build" > "$actual"
if ! diff -u "$expected" "$actual"; then
    echo "module state differs from $(basename "$list") (+ new, - gone); list each variable with its reason" >&2
    exit 1
fi
echo "$(wc -l < "$actual") variables of module state, each listed with its reason"
