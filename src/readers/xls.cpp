#include "readers/xls.hpp"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "error.hpp"
#include "readers/cell_text.hpp"
#include "readers/io/compound_file.hpp"
#include "readers/io/source_file.hpp"
#include "readers/refusals.hpp"
#include "readers/rk_number.hpp"
#include "readers/shared_strings.hpp"
#include "readers/sheet_builder.hpp"
#include "readers/sheet_choice.hpp"
#include "readers/xls_decryption.hpp"
#include "text/utf8.hpp"

namespace kestrune {
namespace {

// Record types. BIFF2 has its own numbers for most cell records; BIFF3 and
// later set the high byte.
enum : std::uint16_t {
    BOF2 = 0x0009,
    BOF3 = 0x0209,
    BOF4 = 0x0409,
    BOF = 0x0809,
    END_OF_FILE = 0x000A,
    FILEPASS = 0x002F,
    CODEPAGE = 0x0042,
    DATEMODE = 0x0022,
    FORMAT2 = 0x001E,  // BIFF2-3
    FORMAT = 0x041E,   // BIFF4 and later
    XF3 = 0x0243,
    XF4 = 0x0443,
    XF = 0x00E0,
    IXFE2 = 0x0044,
    BOUNDSHEET = 0x0085,
    SST = 0x00FC,
    CONTINUE = 0x003C,
    INTEGER2 = 0x0002,
    NUMBER2 = 0x0003,
    LABEL2 = 0x0004,
    BOOLERR2 = 0x0005,
    FORMULA2 = 0x0006,  // also the formula record of BIFF5 and BIFF8
    STRING2 = 0x0007,
    NUMBER = 0x0203,
    LABEL = 0x0204,
    BOOLERR = 0x0205,
    FORMULA3 = 0x0206,
    STRING = 0x0207,
    RK = 0x027E,
    FORMULA4 = 0x0406,
    MULRK = 0x00BD,
    RSTRING = 0x00D6,
    LABELSST = 0x00FD,
};

// The substream kinds a BOF record names.
enum : std::uint16_t {
    GLOBALS = 0x0005,
    WORKSHEET = 0x0010,
    CHART = 0x0020,
    MACRO_SHEET = 0x0040,
    BIFF4_WORKBOOK = 0x0100,
};

enum class Biff { v2, v3, v4, v5, v8 };

constexpr std::uint16_t DEFAULT_CODE_PAGE = 1252;
constexpr std::uint16_t UTF16_CODE_PAGE = 1200;

[[noreturn]] void refuse_damaged(const std::string& detail) {
    throw Error(damaged_workbook_message(detail));
}

// `where`: "inside a record", "before the end of its sheet", ...
[[noreturn]] void refuse_cut_short(const std::string& where = "inside a record") {
    refuse_damaged("the .xls workbook ends " + where +
                   ", so it was probably cut short while being copied or downloaded.");
}

// ---- records ----------------------------------------------------------------

struct Record {
    std::uint16_t type = 0;
    std::string_view data;
    std::size_t offset = 0;  // of the data in the stream

    void need(std::size_t bytes) const {
        if (data.size() < bytes)
            refuse_damaged("its .xls record 0x" + hex(type) + " is shorter than what it holds.");
    }
    std::uint8_t u8(std::size_t at) const {
        need(at + 1);
        return static_cast<std::uint8_t>(data[at]);
    }
    std::uint16_t u16(std::size_t at) const {
        need(at + 2);
        return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) |
                                          static_cast<unsigned char>(data[at + 1]) << 8);
    }
    std::uint32_t u32(std::size_t at) const {
        return u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
    }
    double f64(std::size_t at) const {
        need(at + 8);
        std::uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(data[at + i]);
        return std::bit_cast<double>(bits);
    }
    static std::string hex(std::uint16_t v) {
        static constexpr char DIGITS[] = "0123456789ABCDEF";
        std::string s(4, '0');
        for (int i = 3; i >= 0; --i, v >>= 4) s[i] = DIGITS[v & 0xF];
        return s;
    }
};

