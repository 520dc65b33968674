// Fuzzes the fast XML scanner against expat: whatever the scanner accepts,
// expat must accept too, with the same calls to the handler.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "../tests/support/xml_events.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const kestrune::testing::BothParses both = kestrune::testing::parse_both_ways(content);
    // What the scanner refuses in our words (too many attributes on an
    // element) expat's reader refuses too, unless expat found the XML broken
    // before it got there.
    if (!both.fast_refusal.empty() && both.expat_accepted) {
        std::fprintf(stderr, "the scanner refused (%s), expat accepted\n",
                     both.fast_refusal.c_str());
        std::abort();
    }
    if (!both.fast_accepted) return 0;
    if (!both.expat_accepted || both.fast_log != both.expat_log) {
        std::fprintf(stderr, "fast scanner and expat disagree (expat %s)\nfast:  %s\nexpat: %s\n",
                     both.expat_accepted ? "accepts" : "refuses", both.fast_log.c_str(),
                     both.expat_log.c_str());
        std::abort();
    }
    return 0;
}
