#include "readers/csv_reader.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "error.hpp"
#include "readers/column_names.hpp"
#include "readers/content_sniffing.hpp"
#include "readers/io/source_file.hpp"
#include "readers/refusals.hpp"
#include "readers/tab_text_reader.hpp"
#include "readers/text_encoding.hpp"
#include "sheet_limits.hpp"
#include "text/ascii.hpp"
#include "text/byte_order_mark.hpp"
#include "text/number_text.hpp"
#include "text/utf8.hpp"

namespace kestrune {
namespace {

// Offset of the first byte that is not part of valid UTF-8, or npos.
std::size_t first_invalid_utf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        // Eight ASCII bytes at a time: registers are mostly ASCII.
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        text::Decoded d = text::decode_utf8(s.substr(i));
        if (!d.valid) return i;
        i += d.length;
    }
    return std::string_view::npos;
}

// Line breaks in [from, to) of a text ending at `end`: CRLF, LF and CR each
// count once.
std::size_t count_line_breaks(const char* from, const char* to, const char* end) {
    std::size_t breaks = 0;
    for (const char* c = from; c < to; ++c)
        if (*c == '\n' || (*c == '\r' && (c + 1 >= end || c[1] != '\n'))) ++breaks;
    return breaks;
}

// 1-based line of `offset`.
std::size_t line_of(std::string_view s, std::size_t offset) {
    return 1 + count_line_breaks(s.data(), s.data() + offset, s.data() + s.size());
}

class CsvScanner {
  public:
    CsvScanner(std::string_view text, char separator)
        : start_(text.data()),
          p_(text.data()),
          end_(text.data() + text.size()),
          separator_(separator) {
        stop_bytes_[static_cast<unsigned char>(separator)] = true;
        stop_bytes_['\n'] = stop_bytes_['\r'] = stop_bytes_['"'] = true;
    }

    std::size_t line() const { return line_; }
    // The row of the file, as a spreadsheet numbers them, that the next
    // record stands on: every record is one row, and so is every blank line.
    std::size_t row() const { return row_; }
    // How far the scan has come, in bytes from the start of the text.
    std::size_t offset() const { return static_cast<std::size_t>(p_ - start_); }

    // Skips lines that hold nothing or only spaces and tabs; false at the end.
    bool next_record() {
        while (p_ < end_) {
            const char* q = p_;
            // In tab-separated text a line of tabs is a row of empty cells.
            while (q < end_ && (*q == ' ' || (*q == '\t' && separator_ != '\t'))) ++q;
            if (q == end_) {
                p_ = q;
                return false;
            }
            if (*q != '\n' && *q != '\r') return true;
            p_ = q;
            skip_line_break();
            ++row_;
        }
        return false;
    }

    // Reads one record, handing each field to `on_field(std::string_view)`.
    template <typename OnField>
    void read_record(OnField&& on_field) {
        ++row_;
        for (;;) {
            on_field(read_field());
            if (p_ == end_) return;
            if (*p_ != separator_) {
                skip_line_break();
                return;
            }
            ++p_;  // a comma at the very end still opens one last, empty field
        }
    }

  private:
    void skip_line_break() {
        if (*p_ == '\r' && p_ + 1 < end_ && p_[1] == '\n') ++p_;
        ++p_;
        ++line_;
    }

    void scan_unquoted() {
        while (p_ < end_ && !stop_bytes_[static_cast<unsigned char>(*p_)]) ++p_;
    }

    // Unquoted text after a stray quote or a closing quote, appended literally.
    void append_literal_rest() {
        while (p_ < end_ && *p_ != separator_ && *p_ != '\n' && *p_ != '\r') {
            const char* start = p_;
            ++p_;
            scan_unquoted();
            scratch_.append(start, p_);
        }
    }

