#!/usr/bin/env python3
"""Where qv's memory at the settings form goes, mapping by mapping, against the minimal program.

Starts qv (the first-run settings form) and the minimal Qt Widgets program in
the same virtual desktop as quiet_and_start.py, waits for each to settle, and
prints the resident memory of each shared library, the program itself, the
heap and the anonymous mappings, largest difference first. The threads of each
process are listed too: each has a stack and may have a malloc arena of its own.

Usage: bench/rest/memory_by_mapping.py QV-PROGRAM LOCALSERVICE-DIR [--settle S] [--top N]
Use a Release build (build-rel/bin/qv).
"""

import argparse
import collections
import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from quiet_and_start import Bench, build_minimal, resident_mb  # noqa: E402


def by_mapping(pid):
    """Resident kB by mapping name: a file's base name, or [heap], [anon], [stack]..."""
    rows = collections.Counter()
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 5 and "-" in fields[0] and ":" in fields[3]:
                path = fields[5] if len(fields) > 5 else "[anon]"
                name = os.path.basename(path) if path.startswith("/") else path
            elif fields[0] == "Rss:":
                rows[name] += int(fields[1])
    return rows


def threads(pid):
    names = collections.Counter()
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                names[f.read().strip()] += 1
        except OSError:
            pass  # ended meanwhile
    return dict(names)


def measure(bench, program, settle):
    proc, _, _ = bench.spawn([program])
    time.sleep(settle)
    result = (resident_mb(proc.pid), by_mapping(proc.pid), threads(proc.pid))
    bench.end(proc)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("qv")
    parser.add_argument("localservice")
    parser.add_argument("--settle", type=float, default=5)
    parser.add_argument("--top", type=int, default=40)
    args = parser.parse_args()
    qv = os.path.abspath(args.qv)
    bench = Bench(qv, os.path.abspath(args.localservice))
    try:
        bench.start()
        with tempfile.TemporaryDirectory(prefix="qv-bench-") as folder:
            minimal = build_minimal(folder)
            qv_mb, qv_rows, qv_threads = measure(bench, qv, args.settle)
            min_mb, min_rows, min_threads = measure(bench, minimal, args.settle)
    finally:
        bench.stop()
    print(f"Resident: qv {qv_mb:.1f} MB, minimal {min_mb:.1f} MB ({qv_mb / min_mb:.2f})")
    print(f"Threads: qv {qv_threads}; minimal {min_threads}")
    rows = sorted(set(qv_rows) | set(min_rows), key=lambda n: min_rows.get(n, 0) - qv_rows.get(n, 0))
    print(f"{'difference':>10} {'qv':>7} {'minimal':>7}  kB")
    for name in rows[:args.top]:
        print(f"{qv_rows.get(name, 0) - min_rows.get(name, 0):10d} {qv_rows.get(name, 0):7d} "
              f"{min_rows.get(name, 0):7d}  {name}")


if __name__ == "__main__":
    main()
