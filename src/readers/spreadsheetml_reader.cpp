/*
 * Reads one worksheet of an XML Spreadsheet 2003 file through handlers that the XML parser calls.
 * When a sheet is named, a first pass lists the worksheets and the name becomes a position; the
 * reading pass then skips that many worksheets and takes the next. WorkbookHandler gathers style
 * formats and the date system ahead of the sheet, carries a row and column position through its
 * rows and cells, and hands each non-empty text to the table builder when the cell ends.
 */
#include "readers/spreadsheetml_reader.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "error.hpp"
#include "readers/cell_text.hpp"
#include "readers/refusals.hpp"
#include "readers/sheet_builder.hpp"
#include "readers/sheet_choice.hpp"
#include "readers/xml/xml_stream.hpp"

namespace kestrune {
namespace {

// A 1-based ss:Index as a 0-based position, at most one past the sheet's
// end so that no position can wrap around; nullopt when absent.
std::optional<std::uint64_t> position_attribute(XmlAttributes attrs, const char* local) {
    const char* value = prefixed_attribute(attrs, local);
    if (!value) return std::nullopt;
    const std::string_view s = value;
    std::uint64_t n = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // The number must fill the whole attribute: "3x", "-1" and "0" are refused, and so is a number
    // too large for 64 bits.
    if (ec != std::errc() || ptr != s.data() + s.size() || n == 0) {
        throw Error(damaged_workbook_message("it gives a row or cell the position \"" +
                                             std::string(s.substr(0, 40)) + "\"."));
    }
    // An index of 5 gives 4. The row limit is the cap for a cell's column too.
    return std::min(n - 1, SHEET_MAX_ROWS);
}

// An index may skip ahead but never go back over what its sheet has placed:
// a cell read there would land on another's. `reached` is 1-based.
[[noreturn]] void refuse_backwards(const std::string& what, std::uint64_t index,
                                   std::uint64_t reached) {
    // `index` is 0-based, while `reached` is the caller's next free 0-based position, which is
    // also the last one passed counted from 1. After rows 1 to 5, an index of 3 is reported as
    // going back to row 3 after reaching row 5.
    throw Error(damaged_workbook_message("its sheet goes back to " + what + " " +
                                         std::to_string(index + 1) + " after reaching " + what +
                                         " " + std::to_string(reached) + "."));
}

// What a style's ss:Format shows a number as: one of Excel's named formats,
// or a format code.
NumberFormatKind style_format_kind(std::string_view format) {
    if (format == "General Date") return NumberFormatKind::date_time;
    if (format == "Short Date" || format == "Medium Date" || format == "Long Date")
        return NumberFormatKind::date;
    if (format == "Short Time" || format == "Medium Time" || format == "Long Time")
        return NumberFormatKind::time;
    // Named number formats whose letters are no date tokens.
    for (std::string_view name :
         {"General", "General Number", "Fixed", "Standard", "Percent", "Scientific", "Currency",
          "Euro Currency", "Yes/No", "True/False", "On/Off"})
        if (format == name) return NumberFormatKind::number;
    return number_format_kind(format);
}

// Gives a cell's text from its ss:Type and stored value; `kind` and `date1904` matter for Number
// alone. A value that does not parse under its type falls through to the last line and is kept, so
// a Boolean of "2" stays "2".
std::string data_text(std::string_view type, std::string_view text, NumberFormatKind kind,
                      bool date1904) {
    if (type == "Number") {
        if (auto value = stored_number(text)) return formatted_number_text(*value, kind, date1904);
    } else if (type == "DateTime") {
        // Excel keeps a time of day on its day zero.
        const bool time_only = text.starts_with("1899-12-31T") || text.starts_with("1899-12-30T");
        if (auto iso =
                iso_date_text(text, time_only ? NumberFormatKind::time : NumberFormatKind::number))
            return *iso;
    } else if (type == "Boolean") {
        if (text == "1") return "TRUE";
        if (text == "0") return "FALSE";
    }
    return std::string(text);  // String and Error as stored, and whatever does not parse
}

// row_ and col_ are 0-based and name the next free place: on_end moves them past the element just
// closed, and an index in on_start may move them further ahead. While comment_depth_ is above 0,
// elements other than Comment are ignored, so a Data element inside a comment is not taken for the
// cell's value.
class WorkbookHandler : public XmlHandler {
  public:
    // Reads the worksheet after `worksheets_to_skip` others.
    WorkbookHandler(SheetTableBuilder& builder, std::size_t worksheets_to_skip)
        : builder_(builder), worksheets_to_skip_(worksheets_to_skip) {}