    std::string_view read_field() {
        const char* start = p_;
        if (p_ == end_ || *p_ != '"') {
            scan_unquoted();
            if (p_ == end_ || *p_ != '"') return {start, static_cast<std::size_t>(p_ - start)};
            // A quote inside unquoted text stands for itself.
            scratch_.assign(start, p_);
            append_literal_rest();
            return scratch_;
        }
        ++p_;
        const std::size_t open_line = line_;
        const char* content = p_;
        bool in_scratch = false;
        for (;;) {
            const char* quote =
                static_cast<const char*>(std::memchr(p_, '"', static_cast<std::size_t>(end_ - p_)));
            if (!quote) {
                throw Error("Line " + std::to_string(open_line) +
                            " opens a quoted field that is never closed (a \" is missing"
                            " or stray). The file may also be cut short.");
            }
            // Line breaks inside a quoted field still count as lines of the file.
            line_ += count_line_breaks(p_, quote, end_);
            const bool doubled = quote + 1 < end_ && quote[1] == '"';
            if (!doubled && !in_scratch &&
                (quote + 1 == end_ || quote[1] == separator_ || quote[1] == '\n' ||
                 quote[1] == '\r')) {
                p_ = quote + 1;
                return {content, static_cast<std::size_t>(quote - content)};
            }
            if (!in_scratch) {
                scratch_.clear();
                in_scratch = true;
            }
            scratch_.append(p_, quote);
            p_ = quote + 1;
            if (doubled) {
                scratch_.push_back('"');
                ++p_;
                continue;
            }
            append_literal_rest();
            return scratch_;
        }
    }

    const char* start_;
    const char* p_;
    const char* end_;
    const char separator_;
    std::array<bool, 256> stop_bytes_{};  // bytes that end an unquoted run of field text
    std::size_t line_ = 1;
    std::size_t row_ = 1;
    std::string scratch_;
};

// The whole line around `offset`, without its line break.
std::string_view line_around(std::string_view s, std::size_t offset) {
    const std::size_t before = s.find_last_of("\r\n", offset);
    const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
    return s.substr(start, s.find_first_of("\r\n", offset) - start);
}

void check_utf8(std::string_view text) {
    if (std::size_t bad = first_invalid_utf8(text); bad != std::string_view::npos)
        throw NotUtf8Error(line_of(text, bad), std::string(line_around(text, bad)));
}

// The file's text as UTF-8 in the encoding the user chose; none for UTF-8,
// which is checked as it is parsed.
std::optional<std::string> transcoded(std::string_view bytes, const std::string& encoding) {
    if (encoding.empty() || text::ascii_iequals(encoding, "UTF-8")) return std::nullopt;
    const TextEncoding* chosen = find_csv_encoding(encoding);
    if (!chosen) {
        throw Error("There is no encoding called '" + encoding +
                    "'. The encodings are: " + csv_encoding_names() + ".");
    }
    Transcoded utf8 = transcode_to_utf8(bytes, chosen->iconv_name);
    if (utf8.failed_at) {
        throw Error("Line " + std::to_string(line_of(bytes, *utf8.failed_at)) +
                    " cannot be read as " + std::string(chosen->name) +
                    ": the file is in another encoding.");
    }
    return std::move(utf8.text);
}

// Reads the records above file row `header_row`, handing each to
// `on_title(row)` to read; true when a record follows them, the header. Blank
// lines hold no names, so with the chosen row blank the names come from the
// next record, as with the default row 1 under leading blank lines.
template <typename OnTitle>
bool reach_header_row(CsvScanner& scanner, std::size_t header_row, OnTitle&& on_title) {
    while (scanner.next_record()) {
        if (scanner.row() >= header_row) return true;
        on_title(scanner.row());
    }
    return false;
}

std::size_t header_field_count(std::string_view text, char separator) {
    CsvScanner scanner(text, separator);
    std::size_t fields = 0;
    if (scanner.next_record()) scanner.read_record([&](std::string_view) { ++fields; });
    return fields;
}

// A header that does not even split by `separator` is no reason to refuse a
// file that reads as one column of commas.
std::size_t fallback_field_count(std::string_view text, char separator) {
    try {
        return header_field_count(text, separator);
    } catch (const Error&) {
        return 0;
    }
}

// Exports from systems set to a European locale separate fields by
// semicolons, some by tabs; a comma file is never read any other way. The
// header record tells, not the title lines above it.
char csv_separator(std::string_view text, std::size_t header_row) {
    CsvScanner title_lines(text, ',');
    const bool has_header = reach_header_row(title_lines, header_row, [&](std::size_t) {
        title_lines.read_record([](std::string_view) {});
    });
    if (!has_header) return ',';
    text.remove_prefix(title_lines.offset());
    if (header_field_count(text, ',') != 1) return ',';
    for (char separator : {';', '\t'})
        if (fallback_field_count(text, separator) >= 2) return separator;
    return ',';
}

