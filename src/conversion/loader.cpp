#include "conversion/loader.hpp"

#include "readers/read_table.hpp"

namespace kestrune {

SourceTable read_source_table(const std::string& path, const ReadChoices& choices) {
    return read_table(path, choices);
}

}  // namespace kestrune
