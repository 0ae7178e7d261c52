#!/usr/bin/env bash
# Checks that every source file under src/ includes only headers of its own room or of rooms below it.
# The rooms from the bottom up (rooms on one line are side by side and do not include each other):
#   pc < state < image < files, print, radio < ui < editors, link, help, file_screens < shell, plan < companion
#   < programs
# The programs are sim/, tool/ and every *_main.cpp. Inside a room no file includes itself round a circle
# (a.h includes b.h, which includes a.h, directly or through others). Prints "file:line: ..." for each wrong
# include and exits 1 when there is one.
#
# Usage: tools/check_layers.sh [ROOT]   (ROOT holds src/; default: the checkout this script is in)
set -u
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root" || exit 2
[ -d src ] || { echo "check_layers: no src/ folder in $root" >&2; exit 2; }

find src -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort | awk '
  BEGIN {
    n = split("pc:0 state:1 image:2 files:3 print:3 radio:3 ui:4 editors:5 link:5 help:5 file_screens:5 shell:6 plan:6 companion:7 sim:8 tool:8", pairs, " ")
    for (i = 1; i <= n; ++i) { split(pairs[i], kv, ":"); rank[kv[1]] = kv[2] }
    bad = 0
  }
  function room_of(path,   parts) {
    split(path, parts, "/")
    return parts[2]
  }
  {
    file = $0
    from = room_of(file)
    if (!(from in rank)) { printf "%s: a folder that is no room of the order\n", file; bad = 1; next }
    from_rank = (file ~ /_main\.cpp$/) ? 8 : rank[from]
    line_no = 0
    while ((getline text < file) > 0) {
      ++line_no
      if (text !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
      target = text
      sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", target)
      sub(/".*$/, "", target)
      if (target !~ /\//) continue
      split(target, tp, "/")
      to = tp[1]
      if (!(to in rank)) continue
      if (to == from) {
        ++edges[file]
        edge[file, edges[file]] = "src/" target
        edge_line[file, edges[file]] = line_no
        continue
      }
      if (rank[to] < from_rank) continue
      how = rank[to] == from_rank ? "a room beside its own" : "a room above its own"
      printf "%s:%d: includes \"%s\", %s (%s includes only rooms below %s)\n", file, line_no, target, how, from, from
      bad = 1
    }
    close(file)
  }
  # Depth first from every file in name order; a file met again while it is on the path closes a circle,
  # reported once, at the include that closes it.
  function visit(f,   i, to, j, circle) {
    state[f] = 1
    path[++depth] = f
    for (i = 1; i <= edges[f]; ++i) {
      to = edge[f, i]
      if (state[to] == 1) {
        circle = to
        for (j = depth; j >= 1 && path[j] != to; --j) ;
        for (++j; j <= depth; ++j) circle = circle " -> " path[j]
        circle = circle " -> " to
        printf "%s:%d: includes \"%s\" round a circle: %s\n", f, edge_line[f, i], substr(to, 5), circle
        bad = 1
      } else if (state[to] == 0 && (to in files)) {
        visit(to)
      }
    }
    --depth
    state[f] = 2
  }
  { files[$0] = 1; order[++count] = $0 }
  END {
    depth = 0
    for (k = 1; k <= count; ++k) if (state[order[k]] == 0) visit(order[k])
    exit bad
  }
'