// Walks the records of a stream from `at`.
class RecordCursor {
  public:
    RecordCursor(std::string_view stream, std::size_t at) : stream_(stream), at_(at) {}

    // The next record, or nullopt at the end of the stream. A record that
    // runs past the end is refused: the file was cut short.
    std::optional<Record> next() {
        if (at_ >= stream_.size()) return std::nullopt;
        if (stream_.size() - at_ < 4) refuse_cut_short();
        Record r;
        r.type = static_cast<std::uint16_t>(static_cast<unsigned char>(stream_[at_]) |
                                            static_cast<unsigned char>(stream_[at_ + 1]) << 8);
        const std::size_t size =
            static_cast<unsigned char>(stream_[at_ + 2]) |
            static_cast<std::size_t>(static_cast<unsigned char>(stream_[at_ + 3])) << 8;
        if (stream_.size() - at_ - 4 < size) refuse_cut_short();
        r.offset = at_ + 4;
        r.data = stream_.substr(r.offset, size);
        at_ = r.offset + size;
        return r;
    }
    // The type of the record that next() gives, or 0 at the end.
    std::uint16_t peek_type() const {
        if (stream_.size() - at_ < 4 || at_ >= stream_.size()) return 0;
        return static_cast<std::uint16_t>(static_cast<unsigned char>(stream_[at_]) |
                                          static_cast<unsigned char>(stream_[at_ + 1]) << 8);
    }

  private:
    std::string_view stream_;
    std::size_t at_;
};

// ---- texts ------------------------------------------------------------------

// The data of a record and the CONTINUE records after it, read as one. A
// text's characters may go on in the next piece, which then begins with a
// byte saying how they are stored.
class ContinuedData {
  public:
    void add(std::string_view piece) { pieces_.push_back(piece); }

    bool at_end() {
        while (piece_ < pieces_.size() && at_ == pieces_[piece_].size()) next_piece();
        return piece_ >= pieces_.size();
    }
    std::uint8_t u8() {
        if (at_end()) refuse_damaged("its .xls shared texts are cut short.");
        return static_cast<std::uint8_t>(pieces_[piece_][at_++]);
    }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | u8() << 8); }
    std::uint32_t u32() { return u16() | static_cast<std::uint32_t>(u16()) << 16; }
    void skip(std::uint64_t bytes) {
        while (bytes > 0) {
            if (at_end()) refuse_damaged("its .xls shared texts are cut short.");
            const std::size_t n = static_cast<std::size_t>(
                std::min<std::uint64_t>(bytes, pieces_[piece_].size() - at_));
            at_ += n;
            bytes -= n;
        }
    }
    // `count` characters, one byte each (Latin-1) or two (UTF-16), as UTF-8.
    void characters(std::size_t count, bool two_bytes, std::string& out) {
        std::u16string units;
        units.reserve(std::min<std::size_t>(count, 8224));
        while (units.size() < count) {
            if (at_ == current().size()) {
                next_piece();
                if (piece_ >= pieces_.size())
                    refuse_damaged("its .xls shared texts are cut short.");
                two_bytes = u8() & 0x01;
            }
            const std::string_view p = current();
            if (two_bytes) {
                for (; units.size() < count && at_ + 1 < p.size(); at_ += 2)
                    units.push_back(
                        static_cast<char16_t>(static_cast<unsigned char>(p[at_]) |
                                              static_cast<unsigned char>(p[at_ + 1]) << 8));
                // A stray byte at a piece's end is no character; skip it.
                if (units.size() < count && at_ + 1 == p.size()) ++at_;
            } else {
                for (; units.size() < count && at_ < p.size(); ++at_)
                    units.push_back(static_cast<unsigned char>(p[at_]));
            }
        }
        text::append_utf16(out, units);
    }

  private:
    std::string_view current() const { return pieces_[piece_]; }
    void next_piece() {
        ++piece_;
        at_ = 0;
    }
    std::vector<std::string_view> pieces_;
    std::size_t piece_ = 0;
    std::size_t at_ = 0;
};

