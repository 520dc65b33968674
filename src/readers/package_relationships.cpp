/*
 * Follows the .rels entries of an Office Open XML package from its root to the workbook part, and
 * from there to the sheets, shared strings and styles. Callers get the workbook's part name from
 * workbook_part_of and pass it on, with the sheets that part lists, to sheet_infos or
 * chosen_sheet_parts. Targets become part names while a .rels entry is parsed, so later lookups
 * match them directly against archive entries. No state is kept between calls: each one parses the
 * .rels entries it needs again.
 */
#include "readers/package_relationships.hpp"

#include <string_view>
#include <unordered_map>
#include <vector>

#include "error.hpp"
#include "readers/refusals.hpp"
#include "readers/sheet_choice.hpp"
#include "readers/xml/xml_stream.hpp"

namespace kestrune {
namespace {

// The type is kept in full, but lookups compare only its end.
struct Relationship {
    std::string type;
    std::string target;  // resolved to a part name inside the package
};

using Relationships = std::unordered_map<std::string, Relationship>;

// Keeps the trailing slash so that a name can be appended directly: "xl/workbook.xml" gives "xl/",
// and a part at the root gives "".
std::string folder_of(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target relative to the folder of its source part, or
// absolute from the package root, as a part name ("xl/worksheets/sheet1.xml").
std::string resolve_target(const std::string& source_folder, std::string_view target) {
    std::string joined = target.starts_with('/') ? std::string(target.substr(1))
                                                 : source_folder + std::string(target);
    // Path steps are resolved on a stack of segments: "xl/worksheets/" with "../styles.xml" pushes
    // xl and worksheets, pops worksheets, pushes styles.xml and gives "xl/styles.xml".
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        std::string segment = joined.substr(start, end - start);
        if (segment == "..") {
            // A ".." at the root is dropped, so the result cannot climb out of the package.
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(std::move(segment));
        }
        // Moves past the slash. After the last segment start becomes size + 1, which ends the
        // loop.
        start = end + 1;
    }
    std::string out;
    for (const auto& s : segments) out += (out.empty() ? "" : "/") + s;
    return out;
}

// Fills a map that the caller owns and that must outlive the handler.
class RelationshipsHandler : public XmlHandler {
  public:
    RelationshipsHandler(std::string source_folder,
                         std::unordered_map<std::string, Relationship>& out)
        : source_folder_(std::move(source_folder)), out_(out) {}

    void on_start(std::string_view name, XmlAttributes attrs) override {
        if (name != "Relationship") return;
        const char* id = plain_attribute(attrs, "Id");
        const char* type = plain_attribute(attrs, "Type");
        const char* target = plain_attribute(attrs, "Target");
        const char* mode = plain_attribute(attrs, "TargetMode");
        // An incomplete relationship is skipped, not refused; a missing TargetMode counts as
        // internal.
        if (!id || !type || !target || (mode && std::string_view(mode) == "External")) return;
        // If an id occurs twice, the later relationship replaces the earlier one.
        out_[id] = {type, resolve_target(source_folder_, target)};
    }
    void on_end(std::string_view) override {}
    void on_text(std::string_view) override {}