std::string separator_name(char separator) {
    return separator == ',' ? "commas" : separator == ';' ? "semicolons" : "tabs";
}

// Data rows that hold one field with another separator in it, under a
// header of several: a header saved with semicolons over rows with commas
// (or the reverse) reads each row into the first column.
class SeparatorMismatch {
  public:
    explicit SeparatorMismatch(char separator) : separator_(separator) {
        for (char other : {',', ';', '\t'})
            if (other != separator) others_ += other;
    }

    // A data record's first field, then its count of fields.
    void first_field(std::string_view field) {
        const std::size_t at = field.find_first_of(others_);
        other_ = at == std::string_view::npos ? 0 : field[at];
    }
    void end_record(std::size_t fields) {
        ++records_;
        if (fields != 1 || !other_) return;
        if (!single_) found_ = other_;
        ++single_;
    }

    // The warning when most data records are such, under a header of `columns`.
    std::optional<std::string> warning(std::size_t columns) const {
        if (columns < 2 || single_ * 2 <= records_) return std::nullopt;
        return "The header row is split by " + separator_name(separator_) + " into " +
               std::to_string(columns) + " columns, but " + text::with_thousands(single_) +
               " of the " + text::with_thousands(records_) + " data rows hold no " +
               std::string(separator_ == ','   ? "comma"
                           : separator_ == ';' ? "semicolon"
                                               : "tab") +
               " and were read into the first column alone; they hold " + separator_name(found_) +
               ". Save the file with one separator throughout and load it again.";
    }

  private:
    char separator_;
    std::string others_;
    char other_ = 0;  // another separator in the record's first field
    char found_ = ',';
    std::size_t records_ = 0;
    std::size_t single_ = 0;
};

std::string too_many_columns_message() {
    return too_large_message("The header row has more than " +
                             text::with_thousands(SHEET_MAX_COLUMNS) +
                             " fields, more columns than an Excel sheet can hold.");
}

// `done_before(offset)` is told now and then that the text before `offset`
// will not be read again.
SourceTable parse_records(std::string_view text, char separator, const ReadLimits& limits,
                          std::size_t header_row,
                          const std::function<void(std::size_t)>& done_before) {
    CsvScanner scanner(text, separator);
    SourceTable::Rows first_rows;
    auto read_whole_record = [&] {
        std::vector<std::string> fields;
        std::uint64_t bytes = 0;
        scanner.read_record([&](std::string_view field) {
            // As wide as a workbook's sheet may be, and the names count as text.
            if (fields.size() == SHEET_MAX_COLUMNS) throw Error(too_many_columns_message());
            bytes += field.size();
            if (bytes > limits.max_text_bytes)
                throw Error(too_much_text_message("file", limits.max_text_bytes));
            fields.emplace_back(field);
        });
        return fields;
    };
    // Blank lines are rows of the file too: empty ones in the first rows.
    auto keep_first_row = [&](std::size_t row) {
        if (row > MAX_HEADER_ROW) return false;
        first_rows.resize(row - 1);
        first_rows.emplace_back();
        return true;
    };
    const bool has_header = reach_header_row(scanner, header_row, [&](std::size_t row) {
        std::vector<std::string> title = read_whole_record();
        if (keep_first_row(row)) first_rows.back() = std::move(title);
    });
    if (!has_header) {
        SourceTable empty;
        empty.set_first_rows(std::move(first_rows));
        return empty;
    }
    const std::size_t names_row = scanner.row();
    std::vector<std::string> header = read_whole_record();
    if (keep_first_row(names_row)) first_rows.back() = header;
    SourceTable table(make_column_names(std::move(header)));
    const std::size_t columns = table.column_count();
    // One line per record is the rule, so reserving by the line count and
    // the file size saves regrowing a big table (untouched capacity costs no
    // memory).
    const auto lines = static_cast<std::size_t>(std::count(
        text.begin(), text.end(), text.find('\n') != std::string_view::npos ? '\n' : '\r'));
    table.reserve((lines + 1) * columns, text.size());
    if (limits.progress) limits.progress->start(lines);

    const std::uint64_t max_text_bytes = std::min(limits.max_text_bytes, TextGrid::MAX_TEXT_BYTES);
    constexpr std::uint64_t ROWS_PER_RELEASE = 1 << 14;
    RowNumbers numbers(names_row);
    std::size_t next_row = names_row + 1;  // the file row a data row without a gap takes
    std::uint64_t rows = 1;  // the header row counts towards the table's size
    SeparatorMismatch mismatch(separator);
    while (scanner.next_record()) {
        if (rows % ROWS_PER_RELEASE == 0) done_before(scanner.offset());
        const std::size_t data_row = rows - 1;
        check_cell_count(++rows, columns, limits.max_cells);
        advance(limits.progress);
        const std::size_t line = scanner.line();
        if (scanner.row() != next_row) numbers.skip_before(data_row, scanner.row() - next_row);
        next_row = scanner.row() + 1;
        std::size_t fields = 0;
        bool extra_holds_text = false;
        const bool keep = keep_first_row(scanner.row());
        scanner.read_record([&](std::string_view field) {
            if (fields == 0) mismatch.first_field(field);
            // Fields past the header's are dropped or refused below.
            if (keep && fields < columns) first_rows.back().emplace_back(field);
            if (fields < columns)
                table.push_cell(field);
            else if (!field.empty())
                extra_holds_text = true;
            ++fields;
        });
        if (extra_holds_text) {
            throw Error("Line " + std::to_string(line) + " has " + std::to_string(fields) +
                        " fields but the header row has " + std::to_string(columns) + ".");
        }
        mismatch.end_record(fields);
        table.end_row();
        if (table.text_bytes() > max_text_bytes)
            throw Error(too_much_text_message("file", max_text_bytes));
    }
    table.set_first_rows(std::move(first_rows));
    table.set_row_numbers(std::move(numbers));
    if (auto warning = mismatch.warning(columns)) table.add_warning(std::move(*warning));
    return table;
}

