#!/bin/bash
# Runs the core's fuzz targets, each for SECONDS (default 180), JOBS at a time
# (default 4), from the seeds in corpus/<target> where there are some. New inputs go to
# <build>/corpus/<target>, findings to <build>/artifacts/<target>/.
# usage: fuzz/core/run.sh [build dir (build-fuzz)] [target ...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-fuzz}
shift || true
seconds=${SECONDS_EACH:-180}
jobs=${JOBS:-4}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$here"/*_fuzz.cpp; do targets+=("$(basename "$source" _fuzz.cpp)"); done
fi
run_one() {
  local t=$1
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  local seeds=()
  [ -d "$here/corpus/$t" ] && seeds=("$here/corpus/$t")
  "$build/fuzz/core/fuzz_core_$t" "$build/corpus/$t" "${seeds[@]}" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=4096 \
    -artifact_prefix="$build/artifacts/$t/" -print_final_stats=1 >"$build/fuzz-$t.log" 2>&1
  echo "$t: exit $? ($(grep -c 'NEW ' "$build/fuzz-$t.log") new inputs; log $build/fuzz-$t.log)"
}
status=0
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_one "$t" &
done
wait
ls "$build"/artifacts/*/crash-* "$build"/artifacts/*/leak-* "$build"/artifacts/*/timeout-* "$build"/artifacts/*/oom-* 2>/dev/null && status=1
exit $status
