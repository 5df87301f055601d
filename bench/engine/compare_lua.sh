#!/usr/bin/env bash
# Runs each program with qvscript and with lua5.4 in pairs (A B A B ...) and
# prints the median time of each, their ratio, and the median of the ratios
# of the pairs. Each program runs for about
# a second, so start-up is noise. The time is the CPU time the process used
# (perf's task-clock) when perf is installed, which a busy shared machine
# disturbs far less than the wall clock; otherwise the wall clock.
# Build qvscript in Release for this.
# Usage: compare_lua.sh PATH/TO/qvscript [pairs, default 5]
set -euo pipefail
qvscript=${1:?usage: compare_lua.sh PATH/TO/qvscript [pairs]}
pairs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
printf '%-12s %10s %10s %8s %8s\n' program qv_ms lua_ms ratio paired
for pas in "$here"/programs/*.pas; do
  name=$(basename "$pas" .pas)
  lua="$here/programs/$name.lua"
  a=$("$qvscript" run "$pas" --steps 0); b=$(lua5.4 "$lua")
  [ "$a" = "$b" ] || { echo "$name: outputs differ: '$a' vs '$b'" >&2; exit 1; }
  qv_times=(); lua_times=()
  for ((k = 0; k < pairs; k++)); do
    qv_times+=("$(millis "$qvscript" run "$pas" --steps 0)")
    lua_times+=("$(millis lua5.4 "$lua")")
  done
  qv=$(printf '%s\n' "${qv_times[@]}" | median)
  lu=$(printf '%s\n' "${lua_times[@]}" | median)
  ratio=$(awk -v q="$qv" -v l="$lu" 'BEGIN { if (l < 1) l = 1; printf "%.2f", q / l }')
  # The median of each pair's own ratio: a burst of load slows both runs of a pair alike.
  paired=$(for ((k = 0; k < pairs; k++)); do
    awk -v q="${qv_times[k]}" -v l="${lua_times[k]}" 'BEGIN { if (l < 1) l = 1; printf "%.4f\n", q / l }'
  done | sort -n | awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
  printf '%-12s %10s %10s %8s %8s\n' "$name" "$qv" "$lu" "$ratio" "$paired"
done
