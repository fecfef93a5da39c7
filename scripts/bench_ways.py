"""make bench, the ways of converting: each way a user can switch on, side by
side with the plain conversion, the floor of reading the table and writing
the same output, cp of the table and iconv, in interleaved rounds, each
round on one CPU. Wall times are medians; every ratio is the median of the
rounds' own ratios. Peak RSS (GNU time) at every size shows whether memory
stays flat.

A way is one row of WAYS. One whose option this build does not know (a
trial run on a small table exits 64), or whose trial output lacks what the
way adds, is reported as not available in this build instead of timed.

Before the rounds every way runs once and its output is checked where two
ways must agree: the UTF-8 outputs must be iconv's recoding of the outputs
they recode. A difference stops the benchmark (exit 1) instead of timing a
wrong result.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from typing import Optional

from bench_common import (BENCH, BUILD, GENERATOR, RUNS, file_digest, interleaved, median_wall, memo_table_for,
                          paired_ratio, remove, run_timed, table_for)

KARVELO = os.path.join(BUILD, "karvelo")
USAGE_ERROR = 64
TRIAL_RECORDS = 200

# Six of the nine fields: character, numeric, date and logical.
CHOSEN = "NAME,STREET,CITY,AMOUNT,BORN,ACTIVE"
RECODE = ["iconv", "-f", "CP1252", "-t", "UTF-8"]


@dataclass(frozen=True)
class Way:
    key: str                       # in the round lines and BENCH_WAYS
    label: str                     # in the report
    options: tuple                 # karvelo's options; the runner adds --output=NEW and the table
    table: str = "plain"           # "plain", or "memo": the same layout with a memo field and its file
    writes: bool = True            # False: a report on standard output, no output file
    recodes: Optional[str] = None  # the output must be iconv CP1252 to UTF-8 of this way's output
    shows: Optional[bytes] = None  # the trial output must hold these bytes for the way to run
    missing: str = ""              # why it does not run when they are not there


# The first row is the reference, "x plain" = 1.00.
WAYS = [
    Way("plain", "plain", (f"--fields={CHOSEN}",)),
    Way("values", "--values", ("--values", f"--fields={CHOSEN}")),
    Way("cp1252", "--codepage=1252 (to 437)", ("--codepage=1252", f"--fields={CHOSEN}")),
    Way("cp1252_utf8", "--codepage=1252:UTF-8", ("--codepage=1252:UTF-8", f"--fields={CHOSEN}"),
        recodes="plain"),
    Way("values_auto_utf8", "--values --codepage=auto:UTF-8",
        ("--values", "--codepage=auto:UTF-8", f"--fields={CHOSEN}"), recodes="values"),
    Way("skip_deleted", "--skip-deleted", ("--skip-deleted", f"--fields={CHOSEN}")),
    Way("check", "--check", ("--check",), writes=False),
    # CSV: the values of --values, recoded into UTF-8 from the code page the
    # table names, quoted where needed.
    Way("csv", "--format=csv", ("--format=csv", f"--fields={CHOSEN}"),
        shows=(CHOSEN + "\r\n").encode(), missing="no CSV header row in the output"),
    # The generator gives the first record the memo "Prefers letters to calls.".
    Way("memo_values", "--values, memo table", ("--values", f"--fields={CHOSEN},NOTES"), table="memo",
        shows=b"Prefers letters to calls.", missing="memo text is not written under --values"),
]


@dataclass(frozen=True)
class Reference:
    key: str
    label: str
    argv: object       # argv(tables, kept, new) -> the command line; kept: the outputs of KEPT by way
    needs: str = "plain"  # the way whose output it takes; left out when that way does not run


def memo_file_of(table):
    return table[:-len(".dbf")] + ".dbt"


REFERENCES = [
    # One shell command, timed as one: read the table, write the plain
    # conversion's bytes into a new file.
    Reference("floor", "floor: cat TABLE >/dev/null; cat PLAIN >NEW",
              lambda t, kept, new: ["sh", "-c", 'cat "$1" >/dev/null; cat "$2" >"$3"', "sh", t["plain"],
                                    kept["plain"], new]),
    Reference("cp", "cp TABLE NEW", lambda t, kept, new: ["cp", t["plain"], new]),
    Reference("iconv", "iconv -f CP1252 -t UTF-8 -o NEW PLAIN", lambda t, kept, new: RECODE + ["-o", new, kept["plain"]]),
    # The same floor for the memo table: its memo file is read too, and the
    # output holds the memo texts.
    Reference("memo_floor", "floor, memo table: cat DBF DBT; cat OUT >NEW",
              lambda t, kept, new: ["sh", "-c", 'cat "$1" "$2" >/dev/null; cat "$3" >"$4"', "sh", t["memo"],
                                    memo_file_of(t["memo"]), kept["memo_values"], new], needs="memo_values"),
]
# The ways whose outputs the references take.
KEPT = ("plain", "memo_values")


def karvelo_argv(way, table, new):
    return [KARVELO, *way.options] + ([f"--output={new}"] if way.writes else []) + [table]


def trial_tables(folder):
    plain = os.path.join(folder, "trial.dbf")
    memo = os.path.join(folder, "trial_memo.dbf")
    subprocess.run([GENERATOR, plain, str(TRIAL_RECORDS)], check=True)
    subprocess.run([GENERATOR, memo, str(TRIAL_RECORDS), memo_file_of(memo)], check=True)
    return {"plain": plain, "memo": memo}


def unavailable():
    """Per way key: why it does not run in this build, or None when it runs."""
    folder = tempfile.mkdtemp(prefix="karvelo-trial-", dir=BENCH)
    tables = trial_tables(folder)
    new = os.path.join(folder, "trial.rec")
    reasons = {}
    for way in WAYS:
        remove(new)
        p = subprocess.run(karvelo_argv(way, tables[way.table], new), capture_output=True)
        err = p.stderr.decode(errors="backslashreplace").strip()
        if p.returncode == USAGE_ERROR:
            reasons[way.key] = err.splitlines()[0] if err else f"exit {USAGE_ERROR}"
        elif p.returncode != 0:
            sys.exit(f"bench: trial of {way.label} failed ({p.returncode}): {err}")
        elif way.shows and way.shows not in open(new, "rb").read():
            reasons[way.key] = way.missing
        else:
            reasons[way.key] = None
    shutil.rmtree(folder)
    return reasons


def first_difference(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        at = 0
        while True:
            x, y = fa.read(1 << 20), fb.read(1 << 20)
            if x != y:
                return at + next((i for i, (p, q) in enumerate(zip(x, y)) if p != q), min(len(x), len(y)))
            if not x:
                return None
            at += len(x)


def checked_outputs(ways, tables, folder):
    """Runs every way once (which also warms the page cache), checks the
    recoded outputs against iconv's and returns each way's output size and
    the outputs of KEPT, for the references."""
    outputs, sizes = {}, {}
    for way in ways:
        if way.writes:
            outputs[way.key] = os.path.join(folder, f"check_{way.key}.rec")
            run_timed(karvelo_argv(way, tables[way.table], outputs[way.key]))
            sizes[way.key] = os.path.getsize(outputs[way.key])
    recoded = os.path.join(folder, "check_iconv.rec")
    for way in ways:
        if way.recodes and way.recodes in outputs:
            run_timed(RECODE + ["-o", recoded, outputs[way.recodes]])
            at = first_difference(outputs[way.key], recoded)
            if at is not None:
                sys.exit(f"bench: {way.label} wrote other bytes than {' '.join(RECODE)} of the "
                         f"{way.recodes} output (first difference at byte {at}; both kept in {folder})")
            remove(recoded)
    kept = {}
    for key in KEPT:
        if key in outputs:
            kept[key] = os.path.join(folder, f"kept_{key}.rec")
            os.rename(outputs.pop(key), kept[key])
    for path in outputs.values():
        remove(path)
    return sizes, kept


def bench_size(n, reasons):
    """The ways on the tables of n records: per key, median wall, ratio to
    the plain way, peak RSS and output size; plain also against floor and cp."""
    ways = [w for w in WAYS if reasons[w.key] is None]
    tables = {"plain": table_for(n)}
    if any(w.table == "memo" for w in ways):
        tables["memo"] = memo_table_for(n)
    folder = tempfile.mkdtemp(prefix="karvelo-ways-", dir=BENCH)
    sizes, kept = checked_outputs(ways, tables, folder)
    new = os.path.join(folder, "NEW")

    def timed(argv, key):
        def run(cpu):
            remove(new)
            r = run_timed(argv, cpu=cpu)
            if key in sizes and os.path.getsize(new) != sizes[key]:
                sys.exit(f"bench: {key} wrote {os.path.getsize(new)} bytes, {sizes[key]} in its checked run")
            remove(new)
            return r
        return run

    commands = [(w.key, timed(karvelo_argv(w, tables[w.table], new), w.key)) for w in ways]
    commands += [(r.key, timed(r.argv(tables, kept, new), r.key)) for r in REFERENCES if r.needs in kept]

    def report(r, cpu, results):
        print(f"  round {r + 1} on CPU {cpu}: " +
              "  ".join(f"{key} {results[key][-1][0]:.3f}" for key, _ in commands), flush=True)

    print(f"\nways of converting, {n:,} records: {len(commands)} commands in {RUNS} interleaved rounds", flush=True)
    rounds = interleaved(commands, RUNS, report)
    shutil.rmtree(folder)
    summary = {key: {"s": round(median_wall(rounds[key]), 4), "x_plain": round(paired_ratio(rounds[key],
                                                                                             rounds["plain"]), 3),
                     "rss_kib": max(r[1] for r in rounds[key])} for key, _ in commands}
    for key, size in sizes.items():
        summary[key]["output_bytes"] = size
    summary["plain"]["x_floor"] = round(paired_ratio(rounds["plain"], rounds["floor"]), 3)
    summary["plain"]["x_cp"] = round(paired_ratio(rounds["plain"], rounds["cp"]), 3)
    if "memo_floor" in rounds:
        summary["memo_values"]["x_floor"] = round(paired_ratio(rounds["memo_values"], rounds["memo_floor"]), 3)
    print_size(n, tables, summary, reasons)
    return summary


def mib(kib):
    return f"{kib / 1024:.1f} MiB" if kib else "-"


def rows():
    return [(w.key, w.label) for w in WAYS] + [(r.key, r.label) for r in REFERENCES]


def print_size(n, tables, summary, reasons):
    sizes = ", ".join(f"{kind} table {os.path.getsize(path) / 1e6:.0f} MB" for kind, path in tables.items())
    print(f"\n{n:,} records ({sizes}); fields {CHOSEN}; every output a new file")
    print(f"  {'':46}{'wall s':>8}{'x plain':>9}{'peak RSS':>11}{'output':>9}")
    for key, label in rows():
        if key not in summary:
            if key in reasons:  # a reference whose way does not run is left out
                print(f"  {label:46}not available in this build: {reasons[key]}")
            continue
        s = summary[key]
        out = f"{s['output_bytes'] / 1e6:.0f} MB" if "output_bytes" in s else "-"
        print(f"  {label:46}{s['s']:8.3f}{s['x_plain']:9.2f}{mib(s['rss_kib']):>11}{out:>9}")
    p = summary["plain"]
    print(f"  plain: {p['x_floor']:.2f} x the floor (one shell command, timed as one), {p['x_cp']:.2f} x cp")
    if "x_floor" in summary.get("memo_values", {}):
        print(f"  --values, memo table: {summary['memo_values']['x_floor']:.2f} x the memo floor")
    checks = [f"{w.label} = {' '.join(RECODE)} of {w.recodes}" for w in WAYS if w.recodes and w.key in summary]
    if checks:
        print("  checked before timing: " + "; ".join(checks))


def print_memory(by_size):
    """Peak RSS of every way at every size: flat or not, read off one table."""
    sizes = sorted(by_size)
    print(f"\npeak RSS by way{'':31}" + "".join(f"{n:>14,}" for n in sizes))
    for key, label in rows():
        print(f"  {label:44}" + "".join(f"{mib(by_size[n][key]['rss_kib']) if key in by_size[n] else '-':>14}"
                                        for n in sizes))


def main(sizes):
    """The ways at every size; prints the memory table and one line starting
    with BENCH_WAYS holding the figures as JSON."""
    reasons = unavailable()
    by_size = {n: bench_size(n, reasons) for n in sizes}
    print_memory(by_size)
    print("BENCH_WAYS " + json.dumps({"ways": {str(n): s for n, s in by_size.items()},
                                     "not_available": {k: v for k, v in reasons.items() if v}},
                                    sort_keys=True), flush=True)
