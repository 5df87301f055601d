#!/usr/bin/env bash
# Runs each program in long_ops/ under qvscript: each makes one native call on
# a huge input (a search of a near-matching pattern, a sort of long near-equal
# lines, a bulk insert into a sorted list); inputs_only and lines_only build
# the inputs alone, so a call's own time is the difference. Prints the
# processor time of the whole run with the default budgets and the last line
# it printed (its result, or the error that stopped it at the 2 s deadline),
# then the processor time without budgets (--steps 0; cut at 60 s).
# Usage: long_ops.sh PATH/TO/qvscript
set -euo pipefail
qvscript=${1:?usage: long_ops.sh PATH/TO/qvscript}
here=$(cd "$(dirname "$0")" && pwd)
cpu() { # cpu seconds of: command...
  local t
  t=$(mktemp)
  /usr/bin/time -f '%U %S' -o "$t" timeout 60 "$@" >"$t.out" 2>&1 || true
  if grep -q 'status 124' "$t"; then
    echo '>60'
  else
    tail -1 "$t" | awk '{ printf "%.2f", $1 + $2 }'
  fi
  last=$(tail -1 "$t.out")
  rm -f "$t" "$t.out"
}
printf '%-32s %8s %12s  %s\n' program cpu_s unbounded_s last_line
for pas in "$here"/long_ops/*.pas; do
  bounded=$(cpu "$qvscript" run "$pas"; echo "|$last")
  unbounded=$(cpu "$qvscript" run "$pas" --steps 0)
  printf '%-32s %8s %12s  %s\n' "$(basename "$pas" .pas)" "${bounded%%|*}" "$unbounded" "${bounded#*|}"
done