// A BIFF8 text: character count, flags, then (for shared texts, `rich`) the
// counts of formatting runs and phonetic data that follow the characters and
// are left out.
std::string read_unicode_text(ContinuedData& in, bool rich = false) {
    const std::size_t count = in.u16();
    const std::uint8_t flags = in.u8();
    std::uint16_t runs = 0;
    std::uint32_t phonetic = 0;
    if (rich && (flags & 0x08)) runs = in.u16();
    if (rich && (flags & 0x04)) phonetic = in.u32();
    std::string out;
    in.characters(count, flags & 0x01, out);
    in.skip(std::uint64_t{runs} * 4 + phonetic);
    return out;
}

// Texts of BIFF2-7, stored in the workbook's code page.
class CodePageText {
  public:
    void set_code_page(std::uint16_t code_page) { code_page_ = code_page; }

    std::string convert(std::string_view bytes) {
        if (code_page_ != UTF16_CODE_PAGE &&
            std::none_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; }))
            return std::string(bytes);
        open();
        std::string out;
        out.resize(bytes.size() * 4 + 4);
        char* in = const_cast<char*>(bytes.data());
        std::size_t in_left = bytes.size();
        char* to = out.data();
        std::size_t to_left = out.size();
        iconv(cd_.get(), nullptr, nullptr, nullptr, nullptr);
        while (in_left > 0) {
            if (iconv(cd_.get(), &in, &in_left, &to, &to_left) != static_cast<std::size_t>(-1))
                break;
            // A byte the code page does not define: the replacement character.
            if (errno != EILSEQ && errno != EINVAL) break;
            ++in;
            --in_left;
            if (to_left < 3) break;
            std::memcpy(to, "\xEF\xBF\xBD", 3);
            to += 3;
            to_left -= 3;
        }
        out.resize(out.size() - to_left);
        return out;
    }

  private:
    std::string iconv_name() const {
        switch (code_page_) {
            case 367:
                return "ASCII";
            case 10000:
            case 32768:
                return "MACINTOSH";
            case 32769:
                return "CP1252";
            case UTF16_CODE_PAGE:
                return "UTF-16LE";
            default:
                return "CP" + std::to_string(code_page_);
        }
    }
    void open() {
        if (cd_ && opened_for_ == code_page_) return;
        iconv_t cd = iconv_open("UTF-8", iconv_name().c_str());
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw Error(xls_refusal("The .xls workbook stores its texts in code page " +
                                    std::to_string(code_page_) +
                                    ", which this program cannot convert."));
        cd_.reset(cd);
        opened_for_ = code_page_;
    }
    struct Closer {
        void operator()(iconv_t cd) const { iconv_close(cd); }
    };
    std::uint16_t code_page_ = DEFAULT_CODE_PAGE;
    std::uint16_t opened_for_ = 0;
    std::unique_ptr<std::remove_pointer_t<iconv_t>, Closer> cd_;
};

// ---- the workbook -----------------------------------------------------------

struct SheetEntry {
    std::uint32_t offset;
    std::uint8_t type;  // 0 worksheet, 1 macro sheet, 2 chart, 6 module
    bool hidden;
    std::string name;
};

class XlsReader {
  public:
    XlsReader(std::string stream, const ReadLimits& limits)
        : stream_(std::move(stream)), builder_(limits), strings_(limits.max_text_bytes) {}

    // The sheet `choices` names (the first worksheet when none), from its header row.
    SourceTable read(const ReadChoices& choices) {
        RecordCursor cursor(stream_, 0);
        if (open(cursor)) {
            read_globals(cursor);
            read_sheet_at(choices.sheet.empty() ? first_worksheet()
                                                : chosen_worksheet(choices.sheet));
        } else {
            chosen_sheet_index({}, choices.sheet);  // a sheet of its own has no name
            read_sheet(cursor);
        }
        return builder_.build(choices.header_row);
    }

    // The workbook's sheets; none for an Excel 2.x-4.0 file, which is one sheet.
    std::vector<SheetInfo> list() {
        RecordCursor cursor(stream_, 0);
        if (!open(cursor)) return {};
        read_globals(cursor);
        return sheet_list();
    }

