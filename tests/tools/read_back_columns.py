#!/usr/bin/python3
"""Prints columns B, D and I of a workbook's first sheet, one tab-joined line
per row, as an independent reader sees them.

Usage: read_back_columns.py openpyxl FILE
       read_back_columns.py libreoffice FILE SCRATCH_DIR

openpyxl reads the file itself; libreoffice converts it to CSV headless
(its profile kept in SCRATCH_DIR, so runs side by side do not collide).
"""
import csv
import glob
import os
import subprocess
import sys


def text(v):
    if v is None:
        return ""
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    return str(v)


def rows_openpyxl(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    for row in book.worksheets[0].iter_rows(values_only=True):
        yield [text(v) for v in row]


def rows_libreoffice(path, scratch):
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(scratch, "profile"),
                    "--headless", "--convert-to", "csv", "--outdir", scratch, path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    out = glob.glob(os.path.join(scratch, "*.csv"))
    if len(out) != 1:
        sys.exit("LibreOffice wrote no CSV")
    with open(out[0], newline="", encoding="utf-8") as f:
        yield from csv.reader(f)


def main():
    rows = rows_openpyxl(sys.argv[2]) if sys.argv[1] == "openpyxl" else \
        rows_libreoffice(sys.argv[2], sys.argv[3])
    for row in rows:
        row = row + [""] * (9 - len(row))
        print("\t".join((row[1], row[3], row[8])))


main()
