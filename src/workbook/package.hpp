#pragma once
// The zip package of an .xlsx file. Internal to the workbook module.
//
// Each part is generated once, as it is written: a big part is made of
// chunks that are generated and deflated on every core, so a sheet of a
// million rows never exists in memory as a whole.
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

#include "workbook/deflate.hpp"
#include "workbook/zip_writer.hpp"

namespace kestrune::workbook_detail {

// The text a big part is cut into, for writing and deflating side by side:
// large enough that the cuts cost little in size, small enough that a few
// per core stay a few megabytes.
inline constexpr std::size_t CHUNK_SIZE = 1 << 20;

class Package {
  public:
    // Starts an empty package in the open file `fd`, at its start. Every part
    // gets `modified` as its time stamp.
    Package(int fd, std::time_t modified);

    // Writes the part `name`, deflated, after those before it: `chunks`
    // chunks (at least one) of about CHUNK_SIZE bytes each that `write`
    // generates, on several threads at once. An error that `write` throws
    // comes out as it was; the file is then incomplete.
    void add(const std::string& name, std::size_t chunks, const ChunkWriter& write);
    void add(const std::string& name, std::string_view text);

    // Writes the package's directory; the file is then complete.
    void close();

    // Every method throws kestrune::Error naming the reason when the file
    // cannot be written (no space left, the file-size limit, …).

  private:
    ZipWriter zip_;
};

}  // namespace kestrune::workbook_detail