    void on_start(std::string_view name, XmlAttributes attrs) override {
        if (!in_worksheet_ && comment_depth_ == 0) read_workbook_setting(name, attrs);
        if (name == "Worksheet" && !in_worksheet_) {
            // With 2 to skip, the first two worksheets count this down to 0 and the third is
            // entered.
            if (worksheets_to_skip_ > 0)
                --worksheets_to_skip_;
            else
                in_worksheet_ = true;
        } else if (!in_worksheet_ || comment_depth_ > 0) {
            // Comments in skipped worksheets and nested ones are counted too, because on_end
            // counts down at the end of each.
            if (name == "Comment") ++comment_depth_;
        } else if (name == "Comment") {
            ++comment_depth_;
            wants_text_ = false;
        } else if (name == "Table") {
            in_table_ = true;
        } else if (name == "Row" && in_table_ && !in_row_) {
            in_row_ = true;
            if (auto index = position_attribute(attrs, "Index")) {
                // An index equal to row_ is fine, since that row is still free.
                if (*index < row_) refuse_backwards("row", *index, row_);
                row_ = *index;
            }
            // Capped so that a huge span cannot wrap row_ when on_end adds it.
            row_span_ = std::min(count_attribute(attrs, "Span", 0), SHEET_MAX_ROWS);
            col_ = 0;
        } else if (name == "Cell" && in_row_ && !in_cell_) {
            in_cell_ = true;
            if (auto index = position_attribute(attrs, "Index")) {
                if (*index < col_) refuse_backwards("column", *index, col_);
                col_ = *index;
            }
            merge_across_ = std::min(count_attribute(attrs, "MergeAcross", 0), SHEET_MAX_COLUMNS);
            const char* style = prefixed_attribute(attrs, "StyleID");
            auto it = style ? style_kinds_.find(style) : style_kinds_.end();
            // A cell without a style, or whose style gave no format, is treated as a plain number.
            kind_ = it == style_kinds_.end() ? NumberFormatKind::number : it->second;
            // A cell may have no Data at all; without clearing, it would repeat the text and type
            // of the cell before it.
            text_.clear();
            type_.clear();
        } else if (name == "Data" && in_cell_) {
            if (const char* type = prefixed_attribute(attrs, "Type")) type_ = type;
            wants_text_ = true;
        }
    }

    void on_end(std::string_view name) override {
        if (name == "Comment") {
            if (comment_depth_ > 0) --comment_depth_;
        } else if (!in_worksheet_ || comment_depth_ > 0) {
            return;
        } else if (name == "Data") {
            wants_text_ = false;
        } else if (name == "Cell" && in_cell_) {
            in_cell_ = false;
            const std::string text = data_text(type_, text_, kind_, date1904_);
            // An empty text places nothing, but the position still moves on.
            if (!text.empty()) builder_.set_cell(row_, col_, text);
            // MergeAcross counts the further columns covered: a cell at col_ 2 with a MergeAcross
            // of 3 takes 2 to 5, and the next one goes to 6.
            col_ += 1 + merge_across_;
        } else if (name == "Row" && in_row_) {
            in_row_ = false;
            // Span likewise counts the rows after this one: row_ 4 with a Span of 2 moves on to 7.
            row_ += 1 + row_span_;
        } else if (name == "Table") {
            in_table_ = false;
        } else if (name == "Worksheet") {
            throw StopParsing{};  // the chosen worksheet is read
        }
    }

