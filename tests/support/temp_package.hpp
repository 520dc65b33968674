/*
 * Builds the smallest package a test needs around one sheet's XML. The constructor does all the
 * work: it queues each part with add() and writes the archive on closing. The archive lies in a
 * TempFolder that the object owns, so path() names a file only while the object lives.
 */
#pragma once
// A one-sheet .xlsx written from the sheet's XML, for tests of what the
// reader makes of a sheet. Its shared strings are "kind 0" to "kind 6".
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "temp_folder.hpp"

namespace kestrune::testing {

inline const char* MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const char* REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

class TempPackage {
  public:
    explicit TempPackage(const std::string& sheet_xml) : path_(folder_.file("package.xlsx")) {
        int error = 0;
        zip_t* z = zip_open(path_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(z, nullptr);
        const std::string rel_ns = REL_NS;
        add(z, "[Content_Types].xml", "<Types/>");
        add(z, "_rels/.rels",
            "<Relationships><Relationship Id=\"r\" Type=\"" + rel_ns +
                "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
        // The sheet is found in two steps: r:id "rId1" here leads to the relationship "rId1" in
        // the next part, whose target is relative to xl/.
        add(z, "xl/workbook.xml",
            std::string("<workbook xmlns=\"") + MAIN_NS + "\" xmlns:r=\"" + rel_ns +
                "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
        add(z, "xl/_rels/workbook.xml.rels",
            "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel_ns +
                "/worksheet\" Target=\"sheet.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel_ns +
                "/sharedStrings\" Target=\"strings.xml\"/></Relationships>");
        std::string strings = "<sst>";
        for (int i = 0; i < 7; ++i) strings += "<si><t>kind " + std::to_string(i) + "</t></si>";
        add(z, "xl/strings.xml", strings + "</sst>");
        add(z, "xl/sheet.xml", sheet_xml);
        // libzip writes the archive only now; before this call there is no finished package to
        // read.
        EXPECT_EQ(zip_close(z), 0);
    }
    const std::string& path() const { return path_; }

  private:
    void add(zip_t* z, const char* name, const std::string& text) {
        // The last argument of zip_source_buffer hands the buffer to libzip, which frees it with
        // free(), hence malloc. A copy is needed because libzip reads the bytes at zip_close, when
        // `text` may be gone.
        void* copy = std::malloc(text.size());
        std::memcpy(copy, text.data(), text.size());
        zip_source_t* source = zip_source_buffer(z, copy, text.size(), 1);
        EXPECT_GE(zip_file_add(z, name, source, ZIP_FL_OVERWRITE), 0);
    }
    // Declared before path_, whose initializer asks it for the file name.
    TempFolder folder_;
    std::string path_;
};

}  // namespace kestrune::testing
