#!/usr/bin/env python3
"""qv at rest and at start, against the smallest Qt Widgets program.

At rest: wake-ups per second (context switches of all of qv's threads) and CPU
(% of one core) over a quiet spell in three states: the first-run settings
form, signed in to the local service, and at a table of Stones.

At start: the time from starting the process to its first loop pass with the
window shown ("first window shown" on its diagnostics), the CPU it used until
then, and its memory (resident set) once the settings form has settled; qv and
the minimal program run as whole processes in pairs, alternately, each under
the same virtual X server. With --before OTHER-QV (a build of the change's
base), that program runs in each round too, in turn with the other two, for a
before-and-after comparison on the same machine at the same time.

Usage: bench/rest/quiet_and_start.py QV-PROGRAM LOCALSERVICE-DIR [--pairs N] [--seconds S] [--before QV]
Use a Release build (build-rel/bin/qv). Needs Xvfb, xdotool, dbus-daemon and the
local service's tools (scripts/install-deps.sh).
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e", "orca"))
from orca_session import Session, _wait  # noqa: E402  the virtual desktop and the local service

TICKS = os.sysconf("SC_CLK_TCK")


def thread_switches(pid):
    """Context switches of each thread of the process so far, by thread id: (name, count)."""
    threads = {}
    task = f"/proc/{pid}/task"
    for tid in os.listdir(task):
        try:
            count = 0
            with open(f"{task}/{tid}/status") as f:
                for line in f:
                    if line.startswith("Name:"):
                        name = line.split(None, 1)[1].strip()
                    elif line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        count += int(line.split()[1])
            threads[tid] = (name, count)
        except OSError:
            pass  # a thread that ended meanwhile
    return threads


def switches(pid):
    """Context switches of every thread of the process so far."""
    return sum(count for _, count in thread_switches(pid).values())


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def at_rest(pid, seconds):
    """Wake-ups per second, % CPU, and the wake-ups per second of each thread that woke (name, tid, rate)."""
    s0, c0, t0 = thread_switches(pid), cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    s1, c1, t1 = thread_switches(pid), cpu_seconds(pid), time.monotonic()
    elapsed = t1 - t0
    threads = []
    for tid, (name, count) in s1.items():
        woke = count - s0.get(tid, (name, 0))[1]
        if woke:
            threads.append((name, tid, woke / elapsed))
    total = sum(rate for _, _, rate in threads)
    return total, 100 * (c1 - c0) / elapsed, sorted(threads, key=lambda t: -t[2])


class Bench(Session):
    """The Orca check's virtual desktop and local service, without Orca or speech."""

    def start(self):
        for tool in ("Xvfb", "xdotool", "dbus-daemon"):
            if not shutil.which(tool):
                sys.exit(f"{tool} is not installed (bash scripts/install-deps.sh installs it)")
        self._base_environment()
        self._start_display()
        self._start_buses()
        self._start_service()
        self.runs = 0

    def spawn(self, argv, first_run=True):
        """A program of its own data folder; its diagnostics come through a pipe."""
        self.runs += 1
        data = self._path(f"run{self.runs}")
        temporary = os.path.join(data, "tmp")
        os.makedirs(temporary, mode=0o700)
        if not first_run:
            folder = os.path.join(data, "Nuvik.Vuvav", "config")
            os.makedirs(folder)
            with open(os.path.join(folder, "app.ini"), "w") as f:
                f.write("[init]\r\ninit=2\r\n")
        env = dict(self.env, XDG_DATA_HOME=data, TMPDIR=temporary, QV_INSTANCE_NAME=f"bench-{self.runs}",
                   QT_QPA_PLATFORM="xcb", SDL_AUDIODRIVER="dummy", QT_LOGGING_RULES="qv.startup.debug=true",
                   QV_SERVICE_DOMAIN="qv.localhost", QV_SERVICE_HOST="127.0.0.1", QV_SERVICE_PORT=str(self.port),
                   QV_CA_FILE=self._path("service", "pki", "ca.pem"))
        started = time.monotonic()
        proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        for raw in proc.stderr:
            if b"first window shown" in raw:
                break
        shown = time.monotonic() - started
        cpu = cpu_seconds(proc.pid)
        # The rest of its diagnostics must not fill the pipe.
        subprocess.Popen(["cat"], stdin=proc.stderr, stdout=subprocess.DEVNULL)
        self.qv_proc = proc
        return proc, shown, cpu

    def end(self, proc):
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(60)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def median_text(values, unit, digits=0):
    return f"{statistics.median(values):.{digits}f} {unit} (from {min(values):.{digits}f} to {max(values):.{digits}f})"


