// sim against an independent implementation: Python's difflib.SequenceMatcher
// without junk, on generated pairs of normalised texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "matching/matcher.hpp"
#include "matching/vocabulary.hpp"

namespace kestrune {
namespace {

using Pair = std::pair<std::string, std::string>;

// Synonyms that normalise to the same text are all kept; they are merely picked more often.
std::vector<std::string> all_synonyms() {
    std::vector<std::string> out;
    for (const FieldSynonyms& entry : FIELD_SYNONYMS)
        for (std::string_view s : entry.synonyms) out.push_back(norm(s));
    for (std::string_view s : FACILITY_SYNONYMS) out.push_back(norm(s));
    return out;
}

// All random choices draw from one engine, so adding, removing or reordering a call changes every
// pair generated after it.
class PairGenerator {
  public:
    std::string random_text(std::string_view alphabet, std::size_t max_length) {
        // The length runs from 0 to max_length inclusive, so empty texts occur. The spaces are
        // placeholders that the loop overwrites.
        std::string s(pick(max_length + 1), ' ');
        for (char& c : s) c = alphabet[pick(alphabet.size())];
        return s;
    }

    // A synonym with a few characters inserted, dropped or replaced: the kind of
    // near miss real column names are.
    std::string mutated(std::string s) {
        static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz0123456789 ";
        for (std::size_t edits = pick(5); edits > 0; --edits) {
            // The position may equal the length, so that an insertion can append and an empty text
            // still gives pick a range of one. Erasing and replacing have no character there, so
            // they leave the text as it is.
            const std::size_t at = pick(s.size() + 1);
            switch (pick(3)) {
                case 0:
                    s.insert(at, 1, letters[pick(letters.size())]);
                    break;
                case 1:
                    if (at < s.size()) s.erase(at, 1);
                    break;
                default:
                    if (at < s.size()) s[at] = letters[pick(letters.size())];
            }
        }
        return s;
    }

    // Gives a number from 0 to n - 1. n must be at least 1, because 0 - 1 would wrap to the
    // largest std::size_t.
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }

  private:
    // The fixed seed makes a failing pair come back on the next run of the same build. Other
    // standard libraries may draw other pairs, which does no harm, as both scores are computed
    // from the same list.
    std::mt19937 rng_{20240607};
};

std::vector<Pair> generated_pairs() {
    const std::vector<std::string> synonyms = all_synonyms();
    PairGenerator gen;
    std::vector<Pair> pairs;
    auto add = [&](const std::string& a, const std::string& b) {
        // Normalising also keeps tabs and line breaks out of the texts, which difflib_scores needs
        // as separators in its file.
        pairs.emplace_back(norm(a), norm(b));
    };
    // Column-like names against real synonyms.
    for (int i = 0; i < 2000; ++i) {
        const std::string& synonym = synonyms[gen.pick(synonyms.size())];
        std::string column = gen.mutated(synonyms[gen.pick(synonyms.size())]);
        if (gen.pick(3) == 0) column += " " + synonyms[gen.pick(synonyms.size())];
        add(column, synonym);
    }
    // Tiny alphabets: many runs of equal length, so the tie rules decide.
    for (int i = 0; i < 1500; ++i) add(gen.random_text("ab ", 40), gen.random_text("ab ", 31));
    for (int i = 0; i < 500; ++i)
        add(gen.random_text("abcdefghijklmnopqrstuvwxyz0123456789 ", 80),
            gen.random_text("abcdefghij ", 31));
    return pairs;
}

std::vector<double> difflib_scores(const std::vector<Pair>& pairs) {
    // The process id keeps test processes running side by side from overwriting each other's
    // pairs.
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                       ("difflib_pairs_" + std::to_string(::getpid()) + ".txt");
    {
        // The inner block closes the stream, and so flushes it, before the script opens the file.
        std::ofstream out(file, std::ios::binary);
        for (const auto& [a, b] : pairs) out << a << '\t' << b << '\n';
    }
    // KESTRUNE_TEST_TOOLS has to be a string literal, since the compiler joins it to its
    // neighbours. The single quotes keep a path with spaces in one piece for the shell.
    const std::string command =
        "/usr/bin/python3 '" KESTRUNE_TEST_TOOLS "/difflib_oracle.py' '" + file.string() + "'";
    std::vector<double> scores;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        // Each read counts as one score, so an output line must fit in 63 characters with its line
        // break; a longer one would be split in two and upset the count.
        char line[64];
        while (std::fgets(line, sizeof line, pipe)) scores.push_back(std::strtod(line, nullptr));
        EXPECT_EQ(::pclose(pipe), 0) << command;
    } else {
        ADD_FAILURE() << "could not run " << command;
    }
    // pclose has waited for the script to end, so nothing reads the file any more.
    std::filesystem::remove(file);
    return scores;
}

TEST(SimOracleTest, AgreesExactlyWithDifflib) {
    const std::vector<Pair> pairs = generated_pairs();
    const std::vector<double> expected = difflib_scores(pairs);
    // Stops the test here if the script gave too few or too many scores, since the loop indexes
    // both lists with one i.
    ASSERT_EQ(expected.size(), pairs.size());
    int disagreements = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const double score = sim(pairs[i].first, pairs[i].second);
        // There is no tolerance: a difference in the last bit counts. Every disagreement is
        // counted but only the first ten are printed, with 17 digits, enough to tell any two
        // doubles apart.
        if (score != expected[i] && ++disagreements <= 10)
            ADD_FAILURE() << '"' << pairs[i].first << "\" vs \"" << pairs[i].second
                          << "\": " << std::setprecision(17) << score << " instead of "
                          << expected[i];
    }
    EXPECT_EQ(disagreements, 0);
}

}  // namespace
}  // namespace kestrune
