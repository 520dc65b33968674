#pragma once
// The relationships that tie the parts of an Office Open XML package together
// (.xlsx and .xlsb alike): which part is the workbook, which its sheets,
// shared strings and styles.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "conversion/zip_archive.hpp"

namespace kestrune {

struct Relationship {
    std::string type;
    std::string target;  // resolved to a part name inside the package
};

using Relationships = std::unordered_map<std::string, Relationship>;

// The relationships of `part` ("" for the package's own), by id; empty when
// the part has none. External targets are left out.
Relationships relationships_of(ZipArchive& zip, const std::string& part);

// Relationship types end the same way in the transitional and strict schemas.
const Relationship* find_by_type(const Relationships& rels, std::string_view type_suffix);

// The target of the relationship of that type when the package holds it.
std::optional<std::string> related_part(ZipArchive& zip, const Relationships& rels,
                                        std::string_view type_suffix);

// The workbook part the package names. Refuses a package without one.
std::string workbook_part_of(ZipArchive& zip);

// The part of the first sheet, relationship `id` of the workbook. Refuses a
// missing part and a chart or dialog sheet.
std::string first_sheet_part(ZipArchive& zip, const Relationships& workbook_rels,
                             const std::string& id);

[[noreturn]] void refuse_not_a_workbook();

}  // namespace kestrune
