#!/usr/bin/env python3
"""Writes tables with memo files through Debian's python3-dbf into the current
folder, one of each family it writes: dBASE III with a .dbt (83h), FoxPro 2
with a .fpt (F5h) and Visual FoxPro with a .fpt (30h, with the types I, B, Y,
T, F and nullable fields), and beside each the DEFAULT.REC that --values must
give for all its fields in table order (COUNTRY=1: mm/dd/yyyy), worked out
here from what python3-dbf's own reader gives back, never by KARVELO.

Files written: TABLE.dbf, its memo file, TABLE.values.rec and, for vfp,
vfp.values-437.rec (--codepage=1252: its text and memos in code page 437).
python3-dbf numbers the null flags of Visual FoxPro by field position, where
Visual FoxPro counts only the fields that take a flag; the two agree when the
nullable fields come first, so they do here."""
import datetime
import decimal

import dbf  # Debian's python3-dbf

LONG = 'x' * 600 + 'END'  # spans two blocks of every block size written here
MEMOS = ['line one\r\nline two', LONG, '', 'a\rb\n\nc  \r\n', 'Bj\u00f6rn', 'tab\there \\ ok']

TABLES = {
    'db3': ('name C(10); amount N(8,2); born D; ok L; note M', 'cp437', [
        ('Ann', 12.5, datetime.date(1980, 5, 17), True, MEMOS[0]),
        ('Bo', -3, None, False, MEMOS[1]),
        ('Cy', None, datetime.date(2000, 1, 1), None, MEMOS[2]),
        ('Di', 0, datetime.date(1999, 12, 31), True, MEMOS[3]),
        ('\u00c5sa', 7.25, None, False, MEMOS[4]),
    ]),
    'fp': ('name C(10); rate F(8,3); note M; pic G', 'cp437', [
        ('Ann', 1.5, MEMOS[0], b'\x00\x01binary'),
        ('Bo', -0.125, MEMOS[1], b''),
        ('Cy', None, MEMOS[5], b'more'),
    ]),
    # The nullable fields first (see above).
    'vfp': ('amt N(8,2) null; born D null; name C(10); qty I; price B; cost Y; seen T; rate F(8,3); '
            'note M; ok L', 'cp1252', [
        (12.5, datetime.date(1980, 5, 17), 'Ann', 42, 3.25, decimal.Decimal('12.3456'),
         datetime.datetime(1991, 3, 4, 13, 5, 9), 1.5, MEMOS[0], True),
        (None, None, 'Bj\u00f6rn', -7, -0.1, decimal.Decimal('-1.5'), None, None, MEMOS[4], False),
        (-0.5, datetime.date(2024, 2, 29), 'Cy', 0, 1e21, decimal.Decimal('922337203685477.5807'),
         datetime.datetime(1900, 1, 1, 0, 0, 0), -2.0, MEMOS[1], None),
        (0, datetime.date(1, 1, 1), '', -2147483647, 0.0, decimal.Decimal('0'),
         datetime.datetime(9999, 12, 31, 23, 59, 59), 0.0, MEMOS[3], True),
    ]),
}


def memo_line(text):
    """A memo on one line: CR LF, CR and LF one blank each, ended by 1Ah or
    NUL, trailing blanks cut."""
    for end in ('\x1a', '\x00'):
        if end in text:
            text = text[:text.index(end)]
    return text.replace('\r\n', ' ').replace('\r', ' ').replace('\n', ' ').rstrip(' ')


def shortest(v):
    """A double as the shortest text that reads back as it, without ".0"."""
    text = repr(v)
    return text[:-2] if text.endswith('.0') else text


def currency(d):
    """Four decimals exact, trailing zeros after the second dropped."""
    text = str(d.quantize(decimal.Decimal('0.0001')))
    while text[-1] == '0' and len(text.split('.')[1]) > 2:
        text = text[:-1]
    return text


def us_date(d):
    return '%02d/%02d/%04d' % (d.month, d.day, d.year)


def value_text(kind, decimals, value):
    """What --values writes for a value as python3-dbf reads it."""
    if value is None:
        return ''
    if kind == 'C':
        return value.rstrip(' ')
    if kind in 'NF':
        return '%.*f' % (decimals, value) if decimals else str(int(value))
    if kind == 'D':
        return us_date(value)
    if kind == 'L':
        return 'T' if value else 'F'
    if kind == 'I':
        return str(value)
    if kind == 'B':
        return shortest(value)
    if kind == 'Y':
        return currency(value)
    if kind == 'T':
        return us_date(value) + ' ' + value.strftime('%H:%M:%S')
    if kind == 'M':
        return memo_line(value)
    if kind == 'G':
        return 'GENERAL'
    raise ValueError(kind)


def expected(name, codepage, target=None):
    t = dbf.Table(name + '.dbf')
    t.open()
    fields = t.field_names
    info = [(chr(t.field_info(f)[0]), t.field_info(f)[2]) for f in fields]
    out = b'@TEMPLATE{\r\n' + b'\\\r\n'.join(b'<' + f.upper().encode() + b'>' for f in fields)
    out += b'}\r\n\r\n@DATA\r\n\r\n'
    for record in t:
        lines = [value_text(kind, dec, record[i]) for i, (kind, dec) in enumerate(info)]
        encoded = [line.encode(target or codepage, errors='replace') for line in lines]
        out += b'\\\r\n'.join(encoded) + b'\r\n\r\n'
    t.close()
    return out


def main():
    for name, (layout, codepage, records) in TABLES.items():
        t = dbf.Table(name + '.dbf', layout, dbf_type=name, codepage=codepage)
        t.open(mode=dbf.READ_WRITE)
        for r in records:
            t.append(r)
        t.close()
        open(name + '.values.rec', 'wb').write(expected(name, codepage))
    open('vfp.values-437.rec', 'wb').write(expected('vfp', 'cp1252', 'cp437'))


main()
