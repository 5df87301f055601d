#!/usr/bin/env bash
# Runs each program in long_ops/ under bench_host_long_ops: each makes one host
# call (Explode, Replace, implode) with a huge result, most of them past the
# limits (4,194,304 items, 64 MB a text, 256 MB held in all), which must be
# refused within the run's budget. Prints the processor time and the peak
# resident memory of the whole run, and its last line (the result's length or
# the error).
# Usage: long_ops.sh PATH/TO/bench_host_long_ops
set -euo pipefail
runner=${1:?usage: long_ops.sh PATH/TO/bench_host_long_ops}
here=$(cd "$(dirname "$0")" && pwd)
printf '%-16s %8s %12s  %s\n' program cpu_s peak_rss_mb last_line
for pas in "$here"/long_ops/*.pas; do
  t=$(mktemp)
  /usr/bin/time -f '%U %S %M' -o "$t" timeout 120 "$runner" "$pas" >"$t.out" 2>&1 || true
  read -r user sys rss < <(tail -1 "$t")
  printf '%-16s %8.2f %12.0f  %s\n' "$(basename "$pas" .pas)" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" \
    "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$(tail -1 "$t.out")"
  rm -f "$t" "$t.out"
done