  private:
    std::string source_folder_;
    std::unordered_map<std::string, Relationship>& out_;
};

// The relationships of `part` ("" for the package's own), by id; empty when
// the part has none. External targets are left out.
Relationships relationships_of(ZipArchive& zip, const std::string& part) {
    const std::string folder = folder_of(part);
    // "xl/workbook.xml" has its relationships in "xl/_rels/workbook.xml.rels"; the empty part name
    // gives "_rels/.rels", the package's own.
    const std::string rels = folder + "_rels/" + part.substr(folder.size()) + ".rels";
    Relationships out;
    if (!zip.has_entry(rels)) return out;
    RelationshipsHandler handler(folder, out);
    parse_xml_entry(zip, rels, handler);
    return out;
}

// Relationship types end the same way in the transitional and strict schemas.
const Relationship* find_by_type(const Relationships& rels, std::string_view type_suffix) {
    // The suffixes passed in start with a slash, so they match the whole last step of the type.
    // The result points into rels and is valid only as long as that map.
    for (const auto& [id, rel] : rels)
        if (std::string_view(rel.type).ends_with(type_suffix)) return &rel;
    return nullptr;
}

// The target of the relationship of that type when the package holds it.
std::optional<std::string> related_part(ZipArchive& zip, const Relationships& rels,
                                        std::string_view type_suffix) {
    const Relationship* rel = find_by_type(rels, type_suffix);
    // A relationship to a part the archive lacks counts as none, so shared strings and styles stay
    // optional.
    if (!rel || !zip.has_entry(rel->target)) return std::nullopt;
    return rel->target;
}

}  // namespace

std::string workbook_part_of(ZipArchive& zip) {
    const Relationships package_rels = relationships_of(zip, "");
    const Relationship* office = find_by_type(package_rels, "/officeDocument");
    // Word and PowerPoint packages use this same type for their main part, so passing here does
    // not prove that the part is a workbook. The refusal never returns, so office is not null
    // below.
    if (!office || !zip.has_entry(office->target)) refuse_not_a_workbook();
    return office->target;
}

namespace {

// The parts of the sheet that is relationship `sheet_id` of `workbook_part`.
FirstSheetParts sheet_parts(ZipArchive& zip, const std::string& workbook_part,
                            const std::string& sheet_id) {
    const Relationships rels = relationships_of(zip, workbook_part);
    auto sheet = rels.find(sheet_id);
    if (sheet == rels.end() || !zip.has_entry(sheet->second.target))
        throw Error(damaged_workbook_message("its first sheet is missing."));
    if (!std::string_view(sheet->second.type).ends_with("/worksheet")) {
        throw Error(
            "The first sheet of this workbook is a chart or dialog sheet, not a "
            "worksheet. Move the register's sheet to the front and save again.");
    }
    // Shared strings and styles belong to the workbook, not the sheet, so they come from the same
    // relationships.
    return {sheet->second.target, related_part(zip, rels, "/sharedStrings"),
            related_part(zip, rels, "/styles")};
}

}  // namespace

// Gives one entry per listed sheet in the same order, because chosen_sheet_parts uses an index
// into this result as an index into sheets. An unknown relationship id is reported as a chart
// here; only sheet_parts refuses it.
std::vector<SheetInfo> sheet_infos(ZipArchive& zip, const std::string& workbook_part,
                                   const std::vector<ListedSheet>& sheets) {
    const Relationships rels = relationships_of(zip, workbook_part);
    std::vector<SheetInfo> out;
    for (const ListedSheet& sheet : sheets) {
        auto rel = rels.find(sheet.id);
        const bool worksheet =
            rel != rels.end() && std::string_view(rel->second.type).ends_with("/worksheet");
        out.push_back(
            {sheet.name, worksheet ? SheetKind::worksheet : SheetKind::chart, sheet.hidden});
    }
    return out;
}

std::optional<FirstSheetParts> chosen_sheet_parts(ZipArchive& zip, const std::string& workbook_part,
                                                  const std::vector<ListedSheet>& sheets,
                                                  const std::string& name) {
    // Must come first: front() below needs at least one sheet.
    if (sheets.empty()) return std::nullopt;
    // Without a name the first listed sheet is taken whether or not it is hidden, and a chart
    // there is refused by sheet_parts.
    const std::string& sheet_id =
        name.empty() ? sheets.front().id
                     : sheets[chosen_sheet_index(sheet_infos(zip, workbook_part, sheets), name)].id;
    return sheet_parts(zip, workbook_part, sheet_id);
}

void refuse_not_a_workbook() { throw Error(OTHER_OFFICE_DOCUMENT_MESSAGE); }

}  // namespace kestrune
