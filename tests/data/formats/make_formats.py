#!/usr/bin/python3
"""Writes the fixtures of this folder (see README.md).

usage: make_formats.py OUT_DIR [source|libreoffice|handmade]   (default: all three)
source:      openpyxl writes register_source.xlsx, the workbook LibreOffice converts;
libreoffice: soffice (Debian's libreoffice-calc-nogui) converts it to .ods and to
             "MS Excel 2003 XML";
handmade:    the files no program here writes, assembled to imitate what the
             named exporters write.
"""
import datetime, os, re, subprocess, sys, zipfile
from openpyxl import Workbook
from openpyxl.comments import Comment

OUT = sys.argv[1] if len(sys.argv) > 1 else "."
STEPS = sys.argv[2:] or ["source", "libreoffice", "handmade"]


def path(name):
    return os.path.join(OUT, name)


def source_workbook():
    wb = Workbook()
    ws = wb.active
    ws.title = "Register"
    ws.append(["Plant", "Tag", "Installed", "Commissioned", "Shift start", "In service",
               "Rating", "Qty", "Notes", None, "Tag"])
    ws.append(["P001", "PMP-001", datetime.date(2024, 1, 5), datetime.datetime(2024, 1, 5, 13, 45, 0),
               datetime.time(6, 30, 0), True, 3.5, 12, "Line 1\nLine 2", "x", "dup"])
    ws.append([" NA ", "PMP-002", datetime.date(1999, 12, 31), datetime.datetime(1999, 12, 31, 23, 59, 59),
               datetime.time(0, 0, 1), False, 0.1, -2, "two  spaces\tand a tab", None, "007"])
    ws.append([])  # an empty row inside the table stays
    # Two identical rows: LibreOffice writes them as one repeated row.
    for _ in range(2):
        ws.append(["P002", "VLV-9", None, None, None, None, 1e-05, 1e15, "same", "same", "same"])
    ws.append(["P003", "=1/0", None, None, None, None, 123456789012345, None, "merged note"])
    ws.merge_cells("I8:J8")
    # LibreOffice's "MS Excel 2003 XML" filter unrolls columns recursively and
    # gives up on a sheet whose 16384 columns all carry a width of their own;
    # at LibreOffice's own default width the unused columns carry none.
    ws.sheet_format.defaultColWidth = 9.140625
    ws["A2"].comment = Comment("a note that is not a cell value", "QA")
    other = wb.create_sheet("Other")
    other.append(["not", "read"])
    other.sheet_format.defaultColWidth = ws.sheet_format.defaultColWidth
    wb.save(path("register_source.xlsx"))


def libreoffice():
    for target, made in (("ods", "register_source.ods"), ('xml:MS Excel 2003 XML', "register_source.xml")):
        subprocess.run(["soffice", "--headless", "--convert-to", target, "--outdir", OUT,
                        path("register_source.xlsx")], check=True, capture_output=True)
    os.replace(path("register_source.ods"), path("register.ods"))
    # For an imported .xlsx sheet the filter writes all 1,048,576 rows, the
    # unused ones as <Row><Cell ss:Index="n"/></Row> (54 MB); runs of such
    # rows are cut to three, everything else is left as LibreOffice wrote it.
    with open(path("register_source.xml"), encoding="utf-8") as f:
        xml = f.read()
    xml = re.sub(r'((?:<Row [^>]*><Cell ss:Index="\d+"/></Row>){3})(?:<Row [^>]*><Cell ss:Index="\d+"/></Row>)+',
                 r"\1", xml)
    with open(path("register_2003.xml"), "w", encoding="utf-8") as f:
        f.write(xml)
    os.remove(path("register_source.xml"))


ODS_NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
          'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
          'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')


def ods_package(name, body, mimetype="application/vnd.oasis.opendocument.spreadsheet", styles="",
                cut_at=None):
    content = (f'<?xml version="1.0" encoding="UTF-8"?><office:document-content {ODS_NS}>'
               f'<office:automatic-styles>{styles}</office:automatic-styles><office:body>'
               f'<office:spreadsheet>{body}</office:spreadsheet></office:body>'
               '</office:document-content>')[:cut_at]
    # A fixed date keeps the files the same from run to run.
    def entry(entry_name):
        return zipfile.ZipInfo(entry_name, date_time=(2024, 1, 5, 0, 0, 0))
    with zipfile.ZipFile(path(name), "w") as z:
        z.writestr(entry("mimetype"), mimetype, compress_type=zipfile.ZIP_STORED)
        z.writestr(entry("content.xml"), content, compress_type=zipfile.ZIP_DEFLATED)
        z.writestr(entry("META-INF/manifest.xml"), '<manifest:manifest xmlns:manifest='
                   '"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"/>',
                   compress_type=zipfile.ZIP_DEFLATED)


