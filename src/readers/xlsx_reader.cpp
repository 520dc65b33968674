/*
 * Turns the XML parts of an .xlsx package into a table, through one event handler per kind of
 * part. The workbook part gives the sheets and the date system; shared texts and styles are loaded
 * next, since the cells of the sheet refer to them by index. A handler tracks where it is through
 * its start and end events and sets wants_text_ so that character data is gathered just where a
 * value stands. Shared texts and full sheets go through a parser that may use several handlers,
 * whose results are joined, while a header-only read uses one handler that stops below the header
 * row.
 */
#include "readers/xlsx_reader.hpp"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "error.hpp"
#include "readers/cell_text.hpp"
#include "readers/package_relationships.hpp"
#include "readers/refusals.hpp"
#include "readers/shared_strings.hpp"
#include "readers/sheet_builder.hpp"
#include "readers/xml/fast_scanner.hpp"
#include "readers/xml/xml_fragments.hpp"
#include "text/ascii.hpp"
#include "text/number_text.hpp"
#include "text/utf8.hpp"

namespace kestrune {
namespace {

// ---- workbook -------------------------------------------------------------

bool xml_true(const char* value) {
    // A missing attribute arrives as null and counts as false.
    return value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
}

// is_workbook tells whether the root element was a workbook, which open_workbook requires before
// it trusts the rest.
struct WorkbookInfo {
    bool is_workbook = false;
    bool date1904 = false;
    std::vector<ListedSheet> sheets;
};

class WorkbookHandler : public XmlHandler {
  public:
    explicit WorkbookHandler(WorkbookInfo& info) : info_(info) {}

    void on_start(std::string_view name, XmlAttributes attrs) override {
        // The depth is raised after the comparison, so the root sees 0 and its direct children are
        // at depth 2 in the test below.
        if (depth_++ == 0) info_.is_workbook = name == "workbook";
        // Only the workbook's own properties: Excel 2010 and later write
        // another workbookPr, of their own namespace, inside extLst.
        if (name == "workbookPr" && depth_ == 2) {
            info_.date1904 = xml_true(plain_attribute(attrs, "date1904"));
        } else if (name == "sheet") {
            const char* sheet_name = plain_attribute(attrs, "name");
            // The sheet's relationship id is the prefixed attribute, r:id; the plain sheetId is a
            // different number and does not lead to the part.
            const char* id = prefixed_attribute(attrs, "id");
            const char* state = plain_attribute(attrs, "state");
            // "hidden" and "veryHidden" alike.
            info_.sheets.push_back({sheet_name ? sheet_name : "", id ? id : "",
                                    state && std::string_view(state) != "visible"});
        }
    }
    void on_end(std::string_view) override { --depth_; }
    void on_text(std::string_view) override {}

  private:
    WorkbookInfo& info_;
    int depth_ = 0;
};

// ---- strings ----------------------------------------------------------------

// The UTF-16 unit of an "_xHHHH_" escape at `s[i]`, or -1.
long escape_at(std::string_view s, std::size_t i) {
    // The length is tested first, so a position at or near the end of the text is allowed and
    // gives -1. decode_escapes relies on that when it looks for a second escape after the first.
    if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return -1;
    for (std::size_t k = i + 2; k < i + 6; ++k)
        if (!text::is_hex_digit(s[k])) return -1;
    unsigned value = 0;
    std::from_chars(s.data() + i + 2, s.data() + i + 6, value, 16);
    return static_cast<long>(value);
}

// Decodes the "_xHHHH_" escapes by which OOXML stores characters that XML
// cannot hold ("_x000D_" is a carriage return, "_x005F_" an underscore).
void decode_escapes(std::string& s) {
    // Leaves early for texts without an escape and spares them the copy.
    if (s.find("_x") == std::string::npos) return;
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        long unit = escape_at(s, i);
        if (unit < 0) {
            // Copies single bytes, so UTF-8 sequences pass unchanged. The output is not scanned
            // again: "_x005F_x000D_" becomes an underscore followed by "x000D_", the literal text
            // "_x000D_", and no carriage return.
            out += s[i++];
            continue;
        }
        char32_t cp = static_cast<char32_t>(unit);
        std::size_t used = 7;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            long low = escape_at(s, i + 7);
            // Also covers a missing second escape, since -1 is below the range.
            if (low < 0xDC00 || low > 0xDFFF) {
                out += s[i++];  // a lone surrogate cannot be text; keep the escape as written
                continue;
            }
            // Two escapes make one character beyond the 16-bit range: "_xD83D__xDE00_" gives
            // 0x10000 + 0xF400 + 0x200, which is U+1F600, and takes 14 characters of input.
            cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                 (static_cast<char32_t>(low) - 0xDC00);
            used = 14;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            // A low surrogate with no high one before it has no meaning alone, so its escape stays
            // as written too.
            out += s[i++];
            continue;
        }
        text::append_utf8(out, cp);
        i += used;
    }
    s = std::move(out);
}

