#pragma once
// What changed between two inventory masters written by this program: rows
// added, removed and changed, and rows that cannot be paired without a guess.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/output_rows.hpp"
#include "readers/source_table.hpp"

namespace kestrune {

// The Inventory sheet of the master at `path` (the first sheet of the
// workbooks we write). Throws kestrune::Error naming the file when it cannot
// be read or its first sheet lacks one of the ten master fields.
SourceTable read_inventory_master(const std::string& path);

// The Inventory sheet that `rows` are written as, as read_inventory_master
// would read it back: what an earlier master is compared with before the
// export.
SourceTable inventory_table(const OutputRows& rows);

// How a pair of rows was found.
enum class PairKey {
    // (Asset, Serial Number): the serial is not empty and no other row of the
    // same asset holds it, in either master.
    serial,
    // (Asset, Physical Location, Make, Model / Version), for every other row.
    location,
};

// The fields a key is made of, in order.
std::span<const std::string_view> key_fields(PairKey key);

// One row of one master (0-based; the sheet shows it on row + 2) and the
// key under which it was looked for.
struct MasterRow {
    PairKey key;
    std::size_t row;
    bool operator==(const MasterRow&) const = default;
};

struct FieldChange {
    std::string field;
    std::string old_value;
    std::string new_value;
    bool operator==(const FieldChange&) const = default;
};

struct ChangedRow {
    PairKey key;
    std::size_t old_row;
    std::size_t new_row;
    std::vector<FieldChange> fields;  // in the order of MasterComparison::compared_fields
    bool operator==(const ChangedRow&) const = default;
};

// Rows sharing one location key, more than one of them in at least one
// master and at least one in each: which is which would be a guess.
struct UnpairedGroup {
    std::vector<std::size_t> old_rows;
    std::vector<std::size_t> new_rows;
    bool operator==(const UnpairedGroup&) const = default;
};

struct FacilityChanges {
    std::string asset;
    std::size_t added = 0;
    std::size_t removed = 0;
    std::size_t changed = 0;
    std::size_t unchanged = 0;
    std::size_t unpaired_old = 0;  // rows of the old master in unpaired groups
    std::size_t unpaired_new = 0;
    bool operator==(const FacilityChanges&) const = default;
};

// The counts of `facilities` added up, under the asset name `name`.
FacilityChanges total_of(const std::vector<FacilityChanges>& facilities, std::string name);

struct MasterComparison {
    SourceTable old_master;
    SourceTable new_master;
    // The columns both masters hold, in the new master's order, without
    // "Sample ID": it is the row's number, so it differs whenever a row
    // above was added or removed.
    std::vector<std::string> compared_fields;
    std::vector<MasterRow> added;         // rows of the new master, in its order
    std::vector<MasterRow> removed;       // rows of the old master, in its order
    std::vector<ChangedRow> changed;      // in the new master's order
    std::vector<UnpairedGroup> unpaired;  // in order of their first old row
    std::size_t unchanged = 0;
    // Per asset name: those of the new master in order of first appearance,
    // then those found only in the old master.
    std::vector<FacilityChanges> facilities;
};

// Pairs the rows of two Inventory tables (as read_inventory_master gives
// them) and compares each pair field by field, exactly.
MasterComparison compare_masters(SourceTable old_master, SourceTable new_master);

// The key's fields and their values in `row` of `table`.
std::vector<std::pair<std::string_view, std::string_view>> key_values(const SourceTable& table,
                                                                      PairKey key, std::size_t row);

}  // namespace kestrune
