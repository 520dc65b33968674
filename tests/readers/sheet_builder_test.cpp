#include "readers/sheet_builder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "error.hpp"

namespace kestrune {
namespace {

struct Cell {
    std::uint64_t row, col;
    std::string text;
};

// The table as a plain value, to compare two builds by.
struct Shape {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    SourceTable::Rows first_rows;
    std::size_t text_bytes = 0;
    std::string refusal;
    bool operator==(const Shape&) const = default;
};

void PrintTo(const Shape& s, std::ostream* os) {
    if (!s.refusal.empty()) *os << "refused: " << s.refusal << ' ';
    for (const auto& c : s.columns) *os << '[' << c << ']';
    for (const auto& r : s.rows) {
        *os << " /";
        for (const auto& c : r) *os << ' ' << c;
    }
    *os << " (" << s.first_rows.size() << " first rows, " << s.text_bytes << " bytes)";
}

Shape shape_of(SheetTableBuilder& builder, std::size_t header_row) {
    Shape s;
    try {
        const SourceTable t = builder.build(header_row);
        s.columns = t.columns();
        for (std::size_t r = 0; r < t.row_count(); ++r) {
            s.rows.emplace_back();
            for (std::size_t c = 0; c < t.column_count(); ++c) s.rows.back().emplace_back(t.cell(r, c));
        }
        s.first_rows = t.first_rows();
        s.text_bytes = t.text_bytes();
    } catch (const Error& e) {
        s.refusal = e.what();
    }
    return s;
}

// Sets `cells` in their order, each later group of `per_builder` cells into
// a builder of its own that is then appended, as the fragments of a sheet are.
Shape built(const std::vector<Cell>& cells, std::size_t header_row, const ReadLimits& limits,
            std::size_t per_builder = SIZE_MAX) {
    SheetTableBuilder all(limits);
    try {
        for (std::size_t i = 0; i < cells.size(); i += per_builder) {
            SheetTableBuilder part(limits);
            for (std::size_t j = i; j < cells.size() && j < i + per_builder; ++j)
                part.set_cell(cells[j].row, cells[j].col, cells[j].text);
            all.append(std::move(part));
        }
    } catch (const Error& e) {
        Shape refused;
        refused.refusal = e.what();
        return refused;
    }
    return shape_of(all, header_row);
}

struct BuildCase {
    const char* name;
    std::vector<Cell> cells;  // in row and column order
    std::size_t header_row;
    std::uint64_t max_cells = ReadLimits{}.max_cells;
};

void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

class SheetBuilderOrder : public ::testing::TestWithParam<BuildCase> {};

// Cells that come in row order are laid out as the table holds them; in any
// other order they are sorted. Both must give the same table, however the
// cells are split between builders.
TEST_P(SheetBuilderOrder, SameTableInAnyOrder) {
    const BuildCase& c = GetParam();
    const ReadLimits limits{c.max_cells};
    const Shape in_order = built(c.cells, c.header_row, limits);
    std::vector<Cell> reversed(c.cells.rbegin(), c.cells.rend());
    EXPECT_EQ(built(reversed, c.header_row, limits), in_order);
    for (std::size_t per_builder : {1, 2, 3, 5})
        EXPECT_EQ(built(c.cells, c.header_row, limits, per_builder), in_order)
            << per_builder << " cells a builder";
}

const std::vector<Cell> REGISTER = {
    {0, 0, "Report"},   {0, 5, "wide title"}, {2, 0, "Plant"}, {2, 1, "Serial"},
    {2, 2, "Make"},     {3, 0, "P1"},         {3, 2, "Acme"},  {5, 1, "SN2"},
    {6, 0, "P2"},       {6, 1, "SN3"},        {6, 2, ""},      {6, 3, "past the header"},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetBuilderOrder,
    ::testing::Values(
        BuildCase{"header_first", REGISTER, 1}, BuildCase{"empty_header_row", REGISTER, 2},
        BuildCase{"title_rows_above", REGISTER, 3}, BuildCase{"header_is_last_row", REGISTER, 7},
        BuildCase{"header_below_every_value", REGISTER, 9},
        BuildCase{"starts_lower_down", {{4, 2, "Name"}, {7, 0, "a"}, {7, 2, "c"}, {9, 1, "b"}}, 2},
        BuildCase{"one_cell", {{0, 0, "only"}}, 1},
        BuildCase{"far_out_cell",
                  {{0, 0, "A"}, {1, 0, "x"}, {1, 16383, "far"}, {2, 16383, "far"}},
                  1},
        // Laid out, the empty cells before a far-out value pass the cap: a
        // title row the table leaves out, or a table too large to hold.
        BuildCase{"wide_title_past_the_cap", {{0, 9000, "title"}, {1, 0, "A"}, {2, 0, "x"}}, 2,
                  100},
        BuildCase{"far_out_cells_past_the_cap",
                  {{0, 0, "A"}, {1, 9000, "x"}, {2, 9000, "y"}, {3, 0, "z"}},
                  1,
                  20000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SheetBuilder, LaysOutTheTableAsTheSheetShowsIt) {
    const Shape s = built(REGISTER, 3, {});
    EXPECT_EQ(s.columns, (std::vector<std::string>{"Plant", "Serial", "Make", "Unnamed: 3"}));
    EXPECT_EQ(s.rows, (std::vector<std::vector<std::string>>{{"P1", "", "Acme", ""},
                                                            {"", "", "", ""},
                                                            {"", "SN2", "", ""},
                                                            {"P2", "SN3", "", "past the header"}}));
    ASSERT_EQ(s.first_rows.size(), 7u);
    EXPECT_EQ(s.first_rows[0], (std::vector<std::string>{"Report", "", "", "", "", "wide title"}));
    EXPECT_TRUE(s.first_rows[1].empty());
    EXPECT_EQ(s.first_rows[6], (std::vector<std::string>{"P2", "SN3", "", "past the header"}));
    EXPECT_EQ(s.text_bytes, std::string("P1AcmeSN2P2SN3past the header").size());
}

TEST(SheetBuilder, LaterValueForACellWins) {
    SheetTableBuilder builder;
    builder.set_cell(0, 0, "Name");
    builder.set_cell(1, 0, "first");
    builder.set_cell(1, 0, "second");
    const Shape s = shape_of(builder, 1);
    EXPECT_EQ(s.rows, (std::vector<std::vector<std::string>>{{"second"}}));
}

}  // namespace
}  // namespace kestrune
