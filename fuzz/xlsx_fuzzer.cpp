// Fuzzes the workbook reader with whole files: the zip container and all it holds.
#include <cstddef>
#include <cstdint>

#include "read_checks.hpp"
#include "scratch_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = kestrune::fuzz::scratch_path(".xlsx");
    kestrune::fuzz::write_file(path, data, size);
    kestrune::fuzz::read_and_check(path);
    return 0;
}