// Collects the visible text of a string item (<si> or <is>): the <t> of the
// item itself or of its rich-text runs, leaving out phonetic runs (<rPh>).
class StringItemText {
  public:
    // Returns whether character data should now be collected.
    bool start(std::string_view name) {
        // Counts openings of rPh so that a t inside a phonetic run is told apart from a visible
        // one.
        if (name == "rPh") ++phonetic_depth_;
        in_t_ = name == "t" && phonetic_depth_ == 0;
        return in_t_;
    }
    void end(std::string_view name) {
        if (name == "rPh") --phonetic_depth_;
        if (name == "t") in_t_ = false;
    }
    bool collecting() const { return in_t_; }
    void reset() {
        phonetic_depth_ = 0;
        in_t_ = false;
    }

  private:
    int phonetic_depth_ = 0;
    bool in_t_ = false;
};

// Builds the list of shared texts, one per si element. The text of all runs of an item gathers in
// text_, which is cleared when the next item starts, and wants_text_ is renewed at each tag
// because on_text itself appends whatever it is given.
class SharedStringsHandler final : public XmlHandler {
  public:
    explicit SharedStringsHandler(std::uint64_t max_text_bytes) : strings_(max_text_bytes) {}

    void on_start(std::string_view name, XmlAttributes) override {
        if (name == "si") {
            item_.reset();
            text_.clear();
        }
        wants_text_ = item_.start(name);
    }
    void on_end(std::string_view name) override {
        item_.end(name);
        wants_text_ = item_.collecting();
        if (name == "si") {
            // Decoded only when the item is complete, because its text may arrive in pieces and an
            // escape could be split between two of them.
            decode_escapes(text_);
            // Empty items are added as well: cells find their text by position in this list.
            strings_.add(text_);
        }
    }
    void on_text(std::string_view text) override { text_.append(text); }
    bool scan_plain(std::string_view content, std::string_view root) override {
        return scan_plain_xml_with(content, root, *this);
    }

    // Gives access to the list itself so that read_shared_strings can move it out once the handler
    // is done.
    SharedStrings& strings() { return strings_; }

  private:
    SharedStrings strings_;
    StringItemText item_;
    std::string text_;
};

// ---- styles -----------------------------------------------------------------

class StylesHandler : public XmlHandler {
  public:
    // The list passed in stays unchanged until the closing styleSheet tag, when resolve fills it;
    // it has to outlive the handler.
    explicit StylesHandler(std::vector<NumberFormatKind>& kinds) : kinds_(kinds) {}

    void on_start(std::string_view name, XmlAttributes attrs) override {
        if (name == "numFmt") {
            const char* id = plain_attribute(attrs, "numFmtId");
            const char* code = plain_attribute(attrs, "formatCode");
            // A format without an id or a code is ignored. A repeated id keeps the last code.
            if (id && code) custom_[parse_id(id)] = number_format_kind(code);
            check_cell_format_count(custom_.size());
        } else if (name == "cellXfs") {
            // Elements named xf also occur in cellStyleXfs, which a cell's style index does not
            // count, so only those inside cellXfs are taken.
            in_cell_xfs_ = true;
            // A declared count past the limit is refused before any is read.
            check_cell_format_count(count_attribute(attrs, "count", 0));
        } else if (name == "xf" && in_cell_xfs_) {
            check_cell_format_count(xf_format_ids_.size() + 1);
            const char* id = plain_attribute(attrs, "numFmtId");
            // An xf without a format id still takes its place, with id 0, so that the following
            // entries keep their index.
            xf_format_ids_.push_back(id ? parse_id(id) : 0);
        }
    }
    void on_end(std::string_view name) override {
        if (name == "cellXfs") in_cell_xfs_ = false;
        if (name == "styleSheet") resolve();
    }
    void on_text(std::string_view) override {}