def cell(value_attrs, *paragraphs, extra=""):
    return (f'<table:table-cell {value_attrs} {extra}>' +
            "".join(f"<text:p>{p}</text:p>" for p in paragraphs) + "</table:table-cell>")


def text(t, *paragraphs, extra=""):
    return cell('office:value-type="string"', *(paragraphs or (t,)), extra=extra)


# What LibreOffice writes, in the places no conversion of ours reaches: a cell
# spanning two columns and the covered cell after it (still holding text, as
# after "merge and keep contents"), text:span, text:s, text:line-break,
# text:tab, two paragraphs and a comment in one cell, boolean, percentage,
# currency and time values, a float shown through a boolean format, a row and
# a cell repeated with a value, empty rows in between, and the million
# trailing empty rows and 16384 columns of a saved sheet.
FEATURES_STYLES = ('<number:boolean-style style:name="N99"><number:boolean/></number:boolean-style>'
                   '<style:style style:name="ce9" style:family="table-cell" style:data-style-name="N99"/>')
FEATURES = (
    '<table:table table:name="Features"><table:table-column table:number-columns-repeated="16384"/>'
    '<table:table-header-rows><table:table-row>' + text("Name") + text("Value") +
    text("Merged", extra='table:number-columns-spanned="2"') + '<table:covered-table-cell/>' +
    text("Flag") + text("Pct") + '<table:table-cell table:number-columns-repeated="16378"/>'
    '</table:table-row></table:table-header-rows>'
    '<table:table-row>'
    '<table:table-cell office:value-type="string"><office:annotation><text:p>comment</text:p>'
    '</office:annotation><text:p>a<text:span>b</text:span><text:s text:c="3"/>c<text:line-break/>d'
    '<text:tab/>e</text:p><text:p>second</text:p></table:table-cell>' +
    cell('office:value-type="float" office:value="1234567"', "1,234,567.00") +
    text("wide", extra='table:number-columns-spanned="2"') +
    '<table:covered-table-cell office:value-type="string"><text:p>hidden</text:p></table:covered-table-cell>' +
    cell('office:value-type="boolean" office:boolean-value="true"', "TRUE") +
    cell('office:value-type="percentage" office:value="0.25"', "25%") +
    '<table:table-cell table:number-columns-repeated="16378"/></table:table-row>'
    '<table:table-row table:number-rows-repeated="2">' +
    text("rep", extra='table:number-columns-repeated="2"') +
    cell('office:value-type="date" office:date-value="2024-03-01T00:00:00"', "03/01/24") +
    cell('office:value-type="currency" office:currency="EUR" office:value="12.50"', "12,50 €") +
    cell('office:value-type="float" office:value="1"', "TRUE", extra='table:style-name="ce9"') +
    cell('office:value-type="time" office:time-value="PT36H00M00S"', "36:00:00") +
    '<table:table-cell table:number-columns-repeated="16378"/></table:table-row>'
    '<table:table-row table:number-rows-repeated="3"><table:table-cell table:number-columns-repeated="16384"/>'
    '</table:table-row>'
    '<table:table-row>' + text("last") + '<table:table-cell table:number-columns-repeated="16383"/></table:table-row>'
    '<table:table-row table:number-rows-repeated="1048568"><table:table-cell table:number-columns-repeated="16384"/>'
    '</table:table-row></table:table>'
    '<table:table table:name="Other"><table:table-row>' + text("not read") + '</table:table-row></table:table>')


# Rows enough for content.xml to be parsed in several fragments (5.8 MB),
# with repeated rows and an interior empty run across the cuts; the same
# table with a comment in it, which content.xml is never cut around.
def many_rows(comment=""):
    rows = ['<table:table-row>' + text("Plant") + text("Tag") + text("Seq") + text("Rating") +
            '</table:table-row>']
    for i in range(12000):
        repeat = ' table:number-rows-repeated="3"' if i % 1000 == 999 else ""
        rows.append(f'<table:table-row{repeat}>' + text(f"P{i % 7}") + cell('office:value-type="string"', f"T-{i:05d}", f"line {i}") +
                    cell(f'office:value-type="float" office:value="{i}"', str(i)) +
                    cell(f'office:value-type="float" office:value="{i / 8}"', str(i / 8)) +
                    '<table:table-cell table:number-columns-repeated="16380"/></table:table-row>')
        if i == 6000:
            rows.append('<table:table-row table:number-rows-repeated="5">'
                        '<table:table-cell table:number-columns-repeated="16384"/></table:table-row>' + comment)
    return '<table:table table:name="Many">' + "".join(rows) + '</table:table>'


