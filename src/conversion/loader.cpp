/*
 * Starts the caller's progress without a known total and hands it to the reader inside the read
 * limits.
 */
#include "conversion/loader.hpp"

#include "readers/read_table.hpp"

namespace kestrune {

SourceTable read_source_table(const std::string& path, const ReadChoices& choices,
                              WorkProgress* progress) {
    ReadLimits limits;
    limits.progress = progress;
    if (progress) progress->start(std::nullopt);
    return read_table(path, choices, limits);
}

}  // namespace kestrune
