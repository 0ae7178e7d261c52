#!/usr/bin/env bash
# Runs every fuzz target built in BUILD/fuzz for SECONDS each (default 20), several at once (JOBS, default
# the number of processors), each from a copy of its seed corpus fuzz/corpus/NAME. New inputs stay in
# that copy; an input that finds something is kept in BUILD/fuzz-findings/NAME/ with the log, and the
# script fails.
#   fuzz/run.sh BUILD [SECONDS] [JOBS] [NAME...]
set -euo pipefail
build=$(cd "${1:?usage: fuzz/run.sh BUILD [SECONDS] [JOBS] [NAME...]}" && pwd)
seconds=${2:-20}
jobs=${3:-$(nproc)}
shift $(( $# < 3 ? $# : 3 ))
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/qdxfuzz-XXXXXX)
trap 'rm -rf "$work"' EXIT

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for program in "$build"/fuzz/*_fuzz; do names+=("$(basename "$program" _fuzz)"); done
fi

run_one() {
  local name=$1 program="$build/fuzz/$1_fuzz"
  mkdir -p "$work/$name/corpus" "$work/$name/found"
  cp "$here/corpus/$name"/* "$work/$name/corpus/"
  # The targets change the current directory: every path given is absolute.
  if "$program" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
      -artifact_prefix="$work/$name/found/" "$work/$name/corpus" >"$work/$name/log" 2>&1; then
    local runs cov
    runs=$(grep -a 'stat::number_of_executed_units' "$work/$name/log" | awk '{print $2}')
    cov=$(grep -aoE 'cov: [0-9]+' "$work/$name/log" | tail -1)
    echo "$name: $runs inputs in ${seconds}s, $cov, no finding"
  else
    mkdir -p "$build/fuzz-findings/$name"
    cp "$work/$name/found"/* "$build/fuzz-findings/$name/" 2>/dev/null || true
    cp "$work/$name/log" "$build/fuzz-findings/$name/log"
    grep -a -A40 -E '==== finding|ERROR: ' "$work/$name/log" | head -60
    echo "$name: FINDING, the input is kept in $build/fuzz-findings/$name/"
    return 1
  fi
}

failed=0
running=0
for name in "${names[@]}"; do
  run_one "$name" > "$work/$name.out" 2>&1 &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=$((failed + 1))
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=$((failed + 1))
  running=$((running - 1))
done
for name in "${names[@]}"; do cat "$work/$name.out"; done
echo "fuzz: $(( ${#names[@]} - failed )) passed, $failed failed"
[ "$failed" -eq 0 ]
