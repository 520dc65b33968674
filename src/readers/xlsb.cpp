/*
 * Turns the binary parts of an .xlsb package into a table by streaming their records one after
 * another. One loop cuts a part into records and hands out their types and data; the callers pick
 * the types they need and read the fields in the order the record stores them. The workbook part
 * is read first, for the sheets and the date system, then styles and shared texts, and the sheet
 * last, because its cells refer to both by index and are turned into text as they pass. Data that
 * breaks off or points outside those lists ends in an error for the user.
 */
#include "readers/xlsb.hpp"

#include <bit>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "error.hpp"
#include "readers/cell_text.hpp"
#include "readers/package_relationships.hpp"
#include "readers/refusals.hpp"
#include "readers/rk_number.hpp"
#include "readers/shared_strings.hpp"
#include "readers/sheet_builder.hpp"
#include "text/utf8.hpp"

namespace kestrune {
namespace {

// Record types.
enum : std::uint32_t {
    ROW_HEADER = 0,
    // SheetReader::on_record recognises the cell records by the range from here to FORMULA_ERROR.
    // A cell type numbered outside it needs its own test there, as CELL_RICH_STRING has.
    CELL_RK = 2,
    CELL_ERROR = 3,
    CELL_BOOL = 4,
    CELL_REAL = 5,
    CELL_STRING = 6,
    CELL_SHARED_STRING = 7,
    FORMULA_STRING = 8,
    FORMULA_NUMBER = 9,
    FORMULA_BOOL = 10,
    FORMULA_ERROR = 11,
    SHARED_STRING_ITEM = 19,
    NUMBER_FORMAT = 44,
    CELL_FORMAT = 47,
    CELL_RICH_STRING = 62,
    WORKBOOK_PROPERTIES = 153,
    SHEET_ENTRY = 156,
    BEGIN_CELL_FORMATS = 617,
    END_CELL_FORMATS = 618,
};

// No record of the parts read here comes near this; a larger size is damage.
constexpr std::uint32_t MAX_RECORD_BYTES = 16u << 20;

[[noreturn]] void refuse_part(const std::string& part, const std::string& what) {
    throw Error(damaged_workbook_message("its part " + part + " " + what + "."));
}

// One record's data, read field by field; reading past its end refuses the part.
class Fields {
  public:
    // Holds views only: the data and the part's name must outlive the object, and the data is gone
    // once for_each_record moves on.
    Fields(std::string_view data, const std::string& part) : data_(data), part_(part) {}

    std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)[0]); }
    std::uint16_t u16() {
        const std::string_view b = take(2);
        return static_cast<std::uint16_t>(static_cast<unsigned char>(b[0]) |
                                          static_cast<unsigned char>(b[1]) << 8);
    }
    std::uint32_t u32() { return u16() | static_cast<std::uint32_t>(u16()) << 16; }
    double f64() {
        const std::uint64_t low = u32();
        return std::bit_cast<double>(low | std::uint64_t{u32()} << 32);
    }
    // A count of UTF-16 units, then the units.
    std::string wide_string() {
        const std::uint32_t count = u32();
        // Checked before anything is allocated, and by halving what is left rather than doubling
        // the count, which could overflow 32 bits.
        if (count > (data_.size() - at_) / 2)
            refuse_part(part_, "holds a text longer than its record");
        const std::string_view b = take(std::size_t{count} * 2);
        std::u16string units(count, u'\0');
        for (std::size_t i = 0; i < count; ++i)
            units[i] = static_cast<char16_t>(static_cast<unsigned char>(b[2 * i]) |
                                             static_cast<unsigned char>(b[2 * i + 1]) << 8);
        std::string out;
        text::append_utf16(out, units);
        return out;
    }

  private:
    std::string_view take(std::size_t n) {
        // The subtraction cannot wrap, because at_ moves only after this test has passed and so
        // never exceeds the size.
        if (data_.size() - at_ < n) refuse_part(part_, "holds a record shorter than its contents");
        const std::string_view out = data_.substr(at_, n);
        at_ += n;
        return out;
    }
    std::string_view data_;
    const std::string& part_;
    std::size_t at_ = 0;
};

