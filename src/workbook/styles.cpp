#include "workbook/styles.hpp"

#include <functional>

#include "error.hpp"

namespace kestrune::workbook_detail {

namespace {

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Excel and LibreOffice read "_xHHHH_" in a string as an escaped character,
// so a text that holds such a sequence literally gets its underscore escaped
// ("_x005F_") to come back unchanged. libxlsxwriter escapes control
// characters itself but not this.
void append_literal(std::string& out, std::string_view text) {
    std::size_t done = 0;
    for (std::size_t at = text.find("_x"); at != std::string_view::npos;
         at = text.find("_x", at + 1)) {
        if (at + 7 > text.size() || text[at + 6] != '_') continue;
        if (!is_hex(text[at + 2]) || !is_hex(text[at + 3]) || !is_hex(text[at + 4]) ||
            !is_hex(text[at + 5]))
            continue;
        out.append(text.substr(done, at - done)).append("_x005F");
        done = at;
    }
    out.append(text.substr(done));
}

std::string cell_name(std::size_t row, std::size_t col) {
    char name[LXW_MAX_CELL_NAME_LENGTH];
    lxw_rowcol_to_cell(name, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(col - 1));
    return name;
}

void check_cell(lxw_error result, const Sheet& sheet, std::size_t row, std::size_t col) {
    if (result == LXW_NO_ERROR) return;
    std::string where = "cell " + cell_name(row, col) + " of the sheet \"" + sheet.name + "\"";
    if (result == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        throw Error("The text for " + where +
                    " is longer than the 32,767 characters a spreadsheet cell can hold.");
    throw Error("Could not write " + where + ": " + lxw_strerror(result) + ".");
}

const char* terminated(Sheet& sheet, std::string_view text) {
    sheet.buffer.clear();
    append_literal(sheet.buffer, text);
    return sheet.buffer.c_str();
}

}  // namespace

std::size_t StyleBook::Hash::operator()(const Style& s) const {
    std::hash<const void*> h;
    return h(s.font) ^ (h(s.fill) << 1) ^ (h(s.align) << 2) ^ (h(s.border) << 3);
}

lxw_format* StyleBook::format(const Style& style) {
    if (style == Style{}) return nullptr;
    auto [it, added] = formats_.try_emplace(style, nullptr);
    if (!added) return it->second;

    lxw_format* f = workbook_add_format(workbook_);
    if (!f) throw Error("Not enough memory to build the workbook.");
    if (const Font* font = style.font) {
        format_set_font_name(f, "Arial");
        format_set_font_size(f, font->size);
        if (font->bold) format_set_bold(f);
        if (font->italic) format_set_italic(f);
        if (font->colour) format_set_font_color(f, *font->colour);
    }
    if (const Fill* fill = style.fill) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, fill->colour);
    }
    if (const Align* align = style.align) {
        format_set_align(f, align->horizontal);
        if (align->vertical) format_set_align(f, *align->vertical);
        if (align->wrap) format_set_text_wrap(f);
    }
    if (const Border* border = style.border) {
        format_set_border(f, border->style);
        format_set_border_color(f, border->colour);
    }
    return it->second = f;
}

Sheet add_sheet(lxw_workbook* workbook, StyleBook& styles, const std::string& name) {
    lxw_worksheet* ws = workbook_add_worksheet(workbook, name.c_str());
    if (!ws) throw Error("Could not add the sheet \"" + name + "\" to the workbook.");
    return Sheet{ws, styles, name, {}};
}

void cell(Sheet& sheet, std::size_t row, std::size_t col, std::string_view value, const Font* font,
          const Fill* fill, const Align* align, const Border* border) {
    lxw_format* format = sheet.styles.format({font, fill, align, border});
    const auto r = static_cast<lxw_row_t>(row - 1);
    const auto c = static_cast<lxw_col_t>(col - 1);
    // libxlsxwriter stores an empty string as a blank cell with the format.
    check_cell(worksheet_write_string(sheet.ws, r, c, terminated(sheet, value), format), sheet, row,
               col);
}

void cell(Sheet& sheet, std::size_t row, std::size_t col, double value, const Font* font,
          const Fill* fill, const Align* align, const Border* border) {
    lxw_format* format = sheet.styles.format({font, fill, align, border});
    check_cell(worksheet_write_number(sheet.ws, static_cast<lxw_row_t>(row - 1),
                                      static_cast<lxw_col_t>(col - 1), value, format),
               sheet, row, col);
}

void merged_cell(Sheet& sheet, std::size_t row, std::size_t first_col, std::size_t last_col,
                 std::string_view value, const Font* font, const Fill* fill, const Align* align,
                 const Border* border) {
    lxw_format* format = sheet.styles.format({font, fill, align, border});
    const auto r = static_cast<lxw_row_t>(row - 1);
    check_cell(worksheet_merge_range(sheet.ws, r, static_cast<lxw_col_t>(first_col - 1), r,
                                     static_cast<lxw_col_t>(last_col - 1), terminated(sheet, value),
                                     format),
               sheet, row, first_col);
}

void check(lxw_error result, std::string_view what) {
    if (result != LXW_NO_ERROR)
        throw Error("Could not " + std::string(what) + ": " + lxw_strerror(result) + ".");
}

}  // namespace kestrune::workbook_detail
