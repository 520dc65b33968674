// iconv_open/iconv/iconv_close for Windows (include/iconv.h) on Windows'
// code pages: each input character is measured by the code page's rules,
// then converted alone with MB_ERR_INVALID_CHARS, so that an invalid or a
// cut sequence is found where iconv would find it.
#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "iconv.h"

// The descriptor behind iconv_t: iconv_open fills it, iconv only reads it, iconv_close frees it.
// The kind decides how one_character measures a character.
struct kestrune_iconv {
    enum Kind { UTF8, UTF16LE, SINGLE_BYTE, SHIFT_JIS, GB18030 } kind;
    // Stays 0 for UTF8 and UTF16LE, which are converted without it.
    UINT code_page = 0;
    // Single-byte code pages: each byte's UTF-8, empty when invalid.
    std::string bytes[256];
};

namespace {

// Lets encoding names match in any case. The cast matters because toupper is undefined for
// negative char values.
std::string upper(const char* s) {
    std::string out;
    for (; *s; ++s) out += static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
    return out;
}

// Expects an upper-case name; 0 means unknown, which iconv_open refuses.
UINT code_page_of(const std::string& name) {
    if (name == "SHIFT_JIS" || name == "SJIS" || name == "CP932") return 932;
    if (name == "GB18030") return 54936;
    // ISO-8859-15 becomes 28590 + 15 = 28605. Whether such a page exists is left to
    // IsValidCodePage.
    if (name.rfind("ISO-8859-", 0) == 0) return 28590 + std::atoi(name.c_str() + 9);
    for (const char* prefix : {"CP", "WINDOWS-"}) {
        const std::size_t n = std::strlen(prefix);
        // WINDOWS-1252 gives 1252; a bare prefix without a number is passed over.
        if (name.compare(0, n, prefix) == 0 && name.size() > n) return std::atoi(name.c_str() + n);
    }
    return 0;
}

// `wide` as UTF-8.
std::string utf8_of(const wchar_t* wide, int n) {
    // WideCharToMultiByte fails on a length of 0 and reads -1 as "up to the terminator", so
    // neither may reach it.
    if (n <= 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, n, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, n, out.data(), size, nullptr, nullptr);
    return out;
}

// One character of `cp` at `p` (at most `left` bytes): its UTF-8 in `out`;
// returns its length, 0 when invalid, -1 when cut short.
long one_character(const kestrune_iconv& cd, const unsigned char* p, std::size_t left,
                   std::string& out) {
    std::size_t len = 1;
    switch (cd.kind) {
        case kestrune_iconv::SINGLE_BYTE:
            out = cd.bytes[*p];
            return out.empty() ? 0 : 1;
        case kestrune_iconv::SHIFT_JIS:
            // Lead bytes of two-byte characters; the rest, half-width katakana (A1 to DF) among
            // them, stand alone. 83 41 is one character.
            if ((*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC)) len = 2;
            break;
        case kestrune_iconv::GB18030:
            if (*p >= 0x81 && *p <= 0xFE) {
                // The second byte decides between two and four bytes, so a lone lead byte counts
                // as cut short, not as invalid.
                if (left < 2) return -1;
                len = (p[1] >= 0x30 && p[1] <= 0x39) ? 4 : 2;
            }
            break;
        case kestrune_iconv::UTF8: {
            const unsigned char b = *p;
            // Measured by the lead byte alone; malformed sequences are left to the strict
            // conversion below.
            len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            break;
        }
        case kestrune_iconv::UTF16LE: {
            if (left < 2) return -1;
            const unsigned unit = p[0] | p[1] << 8;
            len = unit >= 0xD800 && unit < 0xDC00 ? 4 : 2;
            // A low surrogate cannot come first, so it is invalid however many bytes follow.
            if (unit >= 0xDC00 && unit < 0xE000) return 0;
            if (left < len) return -1;
            wchar_t wide[2] = {static_cast<wchar_t>(unit), 0};
            if (len == 4) {
                const unsigned low = p[2] | p[3] << 8;
                if (low < 0xDC00 || low >= 0xE000) return 0;
                wide[1] = static_cast<wchar_t>(low);
            }
            // The bytes are UTF-16 already and need no MultiByteToWideChar: 3D D8 00 DE is the
            // pair D83D DE00, which comes out as F0 9F 98 80.
            out = utf8_of(wide, static_cast<int>(len / 2));
            return static_cast<long>(len);
        }
    }
    // Has to precede the conversion, which would report a cut character as invalid.
    if (left < len) return -1;
    wchar_t wide[4];
    const UINT cp = cd.kind == kestrune_iconv::UTF8 ? CP_UTF8 : cd.code_page;
    const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(p),
                                      static_cast<int>(len), wide, 4);
    if (n <= 0) return 0;
    out = utf8_of(wide, n);
    return static_cast<long>(len);
}

}  // namespace

