// Fuzzes the legacy .xls (BIFF) reader with whole files.
//
// The reader runs FreeXL in a forked child, and a child that FreeXL brings
// down makes the file refused: that is the outcome this process is meant to
// have. So the child must not report its death to libFuzzer as a crash of
// this process; ASan still prints what FreeXL did to the log.
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>

#include <cstddef>
#include <cstdint>

#include "read_checks.hpp"
#include "scratch_file.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pthread_atfork(nullptr, nullptr, [] { __sanitizer_set_death_callback(nullptr); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = kestrune::fuzz::scratch_path(".xls");
    kestrune::fuzz::write_file(path, data, size);
    kestrune::fuzz::read_and_check(path);
    return 0;
}
