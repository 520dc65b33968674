/*
 * Converts whole texts to UTF-8 through iconv, looks up the encodings offered for CSV, and detects
 * UTF-16 from a text's first bytes. Bytes that are not valid are reported in the Transcoded
 * result, which decoded_as turns into no value; an encoding that iconv cannot open is thrown as an
 * Error.
 */
#include "readers/text_encoding.hpp"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "error.hpp"
#include "text/ascii.hpp"
#include "text/byte_order_mark.hpp"

namespace kestrune {
namespace {

constexpr std::array<TextEncoding, 6> CSV_ENCODINGS = {{
    {"Windows-1252", "CP1252"},
    {"Windows-1250", "CP1250"},
    {"Windows-1251", "CP1251"},
    {"ISO-8859-15", "ISO-8859-15"},
    {"Shift_JIS", "SHIFT_JIS"},
    {"GB18030", "GB18030"},
}};

}  // namespace

std::span<const TextEncoding> csv_encodings() { return CSV_ENCODINGS; }

const TextEncoding* find_csv_encoding(std::string_view name) {
    for (const TextEncoding& e : CSV_ENCODINGS)
        if (text::ascii_iequals(e.name, name)) return &e;
    return nullptr;
}

std::optional<std::string> decoded_as(std::string_view bytes, std::string_view name) {
    const TextEncoding* encoding = find_csv_encoding(name);
    if (!encoding) return std::nullopt;
    Transcoded utf8 = transcode_to_utf8(bytes, encoding->iconv_name);
    if (utf8.failed_at) return std::nullopt;
    return std::move(utf8.text);
}

std::string csv_encoding_names() {
    std::string out = "'UTF-8'";
    for (const TextEncoding& e : CSV_ENCODINGS) out += ", '" + std::string(e.name) + "'";
    return out;
}

const char* utf16_encoding_of(std::string_view bytes) {
    if (text::has_utf16_bom(bytes)) return "UTF-16";
    // The first characters tell: enough for a header line, cheap for any file.
    const std::size_t units = std::min<std::size_t>(bytes.size(), 512) / 2;
    if (units < 2) return nullptr;
    std::size_t low_nul = 0, high_nul = 0;
    for (std::size_t i = 0; i < units; ++i) {
        low_nul += bytes[2 * i] == '\0';
        high_nul += bytes[2 * i + 1] == '\0';
    }
    // In little-endian Latin text the second byte of each pair is NUL: "Name" gives low_nul 0 and
    // high_nul 4 of 4 units. A single NUL on the other side rules that byte order out.
    if (low_nul == 0 && high_nul * 2 >= units) return "UTF-16LE";
    if (high_nul == 0 && low_nul * 2 >= units) return "UTF-16BE";
    return nullptr;
}

Transcoded transcode_to_utf8(std::string_view bytes, const char* from) {
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw Error(std::string("Text in ") + from + " cannot be read on this system.");
    std::unique_ptr<void, decltype(&iconv_close)> closer(cd, &iconv_close);

    Transcoded out;
    // Only a first guess at the size; the loop doubles it when it proves too small.
    out.text.assign(bytes.size() * 3 / 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char* to = out.text.data();
    std::size_t to_left = out.text.size();
    while (in_left > 0) {
        if (iconv(cd, &in, &in_left, &to, &to_left) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            // iconv has moved `in` and `to` past what it converted, so the work resumes there.
            // Resizing may move the buffer, so `to` is rebuilt from its offset.
            const std::size_t used = static_cast<std::size_t>(to - out.text.data());
            out.text.resize(out.text.size() * 2);
            to = out.text.data() + used;
            to_left = out.text.size() - used;
            continue;
        }
        // in_left still counts the bad byte: 10 bytes with 4 left fail at offset 6. EINVAL is how
        // iconv reports input that ends inside a character.
        out.failed_at = bytes.size() - in_left;
        out.cut_short = errno == EINVAL;
        break;
    }
    out.text.resize(static_cast<std::size_t>(to - out.text.data()));
    return out;
}

}  // namespace kestrune