  private:
    // A text that is no number, or one too large for the type, leaves the id at 0.
    static unsigned parse_id(std::string_view s) {
        unsigned id = 0;
        std::from_chars(s.data(), s.data() + s.size(), id);
        return id;
    }
    // numFmts may come after cellXfs in hand-made files, so the kinds are
    // settled only at the end.
    void resolve() {
        for (unsigned id : xf_format_ids_) {
            auto it = custom_.find(id);
            kinds_.push_back(it != custom_.end() ? it->second : builtin_number_format_kind(id));
        }
    }

    std::vector<NumberFormatKind>& kinds_;
    std::unordered_map<unsigned, NumberFormatKind> custom_;
    std::vector<unsigned> xf_format_ids_;
    bool in_cell_xfs_ = false;
};

// ---- the sheet --------------------------------------------------------------

// Parses a reference such as "AB12" (an attribute's value, which ends at
// its NUL) into 0-based row and column; saturates far beyond the sheet's
// bounds, where the reference is refused as written.
bool parse_reference(const char* ref, std::uint64_t& row, std::uint64_t& col) {
    constexpr std::uint64_t SATURATED = std::uint64_t{1} << 40;
    std::size_t i = 0;
    std::uint64_t c = 0;
    // Letters are digits of base 26 with A as 1: for "AB12", A gives 1 and B gives 1 * 26 + 2 =
    // 28, so the 0-based column is 27 and the row 11. Clamping at each step keeps long references
    // from overflowing, as 26 times the clamp still fits in 64 bits.
    for (; ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
        c = std::min(SATURATED, c * 26 + static_cast<std::uint64_t>(ref[i] - 'A' + 1));
    std::uint64_t r = 0;
    const std::size_t digits_from = i;
    for (; ref[i] >= '0' && ref[i] <= '9'; ++i)
        r = std::min(SATURATED, r * 10 + static_cast<std::uint64_t>(ref[i] - '0'));
    // Refuses "12", "AB", "A0", "a1" and "A1B" alike. The outputs are written only after this
    // test, so a refused reference leaves them as they were.
    if (c == 0 || i == digits_from || ref[i] != '\0' || r == 0) return false;
    row = r - 1;
    col = c - 1;
    return true;
}

// A reference as the file writes it, cut short when it runs far past the
// longest real one (XFD1048576); it holds only letters and digits by now.
std::string quoted_reference(std::string_view ref) {
    constexpr std::size_t MAX_SHOWN = 16;
    if (ref.size() <= MAX_SHOWN) return std::string(ref);
    return std::string(ref.substr(0, MAX_SHOWN)) + "…";
}

bool parse_row_number(std::string_view s, std::uint64_t& row) {
    std::uint64_t r = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), r);
    // A number too large for 64 bits becomes one far below the type's maximum, so that a following
    // row without a number can add 1 without wrapping round to row 0.
    if (ec == std::errc::result_out_of_range)
        r = UINT64_MAX / 2;
    else if (ec != std::errc() || end != s.data() + s.size() || r == 0)
        return false;
    row = r - 1;
    return true;
}

// Turns the rows and cells of a sheet, or of a fragment of it, into cells of its own builder.
// start_cell settles type, style and position from the attributes, the text of the v or is element
// gathers in value_, and end_cell converts it once the cell is complete. Shared texts and styles
// are held by reference and must outlive the handler.
class SheetHandler final : public XmlHandler {
  public:
    // In a fragment (`in_fragment`), a row without its number cannot be placed.
    // With `last_row` (0-based), reading stops at the first row below it.
    SheetHandler(const SharedStrings& strings, const std::vector<NumberFormatKind>& styles,
                 bool date1904, const ReadLimits& limits, bool in_fragment,
                 std::uint64_t last_row = UINT64_MAX)
        : strings_(strings),
          styles_(styles),
          date1904_(date1904),
          in_fragment_(in_fragment),
          last_row_(last_row),
          builder_(limits) {}

