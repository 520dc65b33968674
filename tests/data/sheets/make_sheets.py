#!/usr/bin/python3
"""Makes the sheet, header-row and encoding fixtures (README.md says which
files LibreOffice then converts). Run: cd tests/data/sheets && /usr/bin/python3 make_sheets.py"""
import openpyxl
from openpyxl.chart import BarChart, Reference

REGISTER = [
    ["Plant", "Tag", "Manufacturer", "Model", "Serial No", "Qty"],
    ["P001", "PMP-001", "KSB", "Etanorm 50", "SN-1001", 2],
    ["P001", "VLV-002", "Samson", "3241", "SN-1002", 1],
    ["P002", "MTR-003", "Siemens", "1LE1", "SN-1003", 4],
]


def csv_line(cells):
    return ",".join(str(c) for c in cells) + "\r\n"


# A report-style export: two title lines and a blank line above the header,
# every line padded to the table's width as Excel saves it.
with open("title_rows.csv", "w", encoding="utf-8", newline="") as f:
    f.write(csv_line(["报表导出人：张三", "", "", "", "", ""]))
    f.write(csv_line(["报表导出时间：2024-05-01 10:00", "", "", "", "", ""]))
    f.write(csv_line([""] * 6))
    for row in REGISTER:
        f.write(csv_line(row))

# A German inventory list as Excel on Western Windows saves it.
with open("windows_1252.csv", "w", encoding="cp1252", newline="") as f:
    f.write(csv_line(["Inventarliste für Werk Süd", "", "", "", "", ""]))
    f.write(csv_line([""] * 6))
    f.write(csv_line(["Anlage", "Bezeichnung", "Hersteller", "Typ", "Seriennummer", "Menge"]))
    f.write(csv_line(["W01", "Kühlwasserpumpe", "KSB", "Etanorm", "SN-2001", "1"]))
    f.write(csv_line(["W01", "Rührwerk", "Stübbe", "RW-3", "SN-2002", "2"]))
    f.write(csv_line(["W02", "Durchfluss 5°C", "Endress+Hauser", "Promag", "SN-2003", "1"]))

# A register in Cyrillic, as Excel on Russian Windows saves it.
with open("windows_1251.csv", "w", encoding="cp1251", newline="") as f:
    f.write(csv_line(["Площадка", "Позиция", "Изготовитель", "Модель", "Серийный номер", "Кол-во"]))
    f.write(csv_line(["П01", "Насос Н-1", "Гидромаш", "НМ-50", "С-3001", "1"]))
    f.write(csv_line(["П01", "Клапан К-2", "Армалит", "КЗ-10", "С-3002", "3"]))

# The register on the third sheet, behind a cover and a chart sheet, with a
# hidden list sheet after it.
book = openpyxl.Workbook()
cover = book.active
cover.title = "Cover"
cover["A1"] = "Asset register 2024"
cover["A3"] = "Prepared by: Maintenance"
register = book.create_sheet("Register")
for row in REGISTER:
    register.append(row)
chart = BarChart()
chart.add_data(Reference(register, min_col=6, min_row=1, max_row=4), titles_from_data=True)
chart_sheet = book.create_chartsheet("Chart", 1)
chart_sheet.add_chart(chart)
lists = book.create_sheet("Lists")
lists["A1"] = "Plant codes"
lists["A2"] = "P001"
lists.sheet_state = "hidden"
book.save("cover_chart_register.xlsx")

# The same workbook as Excel 2003's "XML Spreadsheet", which has no chart
# sheets: the cover, the register and the hidden list.
def xml_row(cells):
    kinds = ["Number" if isinstance(c, int) else "String" for c in cells]
    return "<Row>" + "".join(f'<Cell><Data ss:Type="{k}">{c}</Data></Cell>'
                             for k, c in zip(kinds, cells)) + "</Row>"


def xml_sheet(name, rows, hidden=False):
    options = ("<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">"
               "<Visible>SheetHidden</Visible></WorksheetOptions>" if hidden else "")
    return (f'<Worksheet ss:Name="{name}"><Table>' + "".join(xml_row(r) for r in rows) +
            "</Table>" + options + "</Worksheet>")


with open("cover_register.xml", "w", encoding="utf-8", newline="\n") as f:
    f.write('<?xml version="1.0"?>\n<?mso-application progid="Excel.Sheet"?>\n'
            '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" '
            'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">\n')
    f.write(xml_sheet("Cover", [["Asset register 2024"], [], ["Prepared by: Maintenance"]]) + "\n")
    f.write(xml_sheet("Register", REGISTER) + "\n")
    f.write(xml_sheet("Lists", [["Plant codes"], ["P001"]], hidden=True) + "\n")
    f.write("</Workbook>\n")

# Sheet names that a list must quote plainly: one holding a quote, and one
# named "1" that is not the first sheet.
book = openpyxl.Workbook()
first = book.active
first.title = "Register"
for row in REGISTER:
    first.append(row)
book.create_sheet("Seamus O'Reilly")["A1"] = "Notes"
named_one = book.create_sheet("1")
for row in [["Plant", "Serial No"], ["P009", "SN-9"]]:
    named_one.append(row)
book.save("numbered_names.xlsx")
