#!/usr/bin/python3
"""Writes the fixtures of this folder (see README.md): each shows one way real
workbooks were misread, in the smallest file that has it.

usage: make_faults.py OUT_DIR
"""
import io, os, sys, zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import ooxml  # noqa: E402

OUT = sys.argv[1] if len(sys.argv) > 1 else "."
X15 = "http://schemas.microsoft.com/office/spreadsheetml/2010/11/main"


def write(name, data):
    with open(os.path.join(OUT, name), "wb" if isinstance(data, bytes) else "w") as f:
        f.write(data)


def date_sheet():
    # Style 1 shows dates; serial 43830 is 2024-01-01 in the 1904 system, 2020-01-01 in 1900's.
    return ooxml.sheet(ooxml.inline_row(1, ["Installed"]) +
                       '<row r="2"><c r="A2" s="1"><v>43830</v></c></row>')


def date1904_extlst():
    """Excel 2010 and later: the main workbookPr says 1904, and another one, of
    their own namespace, sits in extLst."""
    workbook = (ooxml.DECL + f'<workbook xmlns="{ooxml.MAIN_NS}" xmlns:r="{ooxml.REL_NS}">'
                '<workbookPr date1904="1"/>'
                '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets>'
                f'<extLst><ext uri="{{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}}" xmlns:x15="{X15}">'
                '<x15:workbookPr chartTrackingRefBase="1"/></ext></extLst></workbook>')
    return ooxml.package(date_sheet(), styles_xml=ooxml.styles(cell_xfs=(0, 14)),
                         workbook_xml=workbook)


def zip_of(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0)), data)
    return out.getvalue()


def backslash_names():
    """Entry names with backslashes, as some .NET writers store them."""
    return zip_of([("[Content_Types].xml", ooxml.CONTENT_TYPES), ("_rels\\.rels", ooxml.ROOT_RELS),
                   ("xl\\workbook.xml", ooxml.workbook()),
                   ("xl\\_rels\\workbook.xml.rels", ooxml.workbook_rels()),
                   ("xl\\sharedStrings.xml", ooxml.shared_strings(["Plant", "P1"])),
                   ("xl\\worksheets\\sheet1.xml", ooxml.sheet(
                       '<row r="1"><c r="A1" t="s"><v>0</v></c></row>'
                       '<row r="2"><c r="A2" t="s"><v>1</v></c></row>'))])


def part_name_case():
    """The part is xl/SharedStrings.xml, the relationship says sharedStrings.xml."""
    return zip_of([("[Content_Types].xml", ooxml.CONTENT_TYPES), ("_rels/.rels", ooxml.ROOT_RELS),
                   ("xl/workbook.xml", ooxml.workbook()),
                   ("xl/_rels/workbook.xml.rels", ooxml.workbook_rels()),
                   ("xl/SharedStrings.xml", ooxml.shared_strings(["Hello"])),
                   ("xl/worksheets/sheet1.xml",
                    ooxml.sheet('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'))])


def inline_with_value():
    """An inline-string cell that also holds a <v>."""
    return ooxml.package(ooxml.sheet(
        ooxml.inline_row(1, ["Outline"]) +
        '<row r="2"><c r="A2" t="inlineStr"><v>1.0</v><is><t>1.</t></is></c></row>'))


def spreadsheetml(styles, rows):
    return ('<?xml version="1.0"?>\n'
            '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" '
            'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">\n'
            f'<Styles>{styles}</Styles>\n<Worksheet ss:Name="Sheet1"><Table>\n{rows}\n'
            '</Table></Worksheet></Workbook>\n')


def row(cells):
    return "<Row>" + "".join(
        f'<Cell{f" ss:StyleID={chr(34)}{s}{chr(34)}" if s else ""}>'
        f'<Data ss:Type="{t}">{v}</Data></Cell>' for s, t, v in cells) + "</Row>"


def main():
    write("date1904_extlst.xlsx", date1904_extlst())
    write("backslash_names.xlsx", backslash_names())
    write("part_name_case.xlsx", part_name_case())
    write("inline_with_value.xlsx", inline_with_value())
    write("iso_before_1970.xml", spreadsheetml("", "\n".join([
        row([(None, "String", "When")]),
        row([(None, "DateTime", "1933-10-18T16:17:36.960")]),
        row([(None, "DateTime", "1969-12-31T23:59:59.500")])])))
    write("number_with_date_style.xml", spreadsheetml(
        '<Style ss:ID="s21"><NumberFormat ss:Format="Short Date"/></Style>'
        '<Style ss:ID="s22"><NumberFormat ss:Format="yyyy\\-mm\\-dd\\ hh:mm"/></Style>'
        '<Style ss:ID="s23"><NumberFormat ss:Format="Fixed"/></Style>',
        "\n".join([row([(None, "String", "Installed"), (None, "String", "Checked"),
                        (None, "String", "Hours")]),
                   row([("s21", "Number", "45296"), ("s22", "Number", "45296.5"),
                        ("s23", "Number", "45296")])])))


if __name__ == "__main__":
    main()
