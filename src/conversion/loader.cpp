/*
 * Opens a register export and reads it into a table; the overload taking a path only opens the
 * file and passes it to the one that reads.
 */
#include "conversion/loader.hpp"

#include "readers/read_table.hpp"

namespace kestrune {

SourceTable read_source_table(const std::string& path, const ReadChoices& choices,
                              WorkProgress* progress) {
    RegisterFile file(path);
    return read_source_table(file, choices, progress);
}

SourceTable read_source_table(RegisterFile& file, const ReadChoices& choices,
                              WorkProgress* progress) {
    if (progress) progress->start(std::nullopt);
    return file.read(choices, progress);
}

}  // namespace kestrune
