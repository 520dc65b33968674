/*
 * Turns the choices made for one register into a profile stored as JSON, reads it back and lays it
 * over a later register. load_profile accepts such JSON or an inventory master, from which it
 * rebuilds what the sheets still tell. apply_profile starts from the freshly proposed mapping,
 * puts the saved choices over it where their columns still exist, and records differences as
 * ProfileChange entries that change_text words for the user. find_saved_profile looks first for a
 * file name derived from the columns, then for a profile whose columns are nearly the same. The
 * reading functions share one Unusable object, which gives their errors a common beginning.
 */
#include "conversion/profile.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "error.hpp"
#include "files/atomic_save.hpp"
#include "matching/vocabulary.hpp"
#include "readers/content_sniffing.hpp"
#include "readers/io/source_file.hpp"
#include "readers/io/zip_archive.hpp"
#include "readers/xlsx_reader.hpp"
#include "text/number_text.hpp"
#include "text/utf8.hpp"

namespace kestrune {

namespace {

// Written in the order a reader expects; read into a sorted map, which finds
// each of a hundred thousand facility names at once where the ordered object
// would look through all the names before it.
using Json = nlohmann::ordered_json;
using ParsedJson = nlohmann::json;

// A profile is a few kilobytes; anything far larger is some other file.
constexpr std::uintmax_t MAX_PROFILE_BYTES = 4 << 20;

// profile_from_master asks for the sheet by this name, so it has to equal the name under which a
// master carries it.
constexpr std::string_view SUMMARY_SHEET_NAME = "Conversion Summary";
// Compared byte for byte with a cell of the master, dashes included: any other wording would be
// taken for the name of a source column.
constexpr std::string_view NOT_MAPPED_TEXT = "\u2014 NOT MAPPED \u2014";

// An exact comparison that scans the list, fit for column names; the far more numerous facility
// values are looked up in maps instead.
bool contains(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::string in_quotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// gmtime_r fills the local tm, not the shared buffer of gmtime. A result such as
// 2024-01-05T13:45:00Z has 20 characters and fits the 32 of the buffer. Its fixed width with the
// largest unit first makes text order time order, which find_saved_profile uses to pick the
// newest.
std::string utc_text(std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// ---- reading JSON, each problem named by where it is ----

class Unusable {
  public:
    // The path goes into the prefix once, so a reading function can report a problem without being
    // given the path.
    explicit Unusable(const std::string& path)
        : prefix_("The profile \"" + path + "\" cannot be used: ") {}
    // Does not return, and callers rely on that: they go straight on to use what they have just
    // checked, as member does with its iterator.
    [[noreturn]] void operator()(const std::string& problem) const {
        throw Error(prefix_ + problem);
    }

  private:
    std::string prefix_;
};

// Words a place in the JSON as its quoted keys joined by arrows. Each step adds its quotes, so out
// is empty only before the first one, even when a step is itself an empty text.
std::string where(std::initializer_list<std::string_view> steps) {
    std::string out;
    for (std::string_view step : steps)
        out += (out.empty() ? "\"" : " \u2192 \"") + std::string(step) + "\"";
    return out;
}

// The reference points into object, so the parsed document has to outlive it. The caller checks
// beforehand that it is an object: in any other JSON value find finds nothing, and the message
// would speak of a missing key.
const ParsedJson& member(const ParsedJson& object, std::string_view key, const Unusable& fail) {
    auto it = object.find(key);
    if (it == object.end()) fail(where({key}) + " is missing.");
    return *it;
}

std::string text_of(const ParsedJson& value, const std::string& place, const Unusable& fail) {
    if (!value.is_string()) fail(place + " is not a text.");
    return value.get<std::string>();
}

// A wrong item is named by its position counted from 1, so value[0] is item 1. An empty list is
// accepted.
std::vector<std::string> texts_of(const ParsedJson& value, std::string_view key,
                                  const Unusable& fail) {
    if (!value.is_array()) fail(where({key}) + " is not a list of texts.");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < value.size(); ++i)
        out.push_back(text_of(value[i], where({key}) + " item " + std::to_string(i + 1), fail));
    return out;
}

const ParsedJson& object_member(const ParsedJson& object, std::string_view key,
                                const Unusable& fail) {
    const ParsedJson& value = member(object, key, fail);
    if (!value.is_object()) fail(where({key}) + " is not an object.");
    return value;
}

// The format number is checked before the other members, so a profile of a newer format is
// answered with the advice to update and not with a complaint about a shape unknown here. Unknown
// keys at the top level are ignored, while an unknown field under mapping is an error.
Profile profile_from_json(const ParsedJson& doc, const Unusable& fail) {
    if (!doc.is_object()) fail("it is JSON, but not a profile: it holds no object.");
    const ParsedJson& version = member(doc, "format_version", fail);
    if (!version.is_number_integer() || version.get<long long>() < 1)
        fail(where({"format_version"}) + " is not a format number.");
    if (version.get<long long>() > PROFILE_FORMAT_VERSION)
        fail("it was written in profile format " + std::to_string(version.get<long long>()) +
             " by a newer version of this program; this version reads format " +
             std::to_string(PROFILE_FORMAT_VERSION) + ". Update the program to use it.");

    Profile p;
    p.saved_at = text_of(member(doc, "saved_at", fail), where({"saved_at"}), fail);
    p.source_file = text_of(member(doc, "source_file", fail), where({"source_file"}), fail);
    p.source_columns = texts_of(member(doc, "source_columns", fail), "source_columns", fail);

    const ParsedJson& facility = object_member(doc, "facility", fail);
    // The key itself must be present: null stands for no facility column and calls for "name", a
    // text calls for "names".
    const ParsedJson& column = member(facility, "column", fail);
    if (!column.is_null()) {
        p.fac_col = text_of(column, where({"facility", "column"}), fail);
        const ParsedJson& names = member(facility, "names", fail);
        if (!names.is_object()) fail(where({"facility", "names"}) + " is not an object.");
        for (const auto& [value, asset] : names.items()) {
            std::string name = text_of(asset, where({"facility", "names", value}), fail);
            // An empty name would make the rows of this value look like rows without a facility.
            if (name.empty()) fail(where({"facility", "names", value}) + " is empty.");
            p.facility_names[value] = std::move(name);
        }
    } else {
        p.single_facility =
            text_of(member(facility, "name", fail), where({"facility", "name"}), fail);
    }

    const ParsedJson& mapping = object_member(doc, "mapping", fail);
    for (const auto& [field, source] : mapping.items()) {
        if (std::find(MATCHED_FIELDS.begin(), MATCHED_FIELDS.end(), field) == MATCHED_FIELDS.end())
            fail(where({"mapping", field}) + " is not a field that can be mapped.");
        // Null becomes an entry without a column, which apply_profile applies as "not mapped". A
        // field missing from the object gets no entry at all, and apply_profile then leaves the
        // proposal standing.
        p.mapping[field] =
            source.is_null()
                ? std::nullopt
                : std::optional<std::string>(text_of(source, where({"mapping", field}), fail));
    }
    p.carried = texts_of(member(doc, "carried", fail), "carried", fail);

    // Written since the reading became part of the choices; older files
    // were read with the defaults.
    if (auto reading = doc.find("reading"); reading != doc.end()) {
        if (!reading->is_object()) fail(where({"reading"}) + " is not an object.");
        // A missing key and null both give the empty text, which profile_json in turn writes as
        // null.
        auto optional_text = [&](std::string_view key) {
            auto it = reading->find(key);
            return it == reading->end() || it->is_null()
                       ? std::string()
                       : text_of(*it, where({"reading", key}), fail);
        };
        p.read.sheet = optional_text("sheet");
        p.read.encoding = optional_text("encoding");
        if (auto row = reading->find("header_row"); row != reading->end()) {
            if (!row->is_number_integer() || row->get<long long>() < 1 ||
                row->get<long long>() > static_cast<long long>(MAX_HEADER_ROW))
                fail(where({"reading", "header_row"}) + " is not a row from 1 to " +
                     std::to_string(MAX_HEADER_ROW) + ".");
            // Both bounds are checked before this cast, where a negative number would turn into a
            // huge one.
            p.read.header_row = static_cast<std::size_t>(row->get<long long>());
        }
    }
    return p;
}

// ---- a previous master ----

// "Facility col: 'Plant'" or "Manual: 'North Plant'" in the mapping reference.
std::optional<std::string> quoted_after(std::string_view text, std::string_view prefix) {
    // The length test asks for room for two quotes: without it a single quote after the prefix
    // would serve as both, and remove_suffix would be called on an empty text.
    if (!text.starts_with(prefix) || !text.ends_with("'") || text.size() < prefix.size() + 2)
        return std::nullopt;
    // In "Facility col: 'Plant'" the prefix has 14 of the 21 characters; 15 go from the front and
    // 1 from the end, which leaves the 5 of Plant. An apostrophe inside the name stays.
    text.remove_prefix(prefix.size() + 1);
    text.remove_suffix(1);
    return std::string(text);
}

// The header of the first sheet gives the carried columns, the reference in the summary sheet
// gives the mapping and the facility. What cannot be rebuilt is marked by the two known flags, so
// that apply_profile does not mistake a gap for a choice.
Profile profile_from_master(const std::string& path, const Unusable& fail) {
    const std::string no_master =
        "it is a workbook, but not an inventory master written by this program: ";
    // The size test has to come first: std::equal reads as many header cells as there are master
    // fields.
    auto begins_with_master_fields = [](const std::vector<std::string>& header) {
        return header.size() >= MANDATORY_FIELDS.size() &&
               std::equal(MANDATORY_FIELDS.begin(), MANDATORY_FIELDS.end(), header.begin());
    };
    // Declared outside the try because both are used after it. When the header does not fit,
    // summary stays empty and the check below the try gives the reason.
    SourceTable inventory, summary;
    try {
        ZipArchive archive(path);
        // Only the header: a year's master of a million rows is taken in at once.
        inventory = read_xlsx_header(archive);
        // A register's workbook is told apart before its other sheets are read.
        if (begins_with_master_fields(inventory.columns()))
            summary = read_xlsx_sheet(archive, SUMMARY_SHEET_NAME);
    } catch (const Error& e) {
        fail(no_master + e.what());
    }
    const std::vector<std::string>& header = inventory.columns();
    if (!begins_with_master_fields(header))
        fail(no_master + "its first sheet does not begin with the ten master fields.");

    Profile p;
    p.from_master = true;
    // With this flag left set, each register column that leaves no trace in the master would be
    // reported as new.
    p.columns_known = false;
    p.facility_names_known = false;
    p.source_file = file_display_name(path);
    // Whatever follows the master fields in the header was carried; the check above guarantees
    // that the header is long enough for this start.
    p.carried.assign(header.begin() + MANDATORY_FIELDS.size(), header.end());

    // The reference lists "Master Field", "Mapped From Source", "Confidence",
    // then one row per master field.
    std::optional<std::size_t> first;
    // The heading is found by its two texts and may stand in any row; the loop runs on after a
    // match, so the last one counts. With fewer than two columns the body is never entered and
    // cell(r, 1) is not asked for.
    for (std::size_t r = 0; r < summary.row_count() && summary.column_count() >= 2; ++r)
        if (summary.cell(r, 0) == "Master Field" && summary.cell(r, 1) == "Mapped From Source")
            first = r + 1;
    if (!first)
        fail(no_master + "its sheet \"Conversion Summary\" has no Column Mapping Reference.");
    // Runs to the end of the sheet: a row whose first cell is neither the Asset nor a mappable
    // field is passed over, so other content below the reference does no harm.
    for (std::size_t r = *first; r < summary.row_count(); ++r) {
        const std::string_view field = summary.cell(r, 0), source = summary.cell(r, 1);
        if (field == ASSET) {
            p.fac_col = quoted_after(source, "Facility col: ");
            // A cell in neither form gives an empty name and no error.
            if (!p.fac_col) p.single_facility = quoted_after(source, "Manual: ").value_or("");
        } else if (std::find(MAPPABLE_FIELDS.begin(), MAPPABLE_FIELDS.end(), field) !=
                   MAPPABLE_FIELDS.end()) {
            p.mapping[std::string(field)] = source == NOT_MAPPED_TEXT
                                                ? std::nullopt
                                                : std::optional<std::string>(std::string(source));
        }
    }
    // Keys are unique, so a repeated row overwrites its entry and does not raise the size: a
    // missing field cannot be made up for by listing another twice.
    if (p.mapping.size() != MAPPABLE_FIELDS.size())
        fail(no_master + "its Column Mapping Reference does not list the eight mapped fields.");
    // The source columns are gathered from their uses: the mapped ones, then the facility column,
    // then the carried ones, each name once. Source columns used for none of these stay unknown.
    for (const auto& [field, source] : p.mapping)
        if (source && !contains(p.source_columns, *source)) p.source_columns.push_back(*source);
    if (p.fac_col && !contains(p.source_columns, *p.fac_col))
        p.source_columns.push_back(*p.fac_col);
    for (const std::string& column : p.carried)
        if (!contains(p.source_columns, column)) p.source_columns.push_back(column);
    return p;
}

// Refuses what is no regular file; returns its size.
std::uintmax_t regular_file_size(const std::string& path, const Unusable& fail) {
    // stat follows links, so a link to a regular file is accepted. The kind is settled before
    // anything is opened, since opening a named pipe could wait without end for a writer.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        fail(errno == ENOENT ? std::string("there is no such file.")
                             : "it cannot be opened. " + failure_reason(errno));
    if (S_ISDIR(st.st_mode)) fail("it is a folder, not a file.");
    if (!S_ISREG(st.st_mode)) fail("it is not a regular file.");
    return static_cast<std::uintmax_t>(st.st_size);
}

std::string read_profile_bytes(const std::string& path, std::uintmax_t size, const Unusable& fail) {
    // The limit is for JSON only: a previous master of any size was told apart before.
    if (size > MAX_PROFILE_BYTES)
        fail("at " + std::to_string(size / (1 << 20)) +
             " MiB it is far larger than a profile; it is neither a profile nor an inventory "
             "master.");
    // Closes the file on each way out, also when fail throws; fclose is not called for a null
    // pointer.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) fail("it cannot be opened. " + failure_reason(errno));
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get())) fail("it cannot be read. " + failure_reason(errno));
    // The size was taken earlier. If the file has become shorter since, the zero bytes left at the
    // end are cut off here.
    bytes.resize(got);
    return bytes;
}

