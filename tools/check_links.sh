#!/usr/bin/env bash
# Checks the built libraries of the rooms and the programs against the room order, by their symbols:
#   - a room's library uses (nm: undefined) only symbols that it defines itself or that a room it links
#     defines, directly or through the rooms those link;
#   - a program holds (nm: defined) no symbol that a room it must not link defines.
# Prints one line for each wrong use and exits 1 when there is one, 2 when the list cannot be read.
#
# Usage: tools/check_links.sh LIST
# LIST has one line for each room and program (the build writes build/room_links.txt):
#   room NAME ARCHIVE [ROOM ...]     the room's static library and the rooms it links
#   program NAME FILE [ROOM ...]     a built program and the rooms whose symbols it must not hold
# Only strong definitions count (nm types B D G R S T, global); inline functions and templates are defined
# weakly in every object that uses them and belong to no room.
set -u
list=${1:?usage: check_links.sh LIST}
[ -r "$list" ] || { echo "check_links: cannot read $list" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# nm's defined strong global symbols of FILE, one a line, sorted.
strong_symbols() { nm -g --defined-only "$1" 2>/dev/null | awk 'NF >= 3 && $2 ~ /^[BDGRST]$/ { print $3 }' | LC_ALL=C sort -u; }

declare -A archive links forbidden program_file
rooms=()
programs=()
while read -r kind name file rest; do
  case "$kind" in
    room) rooms+=("$name"); archive[$name]=$file; links[$name]=$rest ;;
    program) programs+=("$name"); program_file[$name]=$file; forbidden[$name]=$rest ;;
    ''|'#'*) ;;
    *) echo "check_links: $list: unknown line kind '$kind'" >&2; exit 2 ;;
  esac
done < "$list"

for room in "${rooms[@]}"; do
  [ -r "${archive[$room]}" ] || { echo "check_links: no library ${archive[$room]} of room $room" >&2; exit 2; }
  strong_symbols "${archive[$room]}" > "$work/defined.$room"
  # Every symbol a room defines at all (weakly too) is one it need not find elsewhere.
  nm -g --defined-only "${archive[$room]}" 2>/dev/null | awk 'NF >= 3 { print $3 }' | LC_ALL=C sort -u > "$work/own.$room"
  nm -g --undefined-only "${archive[$room]}" 2>/dev/null | awk 'NF >= 2 { print $NF }' | LC_ALL=C sort -u |
    LC_ALL=C comm -23 - "$work/own.$room" > "$work/used.$room"
done
# The symbol -> room table of every strong definition.
for room in "${rooms[@]}"; do awk -v r="$room" '{ print $1 " " r }' "$work/defined.$room"; done |
  LC_ALL=C sort -k1,1 > "$work/owners"

# The rooms that `room` links, directly or through the rooms it links.
reach() {
  local -A seen=()
  local todo=(${links[$1]}) r
  while [ ${#todo[@]} -gt 0 ]; do
    r=${todo[0]}; todo=("${todo[@]:1}")
    [ -n "${seen[$r]:-}" ] && continue
    seen[$r]=1
    todo+=(${links[$r]:-})
  done
  echo "${!seen[@]}"
}

bad=0
for room in "${rooms[@]}"; do
  allowed=" $room $(reach "$room") "
  while read -r symbol owner; do
    case "$allowed" in *" $owner "*) continue ;; esac
    echo "room $room uses $(echo "$symbol" | c++filt) of room $owner, which it does not link"
    bad=1
  done < <(LC_ALL=C join "$work/used.$room" "$work/owners")
done

for prog in "${programs[@]}"; do
  file=${program_file[$prog]}
  [ -r "$file" ] || { echo "check_links: no program $file" >&2; exit 2; }
  strong_symbols "$file" > "$work/program"
  for room in ${forbidden[$prog]}; do
    [ -r "$work/defined.$room" ] || { echo "check_links: $prog: no room $room in the list" >&2; exit 2; }
    found=$(LC_ALL=C comm -12 "$work/program" "$work/defined.$room")
    [ -z "$found" ] && continue
    count=$(printf '%s\n' "$found" | wc -l)
    echo "program $prog holds $count symbols of room $room, such as $(printf '%s\n' "$found" | head -1 | c++filt)"
    bad=1
  done
done
exit $bad
