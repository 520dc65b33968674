#include "matching/matcher.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "matching/vocabulary.hpp"
#include "text/utf8.hpp"

namespace kestrune {

namespace {

// Field matching takes a score from 45 up, facility detection from 52 up.
constexpr double FIELD_THRESHOLD = 45.0;
constexpr double FACILITY_THRESHOLD = 52.0;
constexpr int OEM_FALLBACK_CONFIDENCE = 40;

// The score table and the normalised lists are indexed alike.
constexpr bool synonyms_follow_matched_fields() {
    for (std::size_t f = 0; f < MATCHED_FIELDS.size(); ++f)
        if (FIELD_SYNONYMS[f].field != MATCHED_FIELDS[f]) return false;
    return FIELD_SYNONYMS.size() == MATCHED_FIELDS.size();
}
static_assert(synonyms_follow_matched_fields());

// Appends what norm makes of one non-ASCII code point. Full Unicode lower-casing
// turns exactly two such characters into ASCII letters: U+0130 (capital I with dot
// above) becomes "i" plus a combining dot, and U+212A (Kelvin sign) becomes "k".
// Every other non-ASCII character lower-cases to one non-ASCII character, so it
// becomes one space. The Unicode test walks every code point against ICU to keep
// this short cut honest.
void append_non_ascii(char32_t c, std::string& out) {
    if (c == 0x0130) {
        out += "i ";
    } else if (c == 0x212A) {
        out += 'k';
    } else {
        out += ' ';
    }
}

// Longest common run of a[alo, ahi) and b[blo, bhi): the earliest in a, and among
// those the earliest in b. `run` is scratch space of at least b.size() + 1 entries.
struct Run {
    std::size_t a_start, b_start, length;
};

Run longest_run(std::string_view a, std::size_t alo, std::size_t ahi, std::string_view b,
                std::size_t blo, std::size_t bhi, std::vector<std::size_t>& run) {
    // run[j + 1] is the length of the common run ending at a[i], b[j]; walking j
    // downwards lets one row stand in for the previous one. run[blo] stays 0.
    std::fill(run.begin() + static_cast<std::ptrdiff_t>(blo),
              run.begin() + static_cast<std::ptrdiff_t>(bhi) + 1, 0);
    Run best{alo, blo, 0};
    for (std::size_t i = alo; i < ahi; ++i) {
        std::size_t row_length = 0, row_end = 0;
        for (std::size_t j = bhi; j-- > blo;) {
            if (a[i] == b[j]) {
                const std::size_t k = run[j] + 1;
                run[j + 1] = k;
                if (k >= row_length) row_length = k, row_end = j;  // >=: earliest j wins
            } else {
                run[j + 1] = 0;
            }
        }
        // Strictly longer only: for equal length the earlier end in a, hence the
        // earlier start, stays.
        if (row_length > best.length)
            best = {i + 1 - row_length, row_end + 1 - row_length, row_length};
    }
    return best;
}

// Ratcliff/Obershelp matching characters of two whole texts, no junk.
std::size_t matching_characters(std::string_view a, std::string_view b) {
    std::vector<std::size_t> run(b.size() + 1);
    struct Stretch {
        std::size_t alo, ahi, blo, bhi;
    };
    // An explicit stack: long names must not run deep recursion.
    std::vector<Stretch> pending{{0, a.size(), 0, b.size()}};
    std::size_t matches = 0;
    while (!pending.empty()) {
        const Stretch s = pending.back();
        pending.pop_back();
        if (s.alo >= s.ahi || s.blo >= s.bhi) continue;
        const Run r = longest_run(a, s.alo, s.ahi, b, s.blo, s.bhi, run);
        if (r.length == 0) continue;
        matches += r.length;
        pending.push_back({s.alo, r.a_start, s.blo, r.b_start});
        pending.push_back({r.a_start + r.length, s.ahi, r.b_start + r.length, s.bhi});
    }
    return matches;
}

// The score of two normalised texts: 2*M/T, then times 100, in this order.
double score(double matches, double total) {
    if (total == 0) return 100.0;
    return 2.0 * matches / total * 100.0;
}

double normalised_sim(std::string_view a, std::string_view b) {
    return score(static_cast<double>(matching_characters(a, b)),
                 static_cast<double>(a.size() + b.size()));
}

// The best score of a normalised column name against normalised synonyms, exact
// whenever it is at least `floor`; below `floor` otherwise. Pairs whose lengths
// alone keep them under `floor` (every character of the shorter text matching)
// are skipped, so a huge header cell costs nothing.
double best_score_from(std::string_view column, const std::vector<std::string>& synonyms,
                       double floor) {
    double best = 0.0;
    for (const std::string& synonym : synonyms) {
        const double ceiling = score(static_cast<double>(std::min(column.size(), synonym.size())),
                                     static_cast<double>(column.size() + synonym.size()));
        if (ceiling < floor || ceiling <= best) continue;
        best = std::max(best, normalised_sim(column, synonym));
    }
    return best;
}

template <class Texts>
std::vector<std::string> normalised(const Texts& texts) {
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const auto& t : texts) out.push_back(norm(t));
    return out;
}

// The synonym lists in normalised form, built once.
struct NormalisedVocabulary {
    std::array<std::vector<std::string>, MATCHED_FIELDS.size()> fields;
    std::vector<std::string> facility;
};

const NormalisedVocabulary& normalised_vocabulary() {
    static const NormalisedVocabulary vocabulary = [] {
        NormalisedVocabulary v;
        for (std::size_t f = 0; f < FIELD_SYNONYMS.size(); ++f)
            v.fields[f] = normalised(FIELD_SYNONYMS[f].synonyms);
        v.facility = normalised(FACILITY_SYNONYMS);
        return v;
    }();
    return vocabulary;
}

}  // namespace

