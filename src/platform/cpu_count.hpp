#pragma once
// How many processors the work may use.
#include <cstddef>

namespace kestrune::platform {

// The processors this process may run on (its affinity mask on Linux and on
// Windows), at least 1.
std::size_t usable_cores();

}  // namespace kestrune::platform