  private:
    // Reads the stream's BOF: true for a workbook (BIFF5 and 8), whose
    // globals follow; false for an Excel 2.x-4.0 worksheet, whose cells do.
    bool open(RecordCursor& cursor) {
        const std::optional<Record> bof = cursor.next();
        if (!bof) refuse_damaged("its .xls workbook stream is empty.");
        biff_ = version_of(*bof);
        const std::uint16_t kind = bof->u16(2);
        if (biff_ < Biff::v5) {
            // Excel 2.x-4.0 keep one sheet per file, its formats inside it.
            if (kind == BIFF4_WORKBOOK)
                throw Error(xls_refusal(
                    "This is an Excel 4.0 workbook of bound sheets, which this program does not "
                    "read."));
            if (kind != WORKSHEET) refuse_no_worksheet();
            return false;
        }
        if (kind != GLOBALS)
            refuse_damaged("its .xls workbook stream does not begin with the workbook.");
        return true;
    }

    std::vector<SheetInfo> sheet_list() const {
        std::vector<SheetInfo> out;
        for (const SheetEntry& s : sheets_)
            out.push_back(
                {s.name, s.type == 0 ? SheetKind::worksheet : SheetKind::chart, s.hidden});
        return out;
    }

    // A BOUNDSHEET record's name: a byte count, then (BIFF8) a flag for
    // two-byte characters, then the characters.
    std::string sheet_name(const Record& r) {
        if (biff_ != Biff::v8) return byte_text(r, r.u8(6), 7);
        ContinuedData in;
        in.add(r.data.substr(std::min<std::size_t>(6, r.data.size())));
        const std::size_t count = in.u8();
        const std::uint8_t flags = in.u8();
        std::string out;
        in.characters(count, flags & 0x01, out);
        return out;
    }

    static Biff version_of(const Record& bof) {
        switch (bof.type) {
            case BOF2:
                return Biff::v2;
            case BOF3:
                return Biff::v3;
            case BOF4:
                return Biff::v4;
            case BOF:
                return bof.u16(0) == 0x0500 ? Biff::v5 : Biff::v8;
            default:
                refuse_damaged("its .xls workbook stream does not begin with a BOF record.");
        }
    }

    [[noreturn]] static void refuse_no_worksheet() {
        throw Error(
            "The .xls workbook holds no worksheet (only charts or macros), so it has no table to "
            "read.");
    }

    void read_globals(RecordCursor& cursor) {
        while (std::optional<Record> r = cursor.next()) {
            switch (r->type) {
                case END_OF_FILE:
                    return;
                case FILEPASS:
                    decrypt_after(*r);
                    break;
                case SST:
                    read_shared_strings(*r, cursor);
                    break;
                case BOUNDSHEET:
                    sheets_.push_back(
                        {r->u32(0), r->u8(5), (r->u8(4) & 0x03) != 0, sheet_name(*r)});
                    break;
                default:
                    read_style_record(*r);
                    break;
            }
        }
        refuse_cut_short("before the end of its workbook records");
    }

    // Records shared by the workbook globals and the BIFF2-4 worksheets.
    void read_style_record(const Record& r) {
        switch (r.type) {
            case CODEPAGE:
                code_page_ = r.u16(0);
                text_.set_code_page(code_page_);
                break;
            case DATEMODE:
                date1904_ = r.u16(0) != 0;
                break;
            case FORMAT2:
            case FORMAT:
                read_format(r);
                break;
            case XF3:
            case XF4:
                xf_formats_.push_back(r.u8(1));
                break;
            case XF:
                xf_formats_.push_back(r.u16(2));
                break;
            default:
                break;
        }
    }

    void read_format(const Record& r) {
        std::string code;
        if (biff_ == Biff::v8) {
            ContinuedData in;
            in.add(r.data.substr(std::min<std::size_t>(2, r.data.size())));
            code = read_unicode_text(in);
        } else {
            // BIFF4 puts two unused bytes first and BIFF5 the format's id.
            const std::size_t at = biff_ >= Biff::v4 ? 2 : 0;
            code = byte_text(r, r.u8(at), at + 1);
        }
        const NumberFormatKind kind = number_format_kind(code);
        if (biff_ >= Biff::v5)
            custom_formats_[r.u16(0)] = kind;
        else
            ordered_formats_.push_back(kind);  // BIFF2-4 number formats by their order
    }

