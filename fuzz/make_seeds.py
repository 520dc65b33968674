#!/usr/bin/python3
"""Writes the committed seed corpora in fuzz/corpus/<target>/.

    fuzz/make_seeds.py [TARGET...]     (all targets when none is named)

Small, valid inputs that reach each reader's branches: quoting, BOM, line
endings, ragged rows for CSV; shared and inline strings, rich text, numbers,
dates, booleans, errors, formulas, the 1904 system for .xlsx; a few sheets
made with xlwt (Debian's python3-xlwt, needed only to rewrite these) and the
hand-made fixtures of tests/data/xls for .xls; those of tests/data/xlsb for .xlsb.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "tools"))
import ooxml  # noqa: E402
from ooxml import inline_row, sheet  # noqa: E402

CSV = {
    "plain.csv": b"Plant,Serial,Make\nP1,S-1,ABB\nP2,S-2,Siemens\n",
    "quoted.csv": b'Plant,"Notes, long",Serial\nP1,"a ""quoted"" word, and\nmore",S-1\n',
    "bom_crlf.csv": b"\xef\xbb\xbfPlant,Serial\r\nP1,S-1\r\n\r\n  \t \r\nP2,S-2",
    "ragged.csv": b"Plant,,Serial,Serial\nP1\nP2,x,y,z,,,\n,,,\n",
    "cr_only.csv": b"Name,Unnamed: 1\rA,B\r\"C\rD\",E\r",
    "unicode.csv": "Anlage,Seriennummer\nWärmetauscher ✓,Ø12\n\u00a0 ,\U0001f600\n".encode(),
}

SHEET_ROWS = (
    '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
    '<c r="C1"><v>42</v></c><c r="D1" t="b"><v>1</v></c><c r="F1" t="inlineStr"><is><t>x</t></is></c></row>'
    '<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" s="1"><v>45296.5729166667</v></c>'
    '<c r="C2"><v>3.5</v></c><c r="D2" t="e"><v>#N/A</v></c>'
    '<c r="E2" t="str"><f>A2&amp;"x"</f><v>P1x</v></c><c r="F2" s="2"><v>0.25</v></c></row>'
    '<row r="4"><c r="A4" t="inlineStr"><is><r><t>Rich </t></r><r><rPr><b/></rPr><t>text</t></r>'
    '<rPh sb="0" eb="4"><t>ignored</t></rPh></is></c><c r="C4" s="3"><v>1e-05</v></c><c r="B4"/></row>'
)
SST = ooxml.shared_strings(["Plant", "Serial_x000D_", "P1 "])
STYLES = ooxml.styles(num_fmts=((164, "yyyy-mm-dd hh:mm"), (165, '&quot;h&quot;0.00;[Red]0')),
                      cell_xfs=(0, 164, 21, 165))


def attributes(count, duplicate=None):
    """`count` attributes on one element, the last repeating the name of
    attribute `duplicate` when given: past the scanner's first few names (its
    hash set) and past the 256 any writer writes."""
    names = [f"a{i}" for i in range(count)]
    if duplicate is not None:
        names[-1] = names[duplicate]
    return "".join(f' {n}="{i}"' for i, n in enumerate(names))


def xlsx_seeds():
    simple = sheet(inline_row(1, ["Plant", "Serial"]) + inline_row(2, ["P1", "S-1"]))
    flood = sheet(inline_row(1, ["Plant", "Serial"]) +
                  f'<row r="2"{attributes(300)}><c r="A2"{attributes(40, 20)}><v>1</v></c></row>')
    full = sheet(SHEET_ROWS, dimension="A1:F4")
    return {
        "simple_deflated.xlsx": ooxml.package(simple),
        "simple_stored.xlsx": ooxml.package(simple, compression=ooxml.zipfile.ZIP_STORED),
        "cells_stored.xlsx": ooxml.package(full, SST, STYLES, compression=ooxml.zipfile.ZIP_STORED),
        "cells_1904.xlsx": ooxml.package(full, SST, STYLES, ooxml.workbook(date1904=True)),
        "attribute_flood.xlsx": ooxml.package(flood),
    }


def parts_seeds():
    full = sheet(SHEET_ROWS, dimension="A1:F4").encode()
    return {
        "sheet_only": sheet(inline_row(1, ["Plant", "Serial"]) + inline_row(2, ["P1", "S-1"])).encode(),
        "all_parts": b"\0".join([full, SST.encode(), STYLES.encode()]),
        "with_1904": b"\0".join([full, SST.encode(), STYLES.encode(),
                                 ooxml.workbook(date1904=True).encode()]),
    }


def xls_seeds():
    import datetime
    import io
    import xlwt

    def book(fill):
        wb = xlwt.Workbook()
        fill(wb)
        out = io.BytesIO()
        wb.save(out)
        return out.getvalue()

    def cells(wb):
        ws = wb.add_sheet("Register")
        for c, name in enumerate(["Plant", "Serial", "Installed", "Count", "Ok", ""]):
            ws.write(0, c, name)
        ws.write(1, 0, "P1")
        ws.write(1, 1, "S-1")
        ws.write(1, 2, datetime.datetime(2024, 1, 5, 13, 45), xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm"))
        ws.write(1, 3, 3.5)
        ws.write(1, 4, True)
        ws.write(3, 3, xlwt.Formula("D2*2"))
        ws.write(3, 5, "Wärme")
        wb.add_sheet("Later").write(0, 0, "not read")

    def empty_first(wb):
        wb.add_sheet("Empty")
        wb.add_sheet("Data").write(0, 0, "Plant")

    seeds = {"cells.xls": book(cells), "empty_first_sheet.xls": book(empty_first)}
    # The hand-made fixtures as bare workbook streams and in their compound
    # files, and the LibreOffice ones as they are.
    sys.path.insert(0, os.path.join(here, "..", "tests", "data", "xls"))
    import make_xls
    streams = {"records": make_xls.records_workbook(), "biff5": make_xls.biff5(),
               "rc4_cryptoapi": make_xls.register_workbook(
                   make_xls.encrypted(make_xls.Rc4CryptoApi("VelvetSweatshop", 128)))}
    for name, stream in streams.items():
        seeds[name + "_stream.bin"] = stream
        seeds[name + ".xls"] = make_xls.ole(stream, "Book" if name == "biff5" else "Workbook")
    seeds.update({"biff2.xls": make_xls.biff2(), "biff3.xls": make_xls.biff34(3),
                  "biff4.xls": make_xls.biff34(4)})
    for name in ("lo_codepage.xls", "lo_charts.xls", "lo_default_password.xls"):
        with open(os.path.join(here, "..", "tests", "data", "xls", name), "rb") as f:
            seeds[name] = f.read()
    return seeds


def xlsb_seeds():
    """Length-prefixed sheet, shared strings and styles parts, then the workbook."""
    import struct
    sys.path.insert(0, os.path.join(here, "..", "tests", "data", "xlsb"))
    import make_xlsb as m

    def seed(sheet, sst=b"", styles=b"", workbook=b""):
        return b"".join(struct.pack("<I", len(p)) + p for p in (sheet, sst, styles)) + workbook

    sst = m.shared_strings(m.TEXTS)
    return {"cells.bin": seed(m.cells_sheet(), sst, m.STYLES),
            "cells_1904.bin": seed(m.cells_sheet(), sst, m.STYLES, m.workbook(date1904=True)),
            "sheet_only.bin": seed(m.cells_sheet())}


def scanner_seeds():
    """Fragments as the fast scanner meets them: rows of a sheet, string items,
    and the markup it leaves to expat."""
    sst_items = SST[SST.index("<si>"):SST.rindex("</sst>")]
    return {
        "rows": SHEET_ROWS.encode(),
        "string_items": sst_items.encode(),
        "prefixed_crlf": ('<x:row r="1" x14ac:dyDescent="0.25">\r\n <x:c r="A1" t="inlineStr">'
                          '<x:is><x:t xml:space="preserve">a\r\nb &#13;&#x1F600; &lt;&amp;</x:t>'
                          '</x:is></x:c></x:row>\r\n').encode(),
        "utf8_and_quotes": "<c a='it&apos;s' b=\"W\u00e4rme\"><v>\u2713 ]] &gt;</v></c>".encode(),
        "left_to_expat": b"<row><!-- note --><c r='A1'><v>1</v></c></row><?pi x?>",
        "many_attributes": f"<row{attributes(250)}><c{attributes(30, 12)}/></row>".encode(),
        "attribute_flood": f"<row><c{attributes(300)}/></row>".encode(),
    }


def main():
    makers = {"csv_fuzzer": lambda: CSV, "xlsx_fuzzer": xlsx_seeds,
              "xlsx_parts_fuzzer": parts_seeds, "xls_fuzzer": xls_seeds,
              "xlsb_fuzzer": xlsb_seeds, "xml_scanner_fuzzer": scanner_seeds}
    chosen = sys.argv[1:] or list(makers)
    for target in chosen:
        seeds = makers[target]()
        folder = os.path.join(here, "corpus", target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
