#!/usr/bin/python3
"""Writes the hostile and broken input files that tests/hostile reads.

    make_hostile.py OUTDIR [NAME...]     (all files when no NAME is given)

They are generated rather than committed because they are binary or big
(a 1 GiB zip bomb packs to 1 MB, but an enormous CSV line does not pack at
all). Each file is written under a temporary name and renamed, so a test
never sees half a file. Files that name a path (the external entity, the
relationships leaving the package) point into OUTDIR itself.
"""
import io
import os
import struct
import sys
import warnings
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cfb  # noqa: E402
import ooxml  # noqa: E402
from ooxml import DECL, MAIN_NS, inline_row, package, sheet  # noqa: E402

# Text that only the files outside the packages hold: it must never reach a table.
SECRET = "KESTRUNE-SECRET-7f3a"


def small_sheet(extra_rows=""):
    return sheet(inline_row(1, ["Plant", "Serial"]) + inline_row(2, ["P1", "S-1"]) + extra_rows)


def zip_bomb(declared_size=None):
    """A sheet part of 1 GiB: two real rows, then spaces. Deflate packs each
    MiB of spaces into the same bytes after a full flush, so the block is
    made once and repeated, and the file is written in a moment."""
    head = small_sheet()[:-len("</sheetData></worksheet>")].encode()
    tail = b"</sheetData></worksheet>"
    chunk = b" " * (1 << 20)
    chunks = 1024
    deflate = zlib.compressobj(9, zlib.DEFLATED, -15)
    data = deflate.compress(head) + deflate.flush(zlib.Z_FULL_FLUSH)
    block = deflate.compress(chunk) + deflate.flush(zlib.Z_FULL_FLUSH)
    data += block * chunks + deflate.compress(tail) + deflate.flush()
    crc = zlib.crc32(head)
    for _ in range(chunks):
        crc = zlib.crc32(chunk, crc)
    crc = zlib.crc32(tail, crc)
    size = len(head) + chunks * len(chunk) + len(tail)
    entries = [ooxml.stored(n, d) for n, d in (
        ("[Content_Types].xml", ooxml.CONTENT_TYPES), ("_rels/.rels", ooxml.ROOT_RELS),
        ("xl/workbook.xml", ooxml.workbook()), ("xl/_rels/workbook.xml.rels", ooxml.workbook_rels()))]
    entries.append(("xl/worksheets/sheet1.xml", 8, crc,
                    size if declared_size is None else declared_size, data))
    return ooxml.raw_zip(entries)


def empty_styled_cells():
    """Two data rows, then 30,000 rows of 100 styled cells without a value each."""
    empty = "".join(
        f'<row r="{r}">' + "".join(f'<c r="{col}{r}" s="1"/>' for col in COLUMNS_A_TO_CV) + "</row>"
        for r in range(4, 30004))
    rows = (inline_row(1, ["Plant", "Serial"]) + inline_row(2, ["P1", "S-1"]) +
            inline_row(3, ["P2", "S-2"]) + empty)
    return package(sheet(rows), styles_xml=ooxml.styles(cell_xfs=(0, 0)))


def _column_name(i):
    name = ""
    i += 1
    while i:
        i, rem = divmod(i - 1, 26)
        name = chr(65 + rem) + name
    return name


COLUMNS_A_TO_CV = [_column_name(i) for i in range(100)]


def deep_nesting():
    depth = 100_000
    return package(small_sheet("<x>" * depth + "</x>" * depth))


def billion_laughs():
    entities = '<!ENTITY lol0 "lol">' + "".join(
        f'<!ENTITY lol{i} "{f"&lol{i - 1};" * 10}">' for i in range(1, 10))
    doc = (DECL + f"<!DOCTYPE worksheet [{entities}]>" + f'<worksheet xmlns="{MAIN_NS}"><sheetData>' +
           inline_row(1, ["Plant", "Serial"]) + inline_row(2, ["P1", "&lol9;"]) +
           "</sheetData></worksheet>")
    return package(doc)