    void decrypt_after(const Record& filepass) {
        if (biff_ != Biff::v8) throw Error(PASSWORD_PROTECTED_MESSAGE);
        std::optional<XlsDecryption> decryption =
            XlsDecryption::with_default_password(filepass.data);
        if (!decryption) throw Error(PASSWORD_PROTECTED_MESSAGE);
        // Everything after FILEPASS is encrypted but the record headers, a few
        // records read before the password is known, and the stream offsets
        // of the sheets.
        RecordCursor rest(stream_, filepass.offset + filepass.data.size());
        while (true) {
            std::optional<Record> r;
            try {
                r = rest.next();
            } catch (const Error&) {
                break;  // the reading proper finds and refuses the damage
            }
            if (!r) break;
            std::size_t skip = 0;
            switch (r->type) {
                case BOF:
                case FILEPASS:
                case 0x0194:  // USREXCL
                case 0x0195:  // FILELOCK
                case 0x00E1:  // INTERFACEHDR
                case 0x0196:  // RRDINFO
                case 0x0138:  // RRDHEAD
                    continue;
                case BOUNDSHEET:
                    skip = 4;
                    break;
                default:
                    break;
            }
            if (r->data.size() <= skip) continue;
            auto* data = reinterpret_cast<unsigned char*>(stream_.data() + r->offset + skip);
            decryption->decrypt(r->offset + skip, data, r->data.size() - skip);
        }
    }

    void read_shared_strings(const Record& sst, RecordCursor& cursor) {
        ContinuedData in;
        in.add(sst.data);
        while (cursor.peek_type() == CONTINUE) in.add(cursor.next()->data);
        in.skip(4);  // the count of references
        const std::uint32_t declared = in.u32();
        // The count is the file's word; what the records hold decides.
        for (std::uint32_t i = 0; i < declared && !in.at_end(); ++i)
            strings_.add(read_unicode_text(in, true));
    }

    // Whether the sheet list's entry `s` begins a worksheet; refuses an
    // entry that points nowhere.
    bool begins_worksheet(const SheetEntry& s) const {
        if (s.offset >= stream_.size())
            refuse_damaged("its .xls sheet list points past the end of the workbook.");
        RecordCursor at(stream_, s.offset);
        const std::optional<Record> bof = at.next();
        if (!bof || bof->type != BOF)
            refuse_damaged("its .xls sheet list points where no sheet begins.");
        return bof->u16(2) == WORKSHEET;
    }

    std::uint32_t first_worksheet() const {
        for (const SheetEntry& s : sheets_)
            if (s.type == 0 && begins_worksheet(s)) return s.offset;
        refuse_no_worksheet();
    }

    std::uint32_t chosen_worksheet(const std::string& name) const {
        const SheetEntry& s = sheets_[chosen_sheet_index(sheet_list(), name)];
        if (!begins_worksheet(s)) refuse_no_worksheet();
        return s.offset;
    }

    void read_sheet_at(std::uint32_t offset) {
        RecordCursor cursor(stream_, offset);
        cursor.next();  // the sheet's BOF, checked by begins_worksheet
        read_sheet(cursor);
    }

    // The cells of a sheet up to its EOF; charts inside it have BOF and EOF
    // records of their own.
    void read_sheet(RecordCursor& cursor) {
        int depth = 1;
        while (std::optional<Record> r = cursor.next()) {
            if (r->type == BOF || r->type == BOF2 || r->type == BOF3 || r->type == BOF4) {
                ++depth;
            } else if (r->type == END_OF_FILE) {
                if (--depth == 0) return;
            } else if (depth == 1) {
                read_sheet_record(*r, cursor);
            }
        }
        refuse_cut_short("before the end of its first worksheet");
    }

