#include "readers/xlsx_reader.hpp"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "error.hpp"
#include "readers/cell_text.hpp"
#include "readers/refusals.hpp"
#include "readers/sheet_builder.hpp"
#include "readers/sheet_choice.hpp"
#include "readers/xml/xml_fragments.hpp"
#include "text/ascii.hpp"

namespace kestrune {
namespace {

// ---- package structure ----------------------------------------------------

struct Relationship {
    std::string type;
    std::string target;  // resolved to a part name inside the package
};

std::string folder_of(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target relative to the folder of its source part, or
// absolute from the package root, as a part name ("xl/worksheets/sheet1.xml").
std::string resolve_target(const std::string& source_folder, std::string_view target) {
    std::string joined = target.starts_with('/') ? std::string(target.substr(1))
                                                 : source_folder + std::string(target);
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        std::string segment = joined.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(std::move(segment));
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& s : segments) out += (out.empty() ? "" : "/") + s;
    return out;
}

class RelationshipsHandler : public XmlHandler {
  public:
    RelationshipsHandler(std::string source_folder,
                         std::unordered_map<std::string, Relationship>& out)
        : source_folder_(std::move(source_folder)), out_(out) {}

    void on_start(std::string_view name, XmlAttributes attrs) override {
        if (name != "Relationship") return;
        const char* id = plain_attribute(attrs, "Id");
        const char* type = plain_attribute(attrs, "Type");
        const char* target = plain_attribute(attrs, "Target");
        const char* mode = plain_attribute(attrs, "TargetMode");
        if (!id || !type || !target || (mode && std::string_view(mode) == "External")) return;
        out_[id] = {type, resolve_target(source_folder_, target)};
    }
    void on_end(std::string_view) override {}
    void on_text(std::string_view) override {}

  private:
    std::string source_folder_;
    std::unordered_map<std::string, Relationship>& out_;
};

// The relationships of `part`, by id; empty when the part has none.
std::unordered_map<std::string, Relationship> relationships_of(ZipArchive& zip,
                                                               const std::string& part) {
    const std::string folder = folder_of(part);
    const std::string rels = folder + "_rels/" + part.substr(folder.size()) + ".rels";
    std::unordered_map<std::string, Relationship> out;
    if (!zip.has_entry(rels)) return out;
    RelationshipsHandler handler(folder, out);
    parse_xml_entry(zip, rels, handler);
    return out;
}

// Relationship types end the same way in the transitional and strict schemas.
const Relationship* find_by_type(const std::unordered_map<std::string, Relationship>& rels,
                                 std::string_view type_suffix) {
    for (const auto& [id, rel] : rels)
        if (std::string_view(rel.type).ends_with(type_suffix)) return &rel;
    return nullptr;
}

bool xml_true(const char* value) {
    return value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
}

[[noreturn]] void throw_not_a_workbook() { throw Error(OTHER_OFFICE_DOCUMENT_MESSAGE); }

struct SheetEntry {
    std::string name;
    std::string id;  // relationship id
    bool hidden = false;
};

struct WorkbookInfo {
    bool is_workbook = false;
    bool date1904 = false;
    std::vector<SheetEntry> sheets;  // in the workbook's order
};

class WorkbookHandler : public XmlHandler {
  public:
    explicit WorkbookHandler(WorkbookInfo& info) : info_(info) {}

