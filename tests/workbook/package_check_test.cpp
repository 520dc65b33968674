/*
 * Builds small zip archives by hand and runs the package check on them: a set of complete XML
 * parts must pass, and an archive whose sheet is cut short must raise an error that names the
 * damaged part.
 */
#include "workbook/package_check.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

#include "error.hpp"
#include "workbook_reader.hpp"

namespace kestrune {
namespace {

using testing_workbook::TempFolder;

void make_zip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& parts) {
    int err = 0;
    // ZIP_TRUNCATE drops whatever the archive held, so the second call on the same path does not
    // keep parts from the first.
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, text] : parts) {
        // The zero tells libzip not to free the buffer. It reads the text only at zip_close, so
        // `parts` must outlive that call.
        zip_source_t* src = zip_source_buffer(z, text.data(), text.size(), 0);
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

const std::string DECL = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

TEST(PackageCheck, AcceptsCompletePartsAndRefusesACutShortOne) {
    TempFolder folder;
    const std::string path = folder.file("book.xlsx");
    const std::string sheet =
        DECL + "<worksheet xmlns=\"x\"><sheetData><row r=\"1\"/></sheetData></worksheet>";
    make_zip(path, {{"[Content_Types].xml", DECL + "<Types/>"},
                    {"_rels/.rels", DECL + "<Relationships></Relationships>\n"},
                    {"xl/worksheets/sheet1.xml", sheet}});
    EXPECT_NO_THROW(workbook_detail::check_package(path));

    // Dropping five characters leaves the sheet ending in "</works", an unfinished closing tag.
    // The archive itself stays well formed, so only a look at the part's text can find the damage.
    make_zip(path, {{"[Content_Types].xml", DECL + "<Types/>"},
                    {"xl/worksheets/sheet1.xml", sheet.substr(0, sheet.size() - 5)}});
    try {
        workbook_detail::check_package(path);
        FAIL() << "a cut-short sheet passed";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("xl/worksheets/sheet1.xml"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace kestrune
