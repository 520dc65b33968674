#include <algorithm>
#include <memory>

#include "error.hpp"
#include "matching/vocabulary.hpp"
#include "workbook/sheets.hpp"

namespace kestrune::workbook_detail {

namespace {

double column_width(std::string_view name) {
    static constexpr std::pair<std::string_view, double> WIDTHS[] = {{"Asset", 18},
                                                                     {"Sample ID", 12},
                                                                     {"Physical Location", 22},
                                                                     {"Item Description", 34},
                                                                     {"Make", 18},
                                                                     {"Model / Version", 22},
                                                                     {"OEM", 18},
                                                                     {"Product Family", 20},
                                                                     {"Serial Number", 24},
                                                                     {"Exact OEM Part Number", 26}};
    for (auto [field, width] : WIDTHS)
        if (field == name) return width;
    return 18;  // every carried column
}

bool is_mappable(std::string_view name) {
    return std::find(MAPPABLE_FIELDS.begin(), MAPPABLE_FIELDS.end(), name) != MAPPABLE_FIELDS.end();
}

// How one sheet column is filled.
struct OutputColumn {
    std::string name;
    std::optional<std::size_t> source;  // its column in the rows, if they hold it
    bool sample_id = false;
    bool warn_when_empty = false;
};

// Writes the sheet piece by piece: the head and header row first, then as
// many rows per call as make up a piece, then the end.
class InventoryPieces {
  public:
    InventoryPieces(StyleBook& styles, const OutputRows& rows,
                    std::shared_ptr<const std::vector<OutputColumn>> columns, Range filter,
                    WorkProgress* progress)
        : sheet_(styles, INVENTORY_SHEET),
          rows_(rows),
          columns_(std::move(columns)),
          filter_(filter),
          progress_(progress) {}

    bool operator()(std::string& out) {
        sheet_.write_to(out);
        if (!begun_) {
            begin();
            begun_ = true;
        }
        const std::size_t first = next_;
        while (next_ < rows_.size() && out.size() < PIECE_SIZE) write_row(next_++);
        advance(progress_, next_ - first);
        if (next_ < rows_.size()) return true;
        sheet_.end(filter_);
        return false;
    }

  private:
    void begin() {
        std::vector<double> widths;
        for (const OutputColumn& column : *columns_) widths.push_back(column_width(column.name));
        sheet_.begin({filter_, 1, std::move(widths), true});
        sheet_.row_height(1, 28);
        for (std::size_t c = 0; c < columns_->size(); ++c) {
            const std::string& name = (*columns_)[c].name;
            cell(sheet_, 1, c + 1, name, &HDR_FONT, is_master_field(name) ? &HDR_FILL : &SUB_FILL,
                 &CENTER, &THIN);
        }
    }

    void write_row(std::size_t r) {
        const std::size_t sheet_row = r + 2;
        const Fill& band = band_fill(sheet_row);
        for (std::size_t c = 0; c < columns_->size(); ++c) {
            const OutputColumn& column = (*columns_)[c];
            if (column.sample_id) {
                cell(sheet_, sheet_row, c + 1, static_cast<double>(OutputRows::sample_id(r)),
                     &BODY_FONT, &band, &LEFT, &THIN);
                continue;
            }
            std::string_view value =
                column.source ? rows_.cell(r, *column.source) : std::string_view{};
            const Fill& fill = column.warn_when_empty && value.empty() ? WARN_FILL : band;
            cell(sheet_, sheet_row, c + 1, value, &BODY_FONT, &fill, &LEFT, &THIN);
        }
    }

    Sheet sheet_;
    const OutputRows& rows_;
    std::shared_ptr<const std::vector<OutputColumn>> columns_;
    Range filter_;
    WorkProgress* progress_;
    bool begun_ = false;
    std::size_t next_ = 0;  // the next row of rows_ to write
};

}  // namespace

Range inventory_filter(const OutputRows& rows, const std::vector<std::string>& keep_optional) {
    return {1, 1, rows.size() + 1, inventory_columns(keep_optional).size()};
}

PartWriter inventory_sheet(StyleBook& styles, const OutputRows& rows,
                           const std::vector<std::string>& keep_optional, WorkProgress* progress) {
    const std::vector<std::string> names = inventory_columns(keep_optional);
    if (rows.size() + 1 > MAX_ROWS)
        throw Error("The register has " + std::to_string(rows.size()) +
                    " rows; a spreadsheet sheet holds at most " + std::to_string(MAX_ROWS - 1) +
                    " rows below its header.");
    if (names.size() > MAX_COLUMNS)
        throw Error("The inventory would have " + std::to_string(names.size()) +
                    " columns; a spreadsheet sheet holds at most " + std::to_string(MAX_COLUMNS) +
                    ".");

    auto columns = std::make_shared<std::vector<OutputColumn>>();
    for (const std::string& name : names)
        columns->push_back(
            {name, rows.column_index(name), name == MANDATORY_FIELDS[1], is_mappable(name)});
    const Range filter = inventory_filter(rows, keep_optional);
    return [&styles, &rows, columns = std::shared_ptr<const std::vector<OutputColumn>>(columns),
            filter, progress]() -> PieceWriter {
        return InventoryPieces(styles, rows, columns, filter, progress);
    };
}

}  // namespace kestrune::workbook_detail
