#include "workbook/csv_file.hpp"

#include "text/byte_order_mark.hpp"
#include "files/atomic_save.hpp"

namespace kestrune {

namespace {}  // namespace

std::string neutralised_field(std::string_view field) {
    if (!field.empty() &&
        std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos)
        return "'" + std::string(field);
    return std::string(field);
}

namespace {

// RFC 4180: a field with a comma, a quote or a line break is quoted, its
// quotes doubled. A field that a spreadsheet would take for a formula is
// neutralised first.
void append_field(std::string& out, std::string_view text) {
    const std::string field = neutralised_field(text);
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string csv_text(const CsvRows& rows) {
    std::string out(text::UTF8_BOM);
    auto append_line = [&](auto&& field_of) {
        for (std::size_t c = 0; c < rows.columns.size(); ++c) {
            if (c > 0) out += ',';
            append_field(out, field_of(c));
        }
        // The last line ends with a break too; a table of size 0 is the header line alone.
        out += "\r\n";
    };
    append_line([&](std::size_t c) { return rows.columns[c]; });
    for (std::size_t r = 0; r < rows.size; ++r)
        append_line([&](std::size_t c) { return rows.cell(r, c); });
    return out;
}

void save_csv(const std::string& path, const CsvRows& rows, const std::string& keep_intact) {
    save_text_atomically(path, keep_intact, csv_text(rows));
}

}  // namespace kestrune
