#!/usr/bin/env python3
"""Checks DATEV EXTF booking batches (Buchungsstapel, version 300) written by the export.

Besides the layout (fields, quotes, line ends, ISO Latin-1) it checks the header fields DATEV
refuses a batch over: the consultant number (field 11, digits, 1001 to 9999999), the client number
(field 12, digits, 1 to 99999) and the account length (field 14, one digit from 4 to 8). And what
DATEV refuses or books wrongly: the header's date range (fields 15 and 16) inside the financial year that field 13
starts, every booking date ("ddMM", field 10) inside that range, Konto and Gegenkonto (fields 7 and 8) of digits only and of that length or one
more (personal accounts), a BU key (field 9) of at most four digits, a turnover above 0,00, and
Belegfeld 1 (field 11) of at most 36 characters from DATEV's set (letters, digits, $ & % * + - /).

Usage: check_datev.py [--layout-only] FILE...   Exit status 0 when every file passes; problems go
to stderr. --layout-only leaves out the booking rules (for batches of made-up texts).
"""
import csv
import datetime
import io
import re
import sys

# 1-based positions of the row fields that stand in quotes.
QUOTED = {2, 3, 6, 9, 11, 12, 14, 16, 40, 42, 91} | set(range(20, 39)) | set(range(48, 88))


def raw_fields(line):
    """The fields of one line as written, quotes included (no field holds a bare ';')."""
    fields, current, inside = [], "", False
    for ch in line:
        if ch == '"':
            inside = not inside
        if ch == ";" and not inside:
            fields.append(current)
            current = ""
        else:
            current += ch
    fields.append(current)
    return fields


def check(path, booking=True):
    problems = []
    data = open(path, "rb").read()
    if any(0x80 <= b <= 0x9F for b in data):
        problems.append("bytes 0x80-0x9F (not ISO Latin-1 text)")
    if not data.endswith(b"\r\n"):
        problems.append("the last line has no CR LF")
    if data.replace(b"\r\n", b"").count(b"\n") or data.replace(b"\r\n", b"").count(b"\r"):
        problems.append("a line end other than CR LF")
    text = data.decode("latin-1")
    lines = text.split("\r\n")[:-1]
    if len(lines) < 2:
        return problems + ["fewer than two lines"]
    header = next(csv.reader([lines[0]], delimiter=";"))
    if len(header) != 26:
        problems.append("header has %d fields" % len(header))
    elif header[0] != "EXTF" or header[1] != "300" or header[2] != "21" or header[3] != "Buchungsstapel":
        problems.append("header starts %r" % header[:4])
    elif not re.fullmatch(r"\d{17}", header[5]) or not re.fullmatch(r"\d{8}", header[12]):
        problems.append("header dates %r %r" % (header[5], header[12]))
    length = None
    if len(header) == 26:
        if not re.fullmatch(r"[0-9]{1,7}", header[10]) or int(header[10]) < 1001:
            problems.append("consultant number %r" % header[10])
        if not re.fullmatch(r"[0-9]{1,5}", header[11]) or int(header[11]) < 1:
            problems.append("client number %r" % header[11])
        if re.fullmatch(r"[4-8]", header[13]):
            length = int(header[13])
        else:
            problems.append("account length %r" % header[13])
    year, begin, end = None, None, None
    if booking and len(header) == 26:
        try:
            start = datetime.datetime.strptime(header[12], "%Y%m%d").date()
            begin = datetime.datetime.strptime(header[14], "%Y%m%d").date()
            end = datetime.datetime.strptime(header[15], "%Y%m%d").date()
        except ValueError:
            problems.append("header dates %r %r %r" % (header[12], header[14], header[15]))
        else:
            year = start.year
            if (start.month, start.day) != (1, 1):
                problems.append("financial year starts %s" % header[12])
            if not (begin.year == year and end.year == year and begin <= end):
                problems.append("date range %s-%s outside the financial year %d"
                                % (header[14], header[15], year))
    titles = lines[1].split(";")
    if len(titles) != 93:
        problems.append("title line has %d fields" % len(titles))
    reader = csv.reader(io.StringIO("\r\n".join(lines[2:]) + "\r\n"), delimiter=";")
    for number, (line, fields) in enumerate(zip(lines[2:], reader), start=3):
        raw = raw_fields(line)
        if len(fields) != 93 or len(raw) != 93:
            problems.append("line %d has %d fields" % (number, len(fields)))
            continue
        for position, value in enumerate(raw, start=1):
            quoted = len(value) >= 2 and value[0] == '"' and value[-1] == '"'
            if quoted != (position in QUOTED):
                problems.append("line %d field %d %s" % (number, position,
                                                          "quoted" if quoted else "bare"))
            if quoted and '"' in value[1:-1].replace('""', ""):
                problems.append("line %d field %d has a lone quote" % (number, position))
            if quoted and value[1:-1].replace('""', '"') != fields[position - 1]:
                problems.append("line %d field %d reads back differently" % (number, position))
        if not re.fullmatch(r"\d+,\d{2}", fields[0]):
            problems.append("line %d amount %r" % (number, fields[0]))
        if fields[1] not in ("S", "H"):
            problems.append("line %d mark %r" % (number, fields[1]))
        if not re.fullmatch(r"\d{4}", fields[9]):
            problems.append("line %d date %r" % (number, fields[9]))
        if not booking:
            continue
        if year is not None and re.fullmatch(r"\d{4}", fields[9]):
            try:
                day = datetime.date(year, int(fields[9][2:]), int(fields[9][:2]))
            except ValueError:
                problems.append("line %d date %r is no day of %d" % (number, fields[9], year))
            else:
                if not begin <= day <= end:
                    problems.append("line %d date %r outside the header's range" % (number, fields[9]))
        if fields[0] == "0,00":
            problems.append("line %d turnover 0,00" % number)
        for position, name in ((7, "Konto"), (8, "Gegenkonto")):
            account = fields[position - 1]
            if not re.fullmatch(r"\d+", account):
                problems.append("line %d %s %r" % (number, name, account))
            elif length is not None and len(account) not in (length, length + 1):
                problems.append("line %d %s %s does not fit the length %d"
                                % (number, name, account, length))
        if not re.fullmatch(r"\d{0,4}", fields[8]):
            problems.append("line %d BU key %r" % (number, fields[8]))
        if not re.fullmatch(r"[A-Za-z0-9$&%*+\-/]{0,36}", fields[10]):
            problems.append("line %d Belegfeld 1 %r" % (number, fields[10]))
    return problems


def main():
    failed = False
    args = sys.argv[1:]
    booking = "--layout-only" not in args
    for path in (a for a in args if a != "--layout-only"):
        for problem in check(path, booking):
            failed = True
            print("%s: %s" % (path, problem), file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