def handmade_ods():
    ods_package("features.ods", FEATURES, styles=FEATURES_STYLES)
    ods_package("many_rows.ods", many_rows())
    ods_package("many_rows_commented.ods", many_rows("<!-- checked -->"))
    # Rows and cells repeated far past XFD1048576 with a value: refused, not unrolled.
    row = '<table:table-cell office:value-type="string"><text:p>x</text:p></table:table-cell>'
    ods_package("repeated_past_sheet.ods",
                '<table:table table:name="S"><table:table-row><table:table-cell office:value-type="string">'
                '<text:p>A</text:p></table:table-cell><table:table-cell office:value-type="string">'
                '<text:p>B</text:p></table:table-cell></table:table-row>'
                f'<table:table-row table:number-rows-repeated="2000000000">{row}</table:table-row>'
                '</table:table>')
    # A full row of values repeated down the whole sheet: some 60 bytes of XML
    # for 17 billion cells, refused before any is made.
    ods_package("repeated_block.ods",
                '<table:table table:name="S"><table:table-row table:number-rows-repeated="1048576">'
                '<table:table-cell table:number-columns-repeated="16384" office:value-type="string">'
                '<text:p>x</text:p></table:table-cell></table:table-row></table:table>')
    # content.xml cut short in the middle of a row, as by a failed copy.
    ods_package("damaged.ods", FEATURES, styles=FEATURES_STYLES, cut_at=1400)
    # An OpenDocument text document is no spreadsheet.
    ods_package("letter.odt", "", mimetype="application/vnd.oasis.opendocument.text")


SPREADSHEETML = """<?xml version="1.0"?>
<?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:o="urn:schemas-microsoft-com:office:office"
 xmlns:x="urn:schemas-microsoft-com:office:excel"
 xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:html="http://www.w3.org/TR/REC-html40">
 <Styles>
  <Style ss:ID="Default" ss:Name="Normal"><Alignment ss:Vertical="Bottom"/></Style>
  <Style ss:ID="s62"><NumberFormat ss:Format="Short Date"/></Style>
  <Style ss:ID="s63"><NumberFormat ss:Format="h:mm:ss"/></Style>
 </Styles>
 <Worksheet ss:Name="Alarms">
  <Table ss:ExpandedColumnCount="7" ss:ExpandedRowCount="6" x:FullColumns="1" x:FullRows="1">
   <Column ss:Width="80"/>
   <Row>
    <Cell><Data ss:Type="String">Plant</Data></Cell>
    <Cell><Data ss:Type="String">Tag</Data></Cell>
    <Cell ss:MergeAcross="1"><Data ss:Type="String">Limits</Data></Cell>
    <Cell ss:Index="6"><Data ss:Type="String">Raised</Data></Cell>
    <Cell><Data ss:Type="String">Acked</Data></Cell>
   </Row>
   <Row>
    <Cell><Data ss:Type="String">P001</Data><Comment ss:Author="ops"><ss:Data
      xmlns="http://www.w3.org/TR/REC-html40"><B>ops:</B> checked</ss:Data></Comment></Cell>
    <Cell><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40"><B>TI</B><Font
      html:Color="#FF0000">-101</Font></ss:Data></Cell>
    <Cell><Data ss:Type="Number">-2.5</Data></Cell>
    <Cell><Data ss:Type="Number">120</Data></Cell>
    <Cell><Data ss:Type="Boolean">1</Data></Cell>
    <Cell ss:StyleID="s62"><Data ss:Type="DateTime">2024-01-05T13:45:00.000</Data></Cell>
    <Cell ss:StyleID="s63"><Data ss:Type="DateTime">1899-12-31T06:30:00.000</Data></Cell>
   </Row>
   <Row ss:Index="4">
    <Cell ss:Index="2" ss:Formula="=1/0"><Data ss:Type="Error">#DIV/0!</Data></Cell>
    <Cell><Data ss:Type="Number">1E-5</Data></Cell>
    <Cell><Data ss:Type="Number">1234567</Data></Cell>
    <Cell><Data ss:Type="Boolean">0</Data></Cell>
    <Cell ss:StyleID="s62"><Data ss:Type="DateTime">2024-02-29T00:00:00.000</Data></Cell>
   </Row>
   <Row>
    <Cell><Data ss:Type="String">  spaced&#10;two lines</Data></Cell>
    <Cell ss:StyleID="s62"/>
    <Cell><Data ss:Type="String">007</Data></Cell>
   </Row>
  </Table>
 </Worksheet>
 <Worksheet ss:Name="Other">
  <Table><Row><Cell><Data ss:Type="String">not read</Data></Cell></Row></Table>
 </Worksheet>
</Workbook>
"""


