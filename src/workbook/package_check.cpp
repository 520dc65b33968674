/*
 * Opens a finished workbook read-only and reads each entry to its end; a read error, a length
 * other than the one the zip records, or XML without its closing tag throws an Error. Just the
 * first 512 and last 64 bytes of an entry are kept: expected_end derives the closing tag from the
 * head, and the tail is compared with it.
 */
#include "workbook/package_check.hpp"

#include <zip.h>

#include <memory>
#include <string_view>

#include "error.hpp"

namespace kestrune::workbook_detail {

namespace {

[[noreturn]] void incomplete(std::string_view part) {
    throw Error("The workbook could not be written completely (part " + std::string(part) +
                " is cut short): the disk may be full or the file too large for this system.");
}

// How a complete part ends: with the closing tag of its root element (the
// first tag that is not a declaration), or "/>" when the root is empty.
std::string expected_end(std::string_view head) {
    for (std::size_t at = head.find('<'); at != std::string_view::npos;
         at = head.find('<', at + 1)) {
        if (at + 1 < head.size() && (head[at + 1] == '?' || head[at + 1] == '!')) continue;
        // The name of a root tag with attributes stops at the first space. A tag that does not lie
        // whole within head yields an empty string, which check_package rejects.
        std::size_t name_end = head.find_first_of(" \t\r\n/>", at + 1);
        std::size_t tag_end = head.find('>', at + 1);
        if (name_end == std::string_view::npos || tag_end == std::string_view::npos) return {};
        if (head[tag_end - 1] == '/') return "/>";
        return "</" + std::string(head.substr(at + 1, name_end - at - 1)) + ">";
    }
    return {};
}

}  // namespace

void check_package(const std::string& path) {
    int err = 0;
    // zip_discard closes the archive without writing anything back, on each way out, exceptions
    // included.
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(path.c_str(), ZIP_RDONLY, &err),
                                                           &zip_discard);
    if (!archive) throw Error("The workbook just written cannot be read back.");

    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    std::string head, tail;
    std::unique_ptr<char[]> buffer(new char[1 << 16]);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(archive.get(), i, 0);
        std::string_view part = name ? name : "?";
        zip_stat_t st;
        if (zip_stat_index(archive.get(), i, 0, &st) != 0) incomplete(part);
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
            zip_fopen_index(archive.get(), i, 0), &zip_fclose);
        if (!file) incomplete(part);
        head.clear();
        tail.clear();
        zip_uint64_t total = 0;
        for (zip_int64_t n; (n = zip_fread(file.get(), buffer.get(), 1 << 16)) != 0;) {
            if (n < 0) incomplete(part);  // also a CRC mismatch
            std::string_view chunk(buffer.get(), static_cast<std::size_t>(n));
            if (head.size() < 512) head.append(chunk.substr(0, 512 - head.size()));
            // A tail of 64 bytes followed by a chunk of 10 grows to 74 and loses its first 10, so
            // a closing tag split between two reads stays whole.
            tail.append(chunk.substr(chunk.size() > 64 ? chunk.size() - 64 : 0));
            if (tail.size() > 64) tail.erase(0, tail.size() - 64);
            total += static_cast<zip_uint64_t>(n);
        }
        // Tested before the XML check, so that parts of other kinds have their length compared
        // too.
        if (total != st.size) incomplete(part);
        if (!part.ends_with(".xml") && !part.ends_with(".rels")) continue;
        const std::string expected = expected_end(head);
        std::string_view end = tail;
        // Line breaks and spaces may follow the root element in well-formed XML, so they are
        // skipped.
        while (!end.empty() && (end.back() == '\n' || end.back() == '\r' || end.back() == ' '))
            end.remove_suffix(1);
        if (expected.empty() || !end.ends_with(expected)) incomplete(part);
    }
}

}  // namespace kestrune::workbook_detail
