/*
 * Opens a zip package through libzip and streams its entries to a callback, refusing damaged,
 * password-protected or oversized ones with messages meant for users. The constructor indexes
 * every named entry under a folded key, and both lookup and streaming go through `find`, which
 * relies on that index. Streaming takes one of two routes: deflated entries are fetched still
 * packed and inflated here, and the rest are decoded by libzip. Both routes end in the same
 * `deliver` step, which checks for cancel and enforces the size caps. The count of inflated bytes
 * belongs to the object, so it grows across calls.
 */
#include "readers/io/zip_archive.hpp"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "readers/refusals.hpp"
#include "text/ascii.hpp"
#include "work_progress.hpp"

namespace kestrune {
namespace {

// Whole megabytes, rounded down: a limit of 4 << 30 bytes reads "4096 MB". Below 1 << 20 the shift
// would give "0 MB", so the exact byte count is shown instead.
std::string megabytes(std::uint64_t bytes) {
    if (bytes < (1 << 20)) return std::to_string(bytes) + " bytes";
    return std::to_string(bytes >> 20) + " MB";
}

[[noreturn]] void throw_too_large(const std::string& name, std::uint64_t limit) {
    throw Error("The workbook is too large to read: its part " + name + " unpacks to more than " +
                megabytes(limit) + ". The file may be damaged or a zip bomb.");
}

// "xl\SharedStrings.xml" -> "xl/sharedstrings.xml".
std::string part_key(std::string_view name) {
    std::string key = text::ascii_lower(name);
    for (char& c : key)
        if (c == '\\') c = '/';
    return key;
}

// What libzip found, in our words: its own texts ("Not a zip archive",
// "No such file" for a file that is there) are for programmers.
std::string zip_fault_words(int code) {
    // Codes come from libzip, and also from `stream_entry`, which passes a few itself so that its
    // own inflating reports damage in the same words.
    switch (code) {
        case ZIP_ER_NOZIP:
            return "the list of its contents that ends a zip package is missing, as when a file "
                   "is cut short";
        case ZIP_ER_INCONS:
            return "the list of its contents does not match the parts it holds";
        case ZIP_ER_MULTIDISK:
            return "it is one piece of a zip package split over several files";
        case ZIP_ER_SEEK:
        case ZIP_ER_READ:
        case ZIP_ER_TELL:
        case ZIP_ER_OPEN:
        case ZIP_ER_NOENT:
        case ZIP_ER_INVAL:
            return "its contents could not be read where the package says they are";
        case ZIP_ER_CRC:
            return "a part's checksum does not match its data";
        case ZIP_ER_EOF:
            return "it ends in the middle of a part";
        case ZIP_ER_ZLIB:
        case ZIP_ER_COMPRESSED_DATA:
            return "a part's compressed data is damaged";
        case ZIP_ER_COMPNOTSUPP:
            return "a part is compressed in a way this program cannot unpack";
        case ZIP_ER_MEMORY:
            return "there was not enough memory to open it";
        default:
            return "its zip structure is damaged";
    }
}

[[noreturn]] void throw_damaged_part(const std::string& name, const std::string& reason) {
    throw Error(
        damaged_workbook_message("its part " + name + " cannot be unpacked (" + reason + ")."));
}

}  // namespace

ZipArchive::ZipArchive(const std::string& path, ZipLimits limits) : limits_(limits) {
    int error = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive_) {
        if (error == ZIP_ER_ENCRNOTSUPP || error == ZIP_ER_NOPASSWD || error == ZIP_ER_WRONGPASSWD)
            throw Error(PASSWORD_PROTECTED_MESSAGE);
        throw Error(damaged_workbook_message("it cannot be opened as a zip package (" +
                                             zip_fault_words(error) + ")."));
    }
    try {
        index_part_names();
    } catch (...) {
        // A constructor that throws never gets its destructor run, so the handle must be released
        // here.
        zip_discard(archive_);
        throw;
    }
}

// Names as the package's readers look them up (any case, either slash). Two
// entries of one name are refused: which one a reader takes is up to the
// reader, so two programs could see two different workbooks in one file.
void ZipArchive::index_part_names() {
    const zip_int64_t entries = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
        // A nameless entry is left out of the map, yet `i` still advances, so the stored numbers
        // remain libzip's own entry indexes.
        if (!name) continue;
        // `emplace` keeps the first entry and reports false for a taken key: "xl/A.xml" and
        // "XL\a.xml" both fold to "xl/a.xml", so the second is refused.
        if (!by_part_name_.emplace(part_key(name), static_cast<std::uint64_t>(i)).second) {
            throw Error(damaged_workbook_message("it holds two parts named " +
                                                 std::string(name).substr(0, 200) + "."));
        }
    }
}

std::int64_t ZipArchive::find(const std::string& name) const {
    // The exact spelling is tried first, then the folded key. As no two names share a folded key,
    // both routes lead to the same entry.
    const zip_int64_t exact = zip_name_locate(archive_, name.c_str(), 0);
    if (exact >= 0) return exact;
    auto it = by_part_name_.find(part_key(name));
    return it == by_part_name_.end() ? -1 : static_cast<std::int64_t>(it->second);
}

// Discarding closes the archive without writing anything back, which suits one opened read-only.
ZipArchive::~ZipArchive() { zip_discard(archive_); }

bool ZipArchive::has_entry(const std::string& name) const { return find(name) >= 0; }

