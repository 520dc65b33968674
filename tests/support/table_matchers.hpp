/*
 * texts_of copies a loaded SourceTable into a TableTexts, whose defaulted == compares the names
 * and then the rows in order. GoogleTest finds PrintTo by its name and prints both sides through
 * it when they differ.
 */
#pragma once
// Compares whole loaded tables, so a failure shows every name and cell.
#include <ostream>
#include <string>
#include <vector>

#include "readers/source_table.hpp"

namespace kestrune::testing {

struct TableTexts {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    bool operator==(const TableTexts&) const = default;
};

inline TableTexts texts_of(const SourceTable& table) {
    TableTexts out{table.columns(), {}};
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        // Taken anew for each row, since the next emplace_back may move the rows.
        auto& row = out.rows.emplace_back();
        for (std::size_t c = 0; c < table.column_count(); ++c) row.emplace_back(table.cell(r, c));
    }
    return out;
}

inline void PrintTo(const TableTexts& t, std::ostream* os) {
    auto print_row = [os](const std::vector<std::string>& row) {
        *os << "  [";
        // The quotes make blanks at either end of a cell visible.
        for (std::size_t i = 0; i < row.size(); ++i) *os << (i ? ", " : "") << '"' << row[i] << '"';
        *os << "]\n";
    };
    *os << "\ncolumns:\n";
    print_row(t.columns);
    *os << "rows:\n";
    for (const auto& row : t.rows) print_row(row);
}

}  // namespace kestrune::testing
