// Fuzzes the XML handlers of the workbook reader directly: the input is the
// sheet, shared-strings, styles and workbook parts, separated by NUL bytes
// (which well-formed XML never holds), packed into an otherwise valid,
// uncompressed .xlsx so the fuzzer spends its time in the XML, not the zip.
// An empty or missing shared-strings or styles part is left out of the
// package; a missing workbook part gets a valid one naming the sheet.
#include <zip.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "read_checks.hpp"
#include "scratch_file.hpp"

namespace {

constexpr std::string_view CONTENT_TYPES =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)";

constexpr std::string_view ROOT_RELS =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

constexpr std::string_view WORKBOOK_RELS =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

constexpr std::string_view DEFAULT_WORKBOOK =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";

void add_part(zip_t* archive, const char* name, std::string_view text) {
    // libzip copies nothing: the buffer must live until zip_close, which it does.
    zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
    zip_int64_t index = source == nullptr ? -1 : zip_file_add(archive, name, source, 0);
    if (index < 0 || zip_set_file_compression(archive, index, ZIP_CM_STORE, 0) != 0) {
        std::fprintf(stderr, "cannot add %s: %s\n", name, zip_strerror(archive));
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = kestrune::fuzz::scratch_path(".xlsx");

    // sheet, shared strings, styles, workbook; the last part takes any further NULs.
    std::array<std::string_view, 4> parts{};
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::size_t cut = i + 1 < parts.size() ? rest.find('\0') : std::string_view::npos;
        parts[i] = rest.substr(0, cut);
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }

    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        std::fprintf(stderr, "cannot create %s (libzip error %d)\n", path.c_str(), error);
        std::abort();
    }
    add_part(archive, "[Content_Types].xml", CONTENT_TYPES);
    add_part(archive, "_rels/.rels", ROOT_RELS);
    add_part(archive, "xl/_rels/workbook.xml.rels", WORKBOOK_RELS);
    add_part(archive, "xl/workbook.xml", parts[3].empty() ? DEFAULT_WORKBOOK : parts[3]);
    add_part(archive, "xl/worksheets/sheet1.xml", parts[0]);
    if (!parts[1].empty()) add_part(archive, "xl/sharedStrings.xml", parts[1]);
    if (!parts[2].empty()) add_part(archive, "xl/styles.xml", parts[2]);
    if (zip_close(archive) != 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), zip_strerror(archive));
        std::abort();
    }

    kestrune::fuzz::read_and_check(path);
    return 0;
}
