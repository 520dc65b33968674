#pragma once
// Which part of a file to read and how: registers seldom start with a clean
// header in row 1 of sheet 1, and Excel on Windows saves CSV in the
// system's code page. The defaults read the first sheet from row 1 as UTF-8.
#include <cstddef>
#include <string>

namespace kestrune {

// The header may be chosen among this many rows, and this many rows of a
// sheet are kept as read for a preview and the header-row suggestion.
inline constexpr std::size_t MAX_HEADER_ROW = 50;

struct ReadChoices {
    std::string sheet;           // a sheet's name as listed; empty: the first sheet
    std::size_t header_row = 1;  // 1-based row of the column names; rows above are left out
    std::string encoding;        // a CSV file's encoding (csv_encodings()); empty: UTF-8
    bool operator==(const ReadChoices&) const = default;
};

enum class SheetKind { worksheet, chart };

// One sheet of a workbook; an HTML page's tables count as its sheets.
struct SheetInfo {
    std::string name;
    SheetKind kind = SheetKind::worksheet;
    bool hidden = false;
    bool operator==(const SheetInfo&) const = default;
};

}  // namespace kestrune
