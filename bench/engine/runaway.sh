#!/usr/bin/env bash
# Runs each endless program in runaway/ under qvscript with the default budgets
# and prints the processor time and wall time it took to be stopped, and the
# error that stopped it. Every one should stop soon after its 2 s of processor
# time (slow_finally: the 20,000,000 steps, then 0.2 s of grace), however long
# each of its steps takes.
# Usage: runaway.sh PATH/TO/qvscript
set -euo pipefail
qvscript=${1:?usage: runaway.sh PATH/TO/qvscript}
here=$(cd "$(dirname "$0")" && pwd)
printf '%-20s %8s %8s  %s\n' program cpu_s wall_s error
for pas in "$here"/runaway/*.pas; do
  out=$(mktemp)
  /usr/bin/time -f '%U %S %e' -o "$out.time" timeout 300 "$qvscript" run "$pas" >"$out" 2>&1 || true
  read -r user sys wall < <(tail -1 "$out.time")
  printf '%-20s %8.2f %8.2f  %s\n' "$(basename "$pas" .pas)" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" "$wall" "$(tail -1 "$out")"
  rm -f "$out" "$out.time"
done
