// Fuzzes the CSV reader on text in memory (the file around it adds nothing but time).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "read_checks.hpp"
#include "readers/csv_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        kestrune::fuzz::check_table(kestrune::parse_csv(text));
    } catch (const kestrune::Error& e) {
        kestrune::fuzz::check_message(e);
    }
    return 0;
}
