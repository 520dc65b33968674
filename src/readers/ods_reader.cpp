#include "readers/ods_reader.hpp"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "error.hpp"
#include "readers/cell_text.hpp"
#include "readers/refusals.hpp"
#include "readers/sheet_builder.hpp"
#include "readers/sheet_choice.hpp"
#include "readers/xml/xml_fragments.hpp"

namespace kestrune {
namespace {

constexpr std::string_view SPREADSHEET_MIMETYPE = "application/vnd.oasis.opendocument.spreadsheet";

// Texts are built from tiny elements (<text:s text:c="1000000"/>), so a cell
// is capped on its own: far above any register's cell, far below memory.
constexpr std::size_t MAX_CELL_TEXT_BYTES = std::size_t{16} << 20;

// How many times a row, cell or space repeats: once unless the attribute
// says more, and at most `most` (a repeat that runs past the sheet's end
// runs as far as that), so that no position can wrap around.
std::uint64_t repeat_count(XmlAttributes attrs, const char* local, std::uint64_t most) {
    return std::clamp<std::uint64_t>(count_attribute(attrs, local, 1), 1, most);
}

// "PT13H45M00S", "PT36H00M00.5S": a time of day in the ISO 8601 duration
// form. Nullopt when it is not one.
std::optional<double> duration_seconds(std::string_view stored) {
    if (!stored.starts_with("PT")) return std::nullopt;
    stored.remove_prefix(2);
    double total = 0;
    while (!stored.empty()) {
        double n = 0;
        auto [ptr, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), n);
        if (ec != std::errc() || ptr == stored.data() + stored.size()) return std::nullopt;
        const char unit = *ptr;
        stored.remove_prefix(static_cast<std::size_t>(ptr - stored.data()) + 1);
        if (unit == 'H')
            total += n * 3600;
        else if (unit == 'M')
            total += n * 60;
        else if (unit == 'S')
            total += n;
        else
            return std::nullopt;
    }
    return total;
}

// Nullopt for a value that is no finite number: the cell keeps the text it shows.
std::optional<std::string> float_text(const char* stored) {
    if (!stored) return std::nullopt;
    const std::optional<double> value = stored_number(stored);
    if (!value) return std::nullopt;
    return number_text(*value);
}

// Cell styles whose number format shows a number as TRUE or FALSE:
// LibreOffice keeps truth values that way when it converts a workbook. Cell
// styles whose time format shows the whole duration ("[HH]:MM:SS", a time
// style that does not truncate on overflow), by its first unit. And the
// table styles of hidden sheets.
struct CellStyles {
    std::unordered_set<std::string> data_styles;
    std::unordered_set<std::string> cell_styles;
    std::unordered_map<std::string, NumberFormatKind> elapsed_data_styles;
    std::unordered_map<std::string, NumberFormatKind> elapsed_cell_styles;
    std::unordered_set<std::string> hidden_table_styles;
};

// Reads the automatic styles that precede the tables, and stops where the
// first table starts.
class StylesHandler : public XmlHandler {
  public:
    explicit StylesHandler(CellStyles& styles) : styles_(styles) {}

    void on_start(std::string_view name, XmlAttributes attrs) override {
        if (name == "boolean-style") {
            if (const char* style = prefixed_attribute(attrs, "name"))
                styles_.data_styles.insert(style);
        } else if (name == "time-style") {
            const char* style = prefixed_attribute(attrs, "name");
            const char* truncate = prefixed_attribute(attrs, "truncate-on-overflow");
            elapsed_style_ =
                style && truncate && std::string_view(truncate) == "false" ? style : "";
        } else if (!elapsed_style_.empty() &&
                   (name == "hours" || name == "minutes" || name == "seconds")) {
            // The first unit is the one that holds the whole duration.
            styles_.elapsed_data_styles.emplace(
                elapsed_style_, name == "hours"     ? NumberFormatKind::elapsed_hours
                                : name == "minutes" ? NumberFormatKind::elapsed_minutes
                                                    : NumberFormatKind::elapsed_seconds);
            elapsed_style_.clear();
        } else if (name == "style") {
            const char* style = prefixed_attribute(attrs, "name");
            const char* data_style = prefixed_attribute(attrs, "data-style-name");
            if (style && data_style && styles_.data_styles.contains(data_style))
                styles_.cell_styles.insert(style);
            if (style && data_style) {
                auto elapsed = styles_.elapsed_data_styles.find(data_style);
                if (elapsed != styles_.elapsed_data_styles.end())
                    styles_.elapsed_cell_styles.emplace(style, elapsed->second);
            }
            style_ = style ? style : "";
        } else if (name == "table-properties") {
            const char* display = prefixed_attribute(attrs, "display");
            if (display && std::string_view(display) == "false")
                styles_.hidden_table_styles.insert(style_);
        } else if (name == "table") {
            throw StopParsing{};
        }
    }
    void on_end(std::string_view) override {}
    void on_text(std::string_view) override {}

