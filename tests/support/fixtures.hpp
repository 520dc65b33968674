#pragma once
// The committed test files, and what a reader says when it refuses one.
#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>

#include "error.hpp"
#include "readers/read_table.hpp"
#include "table_matchers.hpp"

namespace kestrune::testing {

// tests/data/<name>; `name` may start with a folder ("formats/register.ods").
// What every refusal of a damaged workbook ends with: what the user can do.
inline const std::string DAMAGED_ADVICE =
    " Open it in Excel or LibreOffice and save it again, or export it again from its source "
    "system.";

inline std::string fixture(const std::string& name) {
    return std::string(KESTRUNE_TEST_DATA) + "/" + name;
}

// The message of the kestrune::Error that `action` throws, or "(no refusal)".
template <std::invocable Action>
std::string refusal_of(Action&& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no refusal)";
}

// Why the file at `path` cannot be loaded, or "(no refusal)".
inline std::string refusal_of(const std::string& path) {
    return refusal_of([&] { read_table(path); });
}

// Reading choices in one expression: the sheet's name (empty: the first),
// the header row and the encoding (empty: UTF-8).
inline ReadChoices read_choices(std::string sheet, std::size_t header_row, std::string encoding) {
    ReadChoices c;
    c.sheet = std::move(sheet);
    c.header_row = header_row;
    c.encoding = std::move(encoding);
    return c;
}

// A committed file (named as for fixture()) and the table it reads to.
struct FileTable {
    std::string file;
    TableTexts expected;
};

inline void PrintTo(const FileTable& c, std::ostream* os) { *os << c.file; }

// The test bodies are in loader_files_test.cpp; each test file instantiates
// them with its own fixtures.
class FileReadTest : public ::testing::TestWithParam<FileTable> {};

// A committed file and the whole message it is refused with.
struct FileRefusal {
    std::string file;
    std::string message;
};

inline void PrintTo(const FileRefusal& c, std::ostream* os) { *os << c.file; }

class FileRefusalTest : public ::testing::TestWithParam<FileRefusal> {};

}  // namespace kestrune::testing
