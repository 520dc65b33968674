// Loads one register the way the wizard does and prints its shape, for
// timing the loader alone with /usr/bin/time -v. Build: see bench/README.md.
#include <cstdio>
#include <exception>

#include "readers/read_table.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: load_table FILE\n");
        return 2;
    }
    try {
        const kestrune::SourceTable table = kestrune::read_table(argv[1]);
        std::printf("%zu rows x %zu columns, %zu bytes of text\n", table.row_count(),
                    table.column_count(), table.text_bytes());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not read file:\n%s\n", e.what());
        return 1;
    }
    return 0;
}