# What SAP GUI's "Spreadsheet" download and web-based asset systems' "Export to
# Excel" write: an HTML table in the local code page, saved as .xls.
SAP_HTML = """<html xmlns:o="urn:schemas-microsoft-com:office:office"
xmlns:x="urn:schemas-microsoft-com:office:excel" xmlns="http://www.w3.org/TR/REC-html40">
<head>
<meta http-equiv=Content-Type content="text/html; charset=windows-1252">
<meta name=ProgId content=Excel.Sheet>
<style>
td { mso-number-format:"\\@"; }
</style>
<script>var table = "<table><tr><td>not a cell</td></tr></table>";</script>
</head>
<body>
<h1>Equipment list</h1>
<table border=1 cellspacing=0>
<tr><th>Plant</th><th>Equipment</th><th colspan=2>Description</th><th>Serial&nbsp;No.</th></tr>
<tr><td>1000</td><td>10004711</td><td colspan="2">Pump &amp; motor<br>
  Line 2</td><td>007</td></tr>
<tr><td rowspan=2>1000</td><td>10004712</td><td>Valve</td><td>DN&nbsp;50</td><td>Stra\xdfe 5 \x80</td></tr>
<tr><td>10004713</td><td>  Heat
   exchanger  </td><td></td><td>&lt;none&gt;</td>
<tr><td>2000</td><td>10004714</td><td><b>Fan</b> <i>unit</i></td><td><table><tr><td>nested</td></tr></table></td><td>&#8364;&#x20AC;</td></tr>
</table>
<table><tr><td>second table</td><td>not read</td></tr></table>
</body>
</html>
"""

WEB_HTML = """<!DOCTYPE html>
<html><head><title>Assets</title></head><body>
<table><caption>Export 2024-01-05</caption>
<thead><tr><th>Site</th><th>Asset</th><th>Make</th></tr></thead>
<tbody>
<tr><td>Nord</td><td>Überlauf</td><td>ACME</td></tr>
<tr><td>Süd<td>Kühler<td>ACME
<tr><td>West<td><br><td>ACME<br>
</tbody></table></body></html>
"""


def handmade():
    handmade_ods()
    with open(path("excel_2003.xml"), "w", encoding="utf-8") as f:
        f.write(SPREADSHEETML)
    with open(path("sap_spreadsheet.xls"), "wb") as f:
        # \x80 stands for the byte that is the euro sign in windows-1252.
        f.write(SAP_HTML.encode("latin-1"))
    with open(path("web_export.xls"), "w", encoding="utf-8") as f:
        f.write(WEB_HTML)
    with open(path("page_without_table.xls"), "w", encoding="utf-8") as f:
        f.write("<!DOCTYPE html><html><body><p>Session expired, please log in.</p></body></html>\n")
    # SAP GUI "Text with tabs" in Unicode and Excel's "Unicode Text": UTF-16LE
    # with a byte-order mark, CRLF, fields holding tabs or line breaks quoted.
    rows = [["Plant", "Equipment", "Description", "Serial"],
            ["1000", "10004711", "Pump\tmain", "007"],
            ["1000", "10004712", '"Valve\r\nDN 50"', " SN 1 "],
            ["", "", "", ""],
            ["2000", "10004714", "Ölpumpe 𝄞", ""]]
    text = "\r\n".join("\t".join(f'"{c}"' if "\t" in c else c for c in r) for r in rows) + "\r\n"
    with open(path("unicode_text.xls"), "wb") as f:
        f.write(text.encode("utf-16"))  # Python writes the BOM, little-endian here
    with open(path("unicode_text_be.xls"), "wb") as f:
        f.write(b"\xfe\xff" + text.encode("utf-16-be"))
    # The same rows as UTF-8 tab text without a byte-order mark.
    with open(path("tab_text.xls"), "w", encoding="utf-8", newline="") as f:
        f.write(text)
    # European-locale Excel's "CSV (semicolon delimited)" and a decimal comma.
    with open(path("semicolon.csv"), "w", encoding="utf-8-sig", newline="") as f:
        f.write('Plant;Description;Rating\r\nP001;"Pump; main";3,5\r\nP002;Valve, DN 50;0,1\r\n')


if "source" in STEPS:
    source_workbook()
if "libreoffice" in STEPS:
    libreoffice()
if "handmade" in STEPS:
    handmade()
