/*
 * Builds one JSON object about a register and prints it in a single step at the end, so a step
 * that throws leaves no half-written document. The read choices are settled first, and the table
 * loaded with them supplies the headers. The column mapping and the facility match are proposed
 * from those headers alone. Both proposals then feed the problem counts and, when a profile is
 * given, the comparison with it.
 */
#include <nlohmann/json.hpp>

#include "cli/checked_load.hpp"
#include "cli/commands.hpp"
#include "cli/json_text.hpp"
#include "cli/problem_counts.hpp"
#include "cli/profile_use.hpp"
#include "conversion/load_checks.hpp"
#include "matching/matcher.hpp"
#include "matching/vocabulary.hpp"
#include "readers/read_table.hpp"

namespace kestrune::cli {

namespace {

nlohmann::ordered_json column_or_null(const std::optional<std::string>& column) {
    return column ? nlohmann::ordered_json(*column) : nlohmann::ordered_json(nullptr);
}

}  // namespace

void run_inspect(const std::string& path, const ReadOptions& read,
                 const std::optional<std::string>& profile_path, std::ostream& out) {
    // Loaded before the register is opened, so an unusable profile ends the command first.
    const std::optional<Profile> profile =
        profile_path ? std::optional<Profile>(load_profile_or_refuse(*profile_path)) : std::nullopt;
    RegisterFile file = open_register(path);
    std::string lost_sheet;
    // Options win over the profile's reading. lost_sheet stays empty unless the profile's sheet
    // was looked for and not found.
    const ReadChoices choices =
        resolve_read_options(file, read, profile ? profile->read : ReadChoices{}, &lost_sheet);
    SourceTable table = load_checked(file, choices);
    const std::vector<std::string>& headers = table.columns();
    ColumnMap col_map = match_columns(headers);
    FacilityMatch facility = detect_facility_col(headers);
    const std::vector<SheetInfo>& sheets = file.sheets();

    // ordered_json keeps keys in the order they are first assigned, so the order of these
    // statements is the order in the output.
    nlohmann::ordered_json doc;
    doc["file"] = json_file_name(path);
    doc["sheets"] = nlohmann::ordered_json::array();
    for (const SheetInfo& sheet : sheets) {
        doc["sheets"].push_back({{"name", sheet.name},
                                 {"kind", sheet.kind == SheetKind::chart ? "chart" : "worksheet"},
                                 {"hidden", sheet.hidden}});
    }
    // An empty choices.sheet stands for the first sheet, so that sheet's name is reported; a file
    // without sheets gives null.
    doc["sheet"] = sheets.empty() ? nlohmann::ordered_json(nullptr)
                                  : nlohmann::ordered_json(choices.sheet.empty() ? sheets[0].name
                                                                                 : choices.sheet);
    doc["header_row"] = choices.header_row;
    const std::optional<std::size_t> suggested = suggest_header_row(table.first_rows());
    doc["suggested_header_row"] =
        suggested ? nlohmann::ordered_json(*suggested) : nlohmann::ordered_json(nullptr);
    doc["rows"] = table.row_count();
    doc["columns"] = headers;
    // The proposal, then the next best, for a user choosing another column.
    constexpr std::size_t NEXT_BEST = 3;
    nlohmann::ordered_json candidates = nlohmann::ordered_json::array();
    for (const FacilityCandidate& c : facility_candidates(headers)) {
        // Skipped before the limit is tested, so the proposal takes none of the three places.
        // Without a proposal nothing is skipped.
        if (c.column == facility.column) continue;
        if (candidates.size() == NEXT_BEST) break;
        candidates.push_back({{"column", c.column}, {"score", c.score}});
    }
    doc["facility"] = {{"column", column_or_null(facility.column)},
                       {"confidence", facility.confidence},
                       {"candidates", std::move(candidates)}};
    doc["mapping"] = nlohmann::ordered_json::array();
    for (std::string_view field : MATCHED_FIELDS) {
        FieldMapping m = mapping_of(col_map, field);
        doc["mapping"].push_back(
            {{"field", field}, {"column", column_or_null(m.column)}, {"confidence", m.confidence}});
    }
    // Counted from the proposals, before the profile is applied, so its choices do not show in
    // these numbers.
    doc["problems"] =
        problem_counts_json(default_problem_counts(table, col_map, facility));
    if (profile) {
        AppliedProfile applied = apply_profile(*profile, table, col_map, facility);
        note_lost_sheet(applied, lost_sheet);
        doc["profile"] = profile_changes_json(applied);
    }
    out << json_text(doc, 2) << '\n';
}

}  // namespace kestrune::cli