// ---- applying ----

void apply_facility(const Profile& p, const SourceTable& table, const FacilityMatch& detected,
                    AppliedProfile& out) {
    ConversionChoices& c = out.choices;
    const bool saved_column_here = p.fac_col && table.has_column(*p.fac_col);
    // One name for every row although a column was proposed then too: the
    // user turned the proposal down, and it stays turned down.
    const bool proposal_declined = !p.fac_col && !p.single_facility.empty() && detected.column &&
                                   p.columns_known && contains(p.source_columns, *detected.column);
    // The saved name is taken over and nothing is reported. The proposed column must have been
    // among the saved ones: if it is new, the user never turned it down, and the fallback below
    // reports it. A profile from a master cannot tell the two apart and never comes here.
    if (proposal_declined) {
        c.fac_col.reset();
        c.fac_confidence = 0;
        c.single_facility = p.single_facility;
        return;
    }
    if (saved_column_here) {
        c.fac_col = p.fac_col;
        // The detection's confidence holds only for the column it chose; a saved column that
        // differs from it counts in full.
        c.fac_confidence = detected.column == p.fac_col ? detected.confidence : 100;
    } else {
        // Three cases: the saved column is gone, which is reported with or without a new proposal;
        // one name was saved but a column is proposed now, and the column wins and is reported; or
        // there is no column on either side, and the saved name is used without a report.
        c.fac_col = detected.column;
        c.fac_confidence = detected.confidence;
        if (p.fac_col)
            out.changes.push_back({.kind = ProfileChangeKind::mapping_fallback,
                                   .column = *p.fac_col,
                                   .field = std::string(ASSET),
                                   .proposed = detected.column});
        else if (detected.column)
            out.changes.push_back({.kind = ProfileChangeKind::mapping_fallback,
                                   .value = p.single_facility,
                                   .field = std::string(ASSET),
                                   .proposed = detected.column});
        else
            c.single_facility = p.single_facility;
    }
    if (!c.fac_col) return;

    const std::vector<std::string> listed = listed_facility_values(table, *c.fac_col);
    // The listed values get their default names first, and saved names then go over them. Saved
    // names belong to the values of the saved column, so they are not applied to a column proposed
    // in its place.
    c.fac_map = default_facility_names(listed);
    if (!saved_column_here) return;
    if (!p.facility_names_known) {
        out.changes.push_back(
            {.kind = ProfileChangeKind::facility_names_unknown, .column = *c.fac_col});
        return;
    }
    for (const std::string& value : listed) {
        if (auto saved = p.facility_names.find(value); saved != p.facility_names.end()) {
            c.fac_map[value] = saved->second;
            out.remembered_facilities.insert(value);
        } else if (out.new_facilities.insert(value).second) {
            // insert has just told whether the value was new to the set, so a value listed twice
            // is reported once.
            out.changes.push_back({.kind = ProfileChangeKind::facility_new, .value = value});
        }
    }
    // The other direction: values the profile names but the register no longer holds. They are
    // only reported and get no entry in fac_map.
    for (const auto& [value, asset] : p.facility_names)
        if (!c.fac_map.contains(value))
            out.changes.push_back(
                {.kind = ProfileChangeKind::facility_missing, .value = value, .asset = asset});
}

}  // namespace

