/*
 * Assembles the parts of the .xlsx package that tie the sheets together, each returned as a
 * complete XML string. The parts refer to one another by path and relationship id, so the
 * functions have to agree: sheet n is the file sheet<n>.xml in the content types and in the
 * workbook's relationships, and "rId" plus n in the sheet list. A caller must therefore pass the
 * same number of sheets to all three functions that deal with sheets. They share no state and can
 * be called in any order.
 */
#include "workbook/workbook_parts.hpp"

#include <algorithm>

#include "workbook/xml_text.hpp"

namespace kestrune::workbook_detail {

namespace {

constexpr const char* DECLARATION =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* RELS_NS = "http://schemas.openxmlformats.org/package/2006/relationships";
// Serves two purposes: with a suffix such as "/worksheet" it is a relationship type, and unchanged
// it is the namespace bound to the r: prefix in workbook.xml.
constexpr const char* DOC_RELS =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A sheet name as a formula names it: quoted unless plain letters and digits.
std::string formula_sheet_name(const std::string& name) {
    // Only ASCII is tested, so a space, a hyphen or an accented letter leads to quotes.
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
    if (plain) return name;
    std::string quoted = "'";
    // A quote inside the name is doubled: Year's end becomes 'Year''s end'.
    for (char c : name) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// Type and target are written without escaping, so they must not hold characters that XML
// reserves. Ids have to be unique within one relationships part.
void append_relationship(std::string& out, std::size_t id, const std::string& type,
                         const std::string& target) {
    out += "<Relationship Id=\"rId";
    append_number(out, id);
    out += "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
}

}  // namespace

// The path has no leading slash; the content types add one.
std::string sheet_part_name(std::size_t n) {
    return "xl/worksheets/sheet" + std::to_string(n) + ".xml";
}

std::string content_types_xml(std::size_t sheet_count) {
    const std::string ml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    std::string out = DECLARATION;
    // The default for "xml" is only the generic type, so each part with a more specific type needs
    // an Override of its own.
    out +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
        ml + "sheet.main+xml\"/>";
    for (std::size_t n = 1; n <= sheet_count; ++n)
        out += "<Override PartName=\"/" + sheet_part_name(n) + "\" ContentType=\"" + ml +
               "worksheet+xml\"/>";
    out += "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + ml +
           "styles+xml\"/>"
           "<Override PartName=\"/docProps/core.xml\" "
           "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
           "<Override PartName=\"/docProps/app.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
           "</Types>";
    return out;
}

std::string package_relationships_xml() {
    std::string out = DECLARATION;
    out += std::string("<Relationships xmlns=\"") + RELS_NS + "\">";
    // A reader starts from this entry to find the workbook. Targets here are relative to the root
    // of the package.
    append_relationship(out, 1, std::string(DOC_RELS) + "/officeDocument", "xl/workbook.xml");
    append_relationship(out, 2,
                        "http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                        "core-properties",
                        "docProps/core.xml");
    append_relationship(out, 3, std::string(DOC_RELS) + "/extended-properties", "docProps/app.xml");
    out += "</Relationships>";
    return out;
}

std::string app_properties_xml() {
    std::string out = DECLARATION;
    out +=
        "<Properties "
        "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
        "<Application>Kestrune Inventory Converter</Application></Properties>";
    return out;
}

std::string core_properties_xml(std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char stamp[32];
    // The closing Z states UTC, which holds because gmtime_r filled `utc`. With a four-digit year
    // the stamp takes 20 characters and fits the buffer.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string out = DECLARATION;
    out +=
        "<cp:coreProperties "
        "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<dcterms:created xsi:type=\"dcterms:W3CDTF\">";
    out += stamp;
    out += "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">";
    out += stamp;
    out += "</dcterms:modified></cp:coreProperties>";
    return out;
}

std::string workbook_xml(const std::vector<SheetEntry>& sheets) {
    std::string out = DECLARATION;
    out += std::string(
               "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
               "xmlns:r=\"") +
           DOC_RELS + "\"><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>";
    // Both ids come from the position in the list, counted from 1, and rId must match what
    // workbook_relationships_xml() assigns to the same sheet.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        out += "<sheet name=\"";
        append_escaped(out, sheets[i].name);
        out += "\" sheetId=\"";
        append_number(out, i + 1);
        out += "\" r:id=\"rId";
        append_number(out, i + 1);
        out += "\"/>";
    }
    out += "</sheets>";
    // Excel keeps each auto-filter's range also as this hidden name.
    std::string names;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (!sheets[i].filter) continue;
        names += "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"";
        // Counts from 0, unlike sheetId: the second sheet has 1 here and 2 in the list above.
        append_number(names, i);
        names += "\" hidden=\"1\">";
        // Quoted for the formula first, then escaped for XML as a whole. A filter over A1:L4 on
        // the sheet Stock list gives 'Stock list'!$A$1:$L$4.
        append_escaped(
            names, formula_sheet_name(sheets[i].name) + "!" + range_ref(*sheets[i].filter, true));
        names += "</definedName>";
    }
    // Collected separately so that the element is left out when no sheet has a filter.
    if (!names.empty()) out += "<definedNames>" + names + "</definedNames>";
    out += "</workbook>";
    return out;
}

std::string workbook_relationships_xml(std::size_t sheet_count) {
    std::string out = DECLARATION;
    out += std::string("<Relationships xmlns=\"") + RELS_NS + "\">";
    // These targets are relative to xl/, the folder of workbook.xml, which is why
    // sheet_part_name() is not used.
    for (std::size_t n = 1; n <= sheet_count; ++n)
        append_relationship(out, n, std::string(DOC_RELS) + "/worksheet",
                            "worksheets/sheet" + std::to_string(n) + ".xml");
    // The styles take the first id after the sheets, rId4 for three sheets, so that a sheet's id
    // stays equal to its position.
    append_relationship(out, sheet_count + 1, std::string(DOC_RELS) + "/styles", "styles.xml");
    out += "</Relationships>";
    return out;
}

}  // namespace kestrune::workbook_detail
