/*
 * Converts names between UTF-8 and UTF-16 and opens files by their UTF-8 name. On Windows both
 * open functions pass the name through windows_name, which decodes it, makes it absolute and then
 * has extended_length_path add the prefix where it is needed. On POSIX the bytes go to the system
 * unchanged. The functions share no state, and the conversions replace malformed input instead of
 * failing.
 */
#include "platform/native_path.hpp"

#include <fcntl.h>

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kestrune::platform {

std::u16string utf16_from_utf8(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    // Checks the bound first, so a sequence cut off at the end of the string is never read past
    // it.
    auto cont = [&](std::size_t at) {
        return at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80;
    };
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // These defaults stand whenever a branch below rejects the sequence: one byte is consumed
        // and decoding resumes at the next. E2 82 41 gives U+FFFD, U+FFFD, 'A'.
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if (b >= 0xC2 && b < 0xE0 && cont(i + 1)) {
            cp = (b & 0x1Fu) << 6 | (s[i + 1] & 0x3F);
            len = 2;
        } else if (b >= 0xE0 && b < 0xF0 && cont(i + 1) && cont(i + 2)) {
            const char32_t c = (b & 0x0Fu) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
            // Refuses overlong forms and encoded surrogates: ED A0 80 would be U+D800, so each of
            // its three bytes becomes U+FFFD.
            if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) cp = c, len = 3;
        } else if (b >= 0xF0 && b < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            const char32_t c = (b & 0x07u) << 18 | (s[i + 1] & 0x3F) << 12 |
                               (s[i + 2] & 0x3F) << 6 | (s[i + 3] & 0x3F);
            if (c >= 0x10000 && c <= 0x10FFFF) cp = c, len = 4;
        }
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: the upper ten bits give D83D, the lower ten DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

std::string utf8_from_utf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            // Only the lone surrogate is consumed; the unit after it is decoded on its own.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::u16string extended_length_path(std::u16string path) {
    // 248: the shorter limit, that of a folder's name (MAX_PATH less 12).
    constexpr std::size_t LONG = 248;
    if (path.size() < LONG || path.starts_with(u"\\\\?\\")) return path;
    std::u16string backslashed = path;
    for (char16_t& c : backslashed)
        if (c == u'/') c = u'\\';
    const char16_t d = path[0];
    // The separator after the colon is required: "C:name" is relative to the drive's current
    // folder and cannot take the prefix.
    const bool drive = path.size() > 2 && path[1] == u':' && backslashed[2] == u'\\' &&
                       ((d >= u'A' && d <= u'Z') || (d >= u'a' && d <= u'z'));
    if (drive) return u"\\\\?\\" + backslashed;
    // The two leading backslashes give way to the prefix, so \\server\share becomes
    // \\?\UNC\server\share. Device paths (\\.\) stay as they are.
    if (backslashed.starts_with(u"\\\\") && !backslashed.starts_with(u"\\\\.\\"))
        return u"\\\\?\\UNC\\" + backslashed.substr(2);
    return path;  // relative: the caller makes it absolute first
}

#ifdef _WIN32

std::wstring windows_name(const std::string& utf8) {
    std::u16string name = utf16_from_utf8(utf8);
    std::wstring wide(name.begin(), name.end());
    // Must come before the prefix is added, because Windows no longer resolves "." and ".." in an
    // extended-length path. This call returns the size with the terminator, the second the length
    // without it, hence used < n on success; otherwise the name goes on as given.
    if (const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr); n > 0) {
        std::wstring full(n, L'\0');
        const DWORD used = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
        if (used > 0 && used < n) {
            full.resize(used);
            name.assign(full.begin(), full.end());
        }
    }
    name = extended_length_path(std::move(name));
    return std::wstring(name.begin(), name.end());
}

std::FILE* open_file(const std::string& utf8, const char* mode) {
    std::wstring wmode;
    for (const char* m = mode; *m; ++m) wmode += static_cast<wchar_t>(*m);
    // Text mode would translate line ends and take Ctrl+Z as the end of the file. The letter may
    // come last: "r+" becomes "r+b".
    if (wmode.find(L'b') == std::wstring::npos) wmode += L'b';
    return _wfopen(windows_name(utf8).c_str(), wmode.c_str());
}

int open_for_reading(const std::string& utf8) {
    return _wopen(windows_name(utf8).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

#else

std::FILE* open_file(const std::string& utf8, const char* mode) {
    return std::fopen(utf8.c_str(), mode);
}

int open_for_reading(const std::string& utf8) {
    return ::open(utf8.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

#endif

}  // namespace kestrune::platform
