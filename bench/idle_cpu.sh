#!/usr/bin/env bash
# CPU used by qdx71r while it waits for a key: at the title screen, then at the home screen. Runs the built
# program in tmux at 80 x 25 for a few seconds at each and reads its user and system time from /proc.
# Usage: bench/idle_cpu.sh [build-dir] [seconds]
set -euo pipefail
build=${1:-build}
seconds=${2:-5}
program=$(cd "$build" && pwd)/qdx71r
work=$(mktemp -d)
trap 'tmux -S "$work/s" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/A" "$work/C"
printf '[drives]\nA = %s/A\nC = %s/C\n' "$work" "$work" >"$work/machine.ini"
tmux -S "$work/s" -f /dev/null new-session -d -x 80 -y 25 -s bench \
  "cd '$work/A' && exec env QDX71R_MACHINE='$work/machine.ini' TERM=xterm-256color '$program'"
pid=$(tmux -S "$work/s" display-message -p -t bench '#{pane_pid}')
hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
wait_text() {
  for _ in $(seq 200); do
    tmux -S "$work/s" capture-pane -p -t bench | grep -q "$1" && return 0
    sleep 0.05
  done
  echo "did not see: $1" >&2
  exit 1
}
measure() {
  local before after
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" -v what="$1" \
    'BEGIN { printf "%-14s %.3f%% of one core (%d ticks of 1/%d s in %d s)\n", what, 100 * t / hz / s, t, hz, s }'
}
wait_text "Press any key to start."
measure "title screen"
tmux -S "$work/s" send-keys -t bench Enter
sleep 0.5
measure "home screen"
