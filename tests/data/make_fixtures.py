#!/usr/bin/python3
"""Writes the workbook fixtures of this folder (see README.md).

usage: make_fixtures.py OUT_DIR
openpyxl writes the workbooks it can; the variants no program here writes
(strict namespace, missing r attributes, phonetic runs, damaged or hostile
packages, OLE containers) are assembled by hand with zipfile and struct.
"""
import datetime, struct, sys, zipfile
from openpyxl import Workbook
from openpyxl.styles import PatternFill

OUT = sys.argv[1] if len(sys.argv) > 1 else "."


def path(name):
    return f"{OUT}/{name}"


def types_workbook():
    """Every kind of cell; LibreOffice converts it to lo_types.xlsx/.xls."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Register"
    ws.append(["Plant", 42, "Date", "When", "Time", "Flag", "Ratio", "Formula", "Error", None, "Plant"])
    ws.append(["P001", 7, datetime.date(2024, 1, 5), datetime.datetime(2024, 1, 5, 13, 45, 0),
               datetime.time(13, 45, 0), True, 3.5, "=B2*2", "=1/0", "x", "dup"])
    ws.append([" NA ", -2, datetime.date(1900, 1, 1), datetime.datetime(1999, 12, 31, 23, 59, 59),
               datetime.time(0, 0, 1), False, 0.1, '=A3&"!"', "=NA()", None, "007"])
    ws.append([])  # an empty row inside the table stays
    ws.append(["N/A", 1234567, None, None, None, None, 1e-05, None, None, None, 123456789012345])
    ws.append(["null", 1e15, None, None, None, None, -0.25, None, None, None, "  spaced  "])
    for c in ("C2", "C3"):
        ws[c].number_format = "yyyy-mm-dd"
    for c in ("D2", "D3"):
        ws[c].number_format = "yyyy-mm-dd hh:mm:ss"
    for c in ("E2", "E3"):
        ws[c].number_format = "hh:mm:ss"
    # Styled cells without values never widen the table.
    ws["P20"].fill = PatternFill("solid", fgColor="FFFF00")
    ws["A30"].fill = PatternFill("solid", fgColor="FFFF00")
    other = wb.create_sheet("Other")
    other.append(["not", "read"])
    wb.save(path("types_source.xlsx"))


def empty_first_sheet():
    wb = Workbook()
    wb.active.title = "Empty"
    data = wb.create_sheet("Data")
    data.append(["Plant", "Serial"])
    data.append(["P1", "S1"])
    wb.save(path("empty_first_sheet.xlsx"))


def plain(name):
    wb = Workbook()
    ws = wb.active
    ws.append(["Plant", "Serial"])
    ws.append(["P1", "S1"])
    wb.save(path(name))


# ---- hand-assembled OOXML packages -----------------------------------------

STRICT_MAIN = "http://purl.oclc.org/ooxml/spreadsheetml/main"
STRICT_REL = "http://purl.oclc.org/ooxml/officeDocument/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"
TRANS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
TRANS_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def package(name, parts):
    with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as z:
        for part, text in parts.items():
            z.writestr(part, text)


def content_types():
    return f'<?xml version="1.0" encoding="UTF-8"?><Types xmlns="{CT}"/>'


def root_rels(rel_ns, target):
    return (f'<Relationships xmlns="{PKG_REL}"><Relationship Id="rId1" '
            f'Type="{rel_ns}/officeDocument" Target="{target}"/></Relationships>')


def strict_workbook():
    """Strict namespaces with an x: prefix, absolute and ../ targets, the
    1904 date system, no r attributes, phonetic runs, _xHHHH_ escapes,
    numFmts after cellXfs, t="d"/"str"/"e"/"b" cells."""
    workbook = (f'<x:workbook xmlns:x="{STRICT_MAIN}" xmlns:r="{STRICT_REL}">'
                '<x:workbookPr date1904="true"/><x:sheets>'
                '<x:sheet name="First" sheetId="2" r:id="rIdB"/>'
                '<x:sheet name="Second" sheetId="1" r:id="rIdA"/></x:sheets></x:workbook>')
    wb_rels = (f'<Relationships xmlns="{PKG_REL}">'
               f'<Relationship Id="rIdA" Type="{STRICT_REL}/worksheet" Target="sheets/second.xml"/>'
               f'<Relationship Id="rIdB" Type="{STRICT_REL}/worksheet" Target="/book/sheets/first.xml"/>'
               f'<Relationship Id="rIdS" Type="{STRICT_REL}/sharedStrings" Target="../common/strings.xml"/>'
               f'<Relationship Id="rIdT" Type="{STRICT_REL}/styles" Target="./styles.xml"/>'
               '</Relationships>')
    strings = (f'<x:sst xmlns:x="{STRICT_MAIN}">'
               '<x:si><x:t>Plant</x:t></x:si>'
               # rich text runs joined, the phonetic run left out
               '<x:si><x:r><x:rPr><x:b/></x:rPr><x:t>Tok</x:t></x:r><x:r><x:t xml:space="preserve">yo </x:t></x:r>'
               '<x:rPh sb="0" eb="1"><x:t>トウキョウ</x:t></x:rPh><x:phoneticPr fontId="0"/></x:si>'
               '<x:si><x:t>line_x000D_break_x005F_x0041_</x:t></x:si>'
               '<x:si><x:t xml:space="preserve">  </x:t></x:si>'
               '<x:si><x:t>Serial</x:t></x:si>'
               '</x:sst>')
    styles = (f'<x:styleSheet xmlns:x="{STRICT_MAIN}"><x:cellXfs count="4">'
              '<x:xf numFmtId="0"/><x:xf numFmtId="14"/><x:xf numFmtId="164"/><x:xf numFmtId="165"/>'
              '</x:cellXfs><x:numFmts count="2">'
              '<x:numFmt numFmtId="164" formatCode="[$-409]d\\-mmm\\-yyyy\\ h:mm"/>'
              '<x:numFmt numFmtId="165" formatCode="&quot;Day &quot;0.0"/></x:numFmts></x:styleSheet>')
    # Rows and cells without r; the third row jumps with an r on a cell.
    sheet = (f'<x:worksheet xmlns:x="{STRICT_MAIN}"><x:sheetData>'
             '<x:row><x:c t="s"><x:v>0</x:v></x:c><x:c t="s"><x:v>1</x:v></x:c>'
             '<x:c t="s"><x:v>3</x:v></x:c><x:c t="s"><x:v>4</x:v></x:c></x:row>'
             '<x:row><x:c s="1"><x:v>0</x:v></x:c><x:c s="2"><x:v>1.5</x:v></x:c>'
             '<x:c t="s"><x:v>2</x:v></x:c><x:c s="3"><x:v>2.25</x:v></x:c></x:row>'
             '<x:row><x:c t="d"><x:v>2024-01-05T13:45:00Z</x:v></x:c><x:c t="str"><x:f>A1</x:f><x:v>Plant</x:v></x:c>'
             '<x:c t="e"><x:v>#REF!</x:v></x:c><x:c t="b"><x:v>1</x:v></x:c></x:row>'
             '<x:row r="5"><x:c r="B5" t="inlineStr"><x:is><x:r><x:t>in</x:t></x:r><x:r><x:t>line</x:t></x:r>'
             '<x:rPh><x:t>no</x:t></x:rPh></x:is></x:c><x:c><x:f>1+1</x:f></x:c></x:row>'
             '</x:sheetData></x:worksheet>')
    second = (f'<x:worksheet xmlns:x="{STRICT_MAIN}"><x:sheetData><x:row><x:c t="inlineStr"><x:is><x:t>wrong sheet'
              '</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>')
    package("strict.xlsx", {
        "[Content_Types].xml": content_types(),
        "_rels/.rels": root_rels(STRICT_REL, "book/workbook.xml"),
        "book/workbook.xml": workbook,
        "book/_rels/workbook.xml.rels": wb_rels,
        "common/strings.xml": strings,
        "book/styles.xml": styles,
        "book/sheets/first.xml": sheet,
        "book/sheets/second.xml": second,
    })


def transitional(name, sheet_data, extra_parts=None, workbook_root="workbook"):
    parts = {
        "[Content_Types].xml": content_types(),
        "_rels/.rels": root_rels(TRANS_REL, "xl/workbook.xml"),
        "xl/workbook.xml": (f'<{workbook_root} xmlns="{TRANS_MAIN}" xmlns:r="{TRANS_REL}"><sheets>'
                            f'<sheet name="S" sheetId="1" r:id="rId1"/></sheets></{workbook_root}>'),
        "xl/_rels/workbook.xml.rels": (f'<Relationships xmlns="{PKG_REL}"><Relationship Id="rId1" '
                                       f'Type="{TRANS_REL}/worksheet" Target="worksheets/sheet1.xml"/>'
                                       '</Relationships>'),
        "xl/worksheets/sheet1.xml": f'<worksheet xmlns="{TRANS_MAIN}"><sheetData>{sheet_data}</sheetData></worksheet>',
    }
    parts.update(extra_parts or {})
    package(name, parts)


def inline(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'


def hostile_and_damaged():
    transitional("sparse_out_of_order.xlsx",
                 '<row r="3">' + inline("C3", "c3") + inline("A3", "a3") + '</row>'
                 '<row r="1">' + inline("A1", "Plant") + inline("C1", "Serial") + '</row>'
                 '<row r="2"><c r="B2" s="0"/><c r="D2"><v></v></c></row>'
                 '<row r="1">' + inline("A1", "Site") + '</row>')
    transitional("leading_empty.xlsx",
                 '<row r="3">' + inline("B3", "Plant") + inline("C3", "Serial") + '</row>'
                 '<row r="4">' + inline("B4", "P1") + inline("C4", "S1") + '</row>')
    transitional("beyond_xfd.xlsx", '<row r="1">' + inline("A1", "Plant") + inline("XFE1", "x") + '</row>')
    transitional("huge_span.xlsx", '<row r="1">' + inline("A1", "Plant") + '</row>'
                 '<row r="1048576">' + inline("XFD1048576", "far") + '</row>')
    transitional("bad_xml.xlsx", '<row r="1">' + inline("A1", "Plant") + '</row><row>')
    transitional("bad_shared_index.xlsx", '<row r="1"><c r="A1" t="s"><v>3</v></c></row>')
    transitional("document.xlsx", "", workbook_root="document")
    with zipfile.ZipFile(path("not_workbook.xlsx"), "w") as z:
        z.writestr("readme.txt", "just a zip")
    with open(path("lo_types.xlsx"), "rb") as f:
        whole = f.read()
    with open(path("truncated.xlsx"), "wb") as f:
        f.write(whole[: len(whole) // 2])


# ---- OLE compound files (only their directories matter to the loader) -------

def compound_file(name, streams):
    """A version-3 compound file whose streams each fill whole 512-byte
    sectors (4096 bytes and more, so no mini stream is needed)."""
    sector = 512
    ENDOFCHAIN, FATSECT, FREESECT = 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF
    data_sectors = []
    chains = []
    for _, payload in streams:
        payload = payload.ljust(max(4096, -(-len(payload) // sector) * sector), b"\0")
        first = len(data_sectors)
        count = len(payload) // sector
        data_sectors += [payload[i * sector:(i + 1) * sector] for i in range(count)]
        chains.append((first, count, len(payload)))
    dir_sector = len(data_sectors)
    fat_sector = dir_sector + 1
    fat = [FREESECT] * (sector // 4)
    for first, count, _ in chains:
        for i in range(count):
            fat[first + i] = first + i + 1 if i + 1 < count else ENDOFCHAIN
    fat[dir_sector] = ENDOFCHAIN
    fat[fat_sector] = FATSECT

    def entry(entry_name, kind, child, start, size, left=FREESECT, right=FREESECT):
        encoded = entry_name.encode("utf-16-le") + b"\0\0"
        return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1) +
                struct.pack("<III", left, right, child) + b"\0" * 16 + b"\0" * 4 + b"\0" * 16 +
                struct.pack("<IQ", start, size))

    entries = [entry("Root Entry", 5, 1, ENDOFCHAIN, 0)]
    for i, ((stream_name, _), (first, _, size)) in enumerate(zip(streams, chains)):
        right = i + 2 if i + 1 < len(streams) else FREESECT
        entries.append(entry(stream_name, 2, FREESECT, first, size, right=right))
    directory = b"".join(entries).ljust(sector, b"\0")
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16 + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) +
              b"\0" * 6 + struct.pack("<IIIIIIII", 0, 1, dir_sector, 0, 4096, ENDOFCHAIN, 0, ENDOFCHAIN) +
              struct.pack("<I", 0))
    difat = [fat_sector] + [FREESECT] * 108
    header += struct.pack("<109I", *difat)
    with open(path(name), "wb") as f:
        f.write(header + b"".join(data_sectors) + directory + struct.pack(f"<{len(fat)}I", *fat))


if __name__ == "__main__":
    step = sys.argv[2] if len(sys.argv) > 2 else "all"
    if step in ("all", "openpyxl"):
        types_workbook()
        empty_first_sheet()
        plain("data.csv.xlsx")
    if step in ("all", "handmade"):
        strict_workbook()
        hostile_and_damaged()
        compound_file("encrypted.xlsx", [("EncryptionInfo", b"\x04\x00\x04\x00\x40\x00\x00\x00"),
                                         ("EncryptedPackage", b"\x10\x00" * 8)])
        compound_file("word_document.xls", [("WordDocument", b"\xEC\xA5")])
