#!/usr/bin/env bash
# fuzz/run.sh with a stand-in fuzz program that acts as libFuzzer does with its
# folders: each run adds one input to the corpus it is given first, and a merge
# copies into the first folder what it lacks from the second. The corpus must
# outlive the build folder and grow from run to run, a merge must bring it into
# the seeds, and the leak suppressions must reach the program.
set -euo pipefail
run_sh=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

make_build() {
  mkdir -p "$work/build/fuzz/core"
  cat >"$work/build/fuzz/core/fuzz_core_fake" <<'PROGRAM'
#!/usr/bin/env bash
echo "$LSAN_OPTIONS" >"$FAKE_LOG"
if [ "$1" = "-merge=1" ]; then
  for f in "$3"/*; do [ -e "$2/$(basename "$f")" ] || cp "$f" "$2/"; done
  exit 0
fi
n=$(ls "$1" | wc -l)
echo "input $n" >"$1/input-$n"
echo "stat::number_of_executed_units: 3"
PROGRAM
  chmod +x "$work/build/fuzz/core/fuzz_core_fake"
}

export QV_FUZZ_CORPUS="$work/cache/corpus" QV_FUZZ_SEEDS="$work/seeds" FAKE_LOG="$work/lsan" SECONDS_EACH=1 JOBS=1
unset LSAN_OPTIONS
mkdir -p "$work/seeds/core/corpus/fake"
echo seed >"$work/seeds/core/corpus/fake/seed"

make_build
bash "$run_sh" "$work/build" >/dev/null || fail "the first run"
rm -rf "$work/build" # a fresh build keeps what the runs found
make_build
bash "$run_sh" "$work/build" >/dev/null || fail "the second run"
count=$(ls "$QV_FUZZ_CORPUS/fuzz_core_fake" | wc -l)
[ "$count" -eq 2 ] || fail "the corpus holds $count inputs after two runs, not 2"
grep -q "suppressions=.*tests/lsan.supp" "$FAKE_LOG" || fail "the fuzz program ran with LSAN_OPTIONS=$(cat "$FAKE_LOG")"

bash "$run_sh" --merge "$work/build" >/dev/null || fail "the merge"
count=$(ls "$work/seeds/core/corpus/fake" | wc -l)
[ "$count" -eq 3 ] || fail "the seeds hold $count inputs after the merge, not 3"
echo "fuzz/run.sh keeps and merges its corpus"
