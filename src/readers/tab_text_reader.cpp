#include "readers/tab_text_reader.hpp"

#include <iconv.h>

#include <cerrno>
#include <memory>

#include "error.hpp"
#include "readers/csv_reader.hpp"
#include "readers/io/source_file.hpp"
#include "readers/refusals.hpp"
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

std::string utf16_to_utf8(std::string_view bytes) {
    // "UTF-16" reads the byte-order mark, takes its byte order and drops it.
    iconv_t cd = iconv_open("UTF-8", "UTF-16");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw Error("UTF-16 text cannot be read here.");
    std::unique_ptr<void, decltype(&iconv_close)> closer(cd, &iconv_close);

    std::string out(bytes.size() * 3 / 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char* to = out.data();
    std::size_t to_left = out.size();
    while (in_left > 0) {
        if (iconv(cd, &in, &in_left, &to, &to_left) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            const std::size_t used = static_cast<std::size_t>(to - out.data());
            out.resize(out.size() * 2);
            to = out.data() + used;
            to_left = out.size() - used;
            continue;
        }
        const std::size_t at = bytes.size() - in_left;
        throw Error(errno == EINVAL
                        ? "The UTF-16 text is cut short: it ends in the middle of a character."
                        : "The UTF-16 text is damaged at byte " + std::to_string(at) +
                              ": it is not a valid character there.");
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return out;
}

SourceTable read_text_table(const std::string& path, const ReadLimits& limits) {
    std::string text = read_text_file(path, {limits.max_text_bytes, limits.max_line_bytes});
    if (text::has_utf16_bom(text)) text = utf16_to_utf8(text);
    if (first_line(text::without_utf8_bom(text)).find('\t') == std::string_view::npos)
        throw Error(PLAIN_TEXT_MESSAGE);
    return parse_delimited(text, '\t', limits);
}

}  // namespace kestrune