    void on_start(std::string_view name, XmlAttributes attrs) override {
        if (depth_++ == 0) info_.is_workbook = name == "workbook";
        if (name == "workbookPr") {
            info_.date1904 = xml_true(plain_attribute(attrs, "date1904"));
        } else if (name == "sheet") {
            const char* sheet_name = plain_attribute(attrs, "name");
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

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The UTF-16 unit of an "_xHHHH_" escape at `s[i]`, or -1.
long escape_at(std::string_view s, std::size_t i) {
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
    if (s.find("_x") == std::string::npos) return;
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        long unit = escape_at(s, i);
        if (unit < 0) {
            out += s[i++];
            continue;
        }
        char32_t cp = static_cast<char32_t>(unit);
        std::size_t used = 7;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            long low = escape_at(s, i + 7);
            if (low < 0xDC00 || low > 0xDFFF) {
                out += s[i++];  // a lone surrogate cannot be text; keep the escape as written
                continue;
            }
            cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                 (static_cast<char32_t>(low) - 0xDC00);
            used = 14;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            out += s[i++];
            continue;
        }
        append_utf8(out, cp);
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

// The workbook's shared texts, in one arena. Held whole while the sheet is
// read, so they get the same cap as the table's text.
class SharedStrings {
  public:
    explicit SharedStrings(std::uint64_t max_text_bytes) : max_text_bytes_(max_text_bytes) {}

    void add(std::string_view s) {
        check_room(s.size());
        arena_.append(s);
        ends_.push_back(arena_.size());
    }
    void append(SharedStrings&& later) {
        if (ends_.empty()) {
            arena_ = std::move(later.arena_);
            ends_ = std::move(later.ends_);
            return;
        }
        check_room(later.arena_.size());
        const std::size_t shift = arena_.size();
        arena_.append(later.arena_);
        for (std::size_t end : later.ends_) ends_.push_back(shift + end);
    }
    std::size_t size() const { return ends_.size(); }
    std::string_view at(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(arena_).substr(begin, ends_[i] - begin);
    }

  private:
    void check_room(std::size_t more) const {
        if (arena_.size() + more <= max_text_bytes_) return;
        throw Error(too_large_message("The workbook holds more than " +
                                      std::to_string(max_text_bytes_ >> 20) +
                                      " MB of shared text, more than this program can hold."));
    }

    std::uint64_t max_text_bytes_;
    std::string arena_;
    std::vector<std::size_t> ends_;
};

class SharedStringsHandler : public XmlHandler {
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
            decode_escapes(text_);
            strings_.add(text_);
        }
    }
    void on_text(std::string_view text) override { text_.append(text); }

    SharedStrings& strings() { return strings_; }

  private:
    SharedStrings strings_;
    StringItemText item_;
    std::string text_;
};

// ---- styles -----------------------------------------------------------------

class StylesHandler : public XmlHandler {
  public:
    explicit StylesHandler(std::vector<NumberFormatKind>& kinds) : kinds_(kinds) {}

    void on_start(std::string_view name, XmlAttributes attrs) override {
        if (name == "numFmt") {
            const char* id = plain_attribute(attrs, "numFmtId");
            const char* code = plain_attribute(attrs, "formatCode");
            if (id && code) custom_[parse_id(id)] = number_format_kind(code);
        } else if (name == "cellXfs") {
            in_cell_xfs_ = true;
        } else if (name == "xf" && in_cell_xfs_) {
            const char* id = plain_attribute(attrs, "numFmtId");
            xf_format_ids_.push_back(id ? parse_id(id) : 0);
        }
    }
    void on_end(std::string_view name) override {
        if (name == "cellXfs") in_cell_xfs_ = false;
        if (name == "styleSheet") resolve();
    }
    void on_text(std::string_view) override {}

  private:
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

// Parses a reference such as "AB12" into 0-based row and column; saturates
// far beyond the sheet's bounds, where the reference is refused as written.
bool parse_reference(std::string_view ref, std::uint64_t& row, std::uint64_t& col) {
    constexpr std::uint64_t SATURATED = std::uint64_t{1} << 40;
    std::size_t i = 0;
    std::uint64_t c = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
        c = std::min(SATURATED, c * 26 + static_cast<std::uint64_t>(ref[i] - 'A' + 1));
    std::uint64_t r = 0;
    const std::size_t digits_from = i;
    for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9'; ++i)
        r = std::min(SATURATED, r * 10 + static_cast<std::uint64_t>(ref[i] - '0'));
    if (c == 0 || i == digits_from || i != ref.size() || r == 0) return false;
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
    if (ec == std::errc::result_out_of_range)
        r = UINT64_MAX / 2;
    else if (ec != std::errc() || end != s.data() + s.size() || r == 0)
        return false;
    row = r - 1;
    return true;
}

class SheetHandler : public XmlHandler {
  public:
    // In a fragment (`in_fragment`), a row without its number cannot be placed.
    SheetHandler(const SharedStrings& strings, const std::vector<NumberFormatKind>& styles,
                 bool date1904, const ReadLimits& limits, bool in_fragment)
        : strings_(strings),
          styles_(styles),
          date1904_(date1904),
          in_fragment_(in_fragment),
          builder_(limits) {}