    void read_sheet_record(const Record& r, RecordCursor& cursor) {
        if (biff_ == Biff::v2) return read_biff2_record(r, cursor);
        switch (r.type) {
            case NUMBER:
                return set_number(r.u16(0), r.u16(2), r.u16(4), r.f64(6));
            case RK:
                return set_number(r.u16(0), r.u16(2), r.u16(4), rk_number(r.u32(6)));
            case MULRK: {
                r.need(6);
                const std::uint16_t row = r.u16(0);
                const std::uint16_t first = r.u16(2);
                const std::size_t count = (r.data.size() - 4) / 6;
                for (std::size_t i = 0; i < count; ++i)
                    set_number(row, first + i, r.u16(4 + 6 * i), rk_number(r.u32(6 + 6 * i)));
                return;
            }
            case LABEL:
            case RSTRING:
                return set_text(r.u16(0), r.u16(2), label_text(r, 6));
            case LABELSST: {
                const std::uint32_t index = r.u32(6);
                if (index >= strings_.size())
                    throw Error(
                        missing_shared_text_message(r.u16(0), r.u16(2), std::to_string(index)));
                return set_text(r.u16(0), r.u16(2), strings_.at(index));
            }
            case BOOLERR:
                return set_bool_or_error(r.u16(0), r.u16(2), r.u8(6), r.u8(7));
            case FORMULA2:
            case FORMULA3:
            case FORMULA4:
                return set_formula(r, r.u16(0), r.u16(2), r.u16(4), 6, cursor);
            default:
                if (biff_ < Biff::v5) read_style_record(r);
                return;
        }
    }

    void read_biff2_record(const Record& r, RecordCursor& cursor) {
        // Cells give row, column and three bytes of attributes: the number
        // format's index is in the second.
        switch (r.type) {
            case INTEGER2:
                return set_biff2_number(r, r.u16(7));
            case NUMBER2:
                return set_biff2_number(r, r.f64(7));
            case LABEL2:
                return set_text(r.u16(0), r.u16(2), byte_text(r, r.u8(7), 8));
            case BOOLERR2:
                return set_bool_or_error(r.u16(0), r.u16(2), r.u8(7), r.u8(8));
            case FORMULA2:
                return set_formula(r, r.u16(0), r.u16(2), 0, 7, cursor);
            default:
                return read_style_record(r);
        }
    }

    void set_biff2_number(const Record& r, double value) {
        set_text(r.u16(0), r.u16(2),
                 formatted_number_text(value, ordered_format_kind(r.u8(5) & 0x3F), date1904_));
    }

    // The text of LABEL-like records whose text starts at `at`.
    std::string label_text(const Record& r, std::size_t at) {
        if (biff_ == Biff::v8) {
            ContinuedData in;
            in.add(r.data.substr(std::min(at, r.data.size())));
            return read_unicode_text(in);
        }
        return byte_text(r, r.u16(at), at + 2);
    }

    // `count` bytes of code-page text at `from`.
    std::string byte_text(const Record& r, std::size_t count, std::size_t from) {
        r.need(from + count);
        return text_.convert(r.data.substr(from, count));
    }

    void set_formula(const Record& r, std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                     std::size_t result_at, RecordCursor& cursor) {
        r.need(result_at + 8);
        if (r.u16(result_at + 6) != 0xFFFF) {
            if (biff_ == Biff::v2) return set_biff2_number(r, r.f64(result_at));
            return set_number(row, col, xf, r.f64(result_at));
        }
        switch (r.u8(result_at)) {
            case 0:  // text, in the STRING record that follows
                return set_text(row, col, formula_string(cursor));
            case 1:
                return set_text(row, col, r.u8(result_at + 2) ? "TRUE" : "FALSE");
            case 2:
                return set_text(row, col, error_text(row, col, r.u8(result_at + 2)));
            default:
                return;  // an empty text
        }
    }

