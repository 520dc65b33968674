#pragma once
// The committed test files, and what a reader says when it refuses one.
#include <concepts>
#include <string>

#include "conversion/loader.hpp"
#include "error.hpp"

namespace kestrune::testing {

// tests/data/<name>; `name` may start with a folder ("formats/register.ods").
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
    return refusal_of([&] { read_source_table(path); });
}

}  // namespace kestrune::testing
