#!/usr/bin/env python3
"""Writes tables with independent DBF writers (python3-dbf, GDAL's ogr2ogr,
shapelib's dbfcreate/dbfadd) into the current folder, and beside each one the
DEFAULT.REC that --values and --codepage must give, worked out here from the
bytes the tools stored (read by this script, not by KARVELO) and Python's own
codecs.

Files written: TABLE.dbf (and TABLE.cpg where the tool writes one) and
TABLE.OPTION.rec for each expected output, named in CASES at the end."""
import datetime
import os
import struct
import subprocess
import sys

import dbf  # Debian's python3-dbf


# ---- an independent reader of what the tools wrote ---------------------------

def read_table(path):
    """Field descriptors (name, type, offset, length) and raw records."""
    data = open(path, 'rb').read()
    count, header_len, record_len = struct.unpack('<IHH', data[4:12])
    fields, offset, p = [], 1, 32
    while data[p] != 0x0D:
        name = data[p:p + 11].split(b'\0')[0].decode('ascii')
        kind, length = chr(data[p + 11]), data[p + 16]
        fields.append((name, kind, offset, length))
        offset += length
        p += 32
    records = [data[header_len + i * record_len:header_len + (i + 1) * record_len] for i in range(count)]
    return fields, records


def value_text(kind, raw, date_style):
    """What --values writes for one stored value, as bytes of the table: the
    value, or the stored text (blanks trimmed) when it is none."""
    if kind == 'C':
        return raw.rstrip(b' ')
    text = raw.strip(b' ')
    if kind == 'N':
        if text.strip(b'*') == b'':
            return b''
        return text
    if kind == 'D':
        if text.strip(b'0') == b'':
            return b''
        try:
            if len(text) != 8 or not text.isdigit():
                return text
            d = datetime.date(int(text[:4]), int(text[4:6]), int(text[6:8]))
        except ValueError:
            return text
        parts = {'m': '%02d' % d.month, 'd': '%02d' % d.day, 'y': '%04d' % d.year}
        order, sep = date_style
        return sep.join(parts[p] for p in order).encode('ascii')
    if kind == 'L':
        letter = raw[:1]
        if letter in (b' ', b'?', b''):
            return b''
        return letter.upper() if letter in b'TtFfYyNn' else text
    return b'MEMO'


def expected(path, names, date_style, source=None, target='cp437', skip_deleted=False):
    """DEFAULT.REC for `names` tagged in order."""
    fields, records = read_table(path)
    if skip_deleted:
        records = [r for r in records if r[:1] != b'*']
    by_name = {f[0].upper(): f for f in fields}
    chosen = [by_name[n.upper()] for n in names]
    out = b'@TEMPLATE{\r\n'
    out += b'\\\r\n'.join(b'<' + f[0].encode() + b'>' for f in chosen) + b'}\r\n\r\n@DATA\r\n\r\n'
    for rec in records:
        lines = []
        for name, kind, offset, length in chosen:
            text = value_text(kind, rec[offset:offset + length], date_style)
            if source:
                text = text.decode(source, errors='replace').replace('\ufffd', '?')
                text = text.encode(target, errors='replace')
            lines.append(text)
        out += b'\\\r\n'.join(lines) + b'\r\n\r\n'
    return out


# ---- the tables ----------------------------------------------------------------

def python_dbf_1252():
    t = dbf.Table('p1252.dbf', 'name C(14); amount N(8,2); born D; ok L', dbf_type='db3', codepage='cp1252')
    t.open(mode=dbf.READ_WRITE)
    # The euro sign has no place in code page 437; e acute and o umlaut do.
    t.append(('Caf\u00e9 \u20ac', 12.5, datetime.date(1999, 12, 31), True))
    t.append(('Zo\u00eb', None, None, False))
    t.append(('  lead', -3, datetime.date(2000, 1, 2), None))
    for letter in 'YNtfynx ':
        t.append(('L' + letter.strip(), 1, datetime.date(2024, 2, 29), None))
    # Two records marked deleted, as python3-dbf marks them.
    for i in (1, 4):
        with t[i] as r:
            dbf.delete(r)
    t.close()
    # What python3-dbf cannot write but other programs do: an overflowed
    # number (asterisks), every logical letter and one that is none, a zero
    # date, years of other centuries, dates that are none and numbers that
    # are none.
    data = bytearray(open('p1252.dbf', 'rb').read())
    fields, _ = read_table('p1252.dbf')
    header_len, record_len = struct.unpack('<HH', bytes(data[8:12]))
    amount, born, ok = fields[1], fields[2], fields[3]
    def put(record, field, text):
        at = header_len + record * record_len + field[2]
        data[at:at + field[3]] = text.ljust(field[3], b' ')[:field[3]]
    put(1, amount, b'********')
    put(2, born, b'00000000')
    for i, letter in enumerate(b'YNtfynx '):
        put(3 + i, ok, bytes([letter]))
    for i, date in enumerate((b'18991231', b'99991231', b'NotAYear', b'20231340', b'20230230')):
        put(3 + i, born, date)
    put(8, amount, b'1x2-3')
    put(10, amount, b'abc')
    open('p1252.dbf', 'wb').write(data)