    SheetTableBuilder& builder() { return builder_; }

    void on_start(std::string_view name, XmlAttributes attrs) override {
        if (in_cell_) {
            if (name == "v") {
                wants_text_ = true;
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
                if (in_fragment_) throw FragmentNeedsContext{};
                row_ = seen_row_ ? row_ + 1 : 0;
            }
            seen_row_ = true;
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
            inline_item_.end(name);
            wants_text_ = inline_item_.collecting();
        }
    }

    void on_text(std::string_view text) override { value_.append(text); }

  private:
    // The cell types of the t attribute; a missing or unknown one is a number.
    enum class CellType { number, shared, inline_string, formula_string, boolean, error, date };

    static CellType cell_type(std::string_view t) {
        if (t == "s") return CellType::shared;
        if (t == "inlineStr") return CellType::inline_string;
        if (t == "str") return CellType::formula_string;
        if (t == "b") return CellType::boolean;
        if (t == "e") return CellType::error;
        if (t == "d") return CellType::date;
        return CellType::number;
    }

    void start_cell(XmlAttributes attrs) {
        in_cell_ = true;
        value_.clear();
        const char* r = nullptr;
        type_ = CellType::number;
        style_ = 0;
        // One pass over the attributes: a sheet has millions of cells.
        for (; *attrs; attrs += 2) {
            const char* name = attrs[0];
            if (name[0] == 0 || name[1] != 0) continue;
            if (name[0] == 'r') {
                r = attrs[1];
            } else if (name[0] == 't') {
                type_ = cell_type(attrs[1]);
            } else if (name[0] == 's') {
                std::from_chars(attrs[1], attrs[1] + std::strlen(attrs[1]), style_);
            }
        }
        if (r) {
            if (!parse_reference(r, cell_row_, cell_col_))
                throw Error(damaged_workbook_message("the sheet has a cell named \"" +
                                                     std::string(r) + "\"."));
            if (cell_row_ >= SHEET_MAX_ROWS || cell_col_ >= SHEET_MAX_COLUMNS)
                refuse_cell_beyond_sheet(quoted_reference(r));
        } else {
            // Cells without a reference follow the previous one in their row.
            cell_row_ = row_;
            cell_col_ = next_col_;
        }
    }

    NumberFormatKind format_kind() const {
        return style_ < styles_.size() ? styles_[style_] : NumberFormatKind::number;
    }

    void end_cell() {
        in_cell_ = false;
        in_inline_ = false;
        wants_text_ = false;
        next_col_ = cell_col_ + 1;
        if (type_ == CellType::shared) {
            if (value_.empty()) return set({});
            std::size_t index = 0;
            auto [end, ec] = std::from_chars(value_.data(), value_.data() + value_.size(), index);
            if (ec != std::errc() || end != value_.data() + value_.size() ||
                index >= strings_.size()) {
                throw Error(damaged_workbook_message(
                    "cell " + cell_reference(cell_row_, cell_col_) + " refers to shared text " +
                    value_ + ", which the workbook lacks."));
            }
            set(strings_.at(index));
        } else if (type_ == CellType::inline_string || type_ == CellType::formula_string) {
            decode_escapes(value_);
            set(value_);
        } else if (type_ == CellType::boolean) {
            set(value_.empty() ? "" : value_ == "0" ? "FALSE" : "TRUE");
        } else if (type_ == CellType::error) {
            set(value_);
        } else if (type_ == CellType::date) {
            auto text = iso_date_text(value_, format_kind());
            set(text ? *text : value_);
        } else {
            set_number();
        }
    }

    void set_number() {
        if (value_.empty()) return set({});  // a formula without a cached result
        double number = 0;
        auto [end, ec] = std::from_chars(value_.data(), value_.data() + value_.size(), number);
        if (ec != std::errc() || end != value_.data() + value_.size()) return set(value_);
        const NumberFormatKind kind = format_kind();
        if (kind != NumberFormatKind::number) {
            if (auto date = serial_date_text(number, date1904_, kind)) return set(*date);
        }
        set(number_text(number));
    }

