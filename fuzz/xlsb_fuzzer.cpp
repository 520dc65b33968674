// Fuzzes the Excel Binary Workbook reader's record handlers directly: the
// input is the sheet, shared-strings, styles and workbook parts, each but the
// last after a 4-byte little-endian length, packed into an otherwise valid,
// uncompressed .xlsb so the fuzzer spends its time in the records, not the
// zip. An empty shared-strings or styles part is left out; an empty workbook
// part gets a valid one naming the sheet.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "read_checks.hpp"
#include "scratch_file.hpp"
#include "stored_package.hpp"

namespace {

constexpr std::string_view CONTENT_TYPES =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="bin" ContentType="application/vnd.ms-excel.sheet.binary.macroEnabled.main"/>)"
    R"(</Types>)";

constexpr std::string_view ROOT_RELS =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.bin"/>)"
    R"(</Relationships>)";

constexpr std::string_view WORKBOOK_RELS =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.bin"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.bin"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.bin"/>)"
    R"(</Relationships>)";

// One sheet entry naming relationship "rId1".
constexpr std::string_view DEFAULT_WORKBOOK{
    "\x83\x01\x00\x8f\x01\x00\x9c\x01\x1a\x00\x00\x00\x00\x01\x00\x00\x00\x04\x00\x00\x00\x72"
    "\x00\x49\x00\x64\x00\x31\x00\x01\x00\x00\x00\x53\x00\x90\x01\x00\x84\x01\x00",
    41};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = kestrune::fuzz::scratch_path(".xlsb");

    // sheet, shared strings, styles, then the workbook: whatever is left.
    std::array<std::string_view, 4> parts{};
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (std::size_t i = 0; i + 1 < parts.size() && rest.size() >= 4; ++i) {
        const std::size_t length = std::uint32_t{static_cast<unsigned char>(rest[0])} |
                                   std::uint32_t{static_cast<unsigned char>(rest[1])} << 8 |
                                   std::uint32_t{static_cast<unsigned char>(rest[2])} << 16 |
                                   std::uint32_t{static_cast<unsigned char>(rest[3])} << 24;
        rest.remove_prefix(4);
        parts[i] = rest.substr(0, length);
        rest.remove_prefix(parts[i].size());
    }
    parts[3] = rest;

    std::vector<std::pair<const char*, std::string_view>> package{
        {"[Content_Types].xml", CONTENT_TYPES},
        {"_rels/.rels", ROOT_RELS},
        {"xl/_rels/workbook.bin.rels", WORKBOOK_RELS},
        {"xl/workbook.bin", parts[3].empty() ? DEFAULT_WORKBOOK : parts[3]},
        {"xl/worksheets/sheet1.bin", parts[0]}};
    if (!parts[1].empty()) package.emplace_back("xl/sharedStrings.bin", parts[1]);
    if (!parts[2].empty()) package.emplace_back("xl/styles.bin", parts[2]);
    kestrune::fuzz::write_stored_package(path, package);

    kestrune::fuzz::read_and_check(path);
    return 0;
}
