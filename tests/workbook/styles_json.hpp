/*
 * Holds the fonts, fills, borders and alignments expected in the written workbook, as JSON values
 * that can be compared directly with what the workbook reader reports for a cell. Small helpers
 * build a font or fill, and the named constants and the row banding are made from them, so the
 * sheet tests share one set of expected styles.
 */
#pragma once
// The style set as read_workbook.py reports it, for comparing cells.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kestrune::testing_workbook {

using nlohmann::json;

// A missing colour becomes JSON null, which is not equal to any colour text, so a font without a
// colour must be reported without one.
inline json font(double size, bool bold, std::optional<std::string> colour, bool italic = false) {
    return {{"name", "Arial"},
            {"size", size},
            {"bold", bold},
            {"italic", italic},
            {"colour", colour ? json(*colour) : json(nullptr)}};
}
inline json solid(const std::string& colour) { return {{"pattern", "solid"}, {"colour", colour}}; }
// A cell without a fill has a null pattern but still reports a colour; both must match.
inline json no_fill() { return {{"pattern", nullptr}, {"colour", "000000"}}; }

// Inline constants have one shared definition even when several test files include this header.
inline const json HDR_FONT = font(9, true, "FFFFFF");
inline const json BODY_FONT = font(9, false, std::nullopt);
inline const json BOLD_FONT = font(9, true, "0D2B4E");
inline const json SMALL_FONT = font(8, false, "595959");
inline const json TITLE_FONT = font(12, true, "0D2B4E");
inline const json WARN_FONT = font(9, true, "922B21");
inline const json GREEN_FONT = font(9, true, "1A7A35");
inline const json AMBER_FONT = font(9, true, "B7770D");

inline const json HDR_FILL = solid("0D2B4E");
inline const json SUB_FILL = solid("1A5276");
inline const json WARN_FILL = solid("FFF3CD");
inline const json GREEN_FILL = solid("D5F5E3");
inline const json AMBER_FILL = solid("FEF9E7");
inline const json RED_FILL = solid("FCE4E4");
inline const json WHITE_FILL = solid("FFFFFF");
inline const json ALT_FILL = solid("EBF5FB");
inline const json LIGHT_FILL = solid("EAF1FB");

// The two sides must stand before THIN and NO_BORDER, which copy them while being initialised.
inline const json THIN_SIDE = {{"style", "thin"}, {"colour", "CCCCCC"}};
inline const json NO_SIDE = {{"style", nullptr}, {"colour", nullptr}};
// The diagonal is listed as well because the comparison covers the whole border object, and a
// missing key would make it unequal.
inline const json THIN = {{"left", THIN_SIDE},
                          {"right", THIN_SIDE},
                          {"top", THIN_SIDE},
                          {"bottom", THIN_SIDE},
                          {"diagonal", NO_SIDE}};
inline const json NO_BORDER = {{"left", NO_SIDE},
                               {"right", NO_SIDE},
                               {"top", NO_SIDE},
                               {"bottom", NO_SIDE},
                               {"diagonal", NO_SIDE}};

inline const json CENTER = {{"horizontal", "center"}, {"vertical", "center"}, {"wrap", true}};
inline const json LEFT = {{"horizontal", "left"}, {"vertical", "center"}, {"wrap", false}};

// The banding fill of a sheet row (counted from 1).
inline const json& band(int sheet_row) { return sheet_row % 2 == 0 ? WHITE_FILL : ALT_FILL; }

}  // namespace kestrune::testing_workbook
