/*
 * Flattens a master comparison into a list of line records, then answers each cell request by
 * looking up its record and reading the text from the comparison. The records hold only row
 * numbers and a pointer to the changed field, so texts are fetched when a cell is asked for, and
 * the comparison must stay alive and unmodified until then. The returned callback shares ownership
 * of the list but only refers to the comparison.
 */
#include "workbook/comparison_csv.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace kestrune {

namespace {

// The values index CHANGE_KINDS, so both must keep the same order.
enum Kind : std::size_t { added, removed, changed, unpaired };

// One line: the rows it is about (0-based) and, for a changed field, which one.
struct Line {
    Kind kind;
    std::optional<std::size_t> old_row;
    std::optional<std::size_t> new_row;
    const FieldChange* field = nullptr;
};

std::vector<Line> lines_of(const MasterComparison& c) {
    std::vector<Line> lines;
    for (const MasterRow& r : c.added) lines.push_back({added, std::nullopt, r.row});
    for (const MasterRow& r : c.removed) lines.push_back({removed, r.row, std::nullopt});
    for (const ChangedRow& r : c.changed)
        for (const FieldChange& f : r.fields) lines.push_back({changed, r.old_row, r.new_row, &f});
    for (const UnpairedGroup& g : c.unpaired) {
        for (std::size_t r : g.old_rows) lines.push_back({unpaired, r, std::nullopt});
        for (std::size_t r : g.new_rows) lines.push_back({unpaired, std::nullopt, r});
    }
    return lines;
}

std::string sheet_row(const std::optional<std::size_t>& row) {
    // Index 0 gives "2": one is added for counting from 1 and one for the header row above the
    // data.
    return row ? std::to_string(*row + 2) : std::string();
}

}  // namespace

CsvRows comparison_csv_rows(const MasterComparison& comparison) {
    auto lines = std::make_shared<const std::vector<Line>>(lines_of(comparison));
    return {COMPARISON_COLUMNS, lines->size(),
            [&comparison, lines](std::size_t row, std::size_t column) -> std::string {
                const Line& line = (*lines)[row];
                switch (column) {
                    case 0:
                        return std::string(CHANGE_KINDS[line.kind]);
                    case 2:
                        return sheet_row(line.old_row);
                    case 3:
                        return sheet_row(line.new_row);
                    case 8:
                        return line.field ? line.field->field : std::string();
                    case 9:
                        return line.field ? line.field->old_value : std::string();
                    case 10:
                        return line.field ? line.field->new_value : std::string();
                    default: {
                        // Asset, Serial Number, Physical Location, Make, Model / Version.
                        const SourceTable& table =
                            line.new_row ? comparison.new_master : comparison.old_master;
                        // A changed row has both numbers and takes the new master's values; a line
                        // without a new row has an old one, so the dereference holds.
                        return std::string(table.cell(line.new_row ? *line.new_row : *line.old_row,
                                                      COMPARISON_COLUMNS[column]));
                    }
                }
            }};
}

}  // namespace kestrune