def external_entity(outdir):
    doc = (DECL + f'<!DOCTYPE worksheet [<!ENTITY ext SYSTEM "file://{outdir}/secret.txt">]>' +
           f'<worksheet xmlns="{MAIN_NS}"><sheetData>' + inline_row(1, ["Plant", "Serial"]) +
           inline_row(2, ["P1", "&ext;"]) + "</sheetData></worksheet>")
    return package(doc)


def with_sheet_entry(method, crc, size, data):
    """A package of stored parts but for the sheet's entry, given field by field."""
    entries = [ooxml.stored(n, d) for n, d in (
        ("[Content_Types].xml", ooxml.CONTENT_TYPES), ("_rels/.rels", ooxml.ROOT_RELS),
        ("xl/workbook.xml", ooxml.workbook()), ("xl/_rels/workbook.xml.rels", ooxml.workbook_rels()))]
    entries.append(("xl/worksheets/sheet1.xml", method, crc, size, data))
    return ooxml.raw_zip(entries)


def bad_crc():
    """Stored, so the damage is one changed letter of a cell, under the old CRC."""
    good = small_sheet().encode()
    bad = good.replace(b"S-1", b"S-7")
    return with_sheet_entry(0, zlib.crc32(good), len(bad), bad)


def raw_deflate(data):
    deflate = zlib.compressobj(6, zlib.DEFLATED, -15)
    return deflate.compress(data) + deflate.flush()


