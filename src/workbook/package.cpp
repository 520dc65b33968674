#include "workbook/package.hpp"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "error.hpp"
#include "workbook/atomic_save.hpp"

namespace kestrune::workbook_detail {

namespace {

std::string reason_of(zip_error_t* error) {
    if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
        return failure_reason(zip_error_code_system(error));
    return std::string(zip_error_strerror(error)) + ".";
}

}  // namespace

// One part, and the state of libzip reading it.
struct Package::Part {
    std::string name;
    PartWriter writer;
    zip_uint64_t size = 0;  // as measured
    std::time_t modified;

    PieceWriter pieces;
    std::string piece;
    std::size_t read_at = 0;  // in piece
    zip_uint64_t produced = 0;
    bool last_piece = false;

    zip_error_t error;
    std::exception_ptr failure;  // what a writer threw while libzip read

    Part(std::string n, PartWriter w, std::time_t m)
        : name(std::move(n)), writer(std::move(w)), modified(m) {
        zip_error_init(&error);
    }
    ~Part() { zip_error_fini(&error); }
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    zip_int64_t fail(int zip_code) {
        zip_error_set(&error, zip_code, 0);
        return -1;
    }

    // Copies up to `len` bytes of the part into `data`, generating pieces as
    // they are needed.
    zip_int64_t read(void* data, zip_uint64_t len) {
        auto* to = static_cast<char*>(data);
        zip_uint64_t copied = 0;
        while (copied < len) {
            if (read_at == piece.size()) {
                if (last_piece) break;
                piece.clear();
                read_at = 0;
                last_piece = !pieces(piece);
                produced += piece.size();
                if (produced > size || (last_piece && produced != size))
                    throw std::logic_error("the part " + name +
                                           " came out different from its measure");
                continue;
            }
            const std::size_t n = static_cast<std::size_t>(
                std::min<zip_uint64_t>(len - copied, piece.size() - read_at));
            std::memcpy(to + copied, piece.data() + read_at, n);
            read_at += n;
            copied += n;
        }
        return static_cast<zip_int64_t>(copied);
    }

    // libzip's source callback: exceptions must not cross it, so a writer's
    // error is kept and rethrown once zip_close has given up.
    static zip_int64_t callback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        Part& part = *static_cast<Part*>(user);
        try {
            switch (cmd) {
                case ZIP_SOURCE_OPEN:
                    part.pieces = part.writer();
                    part.piece.clear();
                    part.piece.reserve(PIECE_SIZE + PIECE_SIZE / 4);
                    part.read_at = 0;
                    part.produced = 0;
                    part.last_piece = false;
                    return 0;
                case ZIP_SOURCE_READ:
                    return part.read(data, len);
                case ZIP_SOURCE_CLOSE:
                    part.pieces = nullptr;
                    std::string().swap(part.piece);
                    return 0;
                case ZIP_SOURCE_STAT: {
                    if (len < sizeof(zip_stat_t)) return part.fail(ZIP_ER_INVAL);
                    auto* st = static_cast<zip_stat_t*>(data);
                    zip_stat_init(st);
                    // A known size keeps libzip from writing a ZIP64 local
                    // header, which Excel refuses to open.
                    st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
                    st->size = part.size;
                    st->mtime = part.modified;
                    return sizeof(zip_stat_t);
                }
                case ZIP_SOURCE_ERROR:
                    return zip_error_to_data(&part.error, data, len);
                case ZIP_SOURCE_FREE:
                    return 0;
                case ZIP_SOURCE_SUPPORTS:
                    return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                          ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                          ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
                default:
                    return part.fail(ZIP_ER_OPNOTSUPP);
            }
        } catch (...) {
            part.failure = std::current_exception();
            return part.fail(ZIP_ER_INTERNAL);
        }
    }
};

Package::Package(const std::string& path, std::time_t modified) : modified_(modified) {
    int code = 0;
    errno = 0;
    archive_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive_) {
        const int err = errno;
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string reason = err != 0 ? failure_reason(err) : reason_of(&error);
        zip_error_fini(&error);
        throw Error("The workbook could not be created: " + reason);
    }
}

Package::~Package() {
    if (archive_) zip_discard(archive_);
}

void Package::add(const std::string& name, PartWriter writer) {
    auto part = std::make_unique<Part>(name, std::move(writer), modified_);
    {
        PieceWriter pieces = part->writer();
        std::string piece;
        bool more = true;
        while (more) {
            piece.clear();
            more = pieces(piece);
            part->size += piece.size();
        }
    }
    zip_source_t* source = zip_source_function(archive_, &Part::callback, part.get());
    if (!source) throw Error("Not enough memory to build the workbook.");
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, 0);
    if (index < 0) {
        zip_source_free(source);
        throw Error("The workbook could not be built: " + reason_of(zip_get_error(archive_)));
    }
    // Level 1: most of the size saving at a fraction of the default level's time.
    if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) !=
        0)
        throw Error("The workbook could not be built: " + reason_of(zip_get_error(archive_)));
    parts_.push_back(std::move(part));
}

void Package::add(const std::string& name, std::string text) {
    auto shared = std::make_shared<const std::string>(std::move(text));
    add(name, [shared]() -> PieceWriter {
        return [shared](std::string& out) {
            out += *shared;
            return false;
        };
    });
}

void Package::close() {
    if (zip_close(archive_) == 0) {
        archive_ = nullptr;  // closed and freed
        return;
    }
    for (const auto& part : parts_)
        if (part->failure) std::rethrow_exception(part->failure);
    throw Error("The workbook could not be written: " + reason_of(zip_get_error(archive_)));
}

}  // namespace kestrune::workbook_detail
