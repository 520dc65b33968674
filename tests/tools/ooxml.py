"""Builds small .xlsx packages byte by byte, for hostile-input fixtures and fuzz seeds.

Only the parts a reader needs: content types, the two relationship parts, the
workbook, one or more sheets and, when given, shared strings and styles. Every
part can be replaced or left out, which is the point: the fixtures are broken
on purpose in one place each.
"""
import io
import zipfile

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

CONTENT_TYPES = (
    DECL + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
    '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
    '</Types>')

ROOT_RELS = (
    DECL + f'<Relationships xmlns="{PKG_REL_NS}">'
    f'<Relationship Id="rId1" Type="{REL_NS}/officeDocument" Target="xl/workbook.xml"/>'
    '</Relationships>')


def workbook_rels(sheet_target="worksheets/sheet1.xml", target_mode=None):
    mode = f' TargetMode="{target_mode}"' if target_mode else ""
    return (DECL + f'<Relationships xmlns="{PKG_REL_NS}">'
            f'<Relationship Id="rId1" Type="{REL_NS}/worksheet" Target="{sheet_target}"{mode}/>'
            f'<Relationship Id="rId2" Type="{REL_NS}/sharedStrings" Target="sharedStrings.xml"/>'
            f'<Relationship Id="rId3" Type="{REL_NS}/styles" Target="styles.xml"/>'
            '</Relationships>')


def workbook(date1904=False):
    pr = '<workbookPr date1904="1"/>' if date1904 else ""
    return (DECL + f'<workbook xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">{pr}'
            '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')


def sheet(rows_xml, dimension=None):
    dim = f'<dimension ref="{dimension}"/>' if dimension else ""
    return DECL + f'<worksheet xmlns="{MAIN_NS}">{dim}<sheetData>{rows_xml}</sheetData></worksheet>'


def inline_row(r, texts):
    """One row of inline-string cells, columns A, B, C, ..."""
    cells = "".join(f'<c r="{chr(65 + i)}{r}" t="inlineStr"><is><t>{t}</t></is></c>'
                    for i, t in enumerate(texts))
    return f'<row r="{r}">{cells}</row>'


def shared_strings(texts):
    items = "".join(f"<si><t>{t}</t></si>" for t in texts)
    return DECL + f'<sst xmlns="{MAIN_NS}" count="{len(texts)}" uniqueCount="{len(texts)}">{items}</sst>'


def styles(num_fmts=(), cell_xfs=(0,)):
    """`num_fmts`: (id, code) pairs; `cell_xfs`: the numFmtId of each cell style."""
    fmts = "".join(f'<numFmt numFmtId="{i}" formatCode="{c}"/>' for i, c in num_fmts)
    fmts = f'<numFmts count="{len(num_fmts)}">{fmts}</numFmts>' if num_fmts else ""
    xfs = "".join(f'<xf numFmtId="{n}" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>'
                  for n in cell_xfs)
    return (DECL + f'<styleSheet xmlns="{MAIN_NS}">{fmts}'
            '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
            '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
            '<borders count="1"><border/></borders>'
            f'<cellXfs count="{len(cell_xfs)}">{xfs}</cellXfs></styleSheet>')


def package(sheet_xml, sst=None, styles_xml=None, workbook_xml=None, rels=None,
            compression=zipfile.ZIP_DEFLATED, extra=()):
    """The .xlsx bytes. `extra`: further (name, bytes-or-text) parts."""
    parts = [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
             ("xl/workbook.xml", workbook_xml or workbook()),
             ("xl/_rels/workbook.xml.rels", rels or workbook_rels())]
    if sheet_xml is not None:
        parts.append(("xl/worksheets/sheet1.xml", sheet_xml))
    if sst is not None:
        parts.append(("xl/sharedStrings.xml", sst))
    if styles_xml is not None:
        parts.append(("xl/styles.xml", styles_xml))
    parts.extend(extra)
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", compression) as z:
        for name, data in parts:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = compression
            z.writestr(info, data)
    return out.getvalue()


def raw_zip(entries, flags=0):
    """A zip built field by field, for containers no zip library would write.

    `entries`: (name, method, crc, size, data) with `data` already compressed
    (raw deflate for method 8) and `size` the uncompressed size to declare.
    `flags`: the general-purpose bits of every entry (1: encrypted).
    """
    import struct
    local, central = b"", b""
    for name, method, crc, size, data in entries:
        name_bytes = name.encode()
        fields = struct.pack("<HHHHHIIIHH", 20, flags, method, 0, 0x5821, crc, len(data), size,
                             len(name_bytes), 0)
        central += (struct.pack("<IH", 0x02014B50, 20) + fields +
                    struct.pack("<HHHII", 0, 0, 0, 0, len(local)) + name_bytes)
        local += struct.pack("<I", 0x04034B50) + fields + name_bytes + data
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central),
                      len(local), 0)
    return local + central + end


def stored(name, data):
    """A raw_zip entry holding `data` uncompressed."""
    import zlib
    data = data.encode() if isinstance(data, str) else data
    return (name, 0, zlib.crc32(data), len(data), data)