    // Lets the caller take the cells: read_sheet moves the builder out to join it with others, and
    // a header-only read builds its table from it directly.
    SheetTableBuilder& builder() { return builder_; }

    void on_start(std::string_view name, XmlAttributes attrs) override {
        // Inside a cell only v, is and the children of is matter. Returning here keeps anything
        // nested in a cell from being taken for a row or another cell.
        if (in_cell_) {
            if (name == "v") {
                // An inline string's text is its <is>, whatever <v> holds.
                wants_text_ = type_ != CellType::inline_string;
            } else if (name == "is") {
                in_inline_ = true;
                inline_item_.reset();
            } else if (in_inline_) {
                wants_text_ = inline_item_.start(name);
            }
            return;
        }
        if (name == "c") {
            start_cell(attrs);
        } else if (name == "row") {
            const char* r = plain_attribute(attrs, "r");
            if (r && !parse_row_number(r, row_))
                throw Error(damaged_workbook_message("a row of the sheet has the number \"" +
                                                     std::string(r) + "\"."));
            if (!r) {
                // The number would have to be counted from the rows before the fragment, which
                // this handler has not seen.
                if (in_fragment_) throw FragmentNeedsContext{};
                // Without a number, a row follows the one before it, and the first is row 0.
                row_ = seen_row_ ? row_ + 1 : 0;
            }
            // Tested before any cell of the row is read. With the default last_row nothing is
            // greater, so a full read never stops here.
            if (row_ > last_row_) throw StopParsing{};
            seen_row_ = true;
            // Cells without a reference count from the first column again in each row.
            next_col_ = 0;
        }
    }

    void on_end(std::string_view name) override {
        if (!in_cell_) return;
        if (name == "c") {
            end_cell();
        } else if (name == "v") {
            wants_text_ = false;
        } else if (name == "is") {
            in_inline_ = false;
            wants_text_ = false;
        } else if (in_inline_) {
            // Closing a t, or leaving a phonetic run, can change whether text counts, so the item
            // is asked again after each end tag inside is.
            inline_item_.end(name);
            wants_text_ = inline_item_.collecting();
        }
    }

    void on_text(std::string_view text) override { value_.append(text); }
    bool scan_plain(std::string_view content, std::string_view root) override {
        return scan_plain_xml_with(content, root, *this);
    }

  private:
    // The cell types of the t attribute; a missing or unknown one is a number.
    enum class CellType { number, shared, inline_string, formula_string, boolean, error, date };

    static CellType cell_type(const char* t) {
        // A loop, not strcmp: most cells have a type, and it is a letter or two.
        auto is = [t](const char* type) {
            const char* c = t;
            while (*type && *c == *type) ++c, ++type;
            return *c == *type;
        };
        // The comparison needs both texts to end together: for "str", the test against "s" stops
        // at the "t" and fails. The order of these tests therefore does not affect the result.
        if (is("s")) return CellType::shared;
        if (is("inlineStr")) return CellType::inline_string;
        if (is("str")) return CellType::formula_string;
        if (is("b")) return CellType::boolean;
        if (is("e")) return CellType::error;
        if (is("d")) return CellType::date;
        return CellType::number;
    }

    void start_cell(XmlAttributes attrs) {
        // All state of the previous cell is reset here, because the handler is reused for each
        // cell and an attribute that is absent must mean the default. Clearing value_ normally
        // keeps its memory for the next cell.
        in_cell_ = true;
        value_.clear();
        const char* r = nullptr;
        type_ = CellType::number;
        style_ = 0;
        // One pass over the attributes: a sheet has millions of cells.
        for (; *attrs; attrs += 2) {
            const char* name = attrs[0];
            // The attributes needed have one-letter names, so any longer name is passed over after
            // looking at two characters.
            if (name[0] == 0 || name[1] != 0) continue;
            if (name[0] == 'r') {
                r = attrs[1];
            } else if (name[0] == 't') {
                type_ = cell_type(attrs[1]);
            } else if (name[0] == 's') {
                // A style that is no number stays at 0, the first cell format.
                std::from_chars(attrs[1], attrs[1] + std::strlen(attrs[1]), style_);
            }
        }
        if (r) {
            // The reference decides the position, row included; the number of the surrounding row
            // serves only cells without one.
            if (!parse_reference(r, cell_row_, cell_col_))
                throw Error(damaged_workbook_message("the sheet has a cell named \"" +
                                                     std::string(r) + "\"."));
            // Also catches the clamped values of parse_reference, which lie far beyond both
            // limits.
            if (cell_row_ >= SHEET_MAX_ROWS || cell_col_ >= SHEET_MAX_COLUMNS)
                refuse_cell_beyond_sheet(quoted_reference(r));
        } else {
            // Cells without a reference follow the previous one in their row.
            cell_row_ = row_;
            cell_col_ = next_col_;
        }
    }

