#pragma once
// The zip package of an .xlsx file, written with libzip. Internal to the
// workbook module.
//
// Parts are generated while libzip compresses them: a part is a writer that
// produces its bytes piece by piece on demand, so a sheet of a million rows
// never exists in memory or in a temporary file as a whole.
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct zip zip_t;

namespace kestrune::workbook_detail {

// Appends the next piece of a part to `out`; returns false once that was the
// last piece. A piece of about PIECE_SIZE bytes keeps the calls few and the
// memory small.
inline constexpr std::size_t PIECE_SIZE = 64 * 1024;
using PieceWriter = std::function<bool(std::string& out)>;

// Starts writing a part from its beginning. Each part is written twice, once
// to measure it and once into the file, and both runs must give the same
// bytes.
using PartWriter = std::function<PieceWriter()>;

class Package {
  public:
    // Starts an empty package at `path`, replacing whatever the file holds
    // when close() succeeds. Every part gets `modified` as its time stamp.
    // Throws kestrune::Error when the file cannot be opened.
    Package(const std::string& path, std::time_t modified);
    ~Package();  // an unclosed package leaves the file as it was
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Adds a part named `name`, in this order in the file. The writer runs
    // once here, to measure the part; an error it throws comes out of add().
    void add(const std::string& name, PartWriter writer);
    void add(const std::string& name, std::string text);

    // Writes every part, deflated, and closes the file. Throws
    // kestrune::Error naming the reason when the file cannot be written in
    // full (no space left, the file-size limit, …); an error thrown by a
    // writer comes out as it was.
    void close();

  private:
    struct Part;

    zip_t* archive_ = nullptr;
    std::time_t modified_;
    std::vector<std::unique_ptr<Part>> parts_;
};

}  // namespace kestrune::workbook_detail
