/*
 * Guards the synonym tables against careless edits. The tests pin the order of the fields and the
 * length of each list, the synonym each list opens with, and the properties of the normalised
 * forms that matching builds on. Whoever adds or removes a synonym has to update the sizes here as
 * well.
 */
#include "matching/vocabulary.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "matching/matcher.hpp"

namespace kestrune {
namespace {

TEST(VocabularyTest, ListsHaveTheirSizes) {
    const std::map<std::string_view, std::size_t> sizes = {{"Physical Location", 17},
                                                           {"Item Description", 15},
                                                           {"Make", 10},
                                                           {"Model / Version", 15},
                                                           {"OEM", 6},
                                                           {"Product Family", 12},
                                                           {"Serial Number", 9},
                                                           {"Exact OEM Part Number", 15},
                                                           {"Stock Quantity", 14}};
    // Must be fatal, because the loop uses one index for both lists.
    ASSERT_EQ(FIELD_SYNONYMS.size(), MATCHED_FIELDS.size());
    for (std::size_t f = 0; f < FIELD_SYNONYMS.size(); ++f) {
        EXPECT_EQ(FIELD_SYNONYMS[f].field, MATCHED_FIELDS[f]);
        // A field missing from the map makes at throw, which fails the test, so a new field needs
        // an entry above.
        EXPECT_EQ(FIELD_SYNONYMS[f].synonyms.size(), sizes.at(FIELD_SYNONYMS[f].field))
            << FIELD_SYNONYMS[f].field;
    }
    EXPECT_EQ(FACILITY_SYNONYMS.size(), 16u);
}

TEST(VocabularyTest, EachListOpensWithItsFieldInLowerCase) {
    for (const FieldSynonyms& entry : FIELD_SYNONYMS) {
        std::string lower;
        for (char c : entry.field) lower += static_cast<char>(std::tolower(c));
        // The one field whose list does not open with its full name: "model / version" would be
        // expected otherwise.
        if (entry.field == "Model / Version") lower = "model";
        EXPECT_EQ(entry.synonyms.front(), lower);
    }
}

// The one-to-one assignment relies on no normalised synonym standing under two
// fields; an empty or over-long normal form would break the score rules.
TEST(VocabularyTest, NormalisedSynonymsAreDistinctAcrossFields) {
    std::map<std::string, std::string_view> owner;
    std::size_t longest = 0;
    for (const FieldSynonyms& entry : FIELD_SYNONYMS) {
        for (std::string_view synonym : entry.synonyms) {
            const std::string n = norm(synonym);
            EXPECT_FALSE(n.empty()) << synonym;
            longest = std::max(longest, n.size());
            // emplace leaves an existing entry alone, so it->second is the first field that had
            // this form. "S/N" and "s n" both give "s n": under one field that passes, under two
            // it fails.
            const auto [it, fresh] = owner.emplace(n, entry.field);
            EXPECT_TRUE(fresh || it->second == entry.field)
                << '"' << n << "\" stands under " << it->second << " and " << entry.field;
        }
    }
    // The longest form has 31 characters. The check is for equality, so it fails on a longer
    // synonym and also when this one is removed without a replacement.
    EXPECT_EQ(longest, std::string("original equipment manufacturer").size());
}

}  // namespace
}  // namespace kestrune
