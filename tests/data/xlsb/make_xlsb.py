#!/usr/bin/python3
"""Writes the .xlsb fixtures of this folder (see README.md), BIFF12 records
assembled by hand: no program on this system writes Excel Binary Workbooks.

usage: make_xlsb.py OUT_DIR
"""
import io, os, struct, sys, zipfile

OUT = sys.argv[1] if len(sys.argv) > 1 else "."
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"


def rec(kind, data=b""):
    """A record: its type in one or two bytes, its size in one to four, seven bits each."""
    head = bytes([kind & 0x7F | (0x80 if kind > 0x7F else 0)])
    if kind > 0x7F:
        head += bytes([kind >> 7])
    size = len(data)
    while True:
        byte = size & 0x7F
        size >>= 7
        head += bytes([byte | (0x80 if size else 0)])
        if not size:
            return head + data


def wide(s):
    units = s.encode("utf-16-le")
    return struct.pack("<I", len(units) // 2) + units


def cell(col, style=0):
    return struct.pack("<II", col, style)


def rk_int(value, x100=False):
    return struct.pack("<I", (value << 2 | 2 | (1 if x100 else 0)) & 0xFFFFFFFF)


def workbook(date1904=False, sheets=(("rId1", "Data"),)):
    body = rec(131) + rec(153, struct.pack("<I", 1 if date1904 else 0) + bytes(8))
    body += rec(143)
    for i, (rid, name) in enumerate(sheets):
        body += rec(156, struct.pack("<II", 0, i + 1) + wide(rid) + wide(name))
    return body + rec(144) + rec(132)


def shared_strings(texts):
    body = rec(159, struct.pack("<II", len(texts), len(texts)))
    for t in texts:
        if isinstance(t, tuple):  # a rich text: its formatting runs follow
            body += rec(19, b"\x01" + wide(t[0]) + struct.pack("<I", 1) + struct.pack("<HH", 0, 1))
        else:
            body += rec(19, b"\x00" + wide(t))
    return body + rec(160)


def styles(custom, cell_formats):
    body = rec(278) + rec(615, struct.pack("<I", len(custom)))
    for fid, code in custom:
        body += rec(44, struct.pack("<H", fid) + wide(code))
    body += rec(616) + rec(617, struct.pack("<I", len(cell_formats)))
    for fmt in cell_formats:
        body += rec(47, struct.pack("<HH", 0, fmt) + bytes(12))
    return body + rec(618) + rec(279)


def sheet(rows):
    body = rec(129) + rec(145)
    for r, cells in rows:
        body += rec(0, struct.pack("<I", r) + bytes(13))
        body += b"".join(cells)
    return body + rec(146) + rec(130)


CONTENT_TYPES = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                 '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 '<Default Extension="bin" ContentType="application/vnd.ms-excel.sheet.binary.macroEnabled.main"/>'
                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                 '</Types>')


def rels(entries):
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="{PKG}">'
            + "".join(f'<Relationship Id="{i}" Type="{REL}/{t}" Target="{target}"/>'
                      for i, t, target in entries) + "</Relationships>")


def package(parts, sheet_rels=(("rId1", "worksheet", "worksheets/sheet1.bin"),)):
    entries = [("[Content_Types].xml", CONTENT_TYPES),
               ("_rels/.rels", rels([("rId1", "officeDocument", "xl/workbook.bin")])),
               ("xl/_rels/workbook.bin.rels",
                rels(list(sheet_rels) + [("rId8", "sharedStrings", "sharedStrings.bin"),
                                         ("rId9", "styles", "styles.bin")]))]
    entries += parts
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0)), data)
    return out.getvalue()


# Cell formats: 0 general, 1 a custom date-time, 2 built-in 14 (a date), 3 a custom time.
STYLES = styles([(164, "yyyy\\-mm\\-dd hh:mm"), (165, "[hh]:mm:ss")], [0, 164, 14, 165])
TEXTS = ["Plant", "Serial", ("Pump \u2192 main",), "Valve \U0001F527"]


def cells_sheet():
    return sheet([
        (0, [rec(7, cell(0) + struct.pack("<I", 0)), rec(7, cell(1) + struct.pack("<I", 1)),
             rec(6, cell(2) + wide("Count")), rec(6, cell(3) + wide("Flag")),
             rec(6, cell(4) + wide("Result")), rec(6, cell(5) + wide("When"))]),
        (1, [rec(7, cell(0) + struct.pack("<I", 2)), rec(2, cell(1) + rk_int(42)),
             rec(2, cell(2) + rk_int(150, x100=True)), rec(4, cell(3) + b"\x01"),
             rec(8, cell(4) + wide("done") + bytes(6)),
             rec(5, cell(5, 1) + struct.pack("<d", 45296.5))]),
        (2, [rec(7, cell(0) + struct.pack("<I", 3)), rec(3, cell(1) + b"\x2a"),
             rec(5, cell(2) + struct.pack("<d", 0.1)), rec(10, cell(3) + b"\x00" + bytes(6)),
             rec(11, cell(4) + b"\x07" + bytes(6)), rec(5, cell(5, 2) + struct.pack("<d", 45296))]),
        (4, [rec(62, cell(0) + b"\x01" + wide("rich") + struct.pack("<I", 0)),
             rec(9, cell(4) + struct.pack("<d", 3.25) + bytes(6)),
             rec(5, cell(5, 3) + struct.pack("<d", 1.5)),
             rec(1, cell(7, 1))]),  # a styled empty cell
    ])


def parts(sheet_bin, date1904=False, texts=TEXTS):
    return [("xl/workbook.bin", workbook(date1904)), ("xl/worksheets/sheet1.bin", sheet_bin),
            ("xl/sharedStrings.bin", shared_strings(texts)), ("xl/styles.bin", STYLES)]


def main():
    def write(name, data):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)

    write("cells.xlsb", package(parts(cells_sheet())))
    write("date1904.xlsb", package(parts(sheet([
        (0, [rec(6, cell(0) + wide("Installed"))]),
        (1, [rec(5, cell(0, 2) + struct.pack("<d", 0))]),
        (2, [rec(2, cell(0, 1) + rk_int(43834))])]), date1904=True)))
    write("bad_shared_index.xlsb", package(parts(sheet([
        (0, [rec(7, cell(0) + struct.pack("<I", 9))])]))))
    whole = cells_sheet()
    write("truncated_record.xlsb", package(parts(whole[:len(whole) // 2])))
    chart_first = parts(cells_sheet())
    chart_first[0] = ("xl/workbook.bin", workbook(sheets=(("rId2", "Chart"), ("rId1", "Data"))))
    chart_first.append(("xl/chartsheets/sheet1.bin", rec(129) + rec(130)))
    write("chart_first.xlsb", package(chart_first, sheet_rels=(
        ("rId1", "worksheet", "worksheets/sheet1.bin"),
        ("rId2", "chartsheet", "chartsheets/sheet1.bin"))))


if __name__ == "__main__":
    main()