extern "C" iconv_t iconv_open(const char* to, const char* from) {
    const std::string target = upper(to), source = upper(from);
    // The whole name is compared, so a target with a suffix such as //TRANSLIT is refused as well.
    if (target != "UTF-8") {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    auto* cd = new (std::nothrow) kestrune_iconv{};
    if (!cd) {
        errno = ENOMEM;
        return reinterpret_cast<iconv_t>(-1);
    }
    if (source == "UTF-8") {
        cd->kind = kestrune_iconv::UTF8;
    } else if (source == "UTF-16LE") {
        cd->kind = kestrune_iconv::UTF16LE;
    } else {
        cd->code_page = code_page_of(source);
        CPINFO info;
        if (cd->code_page == 0 || !IsValidCodePage(cd->code_page) ||
            !GetCPInfo(cd->code_page, &info)) {
            delete cd;
            errno = EINVAL;
            return reinterpret_cast<iconv_t>(-1);
        }
        if (cd->code_page == 932) {
            cd->kind = kestrune_iconv::SHIFT_JIS;
        } else if (cd->code_page == 54936) {
            cd->kind = kestrune_iconv::GB18030;
        } else if (info.MaxCharSize == 1) {
            cd->kind = kestrune_iconv::SINGLE_BYTE;
            // Converting all 256 bytes once here leaves iconv a table lookup per byte. Bytes the
            // page does not define keep an empty entry, which one_character reports as invalid;
            // byte 0 therefore needs a string of length one.
            for (int b = 0; b < 256; ++b) {
                const char byte = static_cast<char>(b);
                wchar_t wide[2];
                const int n =
                    MultiByteToWideChar(cd->code_page, MB_ERR_INVALID_CHARS, &byte, 1, wide, 2);
                if (n > 0) cd->bytes[b] = b == 0 ? std::string(1, '\0') : utf8_of(wide, n);
            }
        } else {
            // Other multi-byte pages are refused because one_character has no rule for measuring
            // their characters: CP936 ends here.
            delete cd;
            errno = EINVAL;
            return reinterpret_cast<iconv_t>(-1);
        }
    }
    return static_cast<iconv_t>(cd);
}

// Converts one character at a time and moves the pointers and counts only once it is written
// whole. After an error *in thus points at the character that stopped it, and everything before it
// is already in the output.
extern "C" std::size_t iconv(iconv_t handle, char** in, std::size_t* in_left, char** out,
                             std::size_t* out_left) {
    if (!in || !*in) return 0;  // a reset: these code pages keep no state
    const auto* cd = static_cast<const kestrune_iconv*>(handle);
    std::string character;
    while (*in_left > 0) {
        const long len =
            one_character(*cd, reinterpret_cast<const unsigned char*>(*in), *in_left, character);
        if (len == 0 || len == -1) {
            // EINVAL tells the caller to come back with more bytes after the ones left over;
            // EILSEQ means that more input will not help.
            errno = len == 0 ? EILSEQ : EINVAL;
            return static_cast<std::size_t>(-1);
        }
        // Checked before copying, so no character is split between two buffers: a three-byte one
        // with two bytes of room is converted again on the next call.
        if (character.size() > *out_left) {
            errno = E2BIG;
            return static_cast<std::size_t>(-1);
        }
        std::memcpy(*out, character.data(), character.size());
        *out += character.size();
        *out_left -= character.size();
        *in += len;
        *in_left -= static_cast<std::size_t>(len);
    }
    return 0;
}

// Takes only a handle that iconv_open returned on success; its -1 is not a pointer that can be
// deleted.
extern "C" int iconv_close(iconv_t handle) {
    delete static_cast<kestrune_iconv*>(handle);
    return 0;
}
