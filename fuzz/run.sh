#!/bin/bash
# Runs every fuzz target of a fuzz build, each for SECONDS_EACH seconds (default 300),
# JOBS at a time (default 4), starting from the seeds in fuzz/<subsystem>/corpus/<name>
# and from what earlier runs found. New inputs go to a corpus folder that outlives
# the build, $QV_FUZZ_CORPUS/<target> (default ~/.cache/qv-fuzz/corpus, under
# $XDG_CACHE_HOME when set), so long runs build on each other; findings go to
# <build>/artifacts/<target>/, each target's output to <build>/fuzz-<target>.log.
# Exits 1 when a target found a crash, a leak, undefined behaviour, a time-out or
# a memory blow-up. A target's own options (a longer input, say) go in
# fuzz/<subsystem>/<name>.options.
#
# usage: fuzz/run.sh [build dir (build-fuzz)] [filter ...]
#   A filter keeps the targets whose program name holds it ("engine", "fuzz_core_unzip").
#   fuzz/run.sh --available   exits 0 when clang can link libFuzzer programs.
#   fuzz/run.sh --merge [build dir] [filter ...]
#       adds to the seeds in the repository the inputs of the grown corpus that
#       reach code the seeds do not (libFuzzer's -merge=1); commit them after.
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

merge=0
if [ "${1:-}" = "--merge" ]; then
  merge=1
  shift
fi
build=${1:-build-fuzz}
shift || true
seconds=${SECONDS_EACH:-300}
jobs=${JOBS:-4}
filters=("$@")
corpus_root=${QV_FUZZ_CORPUS:-${XDG_CACHE_HOME:-$HOME/.cache}/qv-fuzz/corpus}
seeds_root=${QV_FUZZ_SEEDS:-$here} # the repository's seeds; another folder for trying the script
# Leaks inside outside libraries are not ours to report.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../tests/lsan.supp}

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

# The seed folder of a fuzz program: fuzz/<subsystem>/corpus/<name>.
seeds_of() {
  local target subsystem
  target=$(basename "$1")
  subsystem=$(basename "$(dirname "$1")")
  echo "$seeds_root/$subsystem/corpus/${target#fuzz_"$subsystem"_}"
}

# A fuzz program's own libFuzzer options, after the defaults: one line in
# fuzz/<subsystem>/<name>.options, if there is one.
options_of() {
  local target subsystem file
  target=$(basename "$1")
  subsystem=$(basename "$(dirname "$1")")
  file="$here/$subsystem/${target#fuzz_"$subsystem"_}.options"
  [ -f "$file" ] && head -n 1 "$file"
}

merge_one() {
  local program=$1 target seeds
  target=$(basename "$program")
  seeds=$(seeds_of "$program")
  if [ ! -d "$corpus_root/$target" ]; then
    echo "$target: no grown corpus in $corpus_root/$target"
    return
  fi
  mkdir -p "$seeds"
  local before
  before=$(ls "$seeds" | wc -l)
  "$program" -merge=1 "$seeds" "$corpus_root/$target" >"$build/merge-$target.log" 2>&1 \
    || { echo "$target: merge failed (see $build/merge-$target.log)"; return; }
  echo "$target: $(( $(ls "$seeds" | wc -l) - before )) inputs added to $seeds"
}

run_one() {
  local program=$1
  local target
  target=$(basename "$program")
  rm -rf "$build/artifacts/$target"
  mkdir -p "$corpus_root/$target" "$build/artifacts/$target"
  local seeds=()
  [ -d "$(seeds_of "$program")" ] && seeds=("$(seeds_of "$program")")
  local options=()
  read -r -a options <<<"$(options_of "$program")"
  "$program" "$corpus_root/$target" "${seeds[@]}" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "${options[@]}" \
    -artifact_prefix="$build/artifacts/$target/" -print_final_stats=1 >"$build/fuzz-$target.log" 2>&1
  local status=$?
  local runs
  runs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$target.log" | grep -o '[0-9]*$')
  echo "$target: exit $status, ${runs:-0} runs, $(ls "$build/artifacts/$target" | wc -l) findings"
}

if [ "$merge" -eq 1 ]; then
  for program in "${targets[@]}"; do merge_one "$program"; done
  exit 0
fi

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
