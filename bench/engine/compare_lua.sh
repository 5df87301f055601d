#!/usr/bin/env bash
# Runs each program with qvscript and with lua5.4 (best of three) and prints
# the time ratio. Usage: compare_lua.sh PATH/TO/qvscript
set -euo pipefail
qvscript=${1:?usage: compare_lua.sh PATH/TO/qvscript}
here=$(cd "$(dirname "$0")" && pwd)
best() {
  local best=999999
  for _ in 1 2 3; do
    local start end ms
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    (( ms < best )) && best=$ms
  done
  echo "$best"
}
printf '%-12s %10s %10s %8s\n' program qv_ms lua_ms ratio
for pas in "$here"/programs/*.pas; do
  name=$(basename "$pas" .pas)
  a=$("$qvscript" run "$pas"); b=$(lua5.4 "$here/programs/$name.lua")
  [ "$a" = "$b" ] || { echo "$name: outputs differ: '$a' vs '$b'" >&2; exit 1; }
  qv=$(best "$qvscript" run "$pas")
  lua=$(best lua5.4 "$here/programs/$name.lua")
  ratio=$(awk -v q="$qv" -v l="$lua" 'BEGIN { if (l < 1) l = 1; printf "%.2f", q / l }')
  printf '%-12s %10d %10d %8s\n' "$name" "$qv" "$lua" "$ratio"
done
