/*
 * Keeps a small JSON file of written masters, looks up the newest one that suits a register, and
 * words the changes since then. Recording and looking up both read the whole file, filter the
 * records in memory and write the whole list back; a lookup writes only when it dropped something.
 * No history stays in memory between calls.
 */
#include "conversion/export_history.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "conversion/profile.hpp"
#include "error.hpp"
#include "files/atomic_save.hpp"
#include "text/number_text.hpp"

namespace kestrune {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

fs::path history_path(const std::string& folder) { return fs::path(folder) / EXPORT_HISTORY_FILE; }

// Records that cannot be read are passed over: the history only ever saves
// the user a compare by hand, so a damaged file must not stop an export.
std::vector<ExportRecord> read_history(const std::string& folder) {
    std::ifstream in(history_path(folder), std::ios::binary);
    // A file that is missing or cannot be opened counts as an empty history, which is also the
    // state before the first export.
    if (!in) return {};
    std::vector<ExportRecord> records;
    try {
        const Json doc = Json::parse(in);
        for (const Json& item : doc.at("exports")) {
            ExportRecord r;
            r.written_at = item.at("written_at").get<std::time_t>();
            r.master_path = item.at("master").get<std::string>();
            r.columns = item.at("columns").get<std::vector<std::string>>();
            records.push_back(std::move(r));
        }
    } catch (const Json::exception&) {
        // Bad syntax, a missing key and a value of the wrong type all end here. Records already
        // gathered are discarded too, so the result is the whole history or nothing.
        return {};
    }
    return records;
}

void write_history(const std::string& folder, const std::vector<ExportRecord>& records) {
    Json exports = Json::array();
    for (const ExportRecord& r : records)
        exports.push_back(
            {{"written_at", r.written_at}, {"master", r.master_path}, {"columns", r.columns}});
    std::error_code ec;
    // The error code is not looked at: a folder that could not be made is left for the save below
    // to run into.
    fs::create_directories(folder, ec);
    // The replace handler puts a substitute character where a path or column name is not valid
    // UTF-8; the default handler would throw a JSON exception instead.
    save_text_atomically(
        history_path(folder).string(), {},
        Json{{"exports", exports}}.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

// Two column lists are the same set when they lead to the same profile file name, so a change to
// that naming also changes which records replace each other.
bool same_set(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return profile_file_name(a) == profile_file_name(b);
}

// The overload with an error code does not throw: a path that cannot be examined counts as gone,
// and so does a folder.
bool master_exists(const ExportRecord& r) {
    std::error_code ec;
    return fs::is_regular_file(r.master_path, ec);
}

}  // namespace

void remember_export(const std::string& folder, const ExportRecord& record) {
    std::vector<ExportRecord> records = read_history(folder);
    // Clears out the records of vanished masters along with the one being replaced. The new record
    // is added afterwards and is not itself tested for existence.
    std::erase_if(records, [&](const ExportRecord& r) {
        return same_set(r.columns, record.columns) || !master_exists(r);
    });
    records.push_back(record);
    write_history(folder, records);
}

std::optional<ExportRecord> last_export_for(const std::string& folder,
                                            const std::vector<std::string>& columns) {
    std::vector<ExportRecord> records = read_history(folder);
    const std::size_t before = records.size();
    std::erase_if(records, [](const ExportRecord& r) { return !master_exists(r); });
    if (records.size() != before) {
        try {
            write_history(folder, records);
        } catch (const Error&) {
            // Dropped again next time; the answer stands without it.
        }
    }
    std::optional<ExportRecord> best;
    for (const ExportRecord& r : records) {
        // is_same_register takes a profile, so one is filled with just the record's columns for
        // the question.
        Profile seen;
        seen.source_columns = r.columns;
        const bool alike = same_set(r.columns, columns) || is_same_register(seen, columns);
        // The newest wins wherever it stands in the file: times 200 and 100 give 200 in either
        // order. With equal times the earlier record stays.
        if (alike && (!best || r.written_at > best->written_at)) best = r;
    }
    return best;
}

ChangeCounts change_counts(const MasterComparison& c) {
    // The values are matched by position and must follow the member order of ChangeCounts.
    return {c.added.size(), c.removed.size(), c.changed.size()};
}

std::string since_text(std::time_t written_at, const std::string& file_name,
                       const ChangeCounts& counts) {
    // Month names of our own: the window's locale must not change the line.
    static constexpr const char* MONTHS[] = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
    std::tm local{};
    // Fills a struct of our own, where localtime would use one shared by all callers. Months count
    // from 0 and years from 1900: 30 November 2025 has tm_mon 10 and tm_year 125.
    localtime_r(&written_at, &local);
    const std::string day = std::to_string(local.tm_mday) + " " + MONTHS[local.tm_mon] + " " +
                            std::to_string(local.tm_year + 1900);
    return "Since the last master (" + day + ", " + file_name +
           "): " + text::with_thousands(counts.added) + " added, " +
           text::with_thousands(counts.removed) + " removed, " +
           text::with_thousands(counts.changed) + " changed";
}

}  // namespace kestrune
