/*
 * Brings a saved profile into a command and reports how the register differs from it, as text or
 * as JSON. Both reports walk the same list of changes in its order. A lost sheet is known from
 * resolving the read options, so it must be added to that list before either report is made.
 */
#include "cli/profile_use.hpp"

#include "cli/outcome.hpp"
#include "error.hpp"
#include "text/number_text.hpp"

namespace kestrune::cli {

Profile load_profile_or_refuse(const std::string& path) {
    try {
        return load_profile(path);
    } catch (const Error& e) {
        // Only the type changes; the message is kept. Exceptions other than Error pass through as
        // they are.
        throw Refused(e.what());
    }
}

void note_lost_sheet(AppliedProfile& applied, const std::string& lost_sheet) {
    if (!lost_sheet.empty())
        applied.changes.insert(applied.changes.begin(),
                               {.kind = ProfileChangeKind::sheet_missing, .value = lost_sheet});
}

void print_profile_changes(std::ostream& out, const AppliedProfile& applied) {
    out << "Profile applied: "
        << (applied.changes.empty() ? std::string("no changes since it was saved")
                                    : text::counted(applied.changes.size(), "change", "changes"))
        << '\n';
    for (const ProfileChange& change : applied.changes) out << "  " << change_text(change) << '\n';
    out << '\n';
}

nlohmann::ordered_json profile_changes_json(const AppliedProfile& applied) {
    using Json = nlohmann::ordered_json;
    // An explicit array, so that no changes gives [] and not null.
    Json changes = Json::array();
    for (const ProfileChange& c : applied.changes) {
        Json item;
        item["kind"] = change_kind_name(c.kind);
        switch (c.kind) {
            case ProfileChangeKind::facility_new:
                item["value"] = c.value;
                break;
            case ProfileChangeKind::facility_missing:
                item["value"] = c.value;
                item["asset"] = c.asset;
                break;
            case ProfileChangeKind::sheet_missing:
                item["sheet"] = c.value;
                break;
            case ProfileChangeKind::mapping_fallback:
                item["field"] = c.field;
                // An empty column becomes null, and only then is c.value added, as the facility. A
                // missing proposal is null as well.
                item["column"] = c.column.empty() ? Json(nullptr) : Json(c.column);
                if (c.column.empty()) item["facility"] = c.value;
                item["proposed"] = c.proposed ? Json(*c.proposed) : Json(nullptr);
                break;
            default:
                // Kinds without a case of their own report just their column, so a new kind that
                // carries other names needs a case above.
                item["column"] = c.column;
        }
        changes.push_back(std::move(item));
    }
    return {{"applied", true}, {"changes", std::move(changes)}};
}

}  // namespace kestrune::cli
