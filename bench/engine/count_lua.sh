#!/usr/bin/env bash
# Counts the instructions each program takes under qvscript and under lua5.4
# (valgrind's callgrind; a busy machine does not change the counts) and prints
# both and their ratio. Runs up to four programs at once.
# Usage: count_lua.sh PATH/TO/qvscript [program...]   (default: every program)
set -euo pipefail
qvscript=${1:?usage: count_lua.sh PATH/TO/qvscript [program...]}
shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $# -eq 0 ]; then
  set -- $(for pas in "$here"/programs/*.pas; do basename "$pas" .pas; done)
fi
count() { # name, qv|lua
  local cmd
  if [ "$2" = qv ]; then cmd=("$qvscript" run "$here/programs/$1.pas" --steps 0); else cmd=(lua5.4 "$here/programs/$1.lua"); fi
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "${cmd[@]}" 2>&1 >/dev/null \
    | awk '/Collected :/ { print $NF }' > "$work/$1.$2"
}
export -f count
export qvscript here work
for name in "$@"; do printf '%s qv\n%s lua\n' "$name" "$name"; done | xargs -P 4 -n 2 bash -c 'count "$0" "$1"'
printf '%-12s %14s %14s %8s\n' program qv_instr lua_instr ratio
for name in "$@"; do
  awk -v n="$name" -v q="$(cat "$work/$name.qv")" -v l="$(cat "$work/$name.lua")" \
    'BEGIN { printf "%-12s %14.0f %14.0f %8.2f\n", n, q, l, q / l }'
done
