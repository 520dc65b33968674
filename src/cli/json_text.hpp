#pragma once
// JSON as kestrune-cli prints it: never a library's exception half-way
// through a document.
#include <string>

#include "text/utf8.hpp"

namespace kestrune::cli {

// `doc` as text. A value that is not UTF-8 (which JSON cannot hold) gets
// U+FFFD for its bad bytes instead of throwing; file names, the one input
// that may not be UTF-8, go through json_file_name first and keep every byte.
template <typename Json>
std::string json_text(const Json& doc, int indent = -1) {
    return doc.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// A file name as a JSON value holds it: as it is when it is UTF-8, its other
// bytes written "\xHH".
inline std::string json_file_name(const std::string& path) { return text::utf8_or_escaped(path); }

}  // namespace kestrune::cli