    void on_text(std::string_view text) override {
        // Checked before appending, as a cell's text may arrive in several pieces that are each
        // small.
        if (text_.size() + text.size() > builder_.max_text_bytes())
            throw Error("The workbook has a cell with more text than this program can hold.");
        text_.append(text);
    }

  private:
    // The styles' number formats and the date system, which come before the sheets.
    void read_workbook_setting(std::string_view name, XmlAttributes attrs) {
        if (name == "Style") {
            const char* id = prefixed_attribute(attrs, "ID");
            // A Style without an ID clears the last one, so that its NumberFormat is not filed
            // under the style before it.
            style_id_ = id ? id : "";
        } else if (name == "NumberFormat" && !style_id_.empty()) {
            if (const char* format = prefixed_attribute(attrs, "Format"))
                style_kinds_[style_id_] = style_format_kind(format);
        } else if (name == "Date1904") {
            // The element's presence is enough; its content is not read.
            date1904_ = true;
        }
    }

    SheetTableBuilder& builder_;
    std::size_t worksheets_to_skip_;
    std::unordered_map<std::string, NumberFormatKind> style_kinds_;
    std::string style_id_;
    bool date1904_ = false;
    NumberFormatKind kind_ = NumberFormatKind::number;
    bool in_worksheet_ = false;
    bool in_table_ = false;  // rows elsewhere (in worksheet options, say) are not the sheet's
    int comment_depth_ = 0;
    bool in_row_ = false;
    bool in_cell_ = false;
    std::uint64_t row_ = 0;
    std::uint64_t row_span_ = 0;
    std::uint64_t col_ = 0;
    std::uint64_t merge_across_ = 0;
    std::string type_;
    std::string text_;
};

// The worksheets' names, and whether their options hide them.
class WorksheetListHandler : public XmlHandler {
  public:
    const std::vector<SheetInfo>& sheets() const { return sheets_; }

    void on_start(std::string_view name, XmlAttributes attrs) override {
        if (name == "Worksheet") {
            const char* sheet_name = prefixed_attribute(attrs, "Name");
            // Listed as visible at first; a Visible element further on changes the last entry, the
            // worksheet it stands in.
            sheets_.push_back({sheet_name ? sheet_name : "", SheetKind::worksheet, false});
        } else if (name == "Visible" && !sheets_.empty()) {
            visible_.clear();
            wants_text_ = true;
        }
    }
    void on_end(std::string_view name) override {
        if (name != "Visible" || !wants_text_) return;
        wants_text_ = false;
        // "SheetHidden" and "SheetVeryHidden" alike.
        sheets_.back().hidden = visible_ == "SheetHidden" || visible_ == "SheetVeryHidden";
    }
    void on_text(std::string_view text) override {
        // No more is added once 64 bytes are held: both values that matter are shorter, and a
        // longer text equals neither.
        if (visible_.size() < 64) visible_.append(text);
    }

  private:
    std::vector<SheetInfo> sheets_;
    std::string visible_;
};

}  // namespace

// Takes a pass over the whole file, cell data included, since the last worksheet may stand at its
// very end.
std::vector<SheetInfo> list_spreadsheetml_sheets(const std::string& path) {
    WorksheetListHandler handler;
    parse_xml_file(path, handler);
    return handler.sheets();
}

SourceTable read_spreadsheetml(const std::string& path, const ReadLimits& limits,
                               const ReadChoices& choices) {
    // No name means no listing pass. Both handlers count Worksheet elements in file order, so a
    // position in the list is also the number of worksheets to skip.
    const std::size_t index =
        choices.sheet.empty() ? 0
                              : chosen_sheet_index(list_spreadsheetml_sheets(path), choices.sheet);
    SheetTableBuilder builder(limits);
    WorkbookHandler handler(builder, index);
    parse_xml_file(path, handler, limits.progress);
    return builder.build(choices.header_row);
}

}  // namespace kestrune