    void set(std::string_view text) { builder_.set_cell(cell_row_, cell_col_, text); }

    const SharedStrings& strings_;
    const std::vector<NumberFormatKind>& styles_;
    const bool date1904_;
    const bool in_fragment_;
    SheetTableBuilder builder_;

    bool seen_row_ = false;
    std::uint64_t row_ = 0;
    std::uint64_t next_col_ = 0;

    bool in_cell_ = false;
    bool in_inline_ = false;
    StringItemText inline_item_;
    std::uint64_t cell_row_ = 0;
    std::uint64_t cell_col_ = 0;
    CellType type_ = CellType::number;
    std::size_t style_ = 0;
    std::string value_;
};

// ---- reading whole parts ------------------------------------------------------

SharedStrings read_shared_strings(ZipArchive& zip, const std::string& part,
                                  std::uint64_t max_text_bytes) {
    SharedStrings strings(max_text_bytes);
    parse_xml_part(
        zip, part, {"sst", "si"},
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

struct Workbook {
    std::string part;
    WorkbookInfo info;
    std::unordered_map<std::string, Relationship> rels;

    const Relationship* sheet_part(const SheetEntry& sheet) const {
        auto it = rels.find(sheet.id);
        return it == rels.end() ? nullptr : &it->second;
    }
};

Workbook open_workbook(ZipArchive& zip) {
    const auto package_rels = relationships_of(zip, "");
    const Relationship* office = find_by_type(package_rels, "/officeDocument");
    if (!office || !zip.has_entry(office->target)) throw_not_a_workbook();
    Workbook book{office->target, {}, {}};
    {
        WorkbookHandler handler(book.info);
        parse_xml_entry(zip, book.part, handler);
    }
    if (!book.info.is_workbook) throw_not_a_workbook();
    book.rels = relationships_of(zip, book.part);
    return book;
}

bool is_worksheet(const Relationship* part) {
    return part && std::string_view(part->type).ends_with("/worksheet");
}

std::vector<SheetInfo> sheet_list(const Workbook& book) {
    std::vector<SheetInfo> out;
    for (const SheetEntry& sheet : book.info.sheets) {
        // Dialog and macro sheets hold no table either: they list as charts.
        out.push_back(
            {sheet.name,
             is_worksheet(book.sheet_part(sheet)) ? SheetKind::worksheet : SheetKind::chart,
             sheet.hidden});
    }
    return out;
}

}  // namespace

std::vector<SheetInfo> list_xlsx_sheets(ZipArchive& zip) { return sheet_list(open_workbook(zip)); }

SourceTable read_xlsx(ZipArchive& zip, const ReadLimits& limits, const ReadChoices& choices) {
    const Workbook book = open_workbook(zip);
    if (book.info.sheets.empty()) return SourceTable{};
    const SheetEntry& chosen =
        book.info.sheets[chosen_sheet_index(sheet_list(book), choices.sheet)];

    const Relationship* sheet = book.sheet_part(chosen);
    if (!sheet || !zip.has_entry(sheet->target)) {
        throw Error(damaged_workbook_message(choices.sheet.empty()
                                                 ? "its first sheet is missing."
                                                 : "the chosen sheet is missing."));
    }
    if (!is_worksheet(sheet)) {
        throw Error(
            "The first sheet of this workbook is a chart or dialog sheet, not a "
            "worksheet. Move the register's sheet to the front and save again.");
    }

    SharedStrings strings(limits.max_text_bytes);
    if (const Relationship* rel = find_by_type(book.rels, "/sharedStrings");
        rel && zip.has_entry(rel->target))
        strings = read_shared_strings(zip, rel->target, limits.max_text_bytes);
    std::vector<NumberFormatKind> styles;
    if (const Relationship* rel = find_by_type(book.rels, "/styles");
        rel && zip.has_entry(rel->target)) {
        StylesHandler handler(styles);
        parse_xml_entry(zip, rel->target, handler);
    }
    return read_sheet(zip, sheet->target, strings, styles, book.info.date1904, limits,
                      choices.header_row);
}

}  // namespace kestrune
