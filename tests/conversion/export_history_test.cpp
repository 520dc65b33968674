// The history of exports: the last master of each register, found again for
// next month's register of the same kind, and forgotten once it is gone.
#include "conversion/export_history.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "temp_folder.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> COLUMNS = {"Plant", "Location", "Manufacturer", "Model",
                                          "Serial No"};

// Writes one byte so that the path exists on disk: a remembered master whose file is gone is not
// returned by a lookup. The stream is a temporary, so the file is closed before the path goes back
// to the caller.
std::string touch(const testing::TempFolder& tmp, const std::string& name) {
    const std::string path = tmp.file(name);
    std::ofstream(path) << "x";
    return path;
}

TEST(ExportHistory, FindsTheLatestMasterOfARegisterOfTheSameKind) {
    testing::TempFolder tmp;
    const std::string folder = tmp.file("profiles");
    const std::string october = touch(tmp, "october.xlsx"), november = touch(tmp, "november.xlsx"),
                      other = touch(tmp, "other.xlsx");
    remember_export(folder, {1000, october, COLUMNS});
    // Shares no column name with COLUMNS. It is newer than the October export, so only its columns
    // can rule it out.
    remember_export(folder, {2000, other, {"Site", "Tag", "Cost"}});
    remember_export(folder, {3000,
                             november,
                             {"Serial No", "Model", "Manufacturer", "Location",
                              "Plant"}});  // the same set, in another order

    // The record comes back with its columns in the order they were remembered, not in the order
    // of the query.
    const ExportRecord expected{
        3000, november, {"Serial No", "Model", "Manufacturer", "Location", "Plant"}};
    EXPECT_EQ(last_export_for(folder, COLUMNS), expected);
    // One column more still makes a register of the same kind (five of six known).
    std::vector<std::string> grown = COLUMNS;
    grown.push_back("Owner");
    EXPECT_EQ(last_export_for(folder, grown), expected);
    EXPECT_EQ(last_export_for(folder, {"Werk", "Beschreibung"}), std::nullopt);
}

TEST(ExportHistory, AMasterThatIsGoneIsDroppedSilently) {
    testing::TempFolder tmp;
    const std::string folder = tmp.file("profiles");
    const std::string november = touch(tmp, "november.xlsx");
    remember_export(folder, {3000, november, COLUMNS});
    fs::remove(november);
    EXPECT_EQ(last_export_for(folder, COLUMNS), std::nullopt);
    // Nothing is remembered after the file is removed, so the lookup itself has to rewrite the
    // history without the entry.
    std::ifstream saved(fs::path(folder) / EXPORT_HISTORY_FILE);
    const std::string text((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_EQ(text.find("november.xlsx"), std::string::npos) << text;
}

TEST(ExportHistory, ADamagedHistoryHoldsNoneAndIsReplacedByTheNextExport) {
    testing::TempFolder tmp;
    const std::string folder = tmp.file("profiles");
    fs::create_directories(folder);
    // The text breaks off inside the array, so it does not parse as JSON, and the lookup has to
    // answer with none instead of throwing. The folder is made first because an ofstream does not
    // create missing folders.
    std::ofstream(fs::path(folder) / EXPORT_HISTORY_FILE) << "{\"exports\": [1, 2";
    EXPECT_EQ(last_export_for(folder, COLUMNS), std::nullopt);
    const std::string november = touch(tmp, "november.xlsx");
    remember_export(folder, {3000, november, COLUMNS});
    EXPECT_EQ(last_export_for(folder, COLUMNS), (ExportRecord{3000, november, COLUMNS}));
}

// The zone is fixed to UTC so that the day does not depend on the machine; both timestamps fall on
// noon. The counts stand in the order added, removed, changed and are grouped by thousands, while
// the day has no leading zero.
TEST(ExportHistory, TheSinceLineNamesTheDateTheFileAndTheCounts) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(since_text(1764504000, "inventory_master.xlsx", {3, 1, 12}),
              "Since the last master (30 November 2025, inventory_master.xlsx): 3 added, 1 "
              "removed, 12 changed");
    EXPECT_EQ(since_text(1738411200, "m.xlsx", {1234567, 0, 1000}),
              "Since the last master (1 February 2025, m.xlsx): 1,234,567 added, 0 removed, "
              "1,000 changed");
}

}  // namespace
}  // namespace kestrune
