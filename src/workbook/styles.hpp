#pragma once
// The style set of the inventory master workbook and `cell`, the one way a
// styled cell is written. Internal to the workbook module.
//
// A style is a combination of up to four attributes (font, fill, alignment,
// border), each one of the constants below or a one-off constant of a sheet.
// The StyleBook turns each combination into one workbook format, made the
// first time it is used.
#include <xlsxwriter.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrune::workbook_detail {

using Colour = lxw_color_t;  // 0xRRGGBB

// Always Arial; no colour means the spreadsheet's automatic colour.
struct Font {
    double size;
    bool bold = false;
    bool italic = false;
    std::optional<Colour> colour;
};

// A solid pattern fill.
struct Fill {
    Colour colour;
};

// No vertical alignment means the spreadsheet's default.
struct Align {
    lxw_format_alignments horizontal;
    std::optional<lxw_format_alignments> vertical;
    bool wrap = false;
};

// The same line on all four edges, no diagonal.
struct Border {
    lxw_format_borders style;
    Colour colour;
};

inline constexpr Fill HDR_FILL{0x0D2B4E};
inline constexpr Fill SUB_FILL{0x1A5276};
inline constexpr Fill WARN_FILL{0xFFF3CD};
inline constexpr Fill GREEN_FILL{0xD5F5E3};
inline constexpr Fill AMBER_FILL{0xFEF9E7};
inline constexpr Fill RED_FILL{0xFCE4E4};
inline constexpr Fill WHITE_FILL{0xFFFFFF};
inline constexpr Fill ALT_FILL{0xEBF5FB};
inline constexpr Fill LIGHT_FILL{0xEAF1FB};

inline constexpr Font HDR_FONT{9, true, false, 0xFFFFFF};
inline constexpr Font BODY_FONT{9, false, false, std::nullopt};
inline constexpr Font BOLD_FONT{9, true, false, 0x0D2B4E};
inline constexpr Font SMALL_FONT{8, false, false, 0x595959};
inline constexpr Font TITLE_FONT{12, true, false, 0x0D2B4E};
inline constexpr Font WARN_FONT{9, true, false, 0x922B21};
inline constexpr Font GREEN_FONT{9, true, false, 0x1A7A35};
inline constexpr Font AMBER_FONT{9, true, false, 0xB7770D};

inline constexpr Border THIN{LXW_BORDER_THIN, 0xCCCCCC};

inline constexpr Align CENTER{LXW_ALIGN_CENTER, LXW_ALIGN_VERTICAL_CENTER, true};
inline constexpr Align LEFT{LXW_ALIGN_LEFT, LXW_ALIGN_VERTICAL_CENTER, false};

// Banding follows the sheet row number (counted from 1): white on even rows.
constexpr const Fill& band_fill(std::size_t sheet_row) {
    return sheet_row % 2 == 0 ? WHITE_FILL : ALT_FILL;
}

// One combination of attributes; a null attribute stays the writer's default.
struct Style {
    const Font* font = nullptr;
    const Fill* fill = nullptr;
    const Align* align = nullptr;
    const Border* border = nullptr;
    bool operator==(const Style&) const = default;
};

class StyleBook {
  public:
    explicit StyleBook(lxw_workbook* workbook) : workbook_(workbook) {}
    StyleBook(const StyleBook&) = delete;
    StyleBook& operator=(const StyleBook&) = delete;

    // The workbook's format for `style` (null for no attributes at all).
    lxw_format* format(const Style& style);

  private:
    struct Hash {
        std::size_t operator()(const Style& s) const;
    };
    lxw_workbook* workbook_;
    std::unordered_map<Style, lxw_format*, Hash> formats_;
};

// A worksheet being written, with the style book of its workbook.
struct Sheet {
    lxw_worksheet* ws;
    StyleBook& styles;
    std::string name;
    std::string buffer;  // the NUL-terminated copy libxlsxwriter needs
};

// Adds a worksheet named `name` to the workbook.
Sheet add_sheet(lxw_workbook* workbook, StyleBook& styles, const std::string& name);

// Writes one cell, row and column counted from 1, with the attributes that
// are given. A text is always stored as a string cell, never as a number or a
// formula; an empty text leaves a blank cell that still carries the style.
// Throws kestrune::Error when the cell cannot be written (a text longer than
// a cell holds).
void cell(Sheet& sheet, std::size_t row, std::size_t col, std::string_view value = {},
          const Font* font = nullptr, const Fill* fill = nullptr, const Align* align = nullptr,
          const Border* border = nullptr);
void cell(Sheet& sheet, std::size_t row, std::size_t col, double value, const Font* font = nullptr,
          const Fill* fill = nullptr, const Align* align = nullptr, const Border* border = nullptr);

// Merges columns first_col..last_col of one row and writes `value` into the
// first of them, with the given attributes.
void merged_cell(Sheet& sheet, std::size_t row, std::size_t first_col, std::size_t last_col,
                 std::string_view value, const Font* font = nullptr, const Fill* fill = nullptr,
                 const Align* align = nullptr, const Border* border = nullptr);

// Throws kestrune::Error when a sheet-level call of libxlsxwriter failed.
void check(lxw_error result, std::string_view what);

}  // namespace kestrune::workbook_detail