Profile make_profile(const ConversionChoices& choices, const std::vector<std::string>& columns,
                     const std::string& source_file, std::time_t saved_at) {
    Profile p;
    p.saved_at = utc_text(saved_at);
    // JSON holds only Unicode text: a name in another encoding keeps its bytes as "\xHH".
    p.source_file = text::utf8_or_escaped(file_display_name(source_file));
    p.source_columns = columns;
    p.fac_col = choices.fac_col;
    if (choices.fac_col)
        p.facility_names = choices.fac_map;
    else
        p.single_facility = choices.single_facility;
    // Each matched field gets an entry, without a column where none is mapped, so that an unmapped
    // field can later be told from one the profile does not know.
    for (std::string_view field : MATCHED_FIELDS)
        p.mapping[std::string(field)] = mapping_of(choices.col_map, field).column;
    p.carried = choices.keep_optional;
    p.read = choices.read;
    return p;
}

// The keys appear in the order of the assignments here. The facility object takes one of two
// shapes, a column with names or null with a single name, and profile_from_json tells them apart
// by the column.
std::string profile_json(const Profile& p) {
    Json doc;
    doc["format_version"] = PROFILE_FORMAT_VERSION;
    doc["saved_at"] = p.saved_at;
    doc["source_file"] = p.source_file;
    doc["source_columns"] = p.source_columns;
    Json facility;
    if (p.fac_col) {
        facility["column"] = *p.fac_col;
        // Appended as they are, in their map's order: looking each name up
        // in the ordered object first would take as long as the names squared.
        Json::object_t names;
        names.reserve(p.facility_names.size());
        for (const auto& [value, asset] : p.facility_names) names.emplace_back(value, asset);
        facility["names"] = std::move(names);
    } else {
        facility["column"] = nullptr;
        facility["name"] = p.single_facility;
    }
    doc["facility"] = facility;
    // Made an object from the start: a default Json is null, and if no field were added,
    // object_member would refuse it on reading.
    Json mapping = Json::object();
    for (std::string_view field : MATCHED_FIELDS)
        if (auto it = p.mapping.find(field); it != p.mapping.end())
            mapping[std::string(field)] = it->second ? Json(*it->second) : Json(nullptr);
    doc["mapping"] = mapping;
    doc["carried"] = p.carried;
    auto text_or_null = [](const std::string& s) { return s.empty() ? Json(nullptr) : Json(s); };
    // The nested braces become an object, not a list, because each inner pair begins with a text.
    doc["reading"] = {{"sheet", text_or_null(p.read.sheet)},
                      {"header_row", p.read.header_row},
                      {"encoding", text_or_null(p.read.encoding)}};
    // With the replace handler, bytes that are not valid UTF-8 are written as the replacement
    // character; the default handler would throw instead.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

void save_profile(const std::string& path, const Profile& profile, const std::string& keep_intact) {
    // The whole text is built before the save begins, so a failure in profile_json leaves the file
    // at path untouched.
    save_text_atomically(path, keep_intact, profile_json(profile));
}

// The order of the steps matters: a folder or pipe is turned away first, then the first bytes tell
// a workbook from the rest, and only what is not a workbook is held to the size limit and parsed.
Profile load_profile(const std::string& path) {
    const Unusable fail(path);
    const std::uintmax_t size = regular_file_size(path, fail);
    std::string head;
    try {
        head = read_file_head(path, SNIFF_BYTES);
    } catch (const Error& e) {
        fail(std::string("it cannot be read. ") + e.what());
    }
    const ContentKind kind = sniff_content(head);
    if (kind == ContentKind::zip) return profile_from_master(path, fail);
    if (kind == ContentKind::empty) fail("it is empty.");
    const std::string bytes = read_profile_bytes(path, size, fail);
    ParsedJson doc;
    try {
        // The JSON library's exceptions are turned into Error, the one type that
        // find_saved_profile catches. The two specific handlers have to stand before
        // ParsedJson::exception, their base, or they would never be reached.
        doc = ParsedJson::parse(bytes);
    } catch (const ParsedJson::parse_error& e) {
        fail("it is not JSON (" +
             (kind == ContentKind::text || kind == ContentKind::markup
                  ? std::string("the text breaks the JSON rules at byte ") + std::to_string(e.byte)
                  : describe_content(kind)) +
             "), so it is neither a profile nor an inventory master.");
    } catch (const ParsedJson::out_of_range&) {
        fail("it holds a number too large to read, so it is not a profile.");
    } catch (const ParsedJson::exception&) {
        fail(
            "it is not JSON a profile can hold, so it is neither a profile nor an inventory "
            "master.");
    }
    return profile_from_json(doc, fail);
}

std::string applied_changes_text(std::size_t changes) {
    if (changes == 0) return "Profile applied: no changes since it was saved";
    return "Profile applied: " + text::counted(changes, "change", "changes");
}

std::string_view change_kind_name(ProfileChangeKind kind) {
    switch (kind) {
        case ProfileChangeKind::column_missing:
            return "column_missing";
        case ProfileChangeKind::column_new:
            return "column_new";
        case ProfileChangeKind::facility_new:
            return "facility_new";
        case ProfileChangeKind::facility_missing:
            return "facility_missing";
        case ProfileChangeKind::carried_missing:
            return "carried_missing";
        case ProfileChangeKind::mapping_fallback:
            return "mapping_fallback";
        case ProfileChangeKind::facility_names_unknown:
            return "facility_names_unknown";
        case ProfileChangeKind::sheet_missing:
            return "sheet_missing";
    }
    return "";
}

std::string change_text(const ProfileChange& c) {
    // Each case reads only some members of the change, so code that records a change has to fill
    // those its kind uses here.
    switch (c.kind) {
        case ProfileChangeKind::column_missing:
            return "Column " + in_quotes(c.column) + " is gone.";
        case ProfileChangeKind::column_new:
            return "Column " + in_quotes(c.column) + " is new.";
        case ProfileChangeKind::facility_new:
            return "Facility value " + in_quotes(c.value) + " is new: it keeps its own text.";
        case ProfileChangeKind::facility_missing:
            return "Facility value " + in_quotes(c.value) + " (" + in_quotes(c.asset) +
                   ") is not in this file.";
        case ProfileChangeKind::carried_missing:
            return "Carried column " + in_quotes(c.column) + " is gone.";
        case ProfileChangeKind::mapping_fallback: {
            // A lost facility column has a wording of its own. A saved single name leaves column
            // empty and goes on to the text below: "Asset was taken from one name for every row
            // ('North Plant'), which is gone: now 'Site' (proposed)."
            if (c.field == ASSET && !c.column.empty())
                return "Facility column " + in_quotes(c.column) + " is not in this file: now " +
                       (c.proposed ? in_quotes(*c.proposed) + " (proposed)."
                                   : std::string("no facility column."));
            const std::string saved = c.column.empty()
                                          ? "one name for every row (" + in_quotes(c.value) + ")"
                                          : in_quotes(c.column);
            return c.field + " was taken from " + saved + ", which is gone: now " +
                   (c.proposed ? in_quotes(*c.proposed) + " (proposed)." : "not mapped.");
        }
        case ProfileChangeKind::facility_names_unknown:
            return "The profile is an inventory master: the names given to the values of " +
                   in_quotes(c.column) + " cannot be recovered from it; each keeps its own text.";
        case ProfileChangeKind::sheet_missing:
            return "Sheet " + in_quotes(c.value) + " is not in this file: the first sheet is read.";
    }
    return "";
}

// The steps build on each other: the carried columns are chosen last because they need the final
// mapping and facility column. One lost column can lead to several changes, such as column_missing
// together with mapping_fallback or carried_missing.
AppliedProfile apply_profile(const Profile& p, const SourceTable& table, const ColumnMap& proposed,
                             const FacilityMatch& facility) {
    AppliedProfile out;
    const std::vector<std::string>& columns = table.columns();
    for (const std::string& column : p.source_columns)
        if (!table.has_column(column))
            out.changes.push_back({.kind = ProfileChangeKind::column_missing, .column = column});
    if (p.columns_known)
        for (const std::string& column : columns)
            if (!contains(p.source_columns, column))
                out.changes.push_back({.kind = ProfileChangeKind::column_new, .column = column});

    ConversionChoices& c = out.choices;
    // As saved; the register at hand may have been read otherwise already,
    // which the caller knows (the command line reads with these choices).
    c.read = p.read;
    // The proposal comes first and saved choices go over it. A field that the profile does not
    // hold, or whose saved column is gone, thus keeps its proposed entry.
    c.col_map = proposed;
    for (std::string_view field : MATCHED_FIELDS) {
        auto saved = p.mapping.find(field);
        if (saved == p.mapping.end()) continue;
        FieldMapping& entry = c.col_map[std::string(field)];
        // A field saved as unmapped is applied even if a column is proposed for it now; has_column
        // is asked only when there is a name to look for.
        if (!saved->second || table.has_column(*saved->second)) {
            entry = hand_choice(entry, saved->second);
            out.remembered_fields.insert(std::string(field));
        } else {
            out.fallback_fields.insert(std::string(field));
            out.changes.push_back({.kind = ProfileChangeKind::mapping_fallback,
                                   .column = *saved->second,
                                   .field = std::string(field),
                                   .proposed = entry.column});
        }
    }

    apply_facility(p, table, facility, out);

    // Has to follow the mapping and apply_facility, as it is worked out from the results of both.
    const std::vector<std::string> offered = carry_candidates(columns, c.col_map, c.fac_col);
    for (const std::string& column : columns) {
        if (!can_be_carried(column, c.fac_col)) continue;
        // A known column is carried only if it was carried before, so one the user left out stays
        // out. A new one is carried if it is offered and carried by default. For a master every
        // column counts as known, since it cannot tell a new column from one left out.
        const bool known = contains(p.source_columns, column) || !p.columns_known;
        const bool carried = contains(p.carried, column) || (!known && contains(offered, column) &&
                                                             carried_by_default(column, c.col_map));
        if (!carried) continue;
        // Going through the table's columns gives keep_optional the order of this register, not
        // that of the profile.
        c.keep_optional.push_back(column);
        if (contains(p.carried, column)) out.remembered_carried.insert(column);
    }
    for (const std::string& column : p.carried)
        if (!table.has_column(column))
            out.changes.push_back({.kind = ProfileChangeKind::carried_missing, .column = column});
    return out;
}

// Four fifths of the names must agree in both directions, reckoned in whole numbers: of 10 saved
// columns 8 are enough (40 >= 40) and 7 are not (35 < 40). The second direction keeps a profile of
// 3 columns from fitting a register of 20 that holds them all, as 15 < 80.
bool is_same_register(const Profile& profile, const std::vector<std::string>& columns) {
    if (profile.source_columns.empty() || columns.empty()) return false;
    std::size_t present = 0, known = 0;
    for (const std::string& column : profile.source_columns) present += contains(columns, column);
    for (const std::string& column : columns) known += contains(profile.source_columns, column);
    return present * 5 >= profile.source_columns.size() * 4 && known * 5 >= columns.size() * 4;
}

std::string profile_file_name(const std::vector<std::string>& columns) {
    // Sorted and without repeats, so a register whose columns have only changed places gets the
    // same file name.
    std::vector<std::string> names = columns;
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // FNV-1a over the sorted names, each ended by a zero byte: stable on every platform.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // The zero byte is hashed too: without it the names ab and c would run together just like a
    // and bc.
    for (const std::string& name : names)
        for (char ch : name + '\0') {
            // The cast matters where char is signed: a byte above 127 would be widened with its
            // sign and change the upper bits, giving the same columns another file name than
            // elsewhere.
            hash ^= static_cast<unsigned char>(ch);
            hash *= 0x100000001b3ULL;
        }
    char text[40];
    // 9 characters, 16 hexadecimal digits with leading zeros and 5 for the ending make 30, so the
    // text and its zero byte fit the 40 of the buffer.
    std::snprintf(text, sizeof text, "register-%016llx.json",
                  static_cast<unsigned long long>(hash));
    return text;
}

std::optional<Profile> find_saved_profile(const std::string& folder,
                                          const std::vector<std::string>& columns) {
    namespace fs = std::filesystem;
    // Turns an unusable file into no profile, so that one damaged file in the folder does not end
    // the search.
    auto readable = [](const fs::path& path) -> std::optional<Profile> {
        try {
            return load_profile(path.string());
        } catch (const Error&) {
            return std::nullopt;
        }
    };
    // The file named after exactly these columns is tried first, which saves reading the others;
    // its columns are not compared again. If it is absent or unusable, the search goes on below.
    const fs::path exact = fs::path(folder) / profile_file_name(columns);
    std::error_code ec;
    if (fs::is_regular_file(exact, ec))
        if (std::optional<Profile> p = readable(exact)) return p;

    std::optional<Profile> best;
    // With ec given, a folder that does not exist sets the error instead of throwing, the loop
    // does not start, and the result is no profile.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".json") continue;
        std::optional<Profile> p = readable(it->path());
        // The newest wins, with saved_at compared as text in the form utc_text writes. Between
        // equal times the first one met stays, and the order in which a folder is listed is not
        // fixed.
        if (p && is_same_register(*p, columns) && (!best || p->saved_at > best->saved_at))
            best = std::move(p);
    }
    return best;
}

}  // namespace kestrune
