#include "readers/tab_text_reader.hpp"

#include "error.hpp"
#include "readers/csv_reader.hpp"
#include "readers/io/source_file.hpp"
#include "readers/refusals.hpp"
#include "readers/text_encoding.hpp"
#include "text/byte_order_mark.hpp"

namespace kestrune {
namespace {

// The first line that holds anything: the header of the table.
std::string_view first_line(std::string_view text) {
    const std::size_t start = text.find_first_not_of("\r\n");
    if (start == std::string_view::npos) return {};
    text.remove_prefix(start);
    return text.substr(0, text.find_first_of("\r\n"));
}

}  // namespace

std::string utf16_to_utf8(std::string_view bytes, const char* encoding) {
    // "UTF-16" reads the byte-order mark, takes its byte order and drops it;
    // with a byte order named, a mark is a character, dropped here.
    Transcoded utf8 = transcode_to_utf8(bytes, encoding);
    if (!utf8.failed_at) {
        if (utf8.text.starts_with(text::UTF8_BOM)) utf8.text.erase(0, text::UTF8_BOM.size());
        return std::move(utf8.text);
    }
    throw Error(utf8.cut_short
                    ? "The UTF-16 text is cut short: it ends in the middle of a character."
                    : "The UTF-16 text is damaged at byte " + std::to_string(*utf8.failed_at) +
                          ": it is not a valid character there.");
}

SourceTable read_text_table(const std::string& path, const ReadLimits& limits,
                            std::size_t header_row) {
    std::string text = read_text_file(path, {limits.max_text_bytes, limits.max_line_bytes});
    if (text::has_utf16_bom(text)) text = utf16_to_utf8(text);
    // The mark is left out of this test: before an empty line it would itself pass for the first
    // line with content and hide the tab further down.
    if (first_line(text::without_utf8_bom(text)).find('\t') == std::string_view::npos)
        throw Error(PLAIN_TEXT_MESSAGE);
    return parse_delimited(text, '\t', limits, header_row);
}

}  // namespace kestrune
