/*
 * Pairs the rows of two inventory masters and reports what was added, removed, changed or left
 * undecided. compare_masters first takes both tables into its result, since the pairing works on
 * text views into their cells. pair_by_serial runs first and leaves the rows it cannot key to
 * pair_by_location; both fill one Pairing. The pairs are then compared over the shared columns,
 * while FacilityTally counts the outcomes per asset. A table comes from a workbook through
 * read_inventory_master or from converted rows through inventory_table.
 */
#include "conversion/master_compare.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <unordered_map>

#include "error.hpp"
#include "matching/vocabulary.hpp"
#include "readers/content_sniffing.hpp"
#include "readers/io/source_file.hpp"
#include "readers/io/zip_archive.hpp"
#include "readers/xlsx_reader.hpp"

namespace kestrune {

namespace {

// Both keys start with the asset, and KeyColumns relies on it: it takes the asset's column from
// location_[0] for the serial key too.
constexpr std::string_view SERIAL_KEY[] = {ASSET, SERIAL_NUMBER};
constexpr std::string_view LOCATION_KEY[] = {ASSET, PHYSICAL_LOCATION, MAKE, MODEL_VERSION};

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

template <std::size_t N>
using Views = std::array<std::string_view, N>;

struct ViewsHash {
    template <std::size_t N>
    std::size_t operator()(const Views<N>& views) const {
        std::size_t h = 0;
        for (std::string_view v : views)
            h ^= std::hash<std::string_view>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};

// The cells of one master that the pairing looks at.
class KeyColumns {
  public:
    // Every key column must exist, as the look-ups are dereferenced unchecked; compare_masters
    // refuses a table that lacks a master field before it gets here.
    explicit KeyColumns(const SourceTable& table) : table_(table) {
        for (std::size_t i = 0; i < std::size(LOCATION_KEY); ++i)
            location_[i] = *table.column_index(LOCATION_KEY[i]);
        serial_ = {location_[0], *table.column_index(SERIAL_KEY[1])};
    }
    Views<2> serial(std::size_t row) const { return cells(row, serial_); }
    Views<4> location(std::size_t row) const { return cells(row, location_); }
    std::string_view asset(std::size_t row) const { return table_.cell(row, location_[0]); }

