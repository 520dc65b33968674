#pragma once
// What every fuzz target asks of a read: it either refuses with a message for
// the user or gives a table that keeps the loader's promises.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "conversion/load_checks.hpp"
#include "conversion/loader.hpp"
#include "error.hpp"

namespace kestrune::fuzz {

inline void check_table(const SourceTable& table) {
    // Every cell is reachable; reading them all lets ASan see any bad offset.
    std::size_t bytes = 0;
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        for (std::size_t c = 0; c < table.column_count(); ++c) bytes += table.cell(r, c).size();
    }
    if (bytes != table.text_bytes()) {
        std::fprintf(stderr, "cells hold %zu bytes, arena %zu\n", bytes, table.text_bytes());
        std::abort();
    }
    // Names are unique and never empty (empty header cells become "Unnamed: n").
    for (std::size_t c = 0; c < table.column_count(); ++c) {
        const std::string& name = table.columns()[c];
        if (name.empty() || table.column_index(name) != c) {
            std::fprintf(stderr, "column %zu has a bad name\n", c);
            std::abort();
        }
    }
    check_table_size(table);
    check_header_row(table);
}

// A refusal must say something to the user.
inline void check_message(const Error& e) {
    if (std::string(e.what()).empty()) {
        std::fprintf(stderr, "refused with an empty message\n");
        std::abort();
    }
}

inline void read_and_check(const std::string& path) {
    try {
        check_table(read_source_table(path));
    } catch (const Error& e) {
        check_message(e);
    }
    // Any other exception escapes and libFuzzer reports it as a crash.
}

}  // namespace kestrune::fuzz
