/*
 * Guesses what a file holds from its first bytes, and words that guess for a message. Known
 * signatures are tried first, then control bytes rule out text, and what is left is split into
 * markup and plain text.
 */
#include "conversion/content_sniffing.hpp"

#include <algorithm>
#include <cctype>

namespace kestrune {
namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

bool starts_with_markup(std::string_view head) {
    if (head.starts_with(UTF8_BOM)) head.remove_prefix(UTF8_BOM.size());
    // Skips leading white space; a head of nothing else has no first character and counts as plain
    // text.
    auto first = std::find_if_not(head.begin(), head.end(), [](unsigned char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
    return first != head.end() && *first == '<';
}

bool looks_like_text(std::string_view head) {
    // Control bytes other than white space do not occur in text exports.
    return std::none_of(head.begin(), head.end(), [](unsigned char c) {
        // Taking the byte as unsigned matters: bytes from 0x80 up, as in accented letters, would
        // be negative in a signed char and fail the test. A zero byte does fail it.
        return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f';
    });
}

}  // namespace

ContentKind sniff_content(std::string_view head) {
    if (head.empty()) return ContentKind::empty;
    if (head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06")) return ContentKind::zip;
    if (head.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return ContentKind::ole;
    // Must come before the text test, since these four characters are printable and would pass it.
    if (head.starts_with("%PDF")) return ContentKind::pdf;
    if (!looks_like_text(head)) return ContentKind::unknown;
    return starts_with_markup(head) ? ContentKind::markup : ContentKind::text;
}

std::string describe_content(ContentKind kind) {
    switch (kind) {
        case ContentKind::empty:
            return "empty";
        case ContentKind::zip:
            return "a zip archive";
        case ContentKind::ole:
            return "an Office document";
        case ContentKind::pdf:
            return "a PDF document";
        case ContentKind::markup:
            return "XML or HTML text";
        case ContentKind::text:
            return "plain text";
        case ContentKind::unknown:
            break;
    }
    return "in a format this program does not know";
}

}  // namespace kestrune