// Hands each record of `part` to `on_record(type, Fields&)`, streaming the part.
// A record's type takes one or two bytes and its size one to four, seven
// bits each.
template <typename OnRecord>
void for_each_record(ZipArchive& zip, const std::string& part, OnRecord on_record) {
    // Holds the bytes not yet consumed, and at marks where the next unread record starts. A record
    // may be split between chunks at any byte, even inside its type or size.
    std::string pending;
    std::size_t at = 0;
    zip.stream_entry(part, [&](const char* bytes, std::size_t n) {
        // Consumed records are dropped once per chunk, not after each record, which would shift
        // the rest of the buffer every time.
        pending.erase(0, at);
        at = 0;
        pending.append(bytes, n);
        for (;;) {
            std::size_t p = at;
            auto byte = [&]() -> int {
                return p < pending.size() ? static_cast<unsigned char>(pending[p++]) : -1;
            };
            int b = byte();
            // Running out of bytes here or below leaves at on the record's first byte, so the next
            // chunk reads its header again from the start.
            if (b < 0) return;
            // The low seven bits come first. SHEET_ENTRY, 156, is stored as 9C 01: 0x1C is 28, and
            // 1 shifted by seven adds 128.
            std::uint32_t type = static_cast<std::uint32_t>(b & 0x7F);
            if (b & 0x80) {
                if ((b = byte()) < 0) return;
                type |= static_cast<std::uint32_t>(b & 0x7F) << 7;
            }
            std::uint32_t size = 0;
            for (int i = 0; i < 4; ++i) {
                if ((b = byte()) < 0) return;
                size |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
                if (!(b & 0x80)) break;
            }
            // Tested before waiting for the data: four size bytes can claim up to 256 MB, which
            // would otherwise pile up in the buffer first.
            if (size > MAX_RECORD_BYTES)
                refuse_part(part, "holds a record larger than any Excel writes");
            if (pending.size() - p < size) return;
            Fields fields(std::string_view(pending).substr(p, size), part);
            on_record(type, fields);
            // Moves by the stated size, not by what the callback read, so fields it leaves unread,
            // such as formatting runs, are skipped.
            at = p + size;
        }
    });
    // Every complete record has been consumed by now, so leftover bytes are the beginning of one
    // whose end never came.
    if (at != pending.size()) refuse_part(part, "ends inside a record");
}

struct WorkbookInfo {
    bool date1904 = false;
    std::vector<ListedSheet> sheets;
};

WorkbookInfo read_workbook(ZipArchive& zip, const std::string& part) {
    WorkbookInfo info;
    for_each_record(zip, part, [&](std::uint32_t type, Fields& f) {
        if (type == WORKBOOK_PROPERTIES) {
            info.date1904 = f.u32() & 0x01;
        } else if (type == SHEET_ENTRY) {
            const bool hidden = f.u32() != 0;  // 1 hidden, 2 very hidden
            f.u32();                           // tab id
            // The record stores the id before the name, while ListedSheet is filled with the name
            // first.
            std::string id = f.wide_string();
            std::string name = f.wide_string();
            info.sheets.push_back({std::move(name), std::move(id), hidden});
        }
    });
    return info;
}

// None when the workbook has no shared texts.
SharedStrings read_shared_strings(ZipArchive& zip, const std::optional<std::string>& part,
                                  std::uint64_t max_text_bytes) {
    SharedStrings strings(max_text_bytes);
    if (!part) return strings;
    for_each_record(zip, *part, [&](std::uint32_t type, Fields& f) {
        if (type != SHARED_STRING_ITEM) return;
        f.u8();  // whether formatting and phonetic runs follow, which are left out
        // Cells name a text by its position, so an empty item has to be added too; leaving one out
        // would shift all that follow.
        strings.add(f.wide_string());
    });
    return strings;
}

std::vector<NumberFormatKind> read_styles(ZipArchive& zip, const std::string& part) {
    std::unordered_map<std::uint16_t, NumberFormatKind> custom;
    std::vector<std::uint16_t> formats;
    bool in_cell_formats = false;
    for_each_record(zip, part, [&](std::uint32_t type, Fields& f) {
        if (type == NUMBER_FORMAT) {
            const std::uint16_t id = f.u16();
            custom[id] = number_format_kind(f.wide_string());
            // Counts distinct ids: a repeated id replaces the earlier format and does not bring
            // the limit closer.
            check_cell_format_count(custom.size());
        } else if (type == BEGIN_CELL_FORMATS) {
            in_cell_formats = true;
        } else if (type == END_CELL_FORMATS) {
            in_cell_formats = false;
        } else if (type == CELL_FORMAT && in_cell_formats) {
            f.u16();  // the parent style
            check_cell_format_count(formats.size() + 1);
            formats.push_back(f.u16());
        }
    });
    std::vector<NumberFormatKind> kinds;
    kinds.reserve(formats.size());
    // Resolved after the whole part has been read, so it does not matter whether a custom format
    // comes before or after its use. A custom format wins over a built-in one with the same id.
    for (std::uint16_t id : formats) {
        auto it = custom.find(id);
        kinds.push_back(it != custom.end() ? it->second : builtin_number_format_kind(id));
    }
    return kinds;
}

