#!/usr/bin/env bash
# Runs every benchmark program in the four dialects (best of N runs each) and
# prints each dialect's time against PascalScript's.
# Usage: compare_dialects.sh PATH/TO/bench_engine_dialects [REPETITIONS]
set -euo pipefail
bench=${1:?usage: compare_dialects.sh PATH/TO/bench_engine_dialects [REPETITIONS]}
"$bench" --benchmark_repetitions="${2:-12}" --benchmark_format=json 2>/dev/null | python3 -c '
import collections, json, sys
best = collections.defaultdict(lambda: float("inf"))
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("run_type") == "iteration":
        best[b["run_name"]] = min(best[b["run_name"]], b["cpu_time"])
programs = collections.OrderedDict()
for name, t in best.items():
    program, dialect = name.split("/")
    programs.setdefault(program, {})[dialect] = t
for program, times in programs.items():
    base = times["PascalScript"]
    print(f"{program:11s}" + "".join(f"  {d} {t:6.1f} ms ({t / base * 100 - 100:+.0f}%)" for d, t in times.items()))
'
