#pragma once
// The fixed vocabulary of the inventory master and of the column matching.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

namespace kestrune {

// The field names, each spelled here once.
inline constexpr std::string_view ASSET = "Asset";
inline constexpr std::string_view SAMPLE_ID = "Sample ID";
inline constexpr std::string_view PHYSICAL_LOCATION = "Physical Location";
inline constexpr std::string_view ITEM_DESCRIPTION = "Item Description";
inline constexpr std::string_view MAKE = "Make";
inline constexpr std::string_view MODEL_VERSION = "Model / Version";
inline constexpr std::string_view OEM = "OEM";
inline constexpr std::string_view PRODUCT_FAMILY = "Product Family";
inline constexpr std::string_view SERIAL_NUMBER = "Serial Number";
inline constexpr std::string_view EXACT_OEM_PART_NUMBER = "Exact OEM Part Number";
// The optional eleventh field: matched like a master field, written only when carried.
inline constexpr std::string_view STOCK_QUANTITY = "Stock Quantity";

// The one table of the fields, in output order: whether a field is one of
// the ten master fields, whether a source column is matched to it, and
// whether the screening engine needs it most (asked about when unmapped,
// reported when blank). The lists below are read off it.
struct FieldTraits {
    std::string_view name;
    bool master;
    bool matched;
    bool critical;
};
inline constexpr std::array<FieldTraits, 11> FIELD_TABLE = {{
    {ASSET, true, false, false},
    {SAMPLE_ID, true, false, false},
    {PHYSICAL_LOCATION, true, true, false},
    {ITEM_DESCRIPTION, true, true, false},
    {MAKE, true, true, true},
    {MODEL_VERSION, true, true, true},
    {OEM, true, true, false},
    {PRODUCT_FAMILY, true, true, false},
    {SERIAL_NUMBER, true, true, true},
    {EXACT_OEM_PART_NUMBER, true, true, false},
    {STOCK_QUANTITY, false, true, false},
}};

namespace vocabulary_detail {
template <typename Keep>
constexpr std::size_t count_fields(Keep keep) {
    std::size_t n = 0;
    for (const FieldTraits& f : FIELD_TABLE) n += keep(f) ? 1 : 0;
    return n;
}
template <std::size_t N, typename Keep>
constexpr std::array<std::string_view, N> fields_where(Keep keep) {
    std::array<std::string_view, N> out{};
    std::size_t i = 0;
    for (const FieldTraits& f : FIELD_TABLE)
        if (keep(f)) out[i++] = f.name;
    return out;
}
inline constexpr auto IS_MASTER = [](const FieldTraits& f) { return f.master; };
inline constexpr auto IS_MAPPABLE = [](const FieldTraits& f) { return f.master && f.matched; };
inline constexpr auto IS_MATCHED = [](const FieldTraits& f) { return f.matched; };
inline constexpr auto IS_CRITICAL = [](const FieldTraits& f) { return f.critical; };
}  // namespace vocabulary_detail

// The ten master fields in output order.
inline constexpr auto MANDATORY_FIELDS =
    vocabulary_detail::fields_where<vocabulary_detail::count_fields(vocabulary_detail::IS_MASTER)>(
        vocabulary_detail::IS_MASTER);

// The eight master fields that are mapped from source columns.
inline constexpr auto MAPPABLE_FIELDS =
    vocabulary_detail::fields_where<vocabulary_detail::count_fields(
        vocabulary_detail::IS_MAPPABLE)>(vocabulary_detail::IS_MAPPABLE);

// The fields the matcher proposes a column for; this order breaks its ties.
inline constexpr auto MATCHED_FIELDS =
    vocabulary_detail::fields_where<vocabulary_detail::count_fields(
        vocabulary_detail::IS_MATCHED)>(vocabulary_detail::IS_MATCHED);

// The fields the screening engine needs most: Make, Model / Version, Serial Number.
inline constexpr auto CRITICAL_FIELDS =
    vocabulary_detail::fields_where<vocabulary_detail::count_fields(
        vocabulary_detail::IS_CRITICAL)>(vocabulary_detail::IS_CRITICAL);

static_assert(MANDATORY_FIELDS.size() == 10 && MAPPABLE_FIELDS.size() == 8 &&
              MATCHED_FIELDS.size() == 9);

// Field name and its synonyms, one entry per matched field, in MATCHED_FIELDS order.
struct FieldSynonyms {
    // Must equal the MATCHED_FIELDS name at the same index; matcher.cpp asserts this at compile
    // time.
    std::string_view field;
    // Does not own its texts; the arrays it views have static storage, so it never dangles.
    std::span<const std::string_view> synonyms;
};

namespace vocabulary_detail {
inline constexpr std::string_view PHYSICAL_LOCATION_SYNONYMS[] = {
    "physical location", "location", "area", "zone", "section", "unit", "room", "building",
    "sublocation", "install location", "installation location", "functional location", "floc",
    "plant section", "physical loc", "site location", "installed at"};
inline constexpr std::string_view ITEM_DESCRIPTION_SYNONYMS[] = {
    "item description", "description", "short text", "equipment description",
    "asset description", "object description", "item name", "component", "equipment name",
    "equipment text", "long description", "short description", "desc", "item text",
    "tag description"};
inline constexpr std::string_view MAKE_SYNONYMS[] = {
    "make",  "manufacturer",      "vendor",      "supplier",        "brand",
    "mfr",   "manufacturer name", "vendor name", "manufactured by", "brand name"};
inline constexpr std::string_view MODEL_VERSION_SYNONYMS[] = {
    "model", "model number", "model no", "model version", "model/version", "version",
    "part description", "material", "type", "equipment type", "model type", "model num", "mdl",
    "hardware version", "firmware version"};
inline constexpr std::string_view OEM_SYNONYMS[] = {
    "oem", "original equipment manufacturer", "oem name", "equipment manufacturer",
    "original manufacturer", "oem manufacturer"};
inline constexpr std::string_view PRODUCT_FAMILY_SYNONYMS[] = {
    "product family", "family", "product line", "product group", "category",
    "equipment category", "class", "equipment class", "product category", "system",
    "product type", "subsystem"};
inline constexpr std::string_view SERIAL_NUMBER_SYNONYMS[] = {
    "serial number", "serial no", "serial", "s/n", "sn", "serial num", "equipment serial",
    "serialno", "serial id"};
inline constexpr std::string_view EXACT_OEM_PART_NUMBER_SYNONYMS[] = {
    "exact oem part number", "part number", "part no", "pn", "p/n", "catalog no",
    "catalog number", "item no", "item number", "material number", "oem part number",
    "part num", "spare part number", "oem pn", "catalog part"};
// "on_hand" normalises to "on hand"; the duplicate cannot change a maximum.
inline constexpr std::string_view STOCK_QUANTITY_SYNONYMS[] = {
    "stock quantity", "stock", "quantity", "qty", "on hand", "on_hand", "stock qty",
    "spare count", "spare qty", "available qty", "quantity on hand", "qoh", "stock count",
    "inventory qty"};
}  // namespace vocabulary_detail

inline constexpr std::array<FieldSynonyms, 9> FIELD_SYNONYMS = {{
    {PHYSICAL_LOCATION, vocabulary_detail::PHYSICAL_LOCATION_SYNONYMS},
    {ITEM_DESCRIPTION, vocabulary_detail::ITEM_DESCRIPTION_SYNONYMS},
    {MAKE, vocabulary_detail::MAKE_SYNONYMS},
    {MODEL_VERSION, vocabulary_detail::MODEL_VERSION_SYNONYMS},
    {OEM, vocabulary_detail::OEM_SYNONYMS},
    {PRODUCT_FAMILY, vocabulary_detail::PRODUCT_FAMILY_SYNONYMS},
    {SERIAL_NUMBER, vocabulary_detail::SERIAL_NUMBER_SYNONYMS},
    {EXACT_OEM_PART_NUMBER, vocabulary_detail::EXACT_OEM_PART_NUMBER_SYNONYMS},
    {STOCK_QUANTITY, vocabulary_detail::STOCK_QUANTITY_SYNONYMS},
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