def deflated_damage(kind):
    """The sheet deflated, then damaged: `crc` one changed letter under the
    old CRC, `cut` the deflate stream ending before its last block."""
    good = small_sheet().encode()
    if kind == "crc":
        bad = good.replace(b"S-1", b"S-7")
        return with_sheet_entry(8, zlib.crc32(good), len(bad), raw_deflate(bad))
    packed = raw_deflate(good)
    return with_sheet_entry(8, zlib.crc32(good), len(good), packed[: len(packed) // 2])


def zip_encrypted():
    """Entries flagged as encrypted (the zip's own password protection)."""
    entries = [ooxml.stored(n, d) for n, d in (
        ("[Content_Types].xml", ooxml.CONTENT_TYPES), ("_rels/.rels", ooxml.ROOT_RELS),
        ("xl/workbook.xml", ooxml.workbook()), ("xl/_rels/workbook.xml.rels", ooxml.workbook_rels()),
        ("xl/worksheets/sheet1.xml", small_sheet()))]
    return ooxml.raw_zip([(n, m, c, s, bytes(12) + d) for n, m, c, s, d in entries], flags=1)


def encrypted_ooxml():
    """What Excel writes for a workbook with an open password: a compound file
    holding EncryptionInfo (agile, version 4.4) and the EncryptedPackage."""
    info = struct.pack("<HHI", 4, 4, 0x40) + (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
        '<encryption xmlns="http://schemas.microsoft.com/office/2006/encryption">'
        '<keyData saltSize="16" blockSize="16" keyBits="256" hashSize="64" '
        'cipherAlgorithm="AES" cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512" '
        'saltValue="AAAAAAAAAAAAAAAAAAAAAA=="/></encryption>').encode()
    payload = struct.pack("<Q", 8000) + bytes((i * 37) & 0xFF for i in range(8192))
    return cfb.build([("EncryptionInfo", info), ("EncryptedPackage", payload)])


def _biff(record, data):
    return struct.pack("<HH", record, len(data)) + data


def encrypted_xls():
    """A BIFF8 workbook stream that announces RC4 encryption (FILEPASS) at once."""
    bof = struct.pack("<HHHHII", 0x0600, 0x0005, 0x0DBB, 0x07CC, 0x000100C1, 0x00000406)
    filepass = struct.pack("<HHH", 1, 1, 1) + bytes(48)
    stream = _biff(0x0809, bof) + _biff(0x002F, filepass) + _biff(0x000A, b"")
    return cfb.build([("Workbook", stream.ljust(4096, b"\0"))])


def _bof8(kind):
    return _biff(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0x000100C1, 0x406))


def _workbook_stream(globals_records, sheet_records):
    """One worksheet after the globals; its offset in the sheet list is exact."""
    name = b"\x04\x00Data"
    head = _bof8(0x0005) + globals_records
    offset = len(head) + 4 + 6 + len(name) + 4
    return (head + _biff(0x0085, struct.pack("<IBB", offset, 0, 0) + name) + _biff(0x000A, b"")
            + _bof8(0x0010) + sheet_records)


def xls_sector_loop():
    """The workbook stream's sector chain turns back on itself."""
    stream = _workbook_stream(b"", _biff(0x000A, b"")).ljust(8192, b"\0")
    data = bytearray(cfb.build([("Workbook", stream)]))
    # One FAT sector, the directory, then the stream from sector 2.
    struct.pack_into("<I", data, 512 + 4 * 5, 3)
    return bytes(data)


def xls_huge_stream():
    """The directory gives the workbook stream a size of nearly 4 GiB."""
    stream = _workbook_stream(b"", _biff(0x000A, b"")).ljust(8192, b"\0")
    data = bytearray(cfb.build([("Workbook", stream)]))
    struct.pack_into("<I", data, 512 * 2 + 128 + 120, 0xFFFFFF00)
    return bytes(data)


def xls_deep_nesting():
    """200,000 charts opened inside the sheet and never closed."""
    return cfb.build([("Workbook", _workbook_stream(b"", _bof8(0x0020) * 200000))])


def xls_shared_text_count():
    """Shared texts that claim 4,294,967,295 entries and hold one."""
    sst = struct.pack("<II", 0xFFFFFFFF, 0xFFFFFFFF) + struct.pack("<HB", 5, 0) + b"Plant"
    labelsst = struct.pack("<HHHI", 0, 0, 0, 0)
    sheet = _biff(0x00FD, labelsst) + _biff(0x000A, b"")
    return cfb.build([("Workbook", _workbook_stream(_biff(0x00FC, sst), sheet))])


def enormous_line():
    """One data row whose second field is 64 MiB of 'x', no line break at the end."""
    return b"Plant,Notes\nP1," + b"x" * (64 << 20)


def truncated():
    whole = package(small_sheet())
    return whole[: len(whole) * 6 // 10]


def outside_sheet():
    return sheet(inline_row(1, ["Plant", "Serial"]) + inline_row(2, ["P1", SECRET]))


XLS_SEED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus",
                        "xls_fuzzer", "cells.xls")


def xls_long_directory_name():
    """The xls fuzzer's first finding: the root entry's name length says 12310
    bytes for a 64-byte field; a reader that trusts it reads far past the field."""
    data = bytearray(open(XLS_SEED, "rb").read())
    root_entry = 5120  # the directory sector of that seed
    assert data[root_entry:root_entry + 8] == "Root".encode("utf-16-le")
    struct.pack_into("<H", data, root_entry + 64, 0x3016)
    return bytes(data)


def truncated_xls():
    whole = open(XLS_SEED, "rb").read()
    return whole[: len(whole) * 6 // 10]


class Sparse:
    """`head`, then zero bytes up to `size`: a huge file that costs no disk."""

    def __init__(self, head, size):
        self.head, self.size = head, size


def ods(rows_xml):
    """A minimal .ods package: its mimetype, stored first, and one table."""
    content = (DECL + '<office:document-content '
               'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">'
               '<office:body><office:spreadsheet><table:table table:name="Sheet1">'
               + rows_xml + '</table:table></office:spreadsheet></office:body>'
               '</office:document-content>')
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr(zipfile.ZipInfo("content.xml"), content, zipfile.ZIP_DEFLATED)
    return out.getvalue()


def ods_row(*cells, repeat=None):
    rep = f' table:number-rows-repeated="{repeat}"' if repeat else ""
    return f"<table:table-row{rep}>" + "".join(cells) + "</table:table-row>"


def ods_cell(text=None, repeat=None):
    rep = f' table:number-columns-repeated="{repeat}"' if repeat else ""
    body = f"<text:p>{text}</text:p>" if text is not None else ""
    return f"<table:table-cell{rep}>{body}</table:table-cell>"


ODS_HEAD = ods_row(ods_cell("Plant"), ods_cell("Serial")) + ods_row(ods_cell("P1"), ods_cell("S-1"))


def spreadsheet_2003(rows_xml):
    return ('<?xml version="1.0"?>\n<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" '
            'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"><Worksheet ss:Name="Sheet1">'
            f"<Table>{rows_xml}</Table></Worksheet></Workbook>")


def xml_row(*cells, index=None):
    at = f' ss:Index="{index}"' if index else ""
    return f"<Row{at}>" + "".join(cells) + "</Row>"


def xml_cell(text, index=None):
    at = f' ss:Index="{index}"' if index else ""
    return f'<Cell{at}><Data ss:Type="String">{text}</Data></Cell>'


def many_shared_texts():
    """More empty shared texts than any workbook holds, in a tiny part."""
    sst = DECL + f'<sst xmlns="{MAIN_NS}">' + "<si/>" * 17_000_000 + "</sst>"
    return package(sheet('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'), sst=sst)


def many_cell_formats():
    """Two million cell formats, none of them declared in a count."""
    styles = (DECL + f'<styleSheet xmlns="{MAIN_NS}"><cellXfs>' + '<xf numFmtId="0"/>' * 2_000_000
              + "</cellXfs></styleSheet>")
    return package(small_sheet(), styles_xml=styles)


def repeated_part_name():
    """Two sheet parts of one name: the second would be another workbook."""
    other = sheet(inline_row(1, ["Plant", "Serial"]) + inline_row(2, ["P1", "S-9"]))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # zipfile warns of the repeated name, as it should
        return package(small_sheet(), extra=[("xl/worksheets/sheet1.xml", other)])


def unshowable_values():
    """A NaN, a date-typed text that names no day, and a serial just short of
    the year 10000 under a date format: each keeps what the cell stores."""
    rows = (inline_row(1, ["Plant", "Serial", "Due"]) +
            '<row r="2"><c r="A2"><v>NaN</v></c><c r="B2" t="d"><v>0000-00-00T00:00:00.9</v></c>'
            '<c r="C2" s="1"><v>2958465.99999999</v></c></row>')
    return package(sheet(rows), styles_xml=ooxml.styles(cell_xfs=(0, 22)))


def _flood(count):
    """`count` distinct attributes, as no writer writes them on one element."""
    return "".join(f' a{i}="1"' for i in range(count))


def attribute_flood_xlsx(count):
    """Cell B2 carries `count` attributes: the scanner and expat must stay linear."""
    rows = (inline_row(1, ["Plant", "Serial"]) +
            f'<row r="2"><c r="A2" t="inlineStr"><is><t>P1</t></is></c>'
            f'<c r="B2" t="inlineStr"{_flood(count)}><is><t>S-1</t></is></c></row>')
    return package(sheet(rows))


def attribute_flood_html(count):
    return ("<html><body><table><tr><td>Plant</td><td>Serial</td></tr>"
            f"<tr><td{_flood(count)}>P1</td><td>S-1</td></tr></table></body></html>")


def builders(outdir):
    return {
        "secret.txt": lambda: SECRET,
        "outside_sheet.xml": outside_sheet,
        "zip_bomb.xlsx": zip_bomb,
        "zip_bomb_lying_size.xlsx": lambda: zip_bomb(declared_size=4096),
        "huge_dimension.xlsx": lambda: package(ooxml.sheet(
            inline_row(1, ["Plant", "Serial"]) + inline_row(2, ["P1", "S-1"]),
            dimension="A1:XFD1048576")),
        "far_cell.xlsx": lambda: package(small_sheet(
            '<row r="1048576"><c r="XFD1048576" t="inlineStr"><is><t>far</t></is></c></row>')),
        "overflow_cell_ref.xlsx": lambda: package(small_sheet(
            '<row r="99999999999999999999"><c r="ZZZZZZZZZZZZZZ99999999999999999999" '
            't="inlineStr"><is><t>far</t></is></c></row>')),
        "empty_styled_cells.xlsx": empty_styled_cells,
        "deep_nesting.xlsx": deep_nesting,
        "billion_laughs.xlsx": billion_laughs,
        "external_entity.xlsx": lambda: external_entity(outdir),
        "truncated.xlsx": truncated,
        "bad_crc.xlsx": bad_crc,
        "bad_crc_deflated.xlsx": lambda: deflated_damage("crc"),
        "cut_deflate_stream.xlsx": lambda: deflated_damage("cut"),
        "missing_sheet.xlsx": lambda: package(None),
        "rel_outside.xlsx": lambda: package(
            small_sheet(), rels=ooxml.workbook_rels("../../outside_sheet.xml")),
        "rel_external.xlsx": lambda: package(small_sheet(), rels=ooxml.workbook_rels(
            f"file://{outdir}/outside_sheet.xml", target_mode="External")),
        "rel_absolute.xlsx": lambda: package(
            small_sheet(), rels=ooxml.workbook_rels(f"{outdir}/outside_sheet.xml")),
        "zip_encrypted.xlsx": zip_encrypted,
        "encrypted.xlsx": encrypted_ooxml,
        "encrypted.xls": encrypted_xls,
        "xls_long_directory_name.xls": xls_long_directory_name,
        "truncated.xls": truncated_xls,
        "xls_sector_loop.xls": xls_sector_loop,
        "xls_huge_stream.xls": xls_huge_stream,
        "xls_deep_nesting.xls": xls_deep_nesting,
        "xls_shared_text_count.xls": xls_shared_text_count,
        "enormous_line.csv": enormous_line,
        "sparse_6_gib.csv": lambda: Sparse(b"Plant,Notes\nP1,", 6 << 30),
        "single_line_2_gb.csv": lambda: Sparse(b"Plant,Notes\nP1,", 2_000_000_000),
        "cell_2_06_gib.csv": lambda: Sparse(b'Plant,Notes\nP1,"', int(2.06 * (1 << 30))),
        "million_columns.csv": lambda: ",".join(f"c{i}" for i in range(1_000_000)) + "\n1\n",
        # Before the rows that follow, a repeat that would wrap the position
        # around to data row 1, or a column back onto column A.
        "row_repeat_wraps.ods": lambda: ods(ODS_HEAD + ods_row(ods_cell(), repeat=2**64 - 2) +
                                            ods_row(ods_cell("P9"), ods_cell("S-9"))),
        "column_repeat_wraps.ods": lambda: ods(ods_row(ods_cell("Plant"), ods_cell("Serial")) + ods_row(
            ods_cell("P1"), ods_cell(repeat=2**64 - 1), ods_cell("S-9"))),
        "row_index_backwards.xml": lambda: spreadsheet_2003(
            xml_row(xml_cell("Plant"), xml_cell("Serial")) +
            xml_row(xml_cell("P1"), xml_cell("S-1"), index=2) +
            xml_row(xml_cell("P9"), xml_cell("S-9"), index=2)),
        "cell_index_backwards.xml": lambda: spreadsheet_2003(
            xml_row(xml_cell("Plant"), xml_cell("Serial")) +
            xml_row(xml_cell("P1", index=2), xml_cell("S-1", index=1))),
        "many_shared_texts.xlsx": many_shared_texts,
        "many_cell_formats.xlsx": many_cell_formats,
        "repeated_part_name.xlsx": repeated_part_name,
        "unshowable_values.xlsx": unshowable_values,
        "attribute_flood.xlsx": lambda: attribute_flood_xlsx(300_000),
        "attribute_flood.ods": lambda: ods(ODS_HEAD.replace(
            "<table:table-cell>", f"<table:table-cell{_flood(300_000)}>", 1)),
        "attribute_flood.xml": lambda: spreadsheet_2003(xml_row(xml_cell("Plant"), xml_cell(
            "Serial")).replace("<Row>", f"<Row{_flood(300_000)}>")),
        "attribute_flood.xls": lambda: attribute_flood_html(300_000),
    }


def main():
    outdir = os.path.abspath(sys.argv[1])
    os.makedirs(outdir, exist_ok=True)
    table = builders(outdir)
    for name in sys.argv[2:] or list(table):
        data = table[name]()
        data = data.encode() if isinstance(data, str) else data
        temp = os.path.join(outdir, f".{name}.{os.getpid()}")
        with open(temp, "wb") as f:
            if isinstance(data, Sparse):
                f.write(data.head)
                f.truncate(data.size)
            else:
                f.write(data)
        os.replace(temp, os.path.join(outdir, name))


if __name__ == "__main__":
    main()
