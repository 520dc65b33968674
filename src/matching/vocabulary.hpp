/*
 * Constant tables of field names and header spellings, with no run-time state. The matcher
 * normalises the spellings once, scores each source header against them and lets the highest
 * scores claim columns first. A field's score is the maximum over its list, so order inside a list
 * is free, while the order of the fields settles equal scores. The field names also serve as keys
 * of the resulting column map, so a changed spelling must be changed wherever the name is used.
 */
#pragma once
// The fixed vocabulary of the inventory master and of the column matching.
#include <array>
#include <span>
#include <string_view>
#include <utility>

namespace kestrune {

// The ten master fields in output order.
inline constexpr std::array<std::string_view, 10> MANDATORY_FIELDS = {
    "Asset",           "Sample ID",      "Physical Location", "Item Description",
    "Make",            "Model / Version", "OEM",              "Product Family",
    "Serial Number",   "Exact OEM Part Number"};

// The optional eleventh field: matched like a master field, written only when carried.
inline constexpr std::string_view STOCK_QUANTITY = "Stock Quantity";

// The eight master fields that are mapped from source columns.
inline constexpr std::array<std::string_view, 8> MAPPABLE_FIELDS = {
    "Physical Location", "Item Description", "Make",          "Model / Version",
    "OEM",               "Product Family",   "Serial Number", "Exact OEM Part Number"};

// The fields the matcher proposes a column for; this order breaks its ties.
inline constexpr std::array<std::string_view, 9> MATCHED_FIELDS = {
    "Physical Location", "Item Description", "Make",          "Model / Version",
    "OEM",               "Product Family",   "Serial Number", "Exact OEM Part Number",
    "Stock Quantity"};

// Field name and its synonyms, one entry per matched field, in MATCHED_FIELDS order.
struct FieldSynonyms {
    // Must equal the MATCHED_FIELDS name at the same index; matcher.cpp asserts this at compile
    // time.
    std::string_view field;
    // Does not own its texts; the arrays it views have static storage, so it never dangles.
    std::span<const std::string_view> synonyms;
};

namespace vocabulary_detail {
inline constexpr std::string_view PHYSICAL_LOCATION[] = {
    "physical location", "location", "area", "zone", "section", "unit", "room", "building",
    "sublocation", "install location", "installation location", "functional location", "floc",
    "plant section", "physical loc", "site location", "installed at"};
// Listing an abbreviation lifts its score: "desc" against "description" alone gives 2*4/15, about
// 53, but its own entry gives 100.
inline constexpr std::string_view ITEM_DESCRIPTION[] = {
    "item description", "description", "short text", "equipment description",
    "asset description", "object description", "item name", "component", "equipment name",
    "equipment text", "long description", "short description", "desc", "item text",
    "tag description"};
// With no OEM column found, OEM borrows the column matched here at confidence 40.
inline constexpr std::string_view MAKE[] = {
    "make",  "manufacturer",      "vendor",      "supplier",        "brand",
    "mfr",   "manufacturer name", "vendor name", "manufactured by", "brand name"};
// The slash normalises to a space, so "model/version" and "model version" score alike.
inline constexpr std::string_view MODEL_VERSION[] = {
    "model", "model number", "model no", "model version", "model/version", "version",
    "part description", "material", "type", "equipment type", "model type", "model num", "mdl",
    "hardware version", "firmware version"};
inline constexpr std::string_view OEM[] = {
    "oem", "original equipment manufacturer", "oem name", "equipment manufacturer",
    "original manufacturer", "oem manufacturer"};
// Lists may compete for a header: "Product Type" scores 100 here and 50 against "type" under Model
// / Version, so this field claims it first.
inline constexpr std::string_view PRODUCT_FAMILY[] = {
    "product family", "family", "product line", "product group", "category",
    "equipment category", "class", "equipment class", "product category", "system",
    "product type", "subsystem"};
// Two-letter entries match loosely: "PN" against "sn" gives 2*1/4 = 50, above the field threshold
// of 45. It scores 100 as a part number, which therefore goes first.
inline constexpr std::string_view SERIAL_NUMBER[] = {
    "serial number", "serial no", "serial", "s/n", "sn", "serial num", "equipment serial",
    "serialno", "serial id"};
inline constexpr std::string_view EXACT_OEM_PART_NUMBER[] = {
    "exact oem part number", "part number", "part no", "pn", "p/n", "catalog no",
    "catalog number", "item no", "item number", "material number", "oem part number",
    "part num", "spare part number", "oem pn", "catalog part"};
// "on_hand" normalises to "on hand"; the duplicate cannot change a maximum.
inline constexpr std::string_view STOCK_QUANTITY_SYNONYMS[] = {
    "stock quantity", "stock", "quantity", "qty", "on hand", "on_hand", "stock qty",
    "spare count", "spare qty", "available qty", "quantity on hand", "qoh", "stock count",
    "inventory qty"};
}  // namespace vocabulary_detail

// A missing row would leave an empty field name at the end and fail the matcher's assertion.
inline constexpr std::array<FieldSynonyms, 9> FIELD_SYNONYMS = {{
    {"Physical Location", vocabulary_detail::PHYSICAL_LOCATION},
    {"Item Description", vocabulary_detail::ITEM_DESCRIPTION},
    {"Make", vocabulary_detail::MAKE},
    {"Model / Version", vocabulary_detail::MODEL_VERSION},
    {"OEM", vocabulary_detail::OEM},
    {"Product Family", vocabulary_detail::PRODUCT_FAMILY},
    {"Serial Number", vocabulary_detail::SERIAL_NUMBER},
    {"Exact OEM Part Number", vocabulary_detail::EXACT_OEM_PART_NUMBER},
    {"Stock Quantity", vocabulary_detail::STOCK_QUANTITY_SYNONYMS},
}};

// Scored separately from the fields, so a header such as "Location" can be both the facility
// column and Physical Location.
inline constexpr std::array<std::string_view, 16> FACILITY_SYNONYMS = {
    "plant",       "facility",   "site",          "asset",      "unit",       "functional location",
    "floc",        "work center", "site code",    "plant code", "facility code", "location",
    "plant name",  "site name",  "plant id",      "area"};

// True for the ten master field names.
constexpr bool is_master_field(std::string_view name) {
    // The comparison is exact and case-sensitive: "Make" is found, "make" is not.
    for (auto f : MANDATORY_FIELDS)
        if (f == name) return true;
    // "Stock Quantity" ends here too, although it is a matched field.
    return false;
}

}  // namespace kestrune
