#pragma once
// The one exception type of the core. what() is the text a user reads after
// "Could not read file:\n" or "Could not save file:\n", so it is written for
// people, not for programmers.
#include <stdexcept>
#include <string>

namespace kestrune {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kestrune