  private:
    CellStyles& styles_;
    std::string style_;  // the style being read
    std::string
        elapsed_style_;  // a time style that shows the whole duration, before its first unit
};

// The names and table styles of the spreadsheet's tables, in order; tables
// nested in cells are not sheets.
class TableListHandler : public XmlHandler {
  public:
    struct Table {
        std::string name;
        std::string style;
    };
    const std::vector<Table>& tables() const { return tables_; }

    void on_start(std::string_view name, XmlAttributes attrs) override {
        if (name != "table") return;
        if (depth_++ > 0) return;
        const char* table_name = prefixed_attribute(attrs, "name");
        const char* style = prefixed_attribute(attrs, "style-name");
        tables_.push_back({table_name ? table_name : "", style ? style : ""});
    }
    void on_end(std::string_view name) override {
        if (name == "table") --depth_;
    }
    void on_text(std::string_view) override {}

  private:
    std::vector<Table> tables_;
    int depth_ = 0;
};

struct RowCell {
    std::uint64_t col;
    std::uint64_t repeat;
    std::string text;
};

// Puts rows into the table in document order. Repeated rows and cells that
// hold nothing only move the position, so the millions of empty ones that
// end a saved sheet cost nothing.
class RowPlacer {
  public:
    RowPlacer(SheetTableBuilder& builder, std::uint64_t max_cells)
        : builder_(builder), max_cells_(max_cells) {}

    void place(std::uint64_t repeat, const std::vector<RowCell>& cells) {
        if (!cells.empty()) {
            // A few bytes of XML can repeat a full row a million times: the
            // span is refused before a single copy is made.
            const RowCell& last = cells.back();
            check_cell_count(std::min(row_ + repeat, SHEET_MAX_ROWS),
                             std::min(last.col + last.repeat, SHEET_MAX_COLUMNS), max_cells_);
            for (std::uint64_t r = 0; r < repeat; ++r)
                for (const RowCell& cell : cells)
                    for (std::uint64_t c = 0; c < cell.repeat; ++c)
                        builder_.set_cell(row_ + r, cell.col + c, cell.text);
        }
        row_ = std::min(row_ + repeat, SHEET_MAX_ROWS + 1);
    }

    // Back to the first row, for a table read again from its start.
    void rewind() { row_ = 0; }

  private:
    SheetTableBuilder& builder_;
    std::uint64_t max_cells_;
    std::uint64_t row_ = 0;
};

// The rows of the first table. Given a placer, it reads the whole of
// content.xml and places each row as it ends; without one, it reads a
// fragment of the table's content and keeps its rows for placing later.
class ContentHandler : public XmlHandler {
  public:
    // A whole-part handler reads the table after `tables_to_skip` others.
    ContentHandler(const CellStyles& styles, RowPlacer* placer, std::size_t tables_to_skip = 0)
        : styles_(styles),
          placer_(placer),
          in_table_(placer == nullptr),
          tables_to_skip_(tables_to_skip) {}

    struct RowRun {
        std::uint64_t repeat;
        std::vector<RowCell> cells;
    };
    const std::vector<RowRun>& rows() const { return rows_; }

    void on_start(std::string_view name, XmlAttributes attrs) override {
        if (!in_table_) {
            if (name != "table") return;
            if (skipping_depth_ == 0 && tables_to_skip_ == 0)
                in_table_ = true;
            else
                ++skipping_depth_;
        } else if (name == "table") {
            ++nested_tables_;
        } else if (name == "table-row" && !in_cell_ && nested_tables_ == 0) {
            row_repeat_ = repeat_count(attrs, "number-rows-repeated", SHEET_MAX_ROWS + 1);
            row_cells_.clear();
            col_ = 0;
        } else if ((name == "table-cell" || name == "covered-table-cell") && !in_cell_ &&
                   nested_tables_ == 0) {
            start_cell(name == "covered-table-cell", attrs);
        } else if (in_cell_) {
            start_in_cell(name, attrs);
        }
    }