  private:
    template <std::size_t N>
    Views<N> cells(std::size_t row, const std::array<std::size_t, N>& columns) const {
        Views<N> out;
        for (std::size_t i = 0; i < N; ++i) out[i] = table_.cell(row, columns[i]);
        return out;
    }
    const SourceTable& table_;
    std::array<std::size_t, 2> serial_{};
    std::array<std::size_t, 4> location_{};
};

struct Pair {
    PairKey key;
    std::size_t old_row;
    std::size_t new_row;
};

struct Pairing {
    std::vector<Pair> pairs;
    std::vector<MasterRow> added;
    std::vector<MasterRow> removed;
    std::vector<UnpairedGroup> unpaired;
};

// Rows whose serial is a key pair by it; the others go to `old_rest` and `new_rest`.
void pair_by_serial(const KeyColumns& old_keys, std::size_t old_size, const KeyColumns& new_keys,
                    std::size_t new_size, Pairing& out, std::vector<std::size_t>& old_rest,
                    std::vector<std::size_t>& new_rest) {
    // How often a key occurs in each master. old_row is the last row seen with it, so it
    // identifies the row only when old_count is 1.
    struct Seen {
        std::size_t old_count = 0, old_row = 0, new_count = 0;
    };
    // Both masters are counted before any row is paired, because a repeat further down in either
    // one rules the serial out as a key.
    std::unordered_map<Views<2>, Seen, ViewsHash> seen;
    seen.reserve(old_size + new_size);
    for (std::size_t r = 0; r < old_size; ++r) {
        const Views<2> key = old_keys.serial(r);
        if (key[1].empty()) continue;
        Seen& s = seen[key];
        ++s.old_count;
        s.old_row = r;
    }
    for (std::size_t r = 0; r < new_size; ++r) {
        const Views<2> key = new_keys.serial(r);
        if (!key[1].empty()) ++seen[key].new_count;
    }
    // True when the row's serial can serve as its key. A serial held twice in the old master and
    // once in the new gives old_count 2, so all three rows fall through to the location pass.
    // find() succeeds because the loops above entered every key with a serial.
    auto keyed = [&](const Views<2>& key, const Seen*& found) {
        if (key[1].empty()) return false;
        found = &seen.find(key)->second;
        return found->old_count <= 1 && found->new_count <= 1;
    };
    // A keyed row here has new_count 1, having counted itself, so old_count alone tells a pair (1)
    // from an added row (0).
    for (std::size_t r = 0; r < new_size; ++r) {
        const Seen* s = nullptr;
        if (!keyed(new_keys.serial(r), s))
            new_rest.push_back(r);
        else if (s->old_count == 1)
            out.pairs.push_back({PairKey::serial, s->old_row, r});
        else
            out.added.push_back({PairKey::serial, r});
    }
    for (std::size_t r = 0; r < old_size; ++r) {
        const Seen* s = nullptr;
        if (!keyed(old_keys.serial(r), s))
            old_rest.push_back(r);
        else if (s->new_count == 0)
            out.removed.push_back({PairKey::serial, r});
    }
}

// The other rows pair when their location key is held by exactly one row
// on each side; where it is held by more, nothing is guessed.
void pair_by_location(const KeyColumns& old_keys, const std::vector<std::size_t>& old_rest,
                      const KeyColumns& new_keys, const std::vector<std::size_t>& new_rest,
                      Pairing& out) {
    // Maps a key to an index into `groups` rather than to an address, since the vector may move
    // its elements as it grows.
    std::unordered_map<Views<4>, std::size_t, ViewsHash> group_of;
    std::vector<UnpairedGroup> groups;
    auto group = [&](const Views<4>& key) -> UnpairedGroup& {
        auto [it, added] = group_of.try_emplace(key, groups.size());
        if (added) groups.emplace_back();
        return groups[it->second];
    };
    // Old rows go in first, so the groups holding any are created in the order of their first old
    // row, which the unpaired list must keep.
    for (std::size_t r : old_rest) group(old_keys.location(r)).old_rows.push_back(r);
    for (std::size_t r : new_rest) group(new_keys.location(r)).new_rows.push_back(r);
    for (UnpairedGroup& g : groups) {
        // One old and one new row make a pair. Two old rows and no new one are both removed, while
        // two old rows and one new stay unpaired, as either could be the match.
        if (g.old_rows.size() == 1 && g.new_rows.size() == 1) {
            out.pairs.push_back({PairKey::location, g.old_rows[0], g.new_rows[0]});
        } else if (g.old_rows.empty()) {
            for (std::size_t r : g.new_rows) out.added.push_back({PairKey::location, r});
        } else if (g.new_rows.empty()) {
            for (std::size_t r : g.old_rows) out.removed.push_back({PairKey::location, r});
        } else {
            out.unpaired.push_back(std::move(g));
        }
    }
}

// Per asset name, in the order the result promises.
class FacilityTally {
  public:
    FacilityTally(const KeyColumns& old_keys, std::size_t old_size, const KeyColumns& new_keys,
                  std::size_t new_size) {
        // The new master is indexed first to give the promised order. Every asset of both tables
        // gets its entry here, so later look-ups with at() find theirs and the vector no longer
        // grows.
        for (std::size_t r = 0; r < new_size; ++r) index(new_keys.asset(r));
        for (std::size_t r = 0; r < old_size; ++r) index(old_keys.asset(r));
    }
    FacilityChanges& operator[](std::string_view asset) { return facilities_[index_.at(asset)]; }
    // Moves the counts out, so it has to be the last use of the tally.
    std::vector<FacilityChanges> take() { return std::move(facilities_); }

