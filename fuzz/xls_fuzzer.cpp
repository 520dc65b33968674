// Fuzzes the legacy .xls (BIFF) reader with whole inputs: a compound file when
// the input starts with its signature, otherwise a bare record stream, read
// as the workbook stream itself, so BIFF8 and BIFF5 records are reached
// without a container around them too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "read_checks.hpp"
#include "readers/xls.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        kestrune::fuzz::check_table(kestrune::read_xls_bytes(bytes));
    } catch (const kestrune::Error& e) {
        kestrune::fuzz::check_message(e);
    }
    return 0;
}
