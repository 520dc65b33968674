#include "readers/column_names.hpp"

#include <unordered_map>
#include <unordered_set>

namespace kestrune {

std::vector<std::string> make_column_names(std::vector<std::string> header_texts) {
    for (std::size_t i = 0; i < header_texts.size(); ++i)
        if (header_texts[i].empty()) header_texts[i] = "Unnamed: " + std::to_string(i);

    std::unordered_set<std::string> taken;
    // Next suffix to try per duplicated name, so a long run of the same name
    // stays linear.
    std::unordered_map<std::string, std::size_t> next_suffix;
    taken.reserve(header_texts.size());
    for (std::string& name : header_texts) {
        if (taken.insert(name).second) continue;
        std::size_t& suffix = next_suffix.try_emplace(name, 1).first->second;
        std::string candidate;
        do {
            candidate = name + "." + std::to_string(suffix++);
        } while (taken.contains(candidate));
        taken.insert(candidate);
        name = std::move(candidate);
    }
    return header_texts;
}

}  // namespace kestrune
