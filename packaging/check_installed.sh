#!/usr/bin/env bash
# The installed package, unpacked into a scratch root (dpkg -x qdx71r_*.deb ROOT), run from there: the
# programs' versions, a data file made and checked, every manual page rendered by man, the desktop entry
# validated, and the main program in a terminal (tmux, 80 x 25) showing F1 help from the installed help file.
# Usage: packaging/check_installed.sh ROOT
set -euo pipefail
root=$(cd "$1" && pwd)
bin=$root/usr/bin
work=$(mktemp -d)
socket=$work/tmux.sock
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME" "$work/A" "$work/C"
cd "$work"

fail() {
  echo "installed package: $*" >&2
  exit 1
}

# Versions and a data file made and checked by the installed programs.
"$bin/qdx71r" --version | grep -q '^qdx71r ' || fail "qdx71r --version says nothing"
"$bin/qdxprn" --version | grep -q '^qdxprn ' || fail "qdxprn --version says nothing"
"$bin/qdxtool" new 800 X.810 && "$bin/qdxtool" check X.810 || fail "qdxtool new 800 X.810 && qdxtool check X.810"

# Every installed manual page renders, without a warning.
pages=("$root"/usr/share/man/man1/*.1.gz)
[ ${#pages[@]} -eq 4 ] || fail "${#pages[@]} manual pages, not 4"
for page in "${pages[@]}"; do
  MANWIDTH=80 MANPAGER=cat man -l "$page" >page.txt 2>page.err || fail "man -l $page failed"
  [ -s page.txt ] || fail "man -l $page shows nothing"
  [ ! -s page.err ] || fail "man -l $page warns: $(cat page.err)"
done

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/qdx71r.desktop" || fail "the desktop entry is not valid"
fi

# The main program in a terminal; at first start it copies the installed help file to A:\QDX71R, and F1
# on the home screen shows that help.
cat >machine.ini <<EOF
[drives]
A = $work/A
C = $work/C
[display]
adapter = colour
EOF
screen() { tmux -S "$socket" capture-pane -p -t qdx; }
wait_for() {
  for _ in $(seq 1 300); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed \"$1\":"$'\n'"$(screen)"
}
tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 25 -s qdx \
  "cd '$work/A' && exec env QDX71R_MACHINE='$work/machine.ini' TERM=xterm-256color '$bin/qdx71r'"
wait_for "Press any key to start."
tmux -S "$socket" send-keys -t qdx Enter
wait_for "Space,F2:Select  F12:Menu"
tmux -S "$socket" send-keys -t qdx F1
wait_for "< System Information >═"
wait_for "F1:Help Index  F12:Abort  Esc:Main"
cmp -s "$root/usr/share/qdx71r/QDX71R.HLP" "$work/A/QDX71R/QDX71R.HLP" ||
  fail "the help shown is not the installed help file"
echo "installed package: qdx71r, qdxprn, qdxtool new and check, ${#pages[@]} manual pages, F1 help in a terminal"
