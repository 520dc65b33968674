#include "conversion/loader.hpp"

#include "readers/read_table.hpp"

namespace kestrune {

SourceTable read_source_table(const std::string& path) { return read_table(path); }

}  // namespace kestrune
