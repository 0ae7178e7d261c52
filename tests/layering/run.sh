#!/usr/bin/env bash
# The layering check passes on a tree whose rooms only look down and names every wrong include of one
# that does not, file and line; then it passes on the project itself.
set -u
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../tools/check_layers.sh"
fail=0
if ! out=$("$check" "$here/good"); then
  echo "the good tree was refused:"; echo "$out"; fail=1
fi
out=$("$check" "$here/bad"); rc=$?
if [ $rc -ne 1 ]; then echo "the bad tree gave exit status $rc, not 1"; fail=1; fi
if ! diff -u "$here/expected_bad.txt" <(printf '%s\n' "$out"); then echo "the bad tree's report differs"; fail=1; fi
if ! out=$("$check" "$here/../.."); then
  echo "the project includes upward:"; echo "$out"; fail=1
fi
[ $fail -eq 0 ] && echo "layering check: good tree passes, bad tree names its 7 includes and its circle, project passes"
exit $fail
