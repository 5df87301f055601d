#!/usr/bin/env bash
# The compiled form against the source as whole processes: makes a script of
# 10,000 and of 50,000 lines (the routines bench_engine loads), compiles it,
# and runs `qvscript run X.qvs` and `qvscript run X.pas` in pairs (CPU time by
# perf's task-clock when perf is installed, else the wall clock). Prints the
# median times, the median of the pairs' ratios and both files' sizes.
# Usage: compare_compiled.sh PATH/TO/qvscript [pairs, default 5]
set -euo pipefail
qvscript=${1:?usage: compare_compiled.sh PATH/TO/qvscript [pairs]}
pairs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(cd "$(dirname "$0")" && pwd)/timing.sh"
# Ten lines per routine, as bench_engine's largeScript.
make_script() { # routines
  awk -v n="$1" 'BEGIN {
    print "var total: Integer;"
    for (i = 0; i < n; i++) {
      printf "function F%d(a, b: Integer): Integer;\nvar t: Integer; s: string;\nbegin\n", i
      printf "  t := a * %d + b;\n  if t > 100 then t := t div 2 else t := t + 1;\n", i
      printf "  s := IntToStr(t) + %c items%c;\n  Result := t + Length(s);\nend;\n\n", 39, 39
    }
    print "begin\n  total := 0;"
    for (i = 0; i < n; i++) printf "  total := total + F%d(1, 2);\n", i
    print "  Print(IntToStr(total));\nend."
  }'
}
printf '%-7s %9s %9s %8s %11s %11s\n' lines pas_ms qvs_ms paired pas_bytes qvs_bytes
for lines in 10000 50000; do
  pas="$work/large$lines.pas"
  make_script $((lines / 10)) > "$pas"
  "$qvscript" compile "$pas" -o "$work/large$lines.qvs"
  a=(); b=()
  for ((k = 0; k < pairs; k++)); do
    a+=("$(millis "$qvscript" run "$pas")")
    b+=("$(millis "$qvscript" run "$work/large$lines.qvs")")
  done
  paired=$(for ((k = 0; k < pairs; k++)); do
    awk -v q="${b[k]}" -v p="${a[k]}" 'BEGIN { if (p < 1) p = 1; printf "%.4f\n", q / p }'
  done | median)
  printf '%-7s %9s %9s %8.2f %11d %11d\n' "$lines" "$(printf '%s\n' "${a[@]}" | median)" \
    "$(printf '%s\n' "${b[@]}" | median)" "$paired" "$(stat -c %s "$pas")" "$(stat -c %s "$work/large$lines.qvs")"
done