    void on_end(std::string_view name) override {
        if (!in_table_) {
            if (name == "table" && skipping_depth_ > 0 && --skipping_depth_ == 0) --tables_to_skip_;
            return;
        }
        if (name == "table") {
            if (nested_tables_ == 0) throw StopParsing{};  // the chosen table is read
            --nested_tables_;
        } else if (name == "annotation" && in_cell_ && !covered_) {
            --annotation_depth_;
        } else if (name == "p" && in_cell_ && annotation_depth_ == 0 && paragraph_depth_ > 0) {
            --paragraph_depth_;
        } else if ((name == "table-cell" || name == "covered-table-cell") && in_cell_ &&
                   paragraph_depth_ == 0 && annotation_depth_ == 0) {
            end_cell();
        } else if (name == "table-row" && !in_cell_ && nested_tables_ == 0) {
            end_row();
        }
        update_wants_text();
    }

    void on_text(std::string_view text) override { append(text); }

  private:
    void start_cell(bool covered, XmlAttributes attrs) {
        in_cell_ = true;
        covered_ = covered;
        cell_repeat_ = repeat_count(attrs, "number-columns-repeated", SHEET_MAX_COLUMNS + 1);
        text_.clear();
        paragraphs_ = 0;
        typed_text_.reset();
        if (covered) return;  // merged over: empty, whatever it still holds

        const char* value_type = plain_attribute(attrs, "office:value-type");
        const char* calc_type = plain_attribute(attrs, "calcext:value-type");
        if (!value_type || (calc_type && std::string_view(calc_type) == "error")) return;
        const std::string_view type = value_type;
        if (type == "float" || type == "percentage" || type == "currency") {
            const char* style = prefixed_attribute(attrs, "style-name");
            const char* value = prefixed_attribute(attrs, "value");
            if (style && styles_.cell_styles.contains(style) && value)
                typed_text_ = std::string_view(value) == "0" ? "FALSE" : "TRUE";
            else
                typed_text_ = float_text(value);
        } else if (type == "date") {
            if (const char* value = prefixed_attribute(attrs, "date-value"))
                typed_text_ = iso_date_text(value, NumberFormatKind::number);
        } else if (type == "time") {
            if (const char* value = prefixed_attribute(attrs, "time-value")) {
                const char* style = prefixed_attribute(attrs, "style-name");
                const auto elapsed = style ? styles_.elapsed_cell_styles.find(style)
                                           : styles_.elapsed_cell_styles.end();
                const NumberFormatKind kind = elapsed == styles_.elapsed_cell_styles.end()
                                                  ? NumberFormatKind::time
                                                  : elapsed->second;
                if (auto seconds = duration_seconds(value))
                    typed_text_ = serial_date_text(*seconds / 86400, false, kind);
            }
        } else if (type == "boolean") {
            if (const char* value = prefixed_attribute(attrs, "boolean-value"))
                typed_text_ = std::string_view(value) == "true" ? "TRUE" : "FALSE";
        }
    }

    void start_in_cell(std::string_view name, XmlAttributes attrs) {
        if (covered_) return;
        if (name == "annotation") {
            ++annotation_depth_;
        } else if (annotation_depth_ > 0) {
            return;
        } else if (name == "p") {
            // Several paragraphs in one cell are its lines.
            if (paragraphs_++ > 0) append("\n");
            ++paragraph_depth_;
        } else if (paragraph_depth_ > 0) {
            if (name == "s") {
                append(std::string(repeat_count(attrs, "c", MAX_CELL_TEXT_BYTES + 1), ' '));
            } else if (name == "tab") {
                append("\t");
            } else if (name == "line-break") {
                append("\n");
            }
        }
        update_wants_text();
    }

    void append(std::string_view text) {
        if (text_.size() + text.size() > MAX_CELL_TEXT_BYTES) {
            throw Error("The spreadsheet has a cell with more than " +
                        std::to_string(MAX_CELL_TEXT_BYTES >> 20) +
                        " MB of text, more than this program can hold. The file may be damaged.");
        }
        text_.append(text);
    }

    void update_wants_text() {
        wants_text_ = in_cell_ && !covered_ && annotation_depth_ == 0 && paragraph_depth_ > 0;
    }

