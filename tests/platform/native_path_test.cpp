// platform/native_path: the UTF-8 ⇄ UTF-16 conversion behind every Windows
// file name, the extended-length form of long ones, and the opening calls.
#include "platform/native_path.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "temp_folder.hpp"

namespace kestrune::platform {
namespace {

TEST(Utf16Names, RoundTripNonAsciiNames) {
    for (const std::string name :
         {"plain.csv", "Zählerstände Süd.xlsx", "Ступино — склад.csv", "東京工場.xls",
          "emoji 📦 box.csv", ""}) {
        EXPECT_EQ(utf8_from_utf16(utf16_from_utf8(name)), name) << name;
    }
}

TEST(Utf16Names, EncodesSurrogatePairsAndBmpCharacters) {
    EXPECT_EQ(utf16_from_utf8("é"), std::u16string(u"\u00e9"));
    EXPECT_EQ(utf16_from_utf8("€"), std::u16string(u"\u20ac"));
    // U+1F4E6 lies past the BMP, so it takes two units: less 0x10000 it is 0xF4E6, whose upper
    // bits, 0x3D, are added to 0xD800 and lower ten, 0xE6, to 0xDC00.
    EXPECT_EQ(utf16_from_utf8("📦"), std::u16string(u"\xd83d\xdce6"));
}

TEST(Utf16Names, InvalidSequencesBecomeReplacementCharacters) {
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    EXPECT_EQ(utf16_from_utf8("a\xff" "b"), std::u16string(u"a\ufffdb"));
    EXPECT_EQ(utf16_from_utf8("\xc3"), std::u16string(u"\ufffd"));            // cut short
    // These bytes would spell U+D800. The lead 0xED may not be followed by 0xA0, so each of the
    // three bytes is replaced on its own.
    EXPECT_EQ(utf16_from_utf8("\xed\xa0\x80"), std::u16string(u"\ufffd\ufffd\ufffd"));  // surrogate
    EXPECT_EQ(utf16_from_utf8("\xc0\xaf"), std::u16string(u"\ufffd\ufffd"));  // overlong
    EXPECT_EQ(utf8_from_utf16(std::u16string(1, char16_t(0xd800))), "\xef\xbf\xbd");
}

TEST(ExtendedLengthPath, ShortPathsStayAsTheyAre) {
    EXPECT_EQ(extended_length_path(u"C:\\Users\\a\\register.xlsx"), u"C:\\Users\\a\\register.xlsx");
    EXPECT_EQ(extended_length_path(u"C:/Users/a/register.xlsx"), u"C:/Users/a/register.xlsx");
    // 3 + 244 = 247 units still stay as they are; the one unit added below brings the prefix.
    const std::u16string just_short = u"C:\\" + std::u16string(244, u'x');  // 247
    EXPECT_EQ(extended_length_path(just_short), just_short);
    EXPECT_EQ(extended_length_path(just_short + u"x"), u"\\\\?\\" + just_short + u"x");
}

TEST(ExtendedLengthPath, LongDrivePathsTakeThePrefixAndBackslashes) {
    // Windows does not turn slashes into backslashes in a path with this prefix, so the conversion
    // has to do it.
    const std::u16string folder = u"C:/" + std::u16string(300, u'x');
    EXPECT_EQ(extended_length_path(folder + u"/a.xlsx"),
              u"\\\\?\\C:\\" + std::u16string(300, u'x') + u"\\a.xlsx");
}

TEST(ExtendedLengthPath, LongUncPathsTakeTheUncPrefix) {
    // The two leading backslashes of the share give way to the UNC prefix; they are not repeated
    // behind it.
    const std::u16string share = u"\\\\server\\share\\" + std::u16string(300, u'y');
    EXPECT_EQ(extended_length_path(share), u"\\\\?\\UNC\\server\\share\\" + std::u16string(300, u'y'));
}

TEST(ExtendedLengthPath, PrefixedAndRelativePathsAreLeftAlone) {
    const std::u16string prefixed = u"\\\\?\\C:\\" + std::u16string(300, u'z');
    EXPECT_EQ(extended_length_path(prefixed), prefixed);
    // The prefix is valid only before a full path, so even 306 units do not bring it here.
    const std::u16string relative = std::u16string(300, u'r') + u"/a.csv";
    EXPECT_EQ(extended_length_path(relative), relative);
}

TEST(OpenFile, OpensNonAsciiNamesAndReportsErrno) {
    testing::TempFolder folder;
    const std::string name = folder.file("Zählerstände Süd.csv");
    std::ofstream(name) << "Tag,Name\n";
    std::FILE* f = open_file(name, "rb");
    ASSERT_NE(f, nullptr);
    // One byte more than is read, and zeroed, so the text is still terminated when it is compared.
    char buffer[4] = {};
    EXPECT_EQ(std::fread(buffer, 1, 3, f), 3u);
    EXPECT_EQ(std::string(buffer), "Tag");
    std::fclose(f);
    // Cleared so that the ENOENT checked below cannot be left over from an earlier call.
    errno = 0;
    EXPECT_EQ(open_file(folder.file("missing.csv"), "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST(OpenForReading, GivesADescriptorOrMinusOne) {
    testing::TempFolder folder;
    const std::string name = folder.file("東京工場.csv");
    std::ofstream(name) << "x";
    const int fd = open_for_reading(name);
    ASSERT_GE(fd, 0);
    char c = 0;
    EXPECT_EQ(::read(fd, &c, 1), 1);
    EXPECT_EQ(c, 'x');
    ::close(fd);
    EXPECT_EQ(open_for_reading(folder.file("none")), -1);
}

}  // namespace
}  // namespace kestrune::platform
