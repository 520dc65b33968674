#include "readers/io/zip_archive.hpp"

#include <zip.h>

#include <memory>
#include <vector>

#include "error.hpp"
#include "readers/refusals.hpp"
#include "text/ascii.hpp"

namespace kestrune {
namespace {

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

}  // namespace

ZipArchive::ZipArchive(const std::string& path, ZipLimits limits) : limits_(limits) {
    int error = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive_) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        std::string reason = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw Error(
            damaged_workbook_message("it cannot be opened as a zip package (" + reason + ")."));
    }
    const zip_int64_t entries = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        if (const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0))
            by_part_name_.emplace(part_key(name), static_cast<std::uint64_t>(i));
    }
}

std::int64_t ZipArchive::find(const std::string& name) const {
    const zip_int64_t exact = zip_name_locate(archive_, name.c_str(), 0);
    if (exact >= 0) return exact;
    auto it = by_part_name_.find(part_key(name));
    return it == by_part_name_.end() ? -1 : static_cast<std::int64_t>(it->second);
}

ZipArchive::~ZipArchive() { zip_discard(archive_); }

bool ZipArchive::has_entry(const std::string& name) const { return find(name) >= 0; }

void ZipArchive::stream_entry(const std::string& name,
                              const std::function<void(const char*, std::size_t)>& on_chunk) {
    const std::int64_t index = find(name);
    zip_stat_t st;
    zip_stat_init(&st);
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

    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0), &zip_fclose);
    if (!file) {
        throw Error("The workbook part " + name + " cannot be read (" +
                    zip_error_strerror(zip_get_error(archive_)) + ").");
    }
    std::vector<char> buffer(1 << 18);
    std::uint64_t entry_bytes = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
        if (n < 0) {
            throw Error(damaged_workbook_message(
                "its part " + name + " cannot be unpacked (" +
                zip_error_strerror(zip_file_get_error(file.get())) + ")."));
        }
        if (n == 0) break;
        entry_bytes += static_cast<std::uint64_t>(n);
        inflated_total_ += static_cast<std::uint64_t>(n);
        if (entry_bytes > limits_.max_entry_bytes) throw_too_large(name, limits_.max_entry_bytes);
        if (inflated_total_ > limits_.max_total_bytes) {
            throw Error("The workbook is too large to read: its parts unpack to more than " +
                        megabytes(limits_.max_total_bytes) +
                        ". The file may be damaged or a zip bomb.");
        }
        on_chunk(buffer.data(), static_cast<std::size_t>(n));
    }
}

}  // namespace kestrune
