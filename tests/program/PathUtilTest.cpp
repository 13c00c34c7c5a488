// Path helpers over Shift-JIS text: a second byte may be 0x5C, the backslash.
#include <gtest/gtest.h>

#include "core/PathUtil.h"

#include <string>

// CutExtension works in place: it ends the string at the last dot and returns that dot's byte
// index, or -1 when there is none and the text stays as it was.
TEST(PathUtil, CutExtension)
{
    // index counts bytes, not characters: in "ソ.txt" the first character takes two bytes, so the
    // dot is at 2.
    struct Case { const char* in; int index; const char* out; };
    const Case cases[] = {
        { "a.b.c", 3, "a.b" },            // dots at 1 and 3: the last one
        { "abc", -1, "abc" },
        { "", -1, "" },
        { "SELECT.PNG", 6, "SELECT" },
        { ".hidden", 0, "" },
        { "ソ.txt", 2, "ソ" },
        { "dir.x\\name", 3, "dir" },       // the last dot, also before a backslash
    };
    for (const Case& c : cases) {
        // A writable copy, since a string literal must not be modified. For "" &buf[0] is the
        // terminator, which is still a valid address to pass.
        std::string buf(c.in);
        EXPECT_EQ(c.index, CutExtension(&buf[0])) << c.in;
        // Compared through c_str(), which stops at the new terminator; buf.size() still gives the
        // old length.
        EXPECT_STREQ(c.out, buf.c_str()) << c.in;
    }
}

// The result is what follows the last real separator, so a path that ends in a backslash gives an
// empty name and not the folder's name.
TEST(PathUtil, FileNamePart)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        { "C:\\a\\b.txt", "b.txt" },
        { "a\\b\\c", "c" },                // two backslashes: after the second
        { "name.png", "name.png" },
        { "", "" },
        { "dir\\", "" },
        { "C:\\ソフト\\表.dat", "表.dat" },  // 83 5C and 95 5C are characters, not separators
        { "ソ", "ソ" },
        { "C:\\x\\ソ", "ソ" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.out, GetFileNamePart(c.in)) << c.in;
}

// The folder part keeps its closing separator, so a file name can be appended directly. A bare
// drive such as "C:" counts as a folder part too, and a forward slash separates like a backslash.
TEST(PathUtil, DirPart)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        { "C:\\game\\Marrowlight.exe", "C:\\game\\" },
        { "Marrowlight.exe", "" },
        { "", "" },
        { "C:", "C:" },
        { "C:x.exe", "C:" },
        { "\\\\server\\share\\x.exe", "\\\\server\\share\\" },
        { "C:\\ソフト\\表", "C:\\ソフト\\" },
        { "C:\\表\\", "C:\\表\\" },
        { "ソ", "" },
        { "a/b/c.txt", "a/b/" },
    };
    for (const Case& c : cases) {
        // The old text makes an expected "" meaningful: it appears only if GetDirPart really wrote
        // an empty string.
        char out[64] = "unchanged";
        GetDirPart(c.in, out, sizeof out);
        EXPECT_STREQ(c.out, out) << c.in;
    }
}

// The size argument is the whole buffer in bytes, terminator included, and a folder that is too
// long is shortened and not refused.
TEST(PathUtil, DirPartIsBoundedAndKeepsCharacters)
{
    char out[6];
    // Six bytes hold five characters and the terminator, so "C:\abcdef\" comes back as "C:\ab".
    GetDirPart("C:\\abcdef\\x", out, sizeof out);
    EXPECT_STREQ("C:\\ab", out);
    // A two-byte character that would not fit whole is left out.
    GetDirPart("C:\\aソ\\x", out, 5);
    EXPECT_STREQ("C:\\a", out);

    // A null path leaves the output buffer untouched, which differs from an empty path, where the
    // output becomes "".
    char keep[4] = "abc";
    GetDirPart(nullptr, keep, sizeof keep);
    EXPECT_STREQ("abc", keep);
    // A null output has no result to look at; the call just has to return.
    GetDirPart("C:\\x", nullptr, 10);
}