    void end_cell() {
        in_cell_ = false;
        std::string text = typed_text_ ? std::move(*typed_text_) : std::move(text_);
        if (!text.empty()) {
            // Refused here, before a row of cells past the sheet's edge is kept.
            if (col_ >= SHEET_MAX_COLUMNS) {
                throw Error(damaged_workbook_message(
                    "its sheet has a row with a cell beyond column XFD, the last an Excel sheet "
                    "can hold."));
            }
            row_cells_.push_back({col_, cell_repeat_, std::move(text)});
        }
        col_ = std::min(col_ + cell_repeat_, SHEET_MAX_COLUMNS + 1);
    }

    void end_row() {
        if (placer_)
            placer_->place(row_repeat_, row_cells_);
        else
            rows_.push_back({row_repeat_, std::move(row_cells_)});
        row_cells_.clear();
    }

    const CellStyles& styles_;
    RowPlacer* placer_;
    std::vector<RowRun> rows_;
    bool in_table_;
    std::size_t tables_to_skip_;
    int skipping_depth_ = 0;  // inside a table before the chosen one
    int nested_tables_ = 0;
    std::uint64_t row_repeat_ = 1;
    std::uint64_t col_ = 0;
    std::vector<RowCell> row_cells_;
    bool in_cell_ = false;
    bool covered_ = false;
    std::uint64_t cell_repeat_ = 1;
    int annotation_depth_ = 0;
    int paragraph_depth_ = 0;
    int paragraphs_ = 0;
    std::string text_;
    std::optional<std::string> typed_text_;
};

std::string mimetype_of(ZipArchive& archive) {
    std::string mimetype;
    archive.stream_entry("mimetype", [&](const char* data, std::size_t size) {
        if (mimetype.size() < 256) mimetype.append(data, std::min<std::size_t>(size, 256));
    });
    return mimetype;
}

// Refuses an OpenDocument file that is no spreadsheet, else gives its styles.
CellStyles read_styles(ZipArchive& archive) {
    const std::string mimetype = mimetype_of(archive);
    // A template (.ots) holds its table the same way.
    if (!mimetype.starts_with(SPREADSHEET_MIMETYPE)) {
        throw Error("This file is an OpenDocument file but not a spreadsheet (it holds \"" +
                    mimetype.substr(0, 80) + "\"), so it is not an Excel workbook.");
    }
    CellStyles styles;
    StylesHandler styles_handler(styles);
    // Data styles live in either part: LibreOffice keeps those of the
    // formats a user typed (such as [HH]:MM:SS) in styles.xml.
    if (archive.has_entry("styles.xml")) parse_xml_entry(archive, "styles.xml", styles_handler);
    parse_xml_entry(archive, "content.xml", styles_handler);
    return styles;
}

}  // namespace

std::vector<SheetInfo> list_ods_sheets(ZipArchive& archive) {
    const CellStyles styles = read_styles(archive);
    TableListHandler handler;
    parse_xml_entry(archive, "content.xml", handler);
    std::vector<SheetInfo> out;
    // Charts live in objects of their own, never as sheets.
    for (const auto& table : handler.tables())
        out.push_back(
            {table.name, SheetKind::worksheet, styles.hidden_table_styles.contains(table.style)});
    return out;
}

SourceTable read_ods(ZipArchive& archive, const ReadLimits& limits, const ReadChoices& choices) {
    archive.stop_on_cancel(limits.progress);
    const CellStyles styles = read_styles(archive);
    SheetTableBuilder builder(limits);
    RowPlacer placer(builder, limits.max_cells);
    if (!choices.sheet.empty()) {
        const std::size_t index = chosen_sheet_index(list_ods_sheets(archive), choices.sheet);
        if (index > 0) {
            // Fragments are cut from the first table only.
            ContentHandler handler(styles, &placer, index);
            parse_xml_entry(archive, "content.xml", handler);
            return builder.build(choices.header_row);
        }
    }

    // Fragments keep their rows for placing here; the whole part places each
    // row as it ends.
    parse_xml_part(
        archive, "content.xml", {"table", "table-row"},
        [&](bool in_fragment) {
            return std::make_unique<ContentHandler>(styles, in_fragment ? nullptr : &placer);
        },
        [&](XmlHandler& h) {
            for (const auto& run : static_cast<ContentHandler&>(h).rows())
                placer.place(run.repeat, run.cells);
        },
        [&] {
            builder = SheetTableBuilder(limits);
            placer.rewind();
        });
    return builder.build(choices.header_row);
}

}  // namespace kestrune
