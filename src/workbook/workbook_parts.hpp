#pragma once
// The parts of an .xlsx package around its sheets and styles: content types,
// relationships, document properties and xl/workbook.xml. Internal to the
// workbook module.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "workbook/worksheet.hpp"

namespace kestrune::workbook_detail {

// A sheet as the workbook lists it; the first one is the active sheet.
struct SheetEntry {
    std::string name;
    std::optional<Range> filter;  // its auto-filter range, if any
};

// "xl/worksheets/sheet1.xml" for the first sheet (n = 1), and so on.
std::string sheet_part_name(std::size_t n);

std::string content_types_xml(std::size_t sheet_count);
std::string package_relationships_xml();
std::string app_properties_xml();
// Created and modified at `when` (stored in UTC).
std::string core_properties_xml(std::time_t when);
std::string workbook_xml(const std::vector<SheetEntry>& sheets);
std::string workbook_relationships_xml(std::size_t sheet_count);

}  // namespace kestrune::workbook_detail