    // The text result of a formula: the STRING record after the formula and
    // the records that belong to it (shared formulas, arrays, tables).
    std::string formula_string(RecordCursor& cursor) {
        for (int i = 0; i < 4; ++i) {
            const std::uint16_t type = cursor.peek_type();
            if (type == STRING || type == STRING2) {
                const Record s = *cursor.next();
                if (biff_ == Biff::v2) return byte_text(s, s.u8(0), 1);
                if (biff_ != Biff::v8) return byte_text(s, s.u16(0), 2);
                ContinuedData in;
                in.add(s.data);
                while (cursor.peek_type() == CONTINUE) in.add(cursor.next()->data);
                return read_unicode_text(in);
            }
            if (type != 0x04BC && type != 0x0221 && type != 0x0236) break;  // SHRFMLA, ARRAY, TABLE
            cursor.next();
        }
        return {};  // no text saved: an empty result
    }

    void set_bool_or_error(std::uint16_t row, std::uint16_t col, std::uint8_t value,
                           std::uint8_t is_error) {
        if (is_error)
            set_text(row, col, error_text(row, col, value));
        else
            set_text(row, col, value ? "TRUE" : "FALSE");
    }

    static std::string error_text(std::uint16_t row, std::uint16_t col, std::uint8_t code) {
        if (auto text = error_code_text(code)) return std::string(*text);
        throw Error(unknown_error_code_message(row, col, code));
    }

    void set_number(std::uint32_t row, std::size_t col, std::uint16_t xf, double value) {
        set_text(row, col, formatted_number_text(value, format_kind(xf), date1904_));
    }

    NumberFormatKind format_kind(std::uint16_t xf) const {
        if (xf >= xf_formats_.size()) return NumberFormatKind::number;
        const std::uint16_t format = xf_formats_[xf];
        if (biff_ < Biff::v5) return ordered_format_kind(format);
        if (auto it = custom_formats_.find(format); it != custom_formats_.end()) return it->second;
        return builtin_number_format_kind(format);
    }

    NumberFormatKind ordered_format_kind(std::size_t index) const {
        return index < ordered_formats_.size() ? ordered_formats_[index] : NumberFormatKind::number;
    }

    void set_text(std::uint32_t row, std::size_t col, std::string_view text) {
        builder_.set_cell(row, col, text);
    }

    std::string stream_;
    SheetTableBuilder builder_;
    Biff biff_ = Biff::v8;
    std::uint16_t code_page_ = DEFAULT_CODE_PAGE;
    CodePageText text_;
    bool date1904_ = false;
    std::vector<std::uint16_t> xf_formats_;
    std::unordered_map<std::uint16_t, NumberFormatKind> custom_formats_;
    std::vector<NumberFormatKind> ordered_formats_;
    SharedStrings strings_;
    std::vector<SheetEntry> sheets_;
};

constexpr std::string_view COMPOUND_FILE_SIGNATURE = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// The workbook stream of a compound file: "Workbook" (BIFF8) or "Book" (BIFF5).
std::string workbook_stream(std::string_view bytes) {
    const CompoundFile file(bytes);
    if (file.has_entry("EncryptionInfo") || file.has_entry("EncryptedPackage"))
        throw Error(PASSWORD_PROTECTED_MESSAGE);
    for (std::string_view name : {"Workbook", "Book"}) {
        if (std::optional<std::string> s = file.stream(name)) return std::move(*s);
    }
    throw Error(OTHER_OFFICE_DOCUMENT_MESSAGE);
}

}  // namespace

namespace {

std::string stream_of(std::string_view bytes) {
    return bytes.starts_with(COMPOUND_FILE_SIGNATURE) ? workbook_stream(bytes) : std::string(bytes);
}

}  // namespace

SourceTable read_xls_bytes(std::string_view bytes, const ReadLimits& limits,
                           const ReadChoices& choices) {
    return XlsReader(stream_of(bytes), limits).read(choices);
}

SourceTable read_xls(const std::string& path, const ReadLimits& limits,
                     const ReadChoices& choices) {
    return read_xls_bytes(read_file_bytes(path), limits, choices);
}

std::vector<SheetInfo> list_xls_sheets(const std::string& path, const ReadLimits& limits) {
    return XlsReader(stream_of(read_file_bytes(path)), limits).list();
}

}  // namespace kestrune
