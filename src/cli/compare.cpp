/*
 * Reads two inventory masters, has them compared and prints the differences as aligned text or as
 * one JSON object. run_compare is the entry point: it loads both tables, and the MasterComparison
 * it gets back carries them along with lists of row indexes. The printers therefore fetch keys and
 * cell values from those tables as they print. An index has meaning only in its own table, so
 * added rows are looked up in the new master and removed rows in the old one.
 */
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.hpp"
#include "cli/json_text.hpp"
#include "cli/outcome.hpp"
#include "conversion/master_compare.hpp"
#include "error.hpp"
#include "text/utf8.hpp"
#include "matching/vocabulary.hpp"

namespace kestrune::cli {

namespace {

using nlohmann::ordered_json;

// Turns a table row index into the row number seen in the sheet. Indexes start at 0 and the
// headings take row 1, so index 0 shows as 2 and index 7 as 9.
constexpr std::size_t sheet_row(std::size_t row) { return row + 2; }

ordered_json key_json(const SourceTable& table, PairKey key, std::size_t row) {
    ordered_json doc = ordered_json::object();
    for (auto [field, value] : key_values(table, key, row)) doc[std::string(field)] = value;
    return doc;
}

// A row added or removed: where it stands, its key and every value but the row number.
ordered_json row_json(const SourceTable& table, const MasterRow& r) {
    // ordered_json keeps insertion order, so the values come out in the table's column order.
    ordered_json values = ordered_json::object();
    for (std::size_t c = 0; c < table.column_count(); ++c)
        if (table.columns()[c] != SAMPLE_ID) values[table.columns()[c]] = table.cell(r.row, c);
    return {{"row", sheet_row(r.row)}, {"key", key_json(table, r.key, r.row)}, {"values", values}};
}

ordered_json sheet_rows_json(const std::vector<std::size_t>& rows) {
    ordered_json doc = ordered_json::array();
    for (std::size_t r : rows) doc.push_back(sheet_row(r));
    return doc;
}

ordered_json changed_json(const MasterComparison& c, const ChangedRow& r) {
    ordered_json fields = ordered_json::object();
    // Two plain strings in braces become a JSON array, so a field reads as ["old", "new"];
    // nlohmann makes an object only from a list of name and value pairs.
    for (const FieldChange& f : r.fields) fields[f.field] = {f.old_value, f.new_value};
    // The key is read from the new master, so it must be paired with new_row and not old_row.
    return {{"key", key_json(c.new_master, r.key, r.new_row)},
            {"old_row", sheet_row(r.old_row)},
            {"new_row", sheet_row(r.new_row)},
            {"fields", fields}};
}

ordered_json unpaired_json(const MasterComparison& c, const UnpairedGroup& g) {
    // The rows of a group are described by their location key, taken from the first old row. This
    // needs at least one entry in old_rows; print_comparison relies on the same.
    return {{"key", key_json(c.old_master, PairKey::location, g.old_rows[0])},
            {"old_rows", sheet_rows_json(g.old_rows)},
            {"new_rows", sheet_rows_json(g.new_rows)}};
}

ordered_json facility_json(const FacilityChanges& f) {
    return {{"asset", f.asset},
            {"added", f.added},
            {"removed", f.removed},
            {"changed", f.changed},
            {"unchanged", f.unchanged},
            {"unpaired_old", f.unpaired_old},
            {"unpaired_new", f.unpaired_new}};
}

// One JSON object, written member by member and each listed row on a line of
// its own, so that two masters with nothing in common are never held again
// as one JSON tree. It goes to `out` only once complete, so stdout never
// holds half a document.
void print_comparison_json(std::ostream& whole, const MasterComparison& c,
                           const std::string& old_path, const std::string& new_path) {
    std::ostringstream out;
    // The separator starts as the opening brace and turns into a comma after the first member, so
    // the first call of `member` opens the object. The closing brace is written by hand at the
    // end.
    const char* separator = "{\n";
    auto member = [&](std::string_view name) {
        out << separator << "  " << json_text(ordered_json(name)) << ": ";
        separator = ",\n";
    };
    auto list = [&](std::string_view name, const auto& items, auto&& to_json) {
        member(name);
        out << '[';
        // An empty list prints as [] on the member's own line. Otherwise each item starts a new
        // line indented by four spaces, and the bracket closes on a line indented by two.
        for (std::size_t i = 0; i < items.size(); ++i)
            out << (i == 0 ? "\n    " : ",\n    ") << json_text(to_json(items[i]));
        out << (items.empty() ? "]" : "\n  ]");
    };
    member("old");
    out << json_text(
        ordered_json{{"file", json_file_name(old_path)}, {"rows", c.old_master.row_count()}});
    member("new");
    out << json_text(
        ordered_json{{"file", json_file_name(new_path)}, {"rows", c.new_master.row_count()}});
    member("compared_fields");
    out << json_text(ordered_json(c.compared_fields));
    list("added", c.added, [&](const MasterRow& r) { return row_json(c.new_master, r); });
    list("removed", c.removed, [&](const MasterRow& r) { return row_json(c.old_master, r); });
    list("changed", c.changed, [&](const ChangedRow& r) { return changed_json(c, r); });
    list("unpaired", c.unpaired, [&](const UnpairedGroup& g) { return unpaired_json(c, g); });
    member("unchanged");
    out << c.unchanged;
    list("facilities", c.facilities, facility_json);
    out << "\n}\n";
    whole << out.str();
}

// ---- text -------------------------------------------------------------------

std::string in_quotes(std::string_view value) { return "'" + std::string(value) + "'"; }

// "Asset 'P001', Serial Number 'SN009'"
std::string key_text(const SourceTable& table, PairKey key, std::size_t row) {
    std::string out;
    // The field name and quotes make each part non-empty, so the comma test still works when the
    // first key value is an empty string.
    for (auto [field, value] : key_values(table, key, row))
        out += (out.empty() ? "" : ", ") + std::string(field) + " " + in_quotes(value);
    return out;
}

std::string rows_text(const std::vector<std::size_t>& rows) {
    std::string out;
    for (std::size_t r : rows) out += (out.empty() ? "" : ", ") + std::to_string(sheet_row(r));
    return out;
}

// Counts code points instead of bytes, so that "é", two bytes in UTF-8, takes one place and the
// columns line up. The loop ends because each decoding step must report a length of at least 1.
std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    for (; !s.empty(); ++n) s.remove_prefix(text::decode_utf8(s).length);
    return n;
}

// The order here must match the titles in print_facility_table, which also sizes its width list by
// the number of titles; an extra cell would index past its end.
std::vector<std::string> facility_cells(const FacilityChanges& f) {
    return {f.asset,
            std::to_string(f.added),
            std::to_string(f.removed),
            std::to_string(f.changed),
            std::to_string(f.unchanged),
            std::to_string(f.unpaired_old),
            std::to_string(f.unpaired_new)};
}

void print_facility_table(std::ostream& out, const std::vector<FacilityChanges>& facilities) {
    const std::vector<std::string> titles = {"Facility / Asset", "Added",     "Removed",
                                             "Changed",          "Unchanged", "Unpaired old",
                                             "Unpaired new"};
    std::vector<std::vector<std::string>> lines = {titles};
    for (const FacilityChanges& f : facilities) lines.push_back(facility_cells(f));
    // The total goes in before the widths are measured, since its sums can be wider than the
    // figures above it.
    lines.push_back(facility_cells(total_of(facilities, "TOTAL")));
    std::vector<std::size_t> widths(titles.size(), 0);
    for (const auto& line : lines)
        for (std::size_t i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], characters(line[i]));
    for (const auto& line : lines) {
        std::string text;
        // Pads to the column width plus a gap of two. Under "Facility / Asset", 16 characters wide
        // if nothing is longer, "P001" gets 16 - 4 + 2 = 14 spaces. The unsigned subtraction
        // cannot wrap because the widths are the maximum over these same lines.
        for (std::size_t i = 0; i < line.size(); ++i)
            text += line[i] + std::string(widths[i] - characters(line[i]) + 2, ' ');
        while (text.ends_with(' ')) text.pop_back();
        out << text << '\n';
    }
}

