// A register whose name is not valid in the local encoding (a Latin-1 name
// on a UTF-8 system), which Qt can only show with U+FFFD for the bad byte:
// the wizard opens it all the same.
#include "wizard_driver.hpp"

#include <QFile>
#include <fstream>
#include <string>

#include "converter/file_path.hpp"

namespace kestrune {
namespace {

using testing::Wizard;

TEST_F(Wizard, ARegisterWhoseNameIsNotUtf8IsOpened) {
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const std::string raw = folder +
                            "/Pr\xFC"
                            "fung.csv";
    std::ofstream(raw, std::ios::binary) << "Plant,Manufacturer,ManufSerialNo\nP1,ABB,SN1\n";
    const QString shown = QFile::decodeName(QByteArray::fromStdString(raw));
    ASSERT_TRUE(shown.contains(QChar(0xFFFD)));

    EXPECT_EQ(file_system_path(shown), raw);
    browse_to(shown);
    EXPECT_EQ(status(), "Loaded: 1 rows × 3 columns.");
}

// Paths that name nothing on disk, or name it plainly, keep their encoding.
TEST(FileSystemPath, KeepsWhatNeedsNoSearch) {
    EXPECT_EQ(file_system_path(QStringLiteral("/no/such/dir/out.xlsx")), "/no/such/dir/out.xlsx");
    EXPECT_EQ(file_system_path(QString::fromUtf8("/tmp/M\u00e4rz.xlsx")), "/tmp/M\u00e4rz.xlsx");
    EXPECT_EQ(file_system_path(QString::fromUtf8("/no/such/\ufffd.csv")),
              "/no/such/\xEF\xBF\xBD.csv");
}

}  // namespace
}  // namespace kestrune
