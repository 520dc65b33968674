#include "readers/csv_reader.hpp"

#include <algorithm>
#include <bit>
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

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrune {
namespace {

// The text is looked at a block of bytes at a time: registers are mostly
// ASCII, and most bytes of a field are no separator, quote or line break.
using Word = std::uint64_t;
constexpr Word ONE_EACH = 0x0101010101010101ULL;
constexpr Word HIGH_BITS = 0x8080808080808080ULL;

Word load_word(const char* p) {
    Word word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The high bit of each byte of `word` that equals `c`, and of no other.
Word bytes_equal(Word word, char c) {
    const Word x = word ^ (ONE_EACH * static_cast<unsigned char>(c));
    return ~(((x & ~HIGH_BITS) + ~HIGH_BITS) | x) & HIGH_BITS;
}

// How many bytes bytes_equal() found.
std::size_t count_found(Word found) {
    return static_cast<std::size_t>(((found >> 7) * ONE_EACH) >> 56);
}

// What one pass over the text tells before it is parsed.
struct TextSurvey {
    std::size_t first_invalid_utf8 = std::string_view::npos;  // offset of the first bad byte
    std::size_t line_feeds = 0;
    std::size_t carriage_returns = 0;  // counted up to the first bad byte
};

#if defined(__SSE2__)
std::size_t sum_of_bytes(__m128i tally) {
    const __m128i sums = _mm_sad_epu8(tally, _mm_setzero_si128());
    return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}
#endif

// Where the ASCII text from `i` stops, by whole blocks of bytes: the line
// breaks on the way counted into `found`.
std::size_t skip_ascii(std::string_view s, std::size_t i, TextSurvey& found) {
    const std::size_t n = s.size();
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (bool ascii = true; ascii && n - i >= 16;) {
        // Per-byte tallies, summed before any can pass 255.
        __m128i lf_tally = _mm_setzero_si128();
        __m128i cr_tally = _mm_setzero_si128();
        for (int blocks = 0; blocks < 255 && n - i >= 16; ++blocks, i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
            if (_mm_movemask_epi8(bytes) != 0) {
                ascii = false;
                break;
            }
            lf_tally = _mm_sub_epi8(lf_tally, _mm_cmpeq_epi8(bytes, lf));
            cr_tally = _mm_sub_epi8(cr_tally, _mm_cmpeq_epi8(bytes, cr));
        }
        found.line_feeds += sum_of_bytes(lf_tally);
        found.carriage_returns += sum_of_bytes(cr_tally);
    }
#endif
    for (; n - i >= 8; i += 8) {
        const Word word = load_word(s.data() + i);
        if ((word & HIGH_BITS) != 0) break;
        found.line_feeds += count_found(bytes_equal(word, '\n'));
        found.carriage_returns += count_found(bytes_equal(word, '\r'));
    }
    return i;
}

TextSurvey survey(std::string_view s) {
    TextSurvey found;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        i = skip_ascii(s, i, found);
        if (i == n) break;
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            found.line_feeds += s[i] == '\n';
            found.carriage_returns += s[i] == '\r';
            ++i;
            continue;
        }
        text::Decoded d = text::decode_utf8(s.substr(i));
        if (!d.valid) {
            found.first_invalid_utf8 = i;
            break;
        }
        i += d.length;
    }
    return found;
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

// Where a field's text goes as the scanner reads it: the scanner hands over
// runs of the text as they stand and the quotes that doubled ones stand for.
struct TextOut {
    std::string& text;
    void append(const char* from, const char* to) { text.append(from, to); }
    void push_back(char c) { text.push_back(c); }
};

// A field that is only looked at for holding any text.
struct EmptinessOut {
    bool holds_text = false;
    void append(const char* from, const char* to) { holds_text |= from != to; }
    void push_back(char) { holds_text = true; }
};

class CsvScanner {
  public:
    CsvScanner(std::string_view text, char separator)
        : start_(text.data()),
          p_(text.data()),
          end_(text.data() + text.size()),
          separator_(separator) {}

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

    // Reads one record: `on_field()` is called for each of its fields in
    // turn and reads it with read_field().
    template <typename OnField>
    void read_record(OnField&& on_field) {
        ++row_;
        for (;;) {
            on_field();
            if (p_ == end_) return;
            if (*p_ != separator_) {
                skip_line_break();
                return;
            }
            ++p_;  // a comma at the very end still opens one last, empty field
        }
    }

    // Reads the field the scan stands at into `out` (a TextOut or the like).
    // Unquoted, a field is its bytes up to the separator or line break, any
    // quote in it standing for itself; quoted, "" stands for one quote, and
    // text after the closing quote is kept as it stands.
    template <typename Out>
    void read_field(Out& out) {
        if (p_ == end_ || *p_ != '"') {
            const char* stop = field_end(p_);
            out.append(p_, stop);
            p_ = stop;
        } else {
            read_quoted(out);
        }
    }

  private:
    template <typename Out>
    void read_quoted(Out& out) {
        const std::size_t open_line = line_;
        ++p_;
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
            out.append(p_, quote);
            p_ = quote + 1;
            if (p_ < end_ && *p_ == '"') {
                out.push_back('"');
                ++p_;
                continue;
            }
            const char* stop = field_end(p_);
            out.append(p_, stop);
            p_ = stop;
            return;
        }
    }

    void skip_line_break() {
        if (*p_ == '\r' && p_ + 1 < end_ && p_[1] == '\n') ++p_;
        ++p_;
        ++line_;
    }

    // The first separator or line break at or after `p`, or the end.
    const char* field_end(const char* p) const {
#if defined(__SSE2__)
        // Sixteen bytes at a time: most fields end in the first sixteen.
        const __m128i separator = _mm_set1_epi8(separator_);
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        while (end_ - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i stops =
                _mm_or_si128(_mm_cmpeq_epi8(bytes, separator),
                             _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
            if (const int hits = _mm_movemask_epi8(stops))
                return p + std::countr_zero(static_cast<unsigned>(hits));
            p += 16;
        }
#endif
        while (p < end_ && *p != separator_ && *p != '\n' && *p != '\r') ++p;
        return p;
    }

    const char* start_;
    const char* p_;
    const char* end_;
    const char separator_;
    std::size_t line_ = 1;
    std::size_t row_ = 1;
};

// Reads one record, handing each field's text to `on_field(std::string_view)`.
template <typename OnField>
void read_record_texts(CsvScanner& scanner, OnField&& on_field) {
    std::string text;
    TextOut out{text};
    scanner.read_record([&] {
        text.clear();
        scanner.read_field(out);
        on_field(std::string_view(text));
    });
}

// Large pages for a big buffer that fills from its start, asked for ahead of
// its filling: a page fault for every 2 MB instead of every 4 KB. Only up to
// one large page short of the bytes it is expected to hold: a large page
// only partly filled at the end would hold memory that small pages would not.
class LargePagePlan {
  public:
    void ahead_of(const void* data, std::size_t capacity, double expected_bytes) {
#ifdef MADV_HUGEPAGE
        // glibc maps any allocation this large on its own, so the advice
        // goes with the buffer and touches no other memory.
        constexpr std::size_t OWN_MAPPING = std::size_t{32} << 20;
        constexpr std::uintptr_t LARGE_PAGE = std::uintptr_t{2} << 20;
        if (capacity < OWN_MAPPING) return;
        const auto start = reinterpret_cast<std::uintptr_t>(data);
        if (data != data_) {
            data_ = data;
            advised_to_ = (start + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE;
        }
        const auto expected = static_cast<std::size_t>(std::min<double>(expected_bytes, capacity));
        const std::uintptr_t to = (start + expected) / LARGE_PAGE * LARGE_PAGE;
        if (to < advised_to_ + 2 * LARGE_PAGE) return;
        madvise(reinterpret_cast<void*>(advised_to_), to - LARGE_PAGE - advised_to_, MADV_HUGEPAGE);
        advised_to_ = to - LARGE_PAGE;
#else
        (void)data, (void)capacity, (void)expected_bytes;
#endif
    }

  private:
    const void* data_ = nullptr;
    std::uintptr_t advised_to_ = 0;
};

// The data rows' cells as a TextGrid holds them, written straight from the
// text as it is read: their texts one after another, an end offset per cell.
class CellArena {
  public:
    CellArena(std::string_view text, std::size_t cells) : text_end_(text.data() + text.size()) {
        // The cells hold no more text than the file; the bytes past it let a
        // short run be copied in one move of SHORT_RUN bytes.
        arena_.reserve(text.size() + SHORT_RUN);
        ends_.reserve(cells);
    }

    // A run of the text being read, never of another string.
    void append(const char* from, const char* to) {
        const auto size = static_cast<std::size_t>(to - from);
        if (arena_.size() - used_ < size + SHORT_RUN) make_room(size);
        char* out = arena_.data() + used_;
        if (size <= SHORT_RUN && static_cast<std::size_t>(text_end_ - from) >= SHORT_RUN)
            std::memcpy(out, from, SHORT_RUN);
        else
            std::memcpy(out, from, size);
        used_ += size;
    }
    void push_back(char c) {
        if (arena_.size() - used_ < 1 + SHORT_RUN) make_room(1);
        arena_[used_++] = c;
    }
    void end_cell() {
        if (used_ > TextGrid::MAX_TEXT_BYTES) refuse_too_much_text();
        ends_.push_back(static_cast<std::uint32_t>(used_));
    }

    std::size_t text_bytes() const { return used_; }
    std::size_t cell_count() const { return ends_.size(); }
    std::string_view cell(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(arena_).substr(begin, ends_[i] - begin);
    }

    // Large pages ahead, as far as the text left will fill them at the rate
    // the text read so far did.
    void plan_large_pages(std::size_t text_read, std::size_t text_left) {
        if (text_read == 0) return;
        const double growth = 1.0 + static_cast<double>(text_left) / static_cast<double>(text_read);
        text_pages_.ahead_of(arena_.data(), arena_.capacity(), static_cast<double>(used_) * growth);
        ends_pages_.ahead_of(ends_.data(), ends_.capacity() * sizeof(std::uint32_t),
                             static_cast<double>(ends_.size() * sizeof(std::uint32_t)) * growth);
    }

    SourceTable table(std::vector<std::string> columns) {
        arena_.resize(used_);
        return SourceTable(std::move(columns), std::move(arena_), std::move(ends_));
    }

  private:
    static constexpr std::size_t SHORT_RUN = 16;

    [[noreturn]] static void refuse_too_much_text() {
        throw Error(too_much_text_message("table", TextGrid::MAX_TEXT_BYTES));
    }

    // The arena's size runs a little ahead of its text, within the capacity
    // reserved: writing past the size is no part of a string, and growing it
    // by small steps keeps the bytes cleared on the way in the cache.
    void make_room(std::size_t size) {
        constexpr std::size_t STEP = std::size_t{1} << 16;
        const std::size_t needed = used_ + size + SHORT_RUN;
        arena_.resize(std::max(needed, std::min(arena_.capacity(), arena_.size() + STEP)));
    }

    const char* text_end_;
    std::string arena_;
    std::size_t used_ = 0;
    std::vector<std::uint32_t> ends_;
    LargePagePlan text_pages_;
    LargePagePlan ends_pages_;
};

// The whole line around `offset`, without its line break.
std::string_view line_around(std::string_view s, std::size_t offset) {
    const std::size_t before = s.find_last_of("\r\n", offset);
    const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
    return s.substr(start, s.find_first_of("\r\n", offset) - start);
}

// Throws NotUtf8Error unless `text` is UTF-8. Else the number of records it
// may hold, one a line: its LF line breaks, or CRs when it has no LF.
std::size_t checked_line_count(std::string_view text) {
    const TextSurvey found = survey(text);
    if (const std::size_t bad = found.first_invalid_utf8; bad != std::string_view::npos)
        throw NotUtf8Error(line_of(text, bad), std::string(line_around(text, bad)));
    return found.line_feeds > 0 ? found.line_feeds : found.carriage_returns;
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
    if (scanner.next_record()) read_record_texts(scanner, [&](std::string_view) { ++fields; });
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
        read_record_texts(title_lines, [](std::string_view) {});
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

    // A data record's count of fields and its first field.
    void record(std::size_t fields, std::string_view first_field) {
        ++records_;
        if (fields != 1) return;
        const std::size_t at = first_field.find_first_of(others_);
        if (at == std::string_view::npos) return;
        if (!single_) found_ = first_field[at];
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
    char found_ = ',';
    std::size_t records_ = 0;
    std::size_t single_ = 0;
};

std::string too_many_columns_message() {
    return too_large_message("The header row has more than " +
                             text::with_thousands(SHEET_MAX_COLUMNS) +
                             " fields, more columns than an Excel sheet can hold.");
}

// `lines`: the line breaks `text` holds, as checked_line_count() tells.
// `done_before(offset)` is told now and then that the text before `offset`
// will not be read again.
SourceTable parse_records(std::string_view text, std::size_t lines, char separator,
                          const ReadLimits& limits, std::size_t header_row,
                          const std::function<void(std::size_t)>& done_before) {
    CsvScanner scanner(text, separator);
    SourceTable::Rows first_rows;
    auto read_whole_record = [&] {
        std::vector<std::string> fields;
        std::uint64_t bytes = 0;
        read_record_texts(scanner, [&](std::string_view field) {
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
    std::vector<std::string> names = make_column_names(std::move(header));
    const std::size_t columns = names.size();
    // One line per record is the rule, so reserving by the line count and
    // the file size saves regrowing a big table (untouched capacity costs no
    // memory).
    CellArena cells(text, (lines + 1) * columns);
    if (limits.progress) limits.progress->start(lines);

    const std::uint64_t max_text_bytes = std::min(limits.max_text_bytes, TextGrid::MAX_TEXT_BYTES);
    constexpr std::uint64_t ROWS_PER_RELEASE = 1 << 8;
    RowNumbers numbers(names_row);
    std::size_t next_row = names_row + 1;  // the file row a data row without a gap takes
    std::uint64_t rows = 1;                // the header row counts towards the table's size
    const std::uint64_t max_rows = limits.max_cells / columns;
    SeparatorMismatch mismatch(separator);
    while (scanner.next_record()) {
        if (rows % ROWS_PER_RELEASE == 0) {
            done_before(scanner.offset());
            cells.plan_large_pages(scanner.offset(), text.size() - scanner.offset());
        }
        const std::size_t data_row = rows - 1;
        if (++rows > max_rows) check_cell_count(rows, columns, limits.max_cells);
        advance(limits.progress);
        const std::size_t line = scanner.line();
        const std::size_t file_row = scanner.row();
        if (file_row != next_row) numbers.skip_before(data_row, file_row - next_row);
        next_row = file_row + 1;
        const std::size_t first_cell = cells.cell_count();
        std::size_t fields = 0;
        EmptinessOut extra;  // fields past the header's, dropped or refused below
        scanner.read_record([&] {
            if (fields++ < columns) {
                scanner.read_field(cells);
                cells.end_cell();
            } else {
                scanner.read_field(extra);
            }
        });
        if (extra.holds_text) {
            throw Error("Line " + std::to_string(line) + " has " + std::to_string(fields) +
                        " fields but the header row has " + std::to_string(columns) + ".");
        }
        mismatch.record(fields, cells.cell(first_cell));
        if (keep_first_row(file_row)) {
            for (std::size_t i = first_cell; i < cells.cell_count(); ++i)
                first_rows.back().emplace_back(cells.cell(i));
        }
        while (cells.cell_count() - first_cell < columns) cells.end_cell();
        if (cells.text_bytes() > max_text_bytes)
            throw Error(too_much_text_message("file", max_text_bytes));
    }
    SourceTable table = cells.table(std::move(names));
    table.set_first_rows(std::move(first_rows));
    table.set_row_numbers(std::move(numbers));
    if (auto warning = mismatch.warning(columns)) table.add_warning(std::move(*warning));
    return table;
}

SourceTable parse_csv_bytes(std::string_view bytes, const ReadLimits& limits,
                            std::size_t header_row,
                            const std::function<void(std::size_t)>& done_before = {}) {
    const std::size_t lines = checked_line_count(bytes);
    const std::string_view text = text::without_utf8_bom(bytes);
    const std::size_t bom = bytes.size() - text.size();
    return parse_records(text, lines, csv_separator(text, header_row), limits, header_row,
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
    const std::size_t lines = checked_line_count(text);
    return parse_records(text::without_utf8_bom(text), lines, separator, limits, header_row,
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
