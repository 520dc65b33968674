#!/usr/bin/python3
"""Dumps an .xlsx workbook as JSON, read by openpyxl, for the C++ tests.

Usage: read_workbook.py FILE

Per sheet: title, freeze panes, auto-filter range, merged ranges, column
widths by letter, row heights, every cell that holds a value or a style:
value (with "_xHHHH_" escapes decoded, as Excel shows it), openpyxl data type,
font, fill, border and alignment; and "rows", the values as a grid, top row
first, empty cells as "" and whole numbers as integers.

openpyxl is an independent reader: the tests do not check our writer with our
own code.
"""
import json
import sys

import openpyxl
from openpyxl.utils.escape import unescape


def colour(c):
    if c is None or c.type != "rgb" or c.rgb is None:
        return None
    return c.rgb[-6:].upper()


def side(s):
    return {"style": s.style, "colour": colour(s.color)} if s is not None else None


def cell_json(c):
    f, fill, b, a = c.font, c.fill, c.border, c.alignment
    # openpyxl leaves "_xHHHH_" escapes as stored; decode them as Excel does.
    value = unescape(c.value) if isinstance(c.value, str) else c.value
    return {
        "value": value,
        "type": c.data_type,
        "font": {"name": f.name, "size": f.sz, "bold": bool(f.b), "italic": bool(f.i),
                 "colour": colour(f.color)},
        "fill": {"pattern": fill.fill_type, "colour": colour(fill.fgColor)},
        "border": {"left": side(b.left), "right": side(b.right), "top": side(b.top),
                   "bottom": side(b.bottom), "diagonal": side(b.diagonal)},
        "align": {"horizontal": a.horizontal, "vertical": a.vertical,
                  "wrap": bool(a.wrap_text)},
    }


def plain(v):
    if v is None:
        return ""
    if isinstance(v, float) and v.is_integer():
        return int(v)
    return unescape(v) if isinstance(v, str) else v


def sheet_json(ws):
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None or c.has_style:
                cells[c.coordinate] = cell_json(c)
    return {
        "title": ws.title,
        "freeze": ws.freeze_panes,
        "filter": ws.auto_filter.ref,
        "merged": sorted(str(r) for r in ws.merged_cells.ranges),
        "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth},
        "heights": {str(k): v.height for k, v in ws.row_dimensions.items()
                    if v.height is not None},
        "max_row": ws.max_row,
        "max_column": ws.max_column,
        "cells": cells,
        "rows": [[plain(v) for v in row] for row in ws.iter_rows(values_only=True)],
    }


def main():
    wb = openpyxl.load_workbook(sys.argv[1])
    out = {"sheets": [sheet_json(ws) for ws in wb.worksheets],
           "active": wb.worksheets.index(wb.active)}
    json.dump(out, sys.stdout, ensure_ascii=False, default=str)


if __name__ == "__main__":
    main()
