#pragma once
// What a file holds, judged by its first bytes rather than its name: the one
// place that decides which reader gets a workbook, and what to tell the user
// when no reader fits.
#include <cstddef>
#include <string>
#include <string_view>

namespace kestrune {

class ZipArchive;

enum class ContentKind {
    empty,
    zip,             // a zip package: .xlsx, .xlsm, .ods, .docx, ...
    ole,             // an OLE compound file: .xls, .doc, or an encrypted OOXML package
    biff_worksheet,  // an Excel 2.x-4.0 worksheet: bare BIFF records, no container
    pdf,
    markup,           // XML or HTML text
    text,             // plain text, for instance a CSV or tab-separated export
    spreadsheet_xml,  // XML Spreadsheet 2003 (SpreadsheetML)
    html,             // an HTML page
    tab_text,         // UTF-16 text (by its byte-order mark), or text whose first line has a tab
    unknown,
};

// How many leading bytes sniff_content wants to see.
inline constexpr std::size_t SNIFF_BYTES = 4096;

// Judges a file from (at most) its first SNIFF_BYTES bytes.
ContentKind sniff_content(std::string_view head);

// "a PDF document", "plain text", ... for "This file is {…}, not an Excel workbook."
std::string describe_content(ContentKind kind);

// What a zip package holds, judged by its well-known entries.
// An Excel Binary Workbook (.xlsb) is an OOXML package whose workbook part
// is binary.
enum class PackageKind { office_open_xml, office_open_binary, open_document, other };
PackageKind sniff_package(const ZipArchive& archive);

}  // namespace kestrune