std::string norm(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z') {
                out += static_cast<char>(c - 'A' + 'a');
            } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ') {
                out += static_cast<char>(c);
            } else {
                out += ' ';
            }
            ++i;
            continue;
        }
        // A bad byte decodes as one invalid character of length 1: one space.
        const text::Decoded d = text::decode_utf8(s.substr(i));
        if (d.valid) {
            append_non_ascii(d.code_point, out);
        } else {
            out += ' ';
        }
        i += d.length;
    }
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::size_t last = out.find_last_not_of(' ');
    return out.substr(first, last - first + 1);
}

double sim(std::string_view a, std::string_view b) { return normalised_sim(norm(a), norm(b)); }

double best_score(std::string_view col, std::span<const std::string_view> synonyms) {
    const std::string column = norm(col);
    double best = 0.0;
    for (std::string_view synonym : synonyms)
        best = std::max(best, normalised_sim(column, norm(synonym)));
    return best;
}

int round_half_even(double x) {
    const double whole = std::floor(x);
    const double fraction = x - whole;  // exact for doubles of this size
    double rounded = whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) rounded += 1.0;
    return static_cast<int>(rounded);
}

ColumnMap match_columns(const std::vector<std::string>& headers) {
    const NormalisedVocabulary& vocabulary = normalised_vocabulary();
    const std::vector<std::string> columns = normalised(headers);

    struct Entry {
        std::size_t field, column;
        double score;
    };
    std::vector<Entry> table;
    table.reserve(MATCHED_FIELDS.size() * columns.size());
    for (std::size_t f = 0; f < MATCHED_FIELDS.size(); ++f)
        for (std::size_t c = 0; c < columns.size(); ++c)
            table.push_back(
                {f, c, best_score_from(columns[c], vocabulary.fields[f], FIELD_THRESHOLD)});
    std::stable_sort(table.begin(), table.end(),
                     [](const Entry& x, const Entry& y) { return x.score > y.score; });

    std::array<FieldMapping, MATCHED_FIELDS.size()> mapped{};
    std::vector<bool> used(columns.size(), false);
    for (const Entry& e : table) {
        if (e.score < FIELD_THRESHOLD) break;  // scores only fall from here on
        if (mapped[e.field].column || used[e.column]) continue;
        mapped[e.field] = {headers[e.column], round_half_even(e.score)};
        used[e.column] = true;
    }

    ColumnMap map;
    for (std::size_t f = 0; f < MATCHED_FIELDS.size(); ++f)
        map.emplace(std::string(MATCHED_FIELDS[f]), mapped[f]);
    FieldMapping& oem = map.at(std::string(OEM));
    const FieldMapping& make = map.at(std::string(MAKE));
    if (!oem.column && make.column) oem = {make.column, OEM_FALLBACK_CONFIDENCE};
    return map;
}

namespace {

struct ScoredColumn {
    const std::string* column;
    double score;
};

// Every column's facility score, best first, of equal scores the earlier.
// Scores below `floor` may stop early and stand below the exact value.
std::vector<ScoredColumn> facility_scores(const std::vector<std::string>& headers, double floor) {
    const NormalisedVocabulary& vocabulary = normalised_vocabulary();
    std::vector<ScoredColumn> scored;
    for (const std::string& header : headers)
        scored.push_back({&header, best_score_from(norm(header), vocabulary.facility, floor)});
    std::stable_sort(scored.begin(), scored.end(),
                     [](const ScoredColumn& a, const ScoredColumn& b) { return a.score > b.score; });
    return scored;
}

}  // namespace

FacilityMatch detect_facility_col(const std::vector<std::string>& headers) {
    const std::vector<ScoredColumn> scored = facility_scores(headers, FACILITY_THRESHOLD);
    if (scored.empty() || scored.front().score < FACILITY_THRESHOLD) return {};
    return {*scored.front().column, round_half_even(scored.front().score)};
}

std::vector<FacilityCandidate> facility_candidates(const std::vector<std::string>& headers) {
    std::vector<FacilityCandidate> out;
    for (const ScoredColumn& s : facility_scores(headers, 0.0))
        out.push_back({*s.column, round_half_even(s.score)});
    return out;
}

}  // namespace kestrune
