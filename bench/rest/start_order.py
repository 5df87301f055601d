#!/usr/bin/env python3
"""The functions of qv that a start runs, in the order the linker should place them.

Runs qv under callgrind in the same virtual desktop as quiet_and_start.py, once to
the first-run settings form and once to the sign-in form, and writes the mangled
names of qv's own functions that ran, one a line: those of the settings form
first (hottest first), then those only the sign-in form ran. The build places
them together at the front of the program's code (src/app/start-order.txt), so a
start faults in a few pages of code instead of pages all over it.

A stale list costs only speed and memory, never correctness: names that no
longer exist are ignored by the linker, and new functions go after the list.

Usage: bench/rest/start_order.py QV-PROGRAM LOCALSERVICE-DIR [--out FILE] [--settle S]
Profile a Release build made without the list, whose code valgrind can name:
  cmake -S . -B build-order -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_START_ORDER=OFF
  cmake --build build-order --target qv && bench/rest/start_order.py build-order/bin/qv localservice
Needs valgrind besides what quiet_and_start.py needs.
"""

import argparse
import collections
import os
import re
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from quiet_and_start import Bench  # noqa: E402

HEADER = """\
# qv's functions that a start runs (first-run settings form, then sign-in form),
# placed first in the program's code. Made by bench/rest/start_order.py; a stale
# list only costs memory and start time.
"""


def functions_run(profile, program):
    """Self cost of each function of the program in a callgrind profile, by mangled name."""
    names = {}  # callgrind's compressed names: "(12) name" defines 12, "(12)" refers to it
    costs = collections.Counter()

    def name_of(value):
        found = re.match(r"\((\d+)\)(?: (.*))?$", value)
        if not found:
            return value
        if found.group(2) is not None:
            names[found.group(1)] = found.group(2)
        return names.get(found.group(1), "")

    objects = {}
    current_object = None
    current_function = None
    in_call = False
    with open(profile, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith(("ob=", "cob=")):
                key, value = line.split("=", 1)
                found = re.match(r"\((\d+)\)(?: (.*))?$", value)
                if found:
                    if found.group(2) is not None:
                        objects[found.group(1)] = found.group(2)
                    value = objects.get(found.group(1), "")
                if key == "ob":
                    current_object = value
            elif line.startswith(("fn=", "cfn=", "fl=", "fi=", "fe=", "cfi=", "cfl=")):
                key, value = line.split("=", 1)
                resolved = name_of(value)
                if key == "fn":
                    current_function = resolved if os.path.realpath(current_object or "") == program else None
            elif line.startswith("calls="):
                in_call = True  # the next cost line is the call's inclusive cost
            elif line[:1].isdigit() or line[:1] in "+-*":
                if in_call:
                    in_call = False
                elif current_function:
                    parts = line.split()
                    costs[current_function] += int(parts[1]) if len(parts) > 1 else 0
    return costs


def with_aliases(names):
    """The names under which the linker finds each function's section. A
    constructor or destructor comes with its twin: the compiler emits one body
    under the base object's name (C2, D2) and the complete object's (C1, D1) as
    its alias, and a profile names either. A thunk has a section of its own,
    or sits in that of the function it adjusts the object for when that
    function is inline."""
    twins = {"C1": "C2", "C2": "C1", "D1": "D2", "D2": "D1"}
    result, seen = [], set()
    for name in names:
        target = re.sub(r"^_ZT(?:h|v)n?\d+_(?:n?\d+_)?", "_Z", name)
        for candidate in (name, target, re.sub(r"[CD][12](?=[EI])", lambda m: twins[m.group(0)], target)):
            if candidate not in seen:
                seen.add(candidate)
                result.append(candidate)
    return result


def profile_start(bench, program, folder, first_run, settle):
    out = os.path.join(folder, f"callgrind.{'settings' if first_run else 'signin'}")
    proc, _, _ = bench.spawn(["valgrind", "--tool=callgrind", "--demangle=no", "--dump-instr=no",
                              f"--callgrind-out-file={out}", program], first_run=first_run)
    time.sleep(settle)
    bench.end(proc)
    deadline = time.monotonic() + 60
    while not os.path.exists(out) and time.monotonic() < deadline:
        time.sleep(0.5)
    if not os.path.exists(out):
        sys.exit("callgrind wrote no profile")
    functions = functions_run(out, program)
    if not functions:
        sys.exit("the profile names none of qv's functions: profile a build made with -DQV_START_ORDER=OFF")
    return functions


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("qv")
    parser.add_argument("localservice")
    parser.add_argument("--out", default=os.path.join(HERE, "..", "..", "src", "app", "start-order.txt"))
    parser.add_argument("--settle", type=float, default=30, help="seconds under callgrind after the first window")
    args = parser.parse_args()
    if not shutil.which("valgrind"):
        sys.exit("valgrind is not installed")
    qv = os.path.realpath(args.qv)
    bench = Bench(qv, os.path.abspath(args.localservice))
    try:
        bench.start()
        with tempfile.TemporaryDirectory(prefix="qv-order-") as folder:
            settings = profile_start(bench, qv, folder, True, args.settle)
            signin = profile_start(bench, qv, folder, False, args.settle)
    finally:
        bench.stop()
    ordered = [name for name, _ in settings.most_common()]
    ordered += [name for name, _ in signin.most_common() if name not in settings]
    # Only real symbols: callgrind names code without one by its address or a description.
    ordered = [name for name in ordered if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.$]*", name)
               and not name.startswith("0x")]
    ordered = with_aliases(ordered)
    with open(args.out, "w") as f:
        f.write(HEADER)
        f.writelines(name + "\n" for name in ordered)
    print(f"{len(settings)} functions at the settings form, {len(ordered)} in all, written to {args.out}")


if __name__ == "__main__":
    main()
