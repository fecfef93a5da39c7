#!/usr/bin/env python3
"""CSV output read back by other programs: writes tables with python3-dbf in
code pages 1252, 850 and 437 with a dBASE III memo file (accented letters, a
letter only that code page has, values and memos holding commas, quotes and
line breaks, blank values, deleted records), converts each with `KARVELO --format=csv` (every record; with
--skip-deleted; with --bom), reads the CSV back with Python's csv module and,
where csvkit is installed, with its csvjson, and compares every value with
what dbfread and python3-dbf read from the table itself.

Usage: csv_readers.py KARVELO, in an empty folder, with COUNTRY=1 (dates as
MM/DD/YYYY). Prints every difference and exits 1 when there is one."""
import csv
import datetime
import json
import os
import shutil
import subprocess
import sys

import dbf       # Debian's python3-dbf
import dbfread   # Debian's python3-dbfread

FIELDS = 'name C(24); note C(40); amount N(9,2); qty N(4,0); born D; ok L; memo M'
NAMES = ['NAME', 'NOTE', 'AMOUNT', 'QTY', 'BORN', 'OK', 'MEMO']

# A letter or sign each code page holds and the others lack.
OWN = {'cp1252': '\u20ac 5', 'cp850': '\u00d8resund', 'cp437': '\u00bd \u2591'}

DELETED = (1, 5)  # records (from 0) marked deleted


def records(codepage):
    d = datetime.date
    return [
        ('Caf\u00e9 au lait', OWN[codepage], 12.5, 3, d(1999, 12, 31), True,
         'Dear Ren\u00e9e,\r\n\r\nsee you "soon", ' + OWN[codepage]),
        ('M\u00fcller, J\u00fcrgen', 'says "hello"', -3.25, None, None, False, 'deleted, with a memo'),
        ('\u00d1and\u00fa', 'two\r\nlines', None, 0, d(2000, 1, 2), None, ''),
        ('\u00c5se', 'lf\nonly, and a comma', 0, 7, d(2024, 2, 29), True, 'one line'),
        ('', '', None, None, None, None, ''),
        ('Zo\u00eb "Q", \u00df', 'a,b,"c"', 999999.99, -12, d(1900, 1, 1), False, 'a\nb\rc'),
        ('"', 'cr\ronly', 0.5, 1, d(1, 1, 1), True, '"quoted"\r\nline'),
    ]


def write_table(codepage):
    path = codepage + '.dbf'
    t = dbf.Table(path, FIELDS, dbf_type='db3', codepage=codepage)
    t.open(mode=dbf.READ_WRITE)
    for r in records(codepage):
        t.append(r)
    for i in DELETED:
        with t[i] as r:
            dbf.delete(r)
    t.close()
    return path


# ---- what the readers of the table give, as --values writes it ---------------

def as_written(value):
    """A value as the CSV must hold it (COUNTRY=1)."""
    if value is None:
        return ''
    if isinstance(value, bool):
        return 'T' if value else 'F'
    if isinstance(value, datetime.date):
        return '%02d/%02d/%04d' % (value.month, value.day, value.year)
    return value


def same(written, value):
    """Whether a CSV text is the reader's value: numbers compared as numbers."""
    expected = as_written(value)
    if isinstance(expected, (int, float)):
        try:
            return float(written) == float(expected)
        except ValueError:
            return False
    return written == expected


def equal(a, b):
    return a == b


def same_but_line_breaks(a, b):
    """csvkit reads each line break, CR LF and CR too, as LF."""
    return a == b.replace('\r\n', '\n').replace('\r', '\n')


def dbfread_rows(path, deleted):
    table = dbfread.DBF(path)
    rows = table.deleted if deleted else table
    return [[r[n] for n in NAMES] for r in rows]


def python_dbf_rows(path):
    """Every record in file order, each with whether it is deleted."""
    t = dbf.Table(path)
    t.open()
    rows = []
    for r in t:
        values = [r[n.lower()] for n in NAMES]
        # Characters as stored, without the blanks after them.
        values = [v.rstrip(' ') if isinstance(v, str) else v for v in values]
        rows.append((dbf.is_deleted(r), values))
    t.close()
    return rows


# ---- what the CSV readers give -------------------------------------------------

def csv_rows(path, encoding):
    with open(path, newline='', encoding=encoding) as f:
        return list(csv.reader(f))


def csvkit_rows(path, encoding):
    """csvjson with no type inference and blanks kept: every value a string."""
    out = subprocess.run(['csvjson', '--no-inference', '--blanks', '-e', encoding, path], check=True,
                         capture_output=True).stdout
    header = csv_rows(path, encoding)[0]
    return [header] + [['' if r[n] is None else r[n] for n in header] for r in json.loads(out)]


class Comparison:
    def __init__(self):
        self.differences = []

    def rows(self, what, got, expected, match=same):
        if len(got) != len(expected):
            self.differences.append(f'{what}: {len(got)} rows, {len(expected)} expected')
            return
        for i, (g, e) in enumerate(zip(got, expected), 1):
            if len(g) != len(e) or not all(match(a, b) for a, b in zip(g, e)):
                self.differences.append(f'{what}, row {i}: {g!r} is not {e!r}')


def check(codepage, karvelo, cmp, use_csvkit):
    path = write_table(codepage)
    everything = python_dbf_rows(path)
    kept = [v for d, v in everything if not d]
    runs = [('every record', [], [v for _, v in everything], 'utf-8'),
            ('--skip-deleted', ['--skip-deleted'], kept, 'utf-8'),
            ('--bom', ['--bom', '--skip-deleted'], kept, 'utf-8-sig')]
    # dbfread reads the records left in and those deleted apart; the rows of
    # both must be python3-dbf's.
    cmp.rows(f'{codepage}: dbfread against python3-dbf, records kept', dbfread_rows(path, False), kept, equal)
    cmp.rows(f'{codepage}: dbfread against python3-dbf, records deleted', dbfread_rows(path, True),
             [v for d, v in everything if d], equal)
    for label, options, expected, encoding in runs:
        out = f'{codepage}.{len(options)}.csv'
        p = subprocess.run([karvelo, '--format=csv', '--fields=' + ','.join(NAMES), '--output=' + out, *options,
                            path], capture_output=True)
        what = f'{codepage}, {label}'
        if p.returncode != 0:
            cmp.differences.append(f'{what}: exit {p.returncode}: {p.stderr!r}')
            continue
        raw = open(out, 'rb').read()
        if raw.startswith(b'\xef\xbb\xbf') != (encoding == 'utf-8-sig'):
            cmp.differences.append(f'{what}: byte-order mark {"missing" if encoding == "utf-8-sig" else "written"}')
        rows = csv_rows(out, encoding)
        if rows[:1] != [NAMES]:
            cmp.differences.append(f'{what}: header {rows[:1]!r}')
        cmp.rows(what, rows[1:], expected)
        if use_csvkit:
            cmp.rows(what + ', csvkit', csvkit_rows(out, encoding), rows, same_but_line_breaks)


def main():
    karvelo = sys.argv[1]
    use_csvkit = shutil.which('csvjson') is not None
    cmp = Comparison()
    for codepage in OWN:
        check(codepage, karvelo, cmp, use_csvkit)
    print('csvkit: ' + ('compared' if use_csvkit else 'not installed, left out'))
    for d in cmp.differences:
        print(d)
    sys.exit(1 if cmp.differences else 0)


if __name__ == '__main__':
    main()
