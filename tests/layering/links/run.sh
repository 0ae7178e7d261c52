#!/usr/bin/env bash
# The link check (tools/check_links.sh) names a lower room that uses an upper one it does not link and a
# program that holds the symbols of a room it must not link, on the fixture libraries of this folder; then
# it passes on the rooms and programs of the build.
#
# Usage: run.sh FIXTURE_LIST BUILD_LIST
set -u
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../../tools/check_links.sh"
fail=0
out=$("$check" "$1"); rc=$?
if [ $rc -ne 1 ]; then echo "the bad fixture gave exit status $rc, not 1"; fail=1; fi
if ! diff -u "$here/expected_bad.txt" <(printf '%s\n' "$out"); then echo "the bad fixture's report differs"; fail=1; fi
if ! out=$("$check" "$2"); then
  echo "the build's rooms or programs break the order:"; echo "$out"; fail=1
fi
[ $fail -eq 0 ] && echo "link check: the bad fixture is named, the build's rooms and programs pass"
exit $fail