void ZipArchive::stream_entry(const std::string& name,
                              const std::function<void(const char*, std::size_t)>& on_chunk) {
    const std::int64_t index = find(name);
    zip_stat_t st;
    zip_stat_init(&st);
    // The index is tested first because -1 cast to unsigned would become a huge entry number.
    if (index < 0 || zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        throw Error(damaged_workbook_message("its part " + name + " is missing."));
    // The declared size can lie, so it only refuses early; the bytes actually
    // inflated are counted below.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limits_.max_entry_bytes)
        throw_too_large(name, limits_.max_entry_bytes);
    // The zip's own password protection: the same to the user as a workbook
    // with an open password.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        throw Error(PASSWORD_PROTECTED_MESSAGE);

    // Deflated parts, nearly all of them, inflate with ISA-L: several times
    // zlib's speed, which is most of what reading a big sheet costs.
    const bool deflated = (st.valid & ZIP_STAT_COMP_METHOD) && (st.valid & ZIP_STAT_CRC) &&
                          st.comp_method == ZIP_CM_DEFLATE;
    // ZIP_FL_COMPRESSED yields the packed bytes as stored, without libzip's decoding or checksum
    // test. The smart pointer closes the entry even when a limit, a cancel or `on_chunk` throws.
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen_index(archive_, static_cast<zip_uint64_t>(index),
                        deflated ? ZIP_FL_COMPRESSED : 0), &zip_fclose);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(archive_));
        if (code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD)
            throw Error(PASSWORD_PROTECTED_MESSAGE);
        throw_damaged_part(name, zip_fault_words(code));
    }
    std::uint64_t entry_bytes = 0;
    // Both counts are raised and tested before the callback, so a piece that crosses a cap is
    // never handed on. `inflated_total_` is not reset between calls: with the default 8 GB total,
    // a 3 GB part streamed repeatedly is refused during its third pass.
    auto deliver = [&](const char* data, std::size_t n) {
        if (progress_) progress_->check();
        entry_bytes += n;
        inflated_total_ += n;
        if (entry_bytes > limits_.max_entry_bytes) throw_too_large(name, limits_.max_entry_bytes);
        if (inflated_total_ > limits_.max_total_bytes) {
            throw Error("The workbook is too large to read: its parts unpack to more than " +
                        megabytes(limits_.max_total_bytes) +
                        ". The file may be damaged or a zip bomb.");
        }
        on_chunk(data, n);
    };
    // Returns 0 at the end of the entry; a negative count from libzip becomes an exception.
    auto read = [&](char* into, std::size_t size) {
        const zip_int64_t n = zip_fread(file.get(), into, size);
        if (n < 0)
            throw_damaged_part(name,
                               zip_fault_words(zip_error_code_zip(zip_file_get_error(file.get()))));
        return static_cast<std::size_t>(n);
    };
    std::vector<char> buffer(1 << 18);
    if (!deflated) {
        while (const std::size_t n = read(buffer.data(), buffer.size())) deliver(buffer.data(), n);
        return;
    }

    std::vector<char> packed(1 << 16);
    // On the heap because ISA-L's state is large: it holds decoding tables and the window of
    // earlier output.
    auto state = std::make_unique<inflate_state>();
    isal_inflate_init(state.get());
    // Zip entries hold bare deflate data, with no gzip or zlib header or trailer to parse.
    state->crc_flag = ISAL_DEFLATE;
    std::uint32_t crc = 0;
    bool input_ended = false;
    // Runs until the last block is finished, not until input runs out, since output can still be
    // pending after the final read.
    while (state->block_state != ISAL_BLOCK_FINISH) {
        // Refilled only once fully consumed: `next_in` points into `packed`, so an earlier read
        // would overwrite bytes not yet inflated.
        if (state->avail_in == 0 && !input_ended) {
            const std::size_t n = read(packed.data(), packed.size());
            input_ended = n == 0;
            state->next_in = reinterpret_cast<std::uint8_t*>(packed.data());
            state->avail_in = static_cast<std::uint32_t>(n);
        }
        // The same buffer is reused each round; the earlier bytes that deflate refers back to are
        // kept in `state`.
        state->next_out = reinterpret_cast<std::uint8_t*>(buffer.data());
        state->avail_out = static_cast<std::uint32_t>(buffer.size());
        const std::uint32_t avail_in = state->avail_in;
        if (isal_inflate(state.get()) != ISAL_DECOMP_OK)
            throw_damaged_part(name, zip_fault_words(ZIP_ER_COMPRESSED_DATA));
        // Space used is what was produced: 262144 with 62144 left means 200000 bytes. It can be 0,
        // as for an empty part, so `on_chunk` must accept an empty piece.
        const std::size_t out = buffer.size() - state->avail_out;
        // No step forward: the data ends before its last block.
        if (out == 0 && state->avail_in == avail_in && state->block_state != ISAL_BLOCK_FINISH)
            throw_damaged_part(name, zip_fault_words(ZIP_ER_EOF));
        // The checksum runs across pieces and can only be compared after the last one. By then the
        // callback has seen all the data, so callers must not rely on it until `stream_entry`
        // returns.
        crc = crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(buffer.data()), out);
        deliver(buffer.data(), out);
    }
    // Decoded here rather than by libzip, so its check is made here too.
    if (crc != st.crc) throw_damaged_part(name, zip_fault_words(ZIP_ER_CRC));
}

}  // namespace kestrune
