#include "readers/html_reader.hpp"

#include <libxml/HTMLparser.h>
#include <libxml/encoding.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "error.hpp"
#include "readers/content_sniffing.hpp"
#include "readers/io/source_file.hpp"
#include "readers/refusals.hpp"
#include "readers/sheet_builder.hpp"
#include "readers/sheet_choice.hpp"
#include "readers/xml/attribute_limit.hpp"
#include "readers/xml/guarded_callbacks.hpp"
#include "text/ascii.hpp"

namespace kestrune {
namespace {

// HTML caps a rowspan at 65534; a colspan past the sheet's width means nothing.
constexpr std::uint64_t MAX_ROWSPAN = 65'534;

// The argument is unsigned because callers cast from char first. A no-break space is not in the
// set, so it stays as cell text.
bool is_html_space(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// `attrs` is libxml2's list of name and value pointers in pairs, ended by a null name, and is
// itself null for a tag without attributes. With a cap of 65534, " 3" gives 3, "2px" gives 2,
// "70000" gives 65534, and "0", "-1" or a missing attribute gives 1.
std::uint64_t span_attribute(const xmlChar** attrs, std::string_view name, std::uint64_t cap) {
    for (; attrs && *attrs; attrs += 2) {
        if (!text::ascii_iequals(reinterpret_cast<const char*>(attrs[0]), name) || !attrs[1])
            continue;
        std::string_view value = reinterpret_cast<const char*>(attrs[1]);
        while (!value.empty() && is_html_space(static_cast<unsigned char>(value.front())))
            value.remove_prefix(1);
        std::uint64_t n = 0;
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // Browsers read the leading digits and treat 0 or nonsense as 1.
        if (ec != std::errc() || n == 0) return 1;
        return std::min(n, cap);
    }
    return 1;
}

// Follows one table through start, end and text events. Until found_table_ is set it merely counts
// tables going by; after that depth_ is 1 in the chosen table and higher in tables nested in its
// cells. The builder is held by reference and must outlive the handler.
class TableHandler {
  public:
    // Reads the table after `tables_to_skip` others (nested tables aside).
    TableHandler(SheetTableBuilder& builder, std::size_t tables_to_skip)
        : builder_(builder), tables_to_skip_(tables_to_skip) {}

    bool found_table() const { return found_table_; }
    // The page's tables before the one read, or all when none was.
    std::size_t tables_skipped() const { return tables_skipped_; }

    void on_start(std::string_view name, const xmlChar** attrs) {
        if (!found_table_) {
            if (name != "table") return;
            // A table nested in a skipped one raises the depth instead of counting as a table of
            // its own. With one table to skip, an outer and an inner table take skipping_depth_ to
            // 2; the outer one's end brings it back to 0 and tables_skipped_ to 1, so the next
            // table is the chosen one.
            if (skipping_depth_ > 0 || tables_skipped_ < tables_to_skip_)
                ++skipping_depth_;
            else
                found_table_ = true, depth_ = 1;
            return;
        }
        if (name == "table") {
            ++depth_;  // a table inside a cell is part of that cell's text
        } else if (depth_ > 1) {
            if (name == "br" && in_cell_) line_break();
        } else if (name == "tr") {
            end_cell();
            end_row();  // a row left open ends where the next one starts
            start_row();
        } else if (name == "td" || name == "th") {
            // Closing tags may be left out in HTML, so a new cell ends the one before it, and a
            // cell outside a <tr> opens a row itself.
            end_cell();
            if (!in_row_) start_row();
            start_cell(attrs);
        } else if (name == "br" && in_cell_) {
            line_break();
        }
    }

    void on_end(std::string_view name) {
        if (!found_table_) {
            if (name == "table" && skipping_depth_ > 0 && --skipping_depth_ == 0) ++tables_skipped_;
            return;
        }
        if (name == "table") {
            // The last cell and row may still be open here, so they are stored before the parse is
            // stopped. Without the end_cell call the final cell's text would be lost.
            if (--depth_ == 0) {
                end_cell();
                end_row();
                throw StopParsing{};  // the chosen table is read
            }
        } else if (depth_ == 1) {
            if (name == "td" || name == "th") {
                end_cell();
            } else if (name == "tr") {
                end_cell();
                end_row();
            }
        }
    }

    // A run of white space is only remembered and becomes one space when a visible character
    // follows, so "  a \n b " is stored as "a b". The flag is a member because the parser may
    // deliver a cell's text in several pieces, with a run split between them.
    void on_text(std::string_view text) {
        if (!in_cell_) return;
        for (char c : text) {
            if (is_html_space(static_cast<unsigned char>(c))) {
                pending_space_ = true;
                continue;
            }
            // Spaces at either end of a cell and of a line are not shown.
            if (pending_space_ && !text_.empty() && text_.back() != '\n') text_.push_back(' ');
            pending_space_ = false;
            text_.push_back(c);
        }
        if (text_.size() > builder_.max_text_bytes())
            throw Error("The page has a table cell with more text than this program can hold.");
    }

  private:
    void start_row() {
        in_row_ = true;
        col_ = 0;
    }

    void end_row() {
        if (!in_row_) return;
        in_row_ = false;
        // A row without cells still advances the count, which keeps later rows at their place in
        // the sheet.
        ++row_;
    }

    // The next column that no rowspan from a row above covers.
    std::uint64_t free_column(std::uint64_t col) const {
        while (col < covered_until_.size() && covered_until_[col] > row_) ++col;
        return col;
    }

    // Places the cell in the first column not covered from above. If row 0 starts with a rowspan
    // of 2, covered_until_[0] becomes 2: in row 1 the first cell moves to column 1, and in row 2
    // column 0 is free again.
    void start_cell(const xmlChar** attrs) {
        in_cell_ = true;
        text_.clear();
        pending_space_ = false;
        cell_col_ = free_column(col_);
        cell_span_ = span_attribute(attrs, "colspan", SHEET_MAX_COLUMNS);
        const std::uint64_t rowspan = span_attribute(attrs, "rowspan", MAX_ROWSPAN);
        if (rowspan > 1) {
            // The clamp keeps covered_until_ within the sheet's width whatever the colspan says; a
            // cell starting beyond that width leaves the loop with nothing to mark.
            const std::uint64_t end = std::min(cell_col_ + cell_span_, SHEET_MAX_COLUMNS);
            if (covered_until_.size() < end) covered_until_.resize(end, 0);
            for (std::uint64_t c = cell_col_; c < end; ++c) covered_until_[c] = row_ + rowspan;
        }
    }

    void line_break() {
        text_.push_back('\n');
        // Dropping the pending space removes blanks before the break, and on_text adds none right
        // after a line feed, so "a <br> b" becomes two lines, "a" and "b".
        pending_space_ = false;
    }

    void end_cell() {
        // Callers need not know whether a cell is open, and a repeated call stores nothing twice.
        if (!in_cell_) return;
        in_cell_ = false;
        // A line break ends a line: at the end of a cell it shows nothing, and
        // exporters fill empty cells with one (<td><br></td>).
        while (!text_.empty() && text_.back() == '\n') text_.pop_back();
        if (!text_.empty()) builder_.set_cell(row_, cell_col_, text_);
        // The position moves on even when the cell was empty: a cell at column 1 with a colspan of
        // 3 sends the next one to column 4 or later.
        col_ = cell_col_ + cell_span_;
    }

    SheetTableBuilder& builder_;
    std::size_t tables_to_skip_;
    std::size_t tables_skipped_ = 0;
    int skipping_depth_ = 0;  // inside a table before the chosen one
    bool found_table_ = false;
    int depth_ = 0;
    bool in_row_ = false;
    bool in_cell_ = false;
    std::uint64_t row_ = 0;
    std::uint64_t col_ = 0;
    std::uint64_t cell_col_ = 0;
    std::uint64_t cell_span_ = 1;
    std::vector<std::uint64_t> covered_until_;  // per column, the first row not covered
    std::string text_;
    bool pending_space_ = false;
};

using ParseContext = GuardedCallbacks<TableHandler, htmlParserCtxtPtr, xmlStopParser>;

// libxml2 delivers HTML element names in lower case, which lets the handler compare them directly.
// What the handler throws must not unwind through the C parser; it comes out of rethrow_failure
// once the parse has returned.
void start_element(void* user, const xmlChar* name, const xmlChar** attrs) {
    ParseContext::run(
        user, [&](TableHandler& h) { h.on_start(reinterpret_cast<const char*>(name), attrs); });
}

void end_element(void* user, const xmlChar* name) {
    ParseContext::run(user,
                      [&](TableHandler& h) { h.on_end(reinterpret_cast<const char*>(name)); });
}

void characters(void* user, const xmlChar* text, int length) {
    ParseContext::run(user, [&](TableHandler& h) {
        h.on_text({reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)});
    });
}

// libxml2 hands script and style bodies to the characters callback when no cdataBlock is set,
// which would put them into cell text.
void ignore_cdata(void*, const xmlChar*, int) {}  // script and style bodies
void ignore_message(void*, const char*, ...) {}
void ignore_error(void*, xmlErrorPtr) {}  // a forgiving parse: errors are repaired

}  // namespace

// Positions found in the lowered copy are used to cut from `head`, so the name keeps its original
// case: `charset = "UTF-8"` gives UTF-8. "charset" is tried through the whole text before
// "encoding".
std::string declared_charset(std::string_view head) {
    const std::string lower = text::ascii_lower(head);
    for (std::string_view key : {"charset", "encoding"}) {
        for (std::size_t at = lower.find(key); at != std::string::npos;
             at = lower.find(key, at + 1)) {
            std::size_t i = at + key.size();
            while (i < lower.size() && is_html_space(static_cast<unsigned char>(lower[i]))) ++i;
            // The word may also occur in ordinary text; without an equals sign the search goes on
            // to its next occurrence.
            if (i >= lower.size() || lower[i] != '=') continue;
            ++i;
            while (i < lower.size() && (is_html_space(static_cast<unsigned char>(lower[i])) ||
                                        lower[i] == '"' || lower[i] == '\''))
                ++i;
            std::size_t end = i;
            while (end < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[end])) ||
                                          std::strchr("-_.:", lower[end])))
                ++end;
            if (end > i) return std::string(head.substr(i, end - i));
        }
    }
    return {};
}

