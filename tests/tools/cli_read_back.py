#!/usr/bin/python3
"""Prints a written inventory master as JSON, read by openpyxl: an independent
reader, so the end-to-end tests do not check our writer with our own code.

usage: cli_read_back.py WORKBOOK.xlsx
output: {"sheets": [names], "Inventory": [[cells], ...], "Conversion Summary": [...]}
Empty cells read as "", whole numbers as integers.
"""
import json, sys
from openpyxl import load_workbook

def cell(v):
    if v is None:
        return ""
    if isinstance(v, float) and v.is_integer():
        return int(v)
    return v

wb = load_workbook(sys.argv[1], read_only=True)
out = {"sheets": wb.sheetnames}
for ws in wb.worksheets:
    out[ws.title] = [[cell(v) for v in row] for row in ws.iter_rows(values_only=True)]
print(json.dumps(out, ensure_ascii=False, default=str))
