#pragma once
// Writes a zip package of uncompressed parts for the fuzz targets that fuzz
// the parts, not the zip; aborts on failure, since a run that cannot write its
// input tests nothing.
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrune::fuzz {

// `parts`: (name, bytes); the bytes must live until this returns.
inline void write_stored_package(
    const std::string& path, const std::vector<std::pair<const char*, std::string_view>>& parts) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        std::fprintf(stderr, "cannot create %s (libzip error %d)\n", path.c_str(), error);
        std::abort();
    }
    for (const auto& [name, bytes] : parts) {
        // libzip copies nothing: the buffer must live until zip_close, which it does.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        zip_int64_t index = source == nullptr ? -1 : zip_file_add(archive, name, source, 0);
        if (index < 0 || zip_set_file_compression(archive, index, ZIP_CM_STORE, 0) != 0) {
            std::fprintf(stderr, "cannot add %s: %s\n", name, zip_strerror(archive));
            std::abort();
        }
    }
    if (zip_close(archive) != 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), zip_strerror(archive));
        std::abort();
    }
}

}  // namespace kestrune::fuzz