def python_dbf_850():
    t = dbf.Table('p850.dbf', 'name C(12); n N(3,0)', dbf_type='db3', codepage='cp850')
    t.open(mode=dbf.READ_WRITE)
    # O slash is in 850 but not in 437.
    t.append(('\u00d8resund \u00e9', 7))
    t.close()


def gdal(name, encoding):
    with open(name + '.csv', 'w', encoding='utf-8') as f:
        f.write('label,amount\n"Caf\u00e9 na\u00efve",12.5\n"\u00c5se \u00df",\n')
    subprocess.run(['ogr2ogr', '-f', 'ESRI Shapefile', '-oo', 'AUTODETECT_TYPE=YES', '-lco',
                    'ENCODING=' + encoding, name + '.out', name + '.csv'], check=True, stderr=subprocess.DEVNULL)
    os.rename(name + '.out/' + name + '.dbf', name + '.dbf')
    os.rename(name + '.out/' + name + '.cpg', name + '.cpg')
    for f in os.listdir(name + '.out'):
        os.remove(name + '.out/' + f)
    os.rmdir(name + '.out')
    os.remove(name + '.csv')


def shapelib_1252():
    subprocess.run(['dbfcreate', 's1252.dbf', '-s', 'name', '20', '-n', 'amount', '10', '2'], check=True)
    for name, amount in (('Zo\u00eb', '12.5'), ('\u20ac', '')):
        subprocess.run([b'dbfadd', b's1252.dbf', name.encode('cp1252'), amount.encode()], check=True)


def gdal_utf8_damaged():
    """GDAL's UTF-8 table (its .cpg names UTF-8) with malformed sequences
    written into its labels: cut off at the end, overlong, a surrogate, past
    10FFFFh, bytes no sequence starts with."""
    gdal('gu8', 'UTF-8')
    data = bytearray(open('gu8.dbf', 'rb').read())
    fields, _ = read_table('gu8.dbf')
    header_len, record_len = struct.unpack('<HH', bytes(data[8:12]))
    label = fields[0]
    for record, text in enumerate((b'Fran\xc3\xa7ois \xe2\x82',
                                   b'\xe0\x80A\xed\xa0\x80 \xf0\x90\x80Z \xc3\xa7a\xff\xfe \xf4\x90\x80\x80')):
        at = header_len + record * record_len + label[2]
        data[at:at + label[3]] = text.ljust(label[3], b' ')
    open('gu8.dbf', 'wb').write(data)


US, GERMANY = ('mdy', '/'), ('dmy', '.')

CASES = [
    # table, fields, date style, source code page, expected file, deleted records left out
    ('p1252.dbf', ['NAME', 'AMOUNT', 'BORN', 'OK'], US, None, 'p1252.values-us.rec', False),
    ('p1252.dbf', ['NAME', 'AMOUNT', 'BORN', 'OK'], GERMANY, None, 'p1252.values-de.rec', False),
    ('p1252.dbf', ['NAME', 'BORN'], US, 'cp1252', 'p1252.values-437.rec', False),
    ('p1252.dbf', ['NAME', 'OK'], US, None, 'p1252.skip-deleted.rec', True),
    ('p850.dbf', ['NAME', 'N'], US, 'cp850', 'p850.values-437.rec', False),
    ('g1252.dbf', ['LABEL', 'AMOUNT'], US, 'cp1252', 'g1252.values-437.rec', False),
    ('g850.dbf', ['LABEL', 'AMOUNT'], US, 'cp850', 'g850.values-437.rec', False),
    ('gu8.dbf', ['LABEL', 'AMOUNT'], US, 'utf-8', 'gu8.values-437.rec', False),
    ('s1252.dbf', ['NAME', 'AMOUNT'], US, 'cp1252', 's1252.values-437.rec', False),
]


def main():
    python_dbf_1252()
    python_dbf_850()
    gdal('g1252', 'CP1252')
    gdal('g850', 'CP850')
    gdal_utf8_damaged()
    shapelib_1252()
    for table, names, style, source, out, skip in CASES:
        open(out, 'wb').write(expected(table, names, style, source, skip_deleted=skip))
    return 0


if __name__ == '__main__':
    sys.exit(main())
