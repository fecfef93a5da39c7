"""What the parts of make bench share: paths, the sizes and rounds asked
for, one timed child on one CPU, the generated tables, digests and the
medians of interleaved rounds."""
import hashlib
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
BENCH = os.path.join(BUILD, "bench")
SIZES = [int(s) for s in os.environ.get("BENCH_SIZES", "1000000,10000000").split(",")]
RUNS = int(os.environ.get("BENCH_RUNS", "7"))
GENERATOR = os.path.join(BUILD, "make_bench_table")


# A child forked from Python reports Python's own resident pages as its peak
# (the high-water mark survives exec), about 14 MiB here: GNU time, itself
# small, measures the command instead when it is installed.
GNU_TIME = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None


def run_timed(cmd, cwd=None, stdout=subprocess.DEVNULL, cpu=None):
    """Wall time and peak RSS (KiB) of one child process, on one CPU when given."""
    rss_file = None
    if GNU_TIME:
        fd, rss_file = tempfile.mkstemp(prefix="rss-", dir=BENCH)
        os.close(fd)
        cmd_run = [GNU_TIME, "-f", "%M", "-o", rss_file] + cmd
    else:
        cmd_run = cmd
    pin = (lambda: os.sched_setaffinity(0, {cpu})) if cpu is not None else None
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd_run, cwd=cwd, stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                         preexec_fn=pin)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    out = p.stdout.read() if p.stdout else b""
    err = p.stderr.read()
    rss = usage.ru_maxrss
    if rss_file:
        with open(rss_file) as f:
            lines = [line for line in f.read().split() if line.isdigit()]
        os.unlink(rss_file)
        if lines:
            rss = int(lines[-1])
    if p.returncode != 0:
        sys.exit(f"bench: {' '.join(cmd)} failed ({p.returncode}): {err.decode(errors='replace')}")
    return wall, rss, out


def stale(path):
    """Missing, or older than the generator that makes it (a changed
    generator makes a different table)."""
    return not os.path.exists(path) or os.path.getmtime(path) < os.path.getmtime(GENERATOR)


def generate(path, n, memo_path=None):
    """A table of n records at path (with its memo file when memo_path is
    given), written under temporary names and renamed, the table last."""
    print(f"generating {path} ...", flush=True)
    cmd = [GENERATOR, path + ".tmp", str(n)] + ([memo_path + ".tmp"] if memo_path else [])
    subprocess.run(cmd, check=True)
    if memo_path:
        os.rename(memo_path + ".tmp", memo_path)
    os.rename(path + ".tmp", path)


def table_for(n):
    path = os.path.join(BENCH, f"bench_{n}.dbf")
    if stale(path):
        generate(path, n)
    return path


def memo_table_for(n):
    """The same layout with a memo field NOTES and its memo file beside it."""
    path = os.path.join(BENCH, f"bench_memo_{n}.dbf")
    memo = path[:-len(".dbf")] + ".dbt"
    if stale(path) or stale(memo):
        generate(path, n, memo)
    return path


def file_digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def remove(path):
    if os.path.exists(path):
        os.unlink(path)


def bench_cpus():
    return sorted(os.sched_getaffinity(0))


def interleaved(commands, runs, on_round=None):
    """Runs commands, a list of (name, fn(cpu)), in `runs` rounds.

    On a shared machine some CPUs run a third slower than others for minutes
    at a time, so every round pins all its commands to one CPU (the next one
    each round, the order of the commands turning too): a ratio taken within
    a round compares like with like. Returns, per name, the fn results in
    round order; on_round(r, cpu, results) is called after each round."""
    cpus = bench_cpus()
    results = {name: [] for name, _ in commands}
    for r in range(runs):
        cpu = cpus[r % len(cpus)]
        k = r % len(commands)
        for name, fn in commands[k:] + commands[:k]:
            results[name].append(fn(cpu))
        if on_round:
            on_round(r, cpu, results)
    return results


def median_wall(results):
    return statistics.median(r[0] for r in results)


def paired_ratio(top, bottom):
    """The median of the per-round ratios."""
    return statistics.median(t[0] / b[0] for t, b in zip(top, bottom))
