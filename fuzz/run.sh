#!/bin/bash
# Runs every fuzz target of a fuzz build, each for SECONDS_EACH seconds (default 300),
# JOBS at a time (default 4), starting from the seeds in fuzz/<subsystem>/corpus/<name>.
# New inputs go to <build>/corpus/<target>, findings to <build>/artifacts/<target>/,
# each target's output to <build>/fuzz-<target>.log. Exits 1 when a target found
# a crash, a leak, undefined behaviour, a time-out or a memory blow-up.
#
# usage: fuzz/run.sh [build dir (build-fuzz)] [filter ...]
#   A filter keeps the targets whose program name holds it ("engine", "fuzz_core_unzip").
#   fuzz/run.sh --available   exits 0 when clang can link libFuzzer programs.
# The build: cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#   -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DQV_FUZZ=ON -DQV_TESTS=OFF
set -u
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = "--available" ]; then
  probe=$(mktemp -d)
  trap 'rm -rf "$probe"' EXIT
  printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n' \
    >"$probe/probe.cpp"
  command -v clang++ >/dev/null && clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null
  exit $?
fi

build=${1:-build-fuzz}
shift || true
seconds=${SECONDS_EACH:-300}
jobs=${JOBS:-4}
filters=("$@")

# Every fuzz program of the build: <build>/fuzz/<subsystem>/fuzz_<subsystem>_<name>.
targets=()
while IFS= read -r program; do
  target=$(basename "$program")
  keep=$(( ${#filters[@]} == 0 ))
  for f in "${filters[@]}"; do [[ $target == *"$f"* ]] && keep=1; done
  [ "$keep" -eq 1 ] && targets+=("$program")
done < <(find "$build/fuzz" -mindepth 2 -maxdepth 2 -type f -name 'fuzz_*' -perm -u+x 2>/dev/null | sort)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz programs in $build/fuzz (build it as this script's header says)" >&2
  exit 2
fi

run_one() {
  local program=$1
  local target subsystem name
  target=$(basename "$program")
  subsystem=$(basename "$(dirname "$program")")
  name=${target#fuzz_"$subsystem"_}
  rm -rf "$build/artifacts/$target"
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
  local seeds=()
  [ -d "$here/$subsystem/corpus/$name" ] && seeds=("$here/$subsystem/corpus/$name")
  "$program" "$build/corpus/$target" "${seeds[@]}" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$build/artifacts/$target/" -print_final_stats=1 >"$build/fuzz-$target.log" 2>&1
  local status=$?
  local runs
  runs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$target.log" | grep -o '[0-9]*$')
  echo "$target: exit $status, ${runs:-0} runs, $(ls "$build/artifacts/$target" | wc -l) findings"
}

for program in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_one "$program" &
done
wait

findings=""
for program in "${targets[@]}"; do
  found=$(find "$build/artifacts/$(basename "$program")" -type f \( -name 'crash-*' -o -name 'leak-*' \
    -o -name 'timeout-*' -o -name 'oom-*' \) 2>/dev/null)
  [ -n "$found" ] && findings+="$found"$'\n'
done
if [ -n "$findings" ]; then
  echo "findings:"
  echo "$findings"
  exit 1
fi
echo "${#targets[@]} targets ran ${seconds}s each without findings"
