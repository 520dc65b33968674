/*
 * Classifies a file from its leading bytes by running tests from the most specific to the least.
 * Binary signatures come first, then byte-order marks and control bytes, and only what passes as
 * text is searched for markup or tabs. The first match wins, so the order of the tests in
 * sniff_content is part of the result. A zip signature says nothing about the contents, so
 * sniff_package looks at the entry names of an opened archive to tell the packages apart.
 */
#include "readers/content_sniffing.hpp"

#include <algorithm>
#include <cstdint>

#include "readers/io/zip_archive.hpp"
#include "text/ascii.hpp"
#include "text/byte_order_mark.hpp"

namespace kestrune {
namespace {

// Kept in lower case because it is searched for in lower-cased text.
constexpr std::string_view SPREADSHEETML_NAMESPACE = "urn:schemas-microsoft-com:office:spreadsheet";

bool starts_with_markup(std::string_view head) {
    head = text::without_utf8_bom(head);
    auto first = std::find_if_not(head.begin(), head.end(), [](unsigned char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
    return first != head.end() && *first == '<';
}

bool looks_like_text(std::string_view head) {
    // Control bytes other than white space do not occur in text exports.
    return std::none_of(head.begin(), head.end(), [](unsigned char c) {
        return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f';
    });
}

// Excel 2.x-4.0 files begin with a BOF record: type 0x0009, 0x0209 or 0x0409,
// then a length of 4 to 16, a version and the kind of sheet.
bool is_biff_worksheet_start(std::string_view head) {
    // Eight bytes are needed because the sheet kind is read from offsets 6 and 7. The start 09 02
    // 06 00 00 00 10 00 passes, with length 6 and kind 0x10.
    if (head.size() < 8 || head[0] != '\x09' || (head[1] != 0 && head[1] != 2 && head[1] != 4))
        return false;
    const auto length = static_cast<unsigned char>(head[2]);
    // Worksheet, chart, macro sheet, or (Excel 4.0) a workbook of bound sheets.
    const unsigned kind = static_cast<unsigned char>(head[6]) |
                          static_cast<unsigned>(static_cast<unsigned char>(head[7])) << 8;
    return head[3] == 0 && length >= 4 && length <= 16 &&
           (kind == 0x10 || kind == 0x20 || kind == 0x40 || kind == 0x100);
}

}  // namespace

PackageKind sniff_package(const ZipArchive& archive) {
    if (archive.has_entry("[Content_Types].xml")) {
        // The binary kind needs workbook.bin without workbook.xml. Any other package with a
        // content-types entry, a .docx included, counts as office_open_xml.
        return archive.has_entry("xl/workbook.bin") && !archive.has_entry("xl/workbook.xml")
                   ? PackageKind::office_open_binary
                   : PackageKind::office_open_xml;
    }
    if (archive.has_entry("mimetype") && archive.has_entry("content.xml"))
        return PackageKind::open_document;
    return PackageKind::other;
}

ContentKind sniff_content(std::string_view head) {
    if (head.empty()) return ContentKind::empty;
    // The second signature is the end record that an archive without entries starts with.
    if (head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06")) return ContentKind::zip;
    if (head.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return ContentKind::ole;
    if (head.starts_with("%PDF")) return ContentKind::pdf;
    if (is_biff_worksheet_start(head)) return ContentKind::biff_worksheet;
    // Must precede the control-byte test, since ASCII characters in UTF-16 carry zero bytes and
    // would make the file unknown.
    if (text::has_utf16_bom(head)) return ContentKind::tab_text;
    if (!looks_like_text(head)) return ContentKind::unknown;
    if (starts_with_markup(head)) {
        const std::string lower = text::ascii_lower(head);
        // A page that mentions the spreadsheet namespace but also has an <html tag is left to the
        // HTML test below.
        if (lower.find(SPREADSHEETML_NAMESPACE) != std::string::npos &&
            lower.find("<html") == std::string::npos)
            return ContentKind::spreadsheet_xml;
        for (std::string_view tag : {"<html", "<!doctype html", "<table", "<body", "<head"})
            if (lower.find(tag) != std::string::npos) return ContentKind::html;
        return ContentKind::markup;
    }
    head = text::without_utf8_bom(head);
    // Leading blank lines are skipped, so the tab is looked for in the first line that has
    // content.
    const std::size_t start = head.find_first_not_of("\r\n");
    if (start != std::string_view::npos) {
        // When no line break follows, the count becomes very large and substr cuts it to the end
        // of the head.
        const std::string_view line = head.substr(start, head.find_first_of("\r\n", start) - start);
        if (line.find('\t') != std::string_view::npos) return ContentKind::tab_text;
    }
    return ContentKind::text;
}

std::string describe_content(ContentKind kind) {
    switch (kind) {
        case ContentKind::empty:
            return "empty";
        case ContentKind::zip:
            return "a zip archive";
        case ContentKind::ole:
            return "an Office document";
        case ContentKind::biff_worksheet:
            return "an Excel 2.x-4.0 worksheet";
        case ContentKind::pdf:
            return "a PDF document";
        case ContentKind::markup:
            return "XML or HTML text";
        case ContentKind::text:
            return "plain text";
        case ContentKind::spreadsheet_xml:
            return "an XML Spreadsheet 2003 file";
        case ContentKind::html:
            return "an HTML page";
        case ContentKind::tab_text:
            return "tab-separated text";
        case ContentKind::unknown:
            break;
    }
    return "in a format this program does not know";
}

}  // namespace kestrune