    NumberFormatKind format_kind() const {
        // A style past the end of the list is read as a plain number, which also covers a workbook
        // without a styles part.
        return style_ < styles_.size() ? styles_[style_] : NumberFormatKind::number;
    }

    void end_cell() {
        in_cell_ = false;
        in_inline_ = false;
        wants_text_ = false;
        // Moves on even when the cell is empty: after C5, a cell without a reference has column
        // index 3, which is D.
        next_col_ = cell_col_ + 1;
        if (type_ == CellType::shared) {
            // A shared cell without an index holds no text and is not treated as damage.
            if (value_.empty()) return set({});
            std::size_t index = 0;
            // The whole value must be digits and lie inside the list: with 12 shared texts, "11"
            // is the last valid index, and "12" or "3x" is refused.
            auto [end, ec] = std::from_chars(value_.data(), value_.data() + value_.size(), index);
            if (ec != std::errc() || end != value_.data() + value_.size() ||
                index >= strings_.size()) {
                throw Error(missing_shared_text_message(cell_row_, cell_col_, value_));
            }
            set(strings_.at(index));
        } else if (type_ == CellType::inline_string || type_ == CellType::formula_string) {
            // Only texts stored in the sheet itself are decoded here. Shared ones were decoded
            // when their list was built, and a second pass would turn a literal "_x000D_" into a
            // carriage return.
            decode_escapes(value_);
            set(value_);
        } else if (type_ == CellType::boolean) {
            set(value_.empty() ? "" : value_ == "0" ? "FALSE" : "TRUE");
        } else if (type_ == CellType::error) {
            set(value_);
        } else if (type_ == CellType::date) {
            // A date that cannot be converted is shown as the file holds it.
            auto text = iso_date_text(value_, format_kind());
            set(text ? *text : value_);
        } else {
            set_number();
        }
    }

    void set_number() {
        if (value_.empty()) return set({});  // a formula without a cached result
        const std::optional<double> number = stored_number(value_);
        // A value that is no number is kept as text, so nothing the file holds is lost.
        if (!number) return set(value_);
        set(formatted_number_text(*number, format_kind(), date1904_));
    }

    void set(std::string_view text) { builder_.set_cell(cell_row_, cell_col_, text); }

    const SharedStrings& strings_;
    const std::vector<NumberFormatKind>& styles_;
    const bool date1904_;
    const bool in_fragment_;
    const std::uint64_t last_row_;
    SheetTableBuilder builder_;

    // Tells a first row without a number, which becomes row 0, from a later one, which follows
    // row_. The value of row_ alone cannot show this, as it starts at 0.
    bool seen_row_ = false;
    std::uint64_t row_ = 0;
    std::uint64_t next_col_ = 0;

    bool in_cell_ = false;
    bool in_inline_ = false;
    StringItemText inline_item_;
    // The position of the current cell, kept apart from row_ and next_col_ because a reference may
    // place the cell elsewhere.
    std::uint64_t cell_row_ = 0;
    std::uint64_t cell_col_ = 0;
    CellType type_ = CellType::number;
    std::size_t style_ = 0;
    std::string value_;
};

// ---- reading whole parts ------------------------------------------------------

// None when the workbook has no shared texts.
SharedStrings read_shared_strings(ZipArchive& zip, const std::optional<std::string>& part,
                                  std::uint64_t max_text_bytes) {
    SharedStrings strings(max_text_bytes);
    if (!part) return strings;
    // A handler may see only a fragment and numbers its texts from 0, while cells count from the
    // start of the part. The lists must therefore be joined in the order of the part. The last
    // callback drops everything joined so far, so that no text can be counted twice.
    parse_xml_part(
        zip, *part, {"sst", "si"},
        [&](bool) { return std::make_unique<SharedStringsHandler>(max_text_bytes); },
        [&](XmlHandler& h) {
            strings.append(std::move(static_cast<SharedStringsHandler&>(h).strings()));
        },
        [&] { strings = SharedStrings(max_text_bytes); });
    return strings;
}