  private:
    void index(std::string_view asset) {
        auto [it, added] = index_.try_emplace(asset, facilities_.size());
        if (added) facilities_.push_back({std::string(asset)});
    }
    std::unordered_map<std::string_view, std::size_t> index_;
    std::vector<FacilityChanges> facilities_;
};

bool by_row(const MasterRow& a, const MasterRow& b) { return a.row < b.row; }

// The master fields `table` lacks, joined by ", ".
std::string missing_fields(const SourceTable& table) {
    std::string missing;
    for (std::string_view field : MANDATORY_FIELDS)
        if (!table.has_column(field)) missing += (missing.empty() ? "" : ", ") + std::string(field);
    return missing;
}

}  // namespace

SourceTable read_inventory_master(const std::string& path) {
    const std::string not_a_master = quoted(path) + " is not an inventory master: ";
    auto unreadable = [&](const Error& e) {
        return Error(quoted(path) + " cannot be compared: " + e.what());
    };
    std::string head;
    try {
        head = read_file_head(path, SNIFF_BYTES);
    } catch (const Error& e) {
        throw unreadable(e);
    }
    // The leading bytes are checked before the archive is opened, so a file of another kind is
    // refused by what it is, not by a failed unzip.
    if (const ContentKind kind = sniff_content(head); kind != ContentKind::zip)
        throw Error(not_a_master + "the file is " + describe_content(kind) +
                    ", not a workbook this program wrote.");
    SourceTable table;
    try {
        ZipArchive archive(path);
        table = read_xlsx(archive);
    } catch (const Error& e) {
        throw unreadable(e);
    }
    if (const std::string missing = missing_fields(table); !missing.empty())
        throw Error(not_a_master + "its first sheet has no column " + missing +
                    ". Compare the Inventory sheets of workbooks this program wrote.");
    return table;
}

SourceTable inventory_table(const OutputRows& rows) {
    SourceTable table(rows.columns());
    table.reserve(rows.size() * rows.column_count(), 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows.column_count(); ++c) table.push_cell(rows.cell(r, c));
        table.end_row();
    }
    return table;
}

FacilityChanges total_of(const std::vector<FacilityChanges>& facilities, std::string name) {
    FacilityChanges total{std::move(name)};
    for (const FacilityChanges& f : facilities) {
        total.added += f.added;
        total.removed += f.removed;
        total.changed += f.changed;
        total.unchanged += f.unchanged;
        total.unpaired_old += f.unpaired_old;
        total.unpaired_new += f.unpaired_new;
    }
    return total;
}

std::span<const std::string_view> key_fields(PairKey key) {
    if (key == PairKey::serial) return SERIAL_KEY;
    return LOCATION_KEY;
}

std::vector<std::pair<std::string_view, std::string_view>> key_values(const SourceTable& table,
                                                                      PairKey key,
                                                                      std::size_t row) {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    // The values are views into `table`, good only while it keeps its cells.
    for (std::string_view field : key_fields(key)) out.emplace_back(field, table.cell(row, field));
    return out;
}

MasterComparison compare_masters(SourceTable old_master, SourceTable new_master) {
    for (const SourceTable* table : {&old_master, &new_master})
        if (const std::string missing = missing_fields(*table); !missing.empty())
            throw Error("A table without the column " + missing + " is no inventory master.");
    MasterComparison result;
    // The tables move into the result before any key is built: the keys are views into their
    // cells, so moving the tables afterwards could leave them dangling.
    result.old_master = std::move(old_master);
    result.new_master = std::move(new_master);
    const SourceTable& old_table = result.old_master;
    const SourceTable& new_table = result.new_master;
    const KeyColumns old_keys(old_table), new_keys(new_table);
    const std::size_t old_size = old_table.row_count(), new_size = new_table.row_count();

    Pairing pairing;
    std::vector<std::size_t> old_rest, new_rest;
    pair_by_serial(old_keys, old_size, new_keys, new_size, pairing, old_rest, new_rest);
    pair_by_location(old_keys, old_rest, new_keys, new_rest, pairing);

    std::vector<std::pair<std::size_t, std::size_t>> compared;  // (old column, new column)
    for (const std::string& name : new_table.columns()) {
        const auto old_col = old_table.column_index(name);
        // A column found in one master only has nothing to be compared with, so it is left out and
        // does not make a row count as changed.
        if (name == SAMPLE_ID || !old_col) continue;
        result.compared_fields.push_back(name);
        // Stays in step with compared_fields: entry i of both stands for the same column, which
        // may sit at different positions in the two tables.
        compared.emplace_back(*old_col, *new_table.column_index(name));
    }

    FacilityTally tally(old_keys, old_size, new_keys, new_size);
    // The serial pass's pairs all come before the location pass's; sorting by new row merges them.
    // No new row is in two pairs, so the order is definite.
    std::sort(pairing.pairs.begin(), pairing.pairs.end(),
              [](const Pair& a, const Pair& b) { return a.new_row < b.new_row; });
    for (const Pair& p : pairing.pairs) {
        ChangedRow change{p.key, p.old_row, p.new_row, {}};
        for (std::size_t i = 0; i < compared.size(); ++i) {
            const std::string_view before = old_table.cell(p.old_row, compared[i].first);
            const std::string_view after = new_table.cell(p.new_row, compared[i].second);
            // The texts must match exactly: "5" against "5.0" counts as a change. Both values are
            // copied, so the entry does not depend on the tables.
            if (before != after)
                change.fields.push_back(
                    {result.compared_fields[i], std::string(before), std::string(after)});
        }
        // Both keys include the asset, so the two rows of a pair share it and the new row's name
        // finds the right entry.
        FacilityChanges& facility = tally[new_keys.asset(p.new_row)];
        if (change.fields.empty()) {
            ++facility.unchanged;
            ++result.unchanged;
        } else {
            ++facility.changed;
            result.changed.push_back(std::move(change));
        }
    }
    std::sort(pairing.added.begin(), pairing.added.end(), by_row);
    std::sort(pairing.removed.begin(), pairing.removed.end(), by_row);
    for (const MasterRow& r : pairing.added) ++tally[new_keys.asset(r.row)].added;
    for (const MasterRow& r : pairing.removed) ++tally[old_keys.asset(r.row)].removed;
    for (const UnpairedGroup& g : pairing.unpaired) {
        // An unpaired group has rows on both sides and one asset in its key, so its first old row
        // exists and names the facility for all of them.
        FacilityChanges& facility = tally[old_keys.asset(g.old_rows[0])];
        facility.unpaired_old += g.old_rows.size();
        facility.unpaired_new += g.new_rows.size();
    }
    result.added = std::move(pairing.added);
    result.removed = std::move(pairing.removed);
    result.unpaired = std::move(pairing.unpaired);
    result.facilities = tally.take();
    return result;
}

}  // namespace kestrune
