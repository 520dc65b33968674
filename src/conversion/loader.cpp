#include "conversion/loader.hpp"

#include <algorithm>
#include <cctype>

#include "conversion/content_sniffing.hpp"
#include "conversion/csv_reader.hpp"
#include "conversion/html_table_reader.hpp"
#include "conversion/ods_reader.hpp"
#include "conversion/source_file.hpp"
#include "conversion/spreadsheetml_reader.hpp"
#include "conversion/text_table_reader.hpp"
#include "conversion/xlsx_reader.hpp"
#include "conversion/zip_archive.hpp"
#include "error.hpp"
#include "readers/xls.hpp"
#include "readers/xlsb.hpp"
#include "text/utf8.hpp"

namespace kestrune {
namespace {

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

SourceTable read_zip_workbook(const std::string& path) {
    ZipArchive archive(path);
    switch (sniff_package(archive)) {
        case PackageKind::office_open_xml:
            return read_xlsx(archive);
        case PackageKind::office_open_binary:
            return read_xlsb(archive);
        case PackageKind::open_document:
            return read_ods(archive);
        case PackageKind::other:
            break;
    }
    throw Error("This file is a zip archive, not an Excel workbook.");
}

// The reader is chosen by what the file holds, not by its name.
SourceTable read_workbook(const std::string& path) {
    const ContentKind kind = sniff_content(read_file_head(path, SNIFF_BYTES));
    switch (kind) {
        case ContentKind::zip:
            return read_zip_workbook(path);
        case ContentKind::ole:
        case ContentKind::biff_worksheet:
            return read_xls(path);
        case ContentKind::empty:
            throw Error("The file is empty, so it is not an Excel workbook.");
        case ContentKind::spreadsheet_xml:
            return read_spreadsheetml(path);
        case ContentKind::html:
            return read_html_table(path);
        case ContentKind::tab_text:
            return read_text_table(path);
        case ContentKind::text:
            throw Error(PLAIN_TEXT_MESSAGE);
        default:
            throw Error("This file is " + describe_content(kind) + ", not an Excel workbook.");
    }
}

}  // namespace

SourceTable read_source_table(const std::string& path) {
    if (ascii_lower(path).ends_with(".csv")) return read_csv_file(path);
    return read_workbook(path);
}

bool check_table_size(const SourceTable& table) {
    return table.row_count() > 0 && table.column_count() >= 2;
}

HeaderCheck check_header_row(const SourceTable& table) {
    HeaderCheck check;
    check.total_cols = table.column_count();
    for (const std::string& name : table.columns()) {
        // The prefix test looks at the untrimmed name: " Unnamed: 1" is a real name.
        if (text::trim(name).empty() || ascii_lower(name.substr(0, 8)) == "unnamed:")
            ++check.unnamed_count;
    }
    const std::size_t divisor = std::max<std::size_t>(check.total_cols, 1);
    check.accepted = check.unnamed_count * 2 < divisor;
    return check;
}

}  // namespace kestrune