SourceTable read_sheet(ZipArchive& zip, const std::string& part, const SharedStrings& strings,
                       const std::vector<NumberFormatKind>& styles, bool date1904,
                       const ReadLimits& limits, std::size_t header_row) {
    // Collects the cells of all handlers. The last callback below replaces it with an empty
    // builder under the same limits, so that rows appended before do not remain. The header row is
    // applied only once everything is joined.
    SheetTableBuilder builder(limits);
    parse_xml_part(
        zip, part, {"sheetData", "row"},
        [&](bool in_fragment) {
            return std::make_unique<SheetHandler>(strings, styles, date1904, limits, in_fragment);
        },
        [&](XmlHandler& h) { builder.append(std::move(static_cast<SheetHandler&>(h).builder())); },
        [&] { builder = SheetTableBuilder(limits); });
    return builder.build(header_row);
}

// The workbook part and what it says; refuses a package without a workbook.
std::pair<std::string, WorkbookInfo> open_workbook(ZipArchive& zip) {
    std::pair<std::string, WorkbookInfo> book{workbook_part_of(zip), {}};
    WorkbookHandler handler(book.second);
    parse_xml_entry(zip, book.first, handler);
    // The handler accepts any XML, so a part with another root element ends up here with the flag
    // unset.
    if (!book.second.is_workbook) refuse_not_a_workbook();
    return book;
}

}  // namespace

std::vector<SheetInfo> list_xlsx_sheets(ZipArchive& zip) {
    const auto [workbook_part, info] = open_workbook(zip);
    return sheet_infos(zip, workbook_part, info.sheets);
}

SourceTable read_xlsx_sheet(ZipArchive& zip, std::string_view sheet_name,
                            const ReadLimits& limits) {
    // The header row keeps its default, as only the sheet's name is given.
    ReadChoices choices;
    choices.sheet = sheet_name;
    return read_xlsx(zip, limits, choices);
}

namespace {

// Reads the chosen sheet whole, or only down to its header row.
SourceTable read_chosen_sheet(ZipArchive& zip, const ReadLimits& limits, const ReadChoices& choices,
                              bool header_only) {
    zip.stop_on_cancel(limits.progress);
    const auto [workbook_part, info] = open_workbook(zip);
    const std::optional<FirstSheetParts> chosen =
        chosen_sheet_parts(zip, workbook_part, info.sheets, choices.sheet);
    // Without a sheet to read, the result is an empty table and not an error.
    if (!chosen) return SourceTable{};
    const FirstSheetParts& parts = *chosen;
    // Needed even for the header alone, since header cells usually hold only an index into this
    // list.
    const SharedStrings strings =
        read_shared_strings(zip, parts.shared_strings, limits.max_text_bytes);
    std::vector<NumberFormatKind> styles;
    // Without a styles part the list stays empty and numbers get no date or other format.
    if (parts.styles) {
        StylesHandler handler(styles);
        parse_xml_entry(zip, *parts.styles, handler);
    }
    if (!header_only)
        return read_sheet(zip, parts.sheet, strings, styles, info.date1904, limits,
                          choices.header_row);
    // One pass that stops at the first row below the header: the rows of a
    // million-row sheet are never inflated.
    SheetHandler handler(strings, styles, info.date1904, limits, false, choices.header_row - 1);
    // The header row is 1-based and the handler's last row 0-based: for header row 5 the limit is
    // 4, and the row numbered 6 in the file, index 5, ends the reading.
    parse_xml_entry(zip, parts.sheet, handler);
    return handler.builder().build(choices.header_row);
}

}  // namespace

SourceTable read_xlsx(ZipArchive& zip, const ReadLimits& limits, const ReadChoices& choices) {
    return read_chosen_sheet(zip, limits, choices, false);
}

SourceTable read_xlsx_header(ZipArchive& zip, const ReadChoices& choices) {
    // Runs with default limits, as this function takes none from its caller.
    return read_chosen_sheet(zip, {}, choices, true);
}

}  // namespace kestrune