namespace {

// The page's bytes as libxml2 pulls them, each tag's attributes counted
// first, and Cancel heeded between pieces. A failure is kept for the caller,
// since it must not unwind through libxml2.
struct GuardedInput {
    std::FILE* file = nullptr;
    WorkProgress* progress = nullptr;
    AttributeCounter attributes{AttributeCounter::Markup::html};
    std::exception_ptr failure;

    static int read(void* self, char* buffer, int size) {
        auto& in = *static_cast<GuardedInput*>(self);
        try {
            if (in.progress) in.progress->check();
            const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(size), in.file);
            if (n == 0 && std::ferror(in.file)) throw Error("The file could not be read.");
            in.attributes.feed({buffer, n});
            return static_cast<int>(n);
        } catch (...) {
            in.failure = std::current_exception();
            return -1;
        }
    }
    static int close(void*) { return 0; }  // the file is closed by its owner
};

void parse_html(const std::string& path, TableHandler& handler, WorkProgress* progress) {
    const std::string head = read_file_head(path, SNIFF_BYTES);
    std::string charset = declared_charset(head);
    // A page whose own bytes declare UTF-16 or UTF-32 cannot be in it (its
    // ASCII would hold NULs): browsers then read UTF-8, and so do we.
    const std::string lower = text::ascii_lower(charset);
    if (charset.empty() ||
        ((lower.starts_with("utf-16") || lower.starts_with("utf-32") || lower.starts_with("ucs")) &&
         head.find('\0') == std::string::npos))
        charset = "UTF-8";
    xmlCharEncodingHandlerPtr encoding = xmlFindCharEncodingHandler(charset.c_str());
    if (!encoding) {
        throw Error("This HTML file declares the character set \"" + charset.substr(0, 40) +
                    "\", which this program cannot read. Save it as UTF-8 and try again.");
    }
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"),
                                                            &std::fclose);
    if (!file) {
        xmlCharEncCloseFunc(encoding);
        throw Error("The file \"" + file_display_name(path) + "\" could not be read.");
    }
    // libxml2 words some faults itself, on stderr, outside any parser's
    // handlers: the user reads ours instead.
    xmlSetGenericErrorFunc(nullptr, ignore_message);
    xmlSetStructuredErrorFunc(nullptr, ignore_error);

    ParseContext context{handler, nullptr, nullptr};
    htmlSAXHandler sax{};
    sax.startElement = start_element;
    sax.endElement = end_element;
    sax.characters = characters;
    sax.cdataBlock = ignore_cdata;
    sax.warning = ignore_message;
    sax.error = ignore_message;
    sax.fatalError = ignore_message;
    sax.serror = ignore_error;
    sax.initialized = XML_SAX2_MAGIC;

    std::unique_ptr<htmlParserCtxt, decltype(&htmlFreeParserCtxt)> parser(htmlNewParserCtxt(),
                                                                          &htmlFreeParserCtxt);
    if (!parser) {
        xmlCharEncCloseFunc(encoding);
        throw Error(OUT_OF_MEMORY_MESSAGE);
    }
    *parser->sax = sax;
    parser->userData = &context;
    context.parser = parser.get();
    // No network, and our own choice of character set over later hints.
    htmlCtxtUseOptions(parser.get(), HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                         HTML_PARSE_IGNORE_ENC);
    // Pulled piece by piece, as the file parser reads: the page is never held whole.
    GuardedInput input;
    input.file = file.get();
    input.progress = progress;
    xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateIO(
        GuardedInput::read, GuardedInput::close, &input, XML_CHAR_ENCODING_NONE);
    xmlParserInputPtr stream =
        buffer ? xmlNewIOInputStream(parser.get(), buffer, XML_CHAR_ENCODING_NONE) : nullptr;
    if (!stream) {
        if (buffer) xmlFreeParserInputBuffer(buffer);
        xmlCharEncCloseFunc(encoding);
        throw Error(OUT_OF_MEMORY_MESSAGE);
    }
    inputPush(parser.get(), stream);
    xmlSwitchToEncoding(parser.get(), encoding);  // the context takes the handler
    htmlParseDocument(parser.get());
    if (input.failure) std::rethrow_exception(input.failure);
    try {
        context.rethrow_failure();
    } catch (const StopParsing&) {
    }
}

}  // namespace

std::vector<SheetInfo> list_html_tables(const std::string& path) {
    SheetTableBuilder unused;
    TableHandler handler(unused, SIZE_MAX);
    parse_html(path, handler, nullptr);
    std::vector<SheetInfo> out;
    for (std::size_t i = 1; i <= handler.tables_skipped(); ++i)
        out.push_back({html_table_name(i), SheetKind::worksheet, false});
    return out;
}

std::string html_table_name(std::size_t number) { return "Table " + std::to_string(number); }

SourceTable read_html_table(const std::string& path, const ReadLimits& limits,
                            const ReadChoices& choices) {
    const std::size_t index =
        choices.sheet.empty() ? 0 : chosen_sheet_index(list_html_tables(path), choices.sheet);
    SheetTableBuilder builder(limits);
    TableHandler handler(builder, index);
    parse_html(path, handler, limits.progress);
    if (!handler.found_table()) {
        throw Error("This file is an HTML page without a table, so it is not an Excel workbook.");
    }
    return builder.build(choices.header_row);
}

}  // namespace kestrune