TEST(PathUtil, ProgramFolderLimitCountsTheTrailingBackslash)
{
    // 3 characters for "Z:\", 212 letters and the closing backslash make 216, the longest folder
    // that fits.
    std::string dir = "Z:\\" + std::string(212, 'a') + "\\";   // 216 characters
    ASSERT_EQ(216u, dir.size());
    EXPECT_TRUE(ProgramDirFits(dir.c_str()));
    // Inserted after "Z:\", so the path keeps its form and just grows to 217, one over the limit.
    dir.insert(3, "b");
    EXPECT_FALSE(ProgramDirFits(dir.c_str()));
    EXPECT_FALSE(ProgramDirFits(nullptr));
}

TEST(PathUtil, CenterOffsetHalvesByShift)
{
    // (1024 - 800) >> 1 = 224 >> 1 = 112.
    EXPECT_EQ(112, CenterOffset(1024, 800));
    EXPECT_EQ(0, CenterOffset(800, 800));
    // The difference is -1, and -1 >> 1 stays -1 where -1 / 2 would give 0. Replacing the shift by
    // a division would move a window one pixel too large.
    EXPECT_EQ(-1, CenterOffset(800, 801));    // an arithmetic shift rounds down
    EXPECT_EQ(-4, CenterOffset(800, 808));
    EXPECT_EQ(2, CenterOffset(805, 800));
}

// max counts bytes without the terminator. The cut falls after the last character that fits whole,
// so the result can be a byte shorter than max: two characters of two bytes with max 3 leave one.
TEST(PathUtil, SjisCutKeepsWholeCharacters)
{
    struct Case { const char* in; size_t max; const char* out; };
    const Case cases[] = {
        { "abcdef", 4, "abcd" },
        { "aソソ", 4, "aソ" },          // 1 + 2 bytes fit, the second character would need 5
        { "ソソ", 4, "ソソ" },
        { "ソソ", 3, "ソ" },
        { "", 4, "" },
        { "ab", 0, "" },
    };
    for (const Case& c : cases) {
        std::string buf(c.in);
        sjisCut(&buf[0], c.max);
        EXPECT_STREQ(c.out, buf.c_str()) << c.in << " " << c.max;
    }
}

// Lead bytes lie in 0x81 to 0x9F and 0xE0 to 0xFC; the test takes both ends of each range and the
// values just outside. 0x5C is no lead byte, so a backslash that starts a character is a real
// separator.
TEST(PathUtil, LeadBytes)
{
    EXPECT_FALSE(sjisIsLeadByte(0x5C));
    EXPECT_FALSE(sjisIsLeadByte(0x80));
    EXPECT_TRUE(sjisIsLeadByte(0x81));
    EXPECT_TRUE(sjisIsLeadByte(0x9F));
    EXPECT_FALSE(sjisIsLeadByte(0xA0));    // half-width katakana are single bytes
    EXPECT_FALSE(sjisIsLeadByte(0xDF));
    EXPECT_TRUE(sjisIsLeadByte(0xE0));
    EXPECT_TRUE(sjisIsLeadByte(0xFC));
    EXPECT_FALSE(sjisIsLeadByte(0xFD));
}

// A name passes if it is relative, has no colon anywhere and has no part that is exactly "..".
// Dots inside a longer part, as in "a..b" or "...", are plain text, and "a\.." fails even though
// it would lead back to the starting folder.
TEST(PathUtil, NamesFromScriptsAndSavesStayInsideTheirFolder)
{
    struct Case { const char* name; bool safe; };
    const Case cases[] = {
        { "bg.png", true },
        { "chara\\a", true },
        { ".\\bgm\\song.bgm", true },
        { "...\\x", true },
        { "a..b\\..c", true },
        { "ソ..\\x", true },          // 83 5C: the second byte is no separator, "ソ.." no parent
        { "ソ\\..\\x", false },
        { nullptr, false },
        { "", false },
        { "\\abs.png", false },
        { "/abs.png", false },
        { "C:\\x.png", false },
        { "C:x.png", false },
        { "a.png:stream", false },
        { "..", false },
        { "..\\x.png", false },
        { "a\\..\\..\\b", false },
        { "a/../b", false },
        { "a\\..", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.safe, pathNameSafe(c.name)) << (c.name ? c.name : "(null)");
}
