#!/usr/bin/env python3
"""make bench: KARVELO's conversion side by side with a plain copy and pgdbf,
then every way of converting side by side with the plain one.

Runs, on tables of 1,000,000 and 10,000,000 records (generated under
build/bench/ by the project's fixture code, again when the generator
changes):
  (a) cp of the table, the copy floor;
  (b) the whole program headless (real entry, scripted keys, real file I/O,
      virtual clock);
  (c) the same program in a real terminal (tmux), real delays; its fixed
      delays (the box animation, and the wait while this script types the
      keys at the field list) are reported and taken off for the ratio;
  (d) pgdbf on the same table;
  (e) the batch path: karvelo --fields=NAME,STREET,CITY,ZIP,AMOUNT --force
      TABLE, no terminal, the same DEFAULT.REC as (b).
All five run in interleaved rounds, each round on one CPU.
Prints medians of several runs, records/s, MB/s, peak RSS and the ratios
(the median of the rounds' own ratios), then one
machine-readable line starting with BENCH.

Then the ways of converting (scripts/bench_ways.py): the plain batch
conversion, each option a user can switch on, the floor (reading the table
and writing the same output), cp and iconv, in interleaved rounds of their
own, as ratios to the plain conversion, with the peak RSS of every way at
every size, then a line starting with BENCH_WAYS.

BENCH_SIZES (records, comma-separated) and BENCH_RUNS (rounds) change the
sizes and the rounds; BENCH_WAYS=only runs only the ways, =0 leaves them out.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from bench_common import (BENCH, BUILD, ROOT, RUNS, SIZES, bench_cpus, file_digest, interleaved, median_wall,
                          paired_ratio, remove, run_timed, table_for)
import bench_ways


def bench_rounds(table, scratch):
    """(a) to (e) in interleaved rounds, each on one CPU (in the terminal:
    the program). Returns, per command, the list of (wall, rss, stdout)
    results in round order, and the size of DEFAULT.REC."""
    if not shutil.which("pgdbf"):
        subprocess.run(["bash", os.path.join(ROOT, "scripts", "deps.sh"), "pgdbf"], check=True)
    rec = os.path.join(scratch, "DEFAULT.REC")
    copy = os.path.join(scratch, "copy.dbf")
    digests = {}

    def cp(cpu):
        r = run_timed(["cp", table, copy], cpu=cpu)
        remove(copy)
        return r

    def headless(cpu):
        remove(rec)
        r = run_timed([os.path.join(BUILD, "bench_headless"), table], cwd=scratch, stdout=subprocess.PIPE, cpu=cpu)
        if "b" not in digests:
            digests["b"], digests["size"] = file_digest(rec), os.path.getsize(rec)
        return r

    def batch(cpu):
        remove(rec)
        r = run_timed([os.path.join(BUILD, "karvelo"), "--fields=NAME,STREET,CITY,ZIP,AMOUNT", "--force",
                       table], cwd=scratch, cpu=cpu)
        if "e" not in digests:
            digests["e"] = file_digest(rec)
        return r

    def pgdbf(cpu):
        return run_timed(["pgdbf", table], cpu=cpu)

    def terminal(cpu):
        wall, wait = terminal_once(table, scratch, cpu)
        return wall, None, wait

    commands = [("a", cp), ("b", headless), ("c", terminal), ("d", pgdbf), ("e", batch)]

    def report(r, cpu, results):
        print(f"  round {r + 1} on CPU {cpu}: " +
              "  ".join(f"({name}) {results[name][-1][0]:.3f}" for name, _ in commands), flush=True)

    results = interleaved(commands, RUNS, report)
    if digests["b"] != digests["e"]:
        sys.exit("bench: the batch path's DEFAULT.REC differs from the headless run's")
    return results, digests["size"]


def terminal_once(table, scratch, cpu):
    """The real binary in tmux on one CPU: all keys typed at once, read by
    each prompt in turn.

    Returns the wall time and the time the program sat at the field list
    while this harness noticed it and typed the keys (from seeing the list to
    send-keys returning): waiting for a user, not work."""
    sock = f"karvelo-bench-{os.getpid()}"
    tmux = ["tmux", "-L", sock, "-f", "/dev/null"]
    rec = os.path.join(scratch, "DEFAULT.REC")
    if os.path.exists(rec):
        os.unlink(rec)
    done = os.path.join(scratch, "done")
    if os.path.exists(done):
        os.unlink(done)
    script = (f"t0=$(date +%s.%N); taskset -c {cpu} {os.path.join(BUILD, 'karvelo')} '{table}'; rc=$?; "
              f"t1=$(date +%s.%N); echo \"$rc $t0 $t1\" > {done}")
    subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-c", scratch,
                           "env", "TERM=xterm-256color", "sh", "-c", script + "; sleep 30"], check=True)
    # Keys typed during the opening animation can be lost: wait for the
    # field list before typing.
    ready = time.time() + 30
    while time.time() < ready:
        pane = subprocess.run(tmux + ["capture-pane", "-p", "-t", "0"], capture_output=True, text=True).stdout
        if "Fields to choose from" in pane:
            break
        time.sleep(0.005)
    seen = time.time()
    subprocess.run(tmux + ["send-keys", "-t", "0", " ", " ", " ", " ", " ", "Enter", "N"], check=True)
    wait = time.time() - seen
    deadline = time.time() + 600
    while not os.path.exists(done) and time.time() < deadline:
        time.sleep(0.05)
    subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL)
    rc, t0, t1 = open(done).read().split()
    if rc != "0":
        sys.exit(f"bench: terminal run ended with {rc}")
    return float(t1) - float(t0), wait


def bench_picklist():
    """The pick list on a folder of 40,000 empty tables (made once under
    build/bench/): the whole program headless without an argument, so it
    offers every *.DBF of the folder, times the list from the program's start
    to its first key wait, and the answer to three letters: "z" (the last ten
    tables, past the rest of the list), "b" (round from the end to the top)
    and "#" (no table starts with it: the whole list is walked). Median of
    BENCH_RUNS runs, each on one CPU. BENCH_PICKLIST=0 skips it, =only runs
    nothing else. Prints a line starting with BENCH_PICKLIST holding the
    figures as JSON."""
    mode = os.environ.get("BENCH_PICKLIST", "1")
    if mode == "0":
        return
    count, letters = 40000, "zb#"
    folder = os.path.join(BENCH, f"picklist_{count}")
    if not os.path.isdir(folder):
        print(f"generating {folder} ...", flush=True)
        tmp = folder + ".tmp"
        shutil.rmtree(tmp, ignore_errors=True)
        os.makedirs(tmp)
        # Letters A to Y spread over the list, Z for the last ten.
        for i in range(count):
            first = "Z" if i >= count - 10 else chr(ord("A") + (i * 7919) % 25)
            open(os.path.join(tmp, f"{first}{i:05d}.DBF"), "w").close()
        os.rename(tmp, folder)
    cpus = bench_cpus()
    runs = []
    for r in range(RUNS):
        _, _, out = run_timed([os.path.join(BUILD, "bench_picklist"), letters], cwd=folder,
                              stdout=subprocess.PIPE, cpu=cpus[r % len(cpus)])
        runs.append(dict(line.split("=") for line in out.decode().split()))
    up = statistics.median(float(r["up_ms"]) for r in runs)
    jumps = {c: statistics.median(float(r[f"jump_{c}_ms"]) for r in runs) for c in letters}
    print(f"\npick list, {count:,} tables in one folder (headless, median of {RUNS} runs)")
    print(f"  list up from the start           {up / 1000:9.3f} s     (target under 0.3 s)")
    for c, what in zip(letters, ("to the end of the list", "round from the end", "no match, all walked")):
        print(f"  letter jump \"{c}\", {what:23}{jumps[c]:7.1f} ms    (target under 50 ms)")
    print("BENCH_PICKLIST " + json.dumps({"tables": count, "up_s": round(up / 1000, 4),
                                         **{f"jump_{c}_ms": round(v, 2) for c, v in jumps.items()}},
                                        sort_keys=True), flush=True)
    if mode == "only":
        sys.exit(0)


def bench_large():
    """The whole program headless over a table of 4.3 GB, a sparse file under
    build/bench/: record length 65535 and 65540 records, so the last record
    starts beyond 4 GiB; record 1 holds FIRST, the last LAST, and a decoy
    WRONG stands where a 32-bit offset of the last record would land. Every
    record is walked and written; DEFAULT.REC must hold one block per record,
    FIRST first, LAST last and no WRONG. Each of three rounds, on one CPU,
    makes the table afresh and walks it twice: the first walk of a new file
    is the kernel's slow one (it looks up 4 GB of holes block by block), the
    second finds them known. Medians. BENCH_LARGE=0 skips it, =only runs
    nothing else. Prints a line starting with BENCH_LARGE holding the figures
    as JSON."""
    mode = os.environ.get("BENCH_LARGE", "1")
    if mode == "0":
        return
    length, count = 65535, 65540
    path = os.path.join(BENCH, "large_sparse.dbf")

    def make_table():
        header = bytearray(65)
        header[0] = 0x03
        header[1:4] = bytes([126, 1, 15])
        header[4:8] = count.to_bytes(4, "little")
        header[8:10] = len(header).to_bytes(2, "little")
        header[10:12] = length.to_bytes(2, "little")
        header[32:35] = b"TAG"
        header[43] = ord("C")
        header[48] = 8
        header[64] = 0x0D
        wrapped = ((count - 1) * length) & 0xFFFFFFFF
        if os.path.exists(path):
            os.unlink(path)  # a new file, not the old one cut and grown again
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        os.ftruncate(fd, len(header) + count * length)
        for at, data in ((0, bytes(header)), (len(header), b" FIRST   "), (len(header) + wrapped, b" WRONG   "),
                         (len(header) + (count - 1) * length, b" LAST    ")):
            os.pwrite(fd, data, at)
        os.close(fd)
        return os.stat(path).st_blocks * 512 <= 64 << 20

    def walk(cpu):
        wall, _, _ = run_timed([os.path.join(BUILD, "bench_headless"), path], cwd=scratch,
                               stdout=subprocess.PIPE, cpu=cpu)
        out = os.path.join(scratch, "DEFAULT.REC")
        with open(out, "rb") as f:
            rec = f.read()
        os.unlink(out)
        data = rec.find(b"@DATA\r\n\r\n") + 9
        if (not rec.startswith(b"@TEMPLATE{\r\n<TAG>}\r\n\r\n@DATA\r\n\r\nFIRST\r\n\r\n")
                or not rec.endswith(b"\r\n\r\nLAST\r\n\r\n") or b"WRONG" in rec
                or rec[data:].count(b"\r\n\r\n") != count):
            sys.exit("bench: the table over 4 GiB did not convert record by record from its own offsets")
        return wall

    scratch = tempfile.mkdtemp(prefix="karvelo-bench-", dir=BENCH)
    cpus = bench_cpus()
    first, second = [], []
    for r in range(3):
        if not make_table():
            os.unlink(path)
            print("\ntable over 4 GiB: skipped, the file system here keeps no sparse files")
            return
        first.append(walk(cpus[r % len(cpus)]))
        second.append(walk(cpus[r % len(cpus)]))
    os.unlink(path)
    shutil.rmtree(scratch)
    size = 65 + count * length
    first_s, second_s = statistics.median(first), statistics.median(second)
    print(f"\ntable over 4 GiB, {count:,} records of {length:,} bytes, {size / 1e9:.1f} GB sparse "
          f"(headless, median of 3 rounds)")
    print(f"  every record walked and written, a new file   {first_s:8.3f} s  {size / 1e6 / first_s:7.0f} MB/s")
    print(f"  the same file again                           {second_s:8.3f} s  {size / 1e6 / second_s:7.0f} MB/s")
    print("BENCH_LARGE " + json.dumps({"records": count, "bytes": size, "first_walk_s": round(first_s, 4),
                                      "second_walk_s": round(second_s, 4)}, sort_keys=True), flush=True)
    if mode == "only":
        sys.exit(0)

def bench_programs(n):
    """(a) to (e) on the table of n records: the report and its BENCH figures."""
    table = table_for(n)
    mb = os.path.getsize(table) / 1e6
    scratch = tempfile.mkdtemp(prefix="karvelo-bench-", dir=BENCH)
    rounds, out_size = bench_rounds(table, scratch)
    cp_wall, hl_wall, term_wall, pg_wall, bt_wall = (median_wall(rounds[k]) for k in "abcde")
    key_wait = statistics.median(r[2] for r in rounds["c"])
    cp_rss, hl_rss, pg_rss, bt_rss = (max(r[1] for r in rounds[k]) for k in "abde")
    virtual_ms = int(rounds["b"][-1][2].decode().strip().split("=")[1])
    shutil.rmtree(scratch)
    animation = virtual_ms / 1000.0
    fixed = animation + key_wait
    print(f"\n{n:,} records, {mb:.0f} MB table, DEFAULT.REC {out_size / 1e6:.0f} MB")
    print(f"  {'':22}{'wall s':>9}{'records/s':>14}{'MB/s':>9}{'peak RSS':>11}")
    for name, wall, rss in (("(a) cp", cp_wall, cp_rss), ("(b) headless", hl_wall, hl_rss),
                            ("(c) terminal", term_wall, None), ("(d) pgdbf", pg_wall, pg_rss),
                            ("(e) batch", bt_wall, bt_rss)):
        rss_text = f"{rss / 1024:.1f} MiB" if rss else "-"
        print(f"  {name:22}{wall:9.3f}{n / wall:14,.0f}{mb / wall:9.0f}{rss_text:>11}")
    print(f"  fixed delays in (c): box animation {animation:.3f} s, "
          f"typing the keys at the field list {key_wait:.3f} s")
    ba, bd = paired_ratio(rounds["b"], rounds["a"]), paired_ratio(rounds["b"], rounds["d"])
    ea, ed = paired_ratio(rounds["e"], rounds["a"]), paired_ratio(rounds["e"], rounds["d"])
    cb = statistics.median((c[0] - animation - c[2]) / b[0] for c, b in zip(rounds["c"], rounds["b"]))
    print(f"  ratios, the median of {RUNS} rounds' own (one CPU per round):")
    print(f"  (b)/(a) = {ba:.2f}   (b)/(d) = {bd:.2f}   (c - delays)/(b) = {cb:.2f}")
    print(f"  (e)/(a) = {ea:.2f}   (e)/(d) = {ed:.2f}")
    return {
        "cp_s": round(cp_wall, 4), "headless_s": round(hl_wall, 4), "terminal_s": round(term_wall, 4),
        "fixed_delay_s": round(fixed, 4), "animation_s": round(animation, 4),
        "key_wait_s": round(key_wait, 4), "pgdbf_s": round(pg_wall, 4),
        "headless_rss_kib": hl_rss, "b_over_a": round(ba, 3),
        "b_over_d": round(bd, 3), "c_over_b": round(cb, 3),
        "batch_s": round(bt_wall, 4), "batch_rss_kib": bt_rss,
        "e_over_a": round(ea, 3), "e_over_d": round(ed, 3)}


def main():
    os.makedirs(BENCH, exist_ok=True)
    machine = f"{os.cpu_count()} cores, {os.uname().machine}, {os.uname().release}"
    print(f"KARVELO benchmark  {time.strftime('%Y-%m-%d')}  ({machine})")
    ways = os.environ.get("BENCH_WAYS", "1")
    if ways != "only":
        if os.environ.get("BENCH_LARGE") != "only":
            bench_picklist()
        bench_large()
        summary = {str(n): bench_programs(n) for n in SIZES}
        print("\nBENCH " + json.dumps(summary, sort_keys=True), flush=True)
    if ways != "0":
        bench_ways.main(SIZES)


if __name__ == "__main__":
    main()