def start_pairs(bench, programs, pairs, settle):
    """programs: (name, path) with "qv" and "minimal"; each round runs all, in a rotating order."""
    rows = {name: [] for name, _ in programs}
    for n in range(pairs):
        order = programs[n % len(programs):] + programs[:n % len(programs)]
        for name, program in order:
            proc, shown, cpu = bench.spawn([program])
            time.sleep(settle)  # the settings form builds after the first window
            rows[name].append((shown, cpu, resident_mb(proc.pid)))
            bench.end(proc)
    print(f"Start ({pairs} rounds, medians; time and CPU to the first window, memory {settle} s later):")
    for name, _ in programs:
        shown, cpu, memory = zip(*rows[name])
        print(f"  {name:8} time {median_text([1000 * s for s in shown], 'ms')}, "
              f"CPU {median_text([1000 * c for c in cpu], 'ms')}, memory {median_text(memory, 'MB', 1)}")
    for name, _ in programs:
        if name == "minimal":
            continue
        ratios = [a[0] / b[0] for a, b in zip(rows[name], rows["minimal"])]
        cpu_ratios = [a[1] / b[1] for a, b in zip(rows[name], rows["minimal"]) if b[1] > 0]
        memory = statistics.median(r[2] for r in rows[name]) / statistics.median(r[2] for r in rows["minimal"])
        print(f"  {name} / minimal: time {statistics.median(ratios):.2f} (median of the rounds' ratios), "
              f"CPU {statistics.median(cpu_ratios):.2f}, memory {memory:.2f}")


def rest_states(bench, qv, seconds, settle, by_thread=False):
    def report(state, pid):
        wakeups, cpu, threads = at_rest(pid, seconds)
        print(f"  {state:22} {wakeups:6.1f} wake-ups/s  {cpu:5.2f} % CPU")
        if by_thread:
            for name, tid, rate in threads:
                print(f"    {name:20} {tid:>8} {rate:6.2f}")

    print(f"At rest ({seconds} s each, after {settle} s to settle):")
    proc, _, _ = bench.spawn([qv])
    time.sleep(settle)
    report("settings form", proc.pid)
    bench.end(proc)

    proc, _, _ = bench.spawn([qv], first_run=False)
    time.sleep(settle)  # the sign-in form builds after the first window
    bench.focus_window("Nuvik")
    bench.type_text("alice")
    bench.keys("Tab")
    bench.type_text(bench.accounts["alice"])
    bench.keys("Return")
    if not _wait(lambda: bench.qv_window(r"\(Online\)") is not None, 120):
        sys.exit("qv did not sign in to the local service")
    time.sleep(settle)
    report("signed in", proc.pid)

    bench.focus_window(r"\(Online\)")
    bench.keys("ctrl+t")
    if not _wait(lambda: bench.qv_window("Stones") is not None, 120):
        sys.exit("no table of Stones opened")
    time.sleep(settle)
    report("at a table", proc.pid)
    bench.end(proc)


def build_minimal(folder):
    program = os.path.join(folder, "minimal_window")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Widgets"], capture_output=True, text=True,
                           check=True).stdout.split()
    subprocess.run(["c++", "-O2", "-fPIC", "-std=c++17", os.path.join(HERE, "minimal_window.cpp"), "-o", program,
                    *flags], check=True)
    return program


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("qv")
    parser.add_argument("localservice")
    parser.add_argument("--pairs", type=int, default=11)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--settle", type=float, default=5)
    parser.add_argument("--before", help="another qv (the change's base) to start in the same rounds")
    parser.add_argument("--start-only", action="store_true", help="measure the start, not the states at rest")
    parser.add_argument("--rest-only", action="store_true", help="measure the states at rest, not the start")
    parser.add_argument("--threads", action="store_true", help="the wake-ups at rest of each thread that woke")
    args = parser.parse_args()
    qv = os.path.abspath(args.qv)
    bench = Bench(qv, os.path.abspath(args.localservice))
    print(f"Load average at the start: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    try:
        bench.start()
        if not args.rest_only:
            with tempfile.TemporaryDirectory(prefix="qv-bench-") as folder:
                minimal = build_minimal(folder)
                programs = [("qv", qv), ("minimal", minimal)]
                if args.before:
                    programs.append(("before", os.path.abspath(args.before)))
                start_pairs(bench, programs, args.pairs, args.settle)
        if not args.start_only:
            rest_states(bench, qv, args.seconds, args.settle, args.threads)
    finally:
        bench.stop()
    print(f"Load average at the end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