// Converts the records of one sheet into cells of the builder. A cell record holds only its
// column, so row_ carries the row from the last ROW_HEADER, and the records must arrive in file
// order. The texts and styles are held by reference and must outlive the reader.
class SheetReader {
  public:
    SheetReader(const SharedStrings& strings, const std::vector<NumberFormatKind>& styles,
                bool date1904, const ReadLimits& limits)
        : strings_(strings), styles_(styles), date1904_(date1904), builder_(limits) {}

    void on_record(std::uint32_t type, Fields& f) {
        if (type == ROW_HEADER) {
            row_ = f.u32();
            return;
        }
        // Type 1, a blank cell, is dropped here along with everything that is no cell. The types
        // let through all begin with column and style, which is why those can be read before the
        // switch.
        if (type < CELL_RK || (type > FORMULA_ERROR && type != CELL_RICH_STRING)) return;
        const std::uint32_t col = f.u32();
        // The style index is the low 24 bits; the top byte is not part of it, so 0x01000005 means
        // style 5.
        const std::uint32_t style = f.u32() & 0xFFFFFF;
        switch (type) {
            case CELL_RK:
                return set_number(col, style, rk_number(f.u32()));
            case CELL_REAL:
            case FORMULA_NUMBER:
                return set_number(col, style, f.f64());
            case CELL_BOOL:
            case FORMULA_BOOL:
                return set(col, f.u8() ? "TRUE" : "FALSE");
            case CELL_ERROR:
            case FORMULA_ERROR: {
                const std::uint8_t code = f.u8();
                if (auto text = error_code_text(code)) return set(col, *text);
                throw Error(unknown_error_code_message(row_, col, code));
            }
            case CELL_STRING:
            case FORMULA_STRING:
                return set(col, f.wide_string());
            case CELL_RICH_STRING:
                f.u8();  // formatting runs follow the text
                return set(col, f.wide_string());
            case CELL_SHARED_STRING: {
                const std::uint32_t index = f.u32();
                if (index >= strings_.size())
                    throw Error(missing_shared_text_message(row_, col, std::to_string(index)));
                return set(col, strings_.at(index));
            }
            default:
                return;
        }
    }

    SourceTable build(std::size_t header_row) { return builder_.build(header_row); }

  private:
    void set_number(std::uint32_t col, std::uint32_t style, double value) {
        // A style past the end of the list counts as a plain number, which also serves workbooks
        // without a styles part, where the list is empty.
        const NumberFormatKind kind =
            style < styles_.size() ? styles_[style] : NumberFormatKind::number;
        set(col, formatted_number_text(value, kind, date1904_));
    }
    void set(std::uint32_t col, std::string_view text) { builder_.set_cell(row_, col, text); }

    const SharedStrings& strings_;
    const std::vector<NumberFormatKind>& styles_;
    bool date1904_;
    SheetTableBuilder builder_;
    std::uint32_t row_ = 0;
};

}  // namespace

std::vector<SheetInfo> list_xlsb_sheets(ZipArchive& zip) {
    const std::string workbook_part = workbook_part_of(zip);
    return sheet_infos(zip, workbook_part, read_workbook(zip, workbook_part).sheets);
}

SourceTable read_xlsb(ZipArchive& zip, const ReadLimits& limits, const ReadChoices& choices) {
    zip.stop_on_cancel(limits.progress);
    const std::string workbook_part = workbook_part_of(zip);
    const WorkbookInfo info = read_workbook(zip, workbook_part);
    const std::optional<FirstSheetParts> parts =
        chosen_sheet_parts(zip, workbook_part, info.sheets, choices.sheet);
    if (!parts) return SourceTable{};
    // Both lists must be complete before the sheet is streamed, and they stay in this scope
    // because SheetReader refers to them.
    const std::vector<NumberFormatKind> styles =
        parts->styles ? read_styles(zip, *parts->styles) : std::vector<NumberFormatKind>{};
    const SharedStrings strings =
        read_shared_strings(zip, parts->shared_strings, limits.max_text_bytes);

    SheetReader sheet(strings, styles, info.date1904, limits);
    for_each_record(zip, parts->sheet,
                    [&](std::uint32_t type, Fields& f) { sheet.on_record(type, f); });
    return sheet.build(choices.header_row);
}

}  // namespace kestrune
