#!/bin/sh
# Renders each manual page given and fails on any warning: groff -man -ww -z and mandoc -Tlint, whichever
# are installed. Exits 77 (the test is skipped) when neither is.
# Usage: man/check_pages.sh PAGE...
have_groff=0
have_mandoc=0
command -v groff >/dev/null 2>&1 && have_groff=1
command -v mandoc >/dev/null 2>&1 && have_mandoc=1
if [ "$have_groff" = 0 ] && [ "$have_mandoc" = 0 ]; then
  echo "check_pages: neither groff nor mandoc is installed; the manual pages are not checked" >&2
  exit 77
fi
[ "$#" -gt 0 ] || { echo "usage: check_pages.sh PAGE..." >&2; exit 2; }

status=0
for page in "$@"; do
  if [ ! -r "$page" ]; then
    echo "$page: cannot be read" >&2
    status=1
    continue
  fi
  if [ "$have_groff" = 1 ]; then
    out=$(LC_ALL=C groff -man -ww -z "$page" 2>&1)
    if [ -n "$out" ]; then
      printf '%s\n' "$out" >&2
      status=1
    fi
  fi
  if [ "$have_mandoc" = 1 ]; then
    # -W warning: errors and warnings; style remarks are not failures.
    out=$(mandoc -Tlint -W warning "$page" 2>&1)
    if [ -n "$out" ]; then
      printf '%s\n' "$out" >&2
      status=1
    fi
  fi
done
[ "$status" = 0 ] && echo "check_pages: $# pages render without warnings"
exit "$status"
