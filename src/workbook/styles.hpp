#pragma once
// The style set of the inventory master workbook. Internal to the workbook
// module.
//
// A style is a combination of up to four attributes (font, fill, alignment,
// border), each one of the constants below or a one-off constant of a sheet.
// The StyleBook gives each combination its cell format record (an index into
// the cellXfs of xl/styles.xml), made the first time it is used, and writes
// xl/styles.xml from the records it made.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::workbook_detail {

using Colour = std::uint32_t;  // 0xRRGGBB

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

enum class Horizontal { left, center };
enum class Vertical { center };

// No vertical alignment means the spreadsheet's default.
struct Align {
    Horizontal horizontal;
    std::optional<Vertical> vertical;
    bool wrap = false;
};

// A thin line in `colour` on all four edges, no diagonal.
struct Border {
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

inline constexpr Border THIN{0xCCCCCC};

inline constexpr Align CENTER{Horizontal::center, Vertical::center, true};
inline constexpr Align LEFT{Horizontal::left, Vertical::center, false};

// Banding follows the sheet row number (counted from 1): white on even rows.
constexpr const Fill& band_fill(std::size_t sheet_row) {
    return sheet_row % 2 == 0 ? WHITE_FILL : ALT_FILL;
}

// One combination of attributes; a null attribute stays the writer's default.
// Attributes are told apart by address: each constant is defined once.
struct Style {
    const Font* font = nullptr;
    const Fill* fill = nullptr;
    const Align* align = nullptr;
    const Border* border = nullptr;
    bool operator==(const Style&) const = default;
};

class StyleBook {
  public:
    StyleBook() = default;
    StyleBook(const StyleBook&) = delete;
    StyleBook& operator=(const StyleBook&) = delete;

    // The cell format record of `style`; 0, the default record, for no
    // attributes at all. A new combination gets a record until styles_xml()
    // has been written; after that, asking for one is a programming error
    // (std::logic_error), since the file could no longer show it. Safe to
    // call from several threads; records are numbered in the order they are
    // first asked for.
    std::size_t xf(const Style& style);

    // xl/styles.xml for every record made so far.
    std::string styles_xml();

  private:
    std::vector<Style> records_{Style{}};  // record 0: the default cell format
    std::vector<const Font*> fonts_;
    std::vector<const Fill*> fills_;
    std::vector<const Border*> borders_;
    bool written_ = false;
    std::mutex mutex_;
};

}  // namespace kestrune::workbook_detail
