// Fuzzes the XML handlers of the workbook reader directly: the input is the
// sheet, shared-strings, styles and workbook parts, separated by NUL bytes
// (which well-formed XML never holds), packed into an otherwise valid,
// uncompressed .xlsx so the fuzzer spends its time in the XML, not the zip.
// An empty or missing shared-strings or styles part is left out of the
// package; a missing workbook part gets a valid one naming the sheet.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "read_checks.hpp"
#include "scratch_file.hpp"
#include "stored_package.hpp"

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

    std::vector<std::pair<const char*, std::string_view>> package{
        {"[Content_Types].xml", CONTENT_TYPES},
        {"_rels/.rels", ROOT_RELS},
        {"xl/_rels/workbook.xml.rels", WORKBOOK_RELS},
        {"xl/workbook.xml", parts[3].empty() ? DEFAULT_WORKBOOK : parts[3]},
        {"xl/worksheets/sheet1.xml", parts[0]}};
    if (!parts[1].empty()) package.emplace_back("xl/sharedStrings.xml", parts[1]);
    if (!parts[2].empty()) package.emplace_back("xl/styles.xml", parts[2]);
    kestrune::fuzz::write_stored_package(path, package);

    kestrune::fuzz::read_and_check(path);
    return 0;
}