void print_comparison(std::ostream& out, const MasterComparison& c, const std::string& old_path,
                      const std::string& new_path) {
    out << "Old master: " << old_path << " (" << c.old_master.row_count() << " rows)\n"
        << "New master: " << new_path << " (" << c.new_master.row_count() << " rows)\n\n";
    print_facility_table(out, c.facilities);

    // The headings carry their counts and are printed for empty lists too, so a master without
    // additions still shows "Added (0):".
    out << "\nAdded (" << c.added.size() << "):\n";
    for (const MasterRow& r : c.added)
        out << "  row " << sheet_row(r.row) << ": " << key_text(c.new_master, r.key, r.row) << '\n';
    out << "Removed (" << c.removed.size() << "):\n";
    for (const MasterRow& r : c.removed)
        out << "  row " << sheet_row(r.row) << ": " << key_text(c.old_master, r.key, r.row) << '\n';
    out << "Changed (" << c.changed.size() << "):\n";
    for (const ChangedRow& r : c.changed) {
        out << "  row " << sheet_row(r.old_row) << " → " << sheet_row(r.new_row) << ": "
            << key_text(c.new_master, r.key, r.new_row) << '\n';
        for (const FieldChange& f : r.fields)
            out << "      " << f.field << ": " << in_quotes(f.old_value) << " → "
                << in_quotes(f.new_value) << '\n';
    }
    out << "Unpaired groups (" << c.unpaired.size() << "):\n";
    for (const UnpairedGroup& g : c.unpaired)
        out << "  " << key_text(c.old_master, PairKey::location, g.old_rows[0]) << ": old rows "
            << rows_text(g.old_rows) << "; new rows " << rows_text(g.new_rows) << '\n';
}

SourceTable read_master(const std::string& path) {
    try {
        // Reading errors become Refused with their text unchanged, which is how a subcommand
        // reports that it cannot finish. Other exception types pass through.
        return read_inventory_master(path);
    } catch (const Error& e) {
        throw Refused(e.what());
    }
}

}  // namespace

void run_compare(const std::string& old_path, const std::string& new_path, bool as_json,
                 std::ostream& out) {
    // The old master is read in a statement of its own because C++ leaves the order of function
    // arguments open. When both files are unreadable, the message is thus about the old one.
    SourceTable old_master = read_master(old_path);
    const MasterComparison c = compare_masters(std::move(old_master), read_master(new_path));
    if (as_json)
        print_comparison_json(out, c, old_path, new_path);
    else
        print_comparison(out, c, old_path, new_path);
}

}  // namespace kestrune::cli