SourceTable parse_csv_bytes(std::string_view bytes, const ReadLimits& limits,
                            std::size_t header_row,
                            const std::function<void(std::size_t)>& done_before = {}) {
    check_utf8(bytes);
    const std::string_view text = text::without_utf8_bom(bytes);
    const std::size_t bom = bytes.size() - text.size();
    return parse_records(text, csv_separator(text, header_row), limits, header_row,
                         [&](std::size_t offset) {
                             if (done_before) done_before(bom + offset);
                         });
}

}  // namespace

NotUtf8Error::NotUtf8Error(std::size_t line, std::string line_bytes)
    : Error("Line " + std::to_string(line) +
            " is not valid UTF-8 text. In Excel, save the file as \"CSV UTF-8 "
            "(Comma delimited)\" and load that file."),
      line_(line),
      line_bytes_(std::move(line_bytes)) {}

SourceTable parse_csv(std::string_view text, const ReadLimits& limits, std::size_t header_row) {
    return parse_csv_bytes(text, limits, header_row);
}

SourceTable parse_delimited(std::string_view text, char separator, const ReadLimits& limits,
                            std::size_t header_row) {
    check_utf8(text);
    return parse_records(text::without_utf8_bom(text), separator, limits, header_row,
                         [](std::size_t) {});
}

SourceTable read_csv_file(const std::string& path, const ReadLimits& limits,
                          const ReadChoices& choices) {
    FileText file(path, {limits.max_text_bytes, limits.max_line_bytes});
    const std::string_view bytes = file.text();
    ContentKind kind = sniff_content(bytes.substr(0, SNIFF_BYTES));
    if (kind == ContentKind::zip || kind == ContentKind::ole) {
        throw Error(
            "This file is an Excel workbook or other Office document, not a CSV file. "
            "If it is a workbook, give it a name ending in .xlsx (or .xls).");
    }
    // Excel's "Unicode Text" saved under a .csv name, or UTF-16 from a
    // script without its byte-order mark: read as the text it is, never as
    // UTF-8 riddled with NULs.
    if (const char* utf16 = utf16_encoding_of(bytes))
        return parse_csv_bytes(utf16_to_utf8(bytes, utf16), limits, choices.header_row);
    if (std::optional<std::string> utf8 = transcoded(bytes, choices.encoding))
        return parse_csv_bytes(*utf8, limits, choices.header_row);
    return parse_csv_bytes(bytes, limits, choices.header_row,
                           [&](std::size_t offset) { file.release_before(offset); });
}

}  // namespace kestrune
