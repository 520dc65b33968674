#pragma once
// The column names of a loaded table, made from the texts of its first row.
#include <string>
#include <vector>

namespace kestrune {

// An empty header text becomes "Unnamed: {n}" (n = position from 0); a text of
// spaces is kept as it is. Duplicates are made unique left to right: the
// second "X" becomes "X.1", the third "X.2", skipping any suffixed name that
// is already taken, so the result never holds a name twice.
std::vector<std::string> make_column_names(std::vector<std::string> header_texts);

}  // namespace kestrune
