// The save file's layout checks, the title filter, backup and slot names, and the raw variable
// files behind save\system.dat.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/CmdSystem.h"
#include "script/YxVm.h"
#include "ui/SaveFile.h"
#include "ui/SystemData.h"
#include "tests/core/TestFiles.h"

namespace {

// Appends x in little-endian order whatever the host's byte order: 0x12345678 goes in as 78 56 34
// 12.
void Put32(std::vector<uint8_t>* v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v->push_back((uint8_t)(x >> (8 * i)));
}

// The length prefix counts the bytes without a terminating NUL, so "name" takes 4 + 4 bytes and an
// empty string is just four zero bytes.
void PutString(std::vector<uint8_t>* v, const std::string& s)
{
    Put32(v, (uint32_t)s.size());
    v->insert(v->end(), s.begin(), s.end());
}

// Builds a log block the parser accepts. The header takes 12 bytes: the magic, a word of 1 and the
// module count at offset 8. Each module follows with a 32-byte name, an entry count and its
// entries of three strings. The damage tests below patch these offsets by hand, so a change of
// layout here must be carried over to them.
std::vector<uint8_t> LogBlock(int modules, int entries)
{
    std::vector<uint8_t> v = { 'M', 'L', 'O', 'G' };
    Put32(&v, 1);
    Put32(&v, (uint32_t)modules);
    for (int m = 0; m < modules; ++m) {
        // The initializer zero-fills the rest of the array, so all 32 bytes copied below are
        // defined.
        char name[32] = "MLOGMODULE";
        v.insert(v.end(), name, name + 32);
        Put32(&v, (uint32_t)entries);
        for (int e = 0; e < entries; ++e) {
            PutString(&v, "name");
            PutString(&v, "text " + std::to_string(e));
            PutString(&v, "");
        }
    }
    return v;
}

// A valid image that each test copies and then spoils in one place. The few fields set here sit in
// different records, so a reader that shifts a record shows up in the comparisons.
SaveImage Image()
{
    SaveImage image = SaveImage();
    memcpy(image.magic, "SAVE", 4);
    image.version = 2;
    gameStateReset(&image.state);
    image.state.mode = GAMEMODE_SAVE;
    // Runs 8 down to 0, so every index holds a different value and index 8 holds 0.
    for (int i = 0; i < 9; ++i)
        image.charOrder[i] = 8 - i;
    strcpy(image.chars[3].base.name, "girl");
    strcpy(image.bgs[0].name, "bg01.png");
    return image;
}

// Joins the parts in file order: the image's raw bytes, the script's size, the script, then the
// log. The log has no size field of its own; it begins where the script ends.
std::vector<uint8_t> File(const SaveImage& image, const std::vector<uint8_t>& script, const std::vector<uint8_t>& log)
{
    std::vector<uint8_t> v((const uint8_t*)&image, (const uint8_t*)&image + sizeof image);
    Put32(&v, (uint32_t)script.size());
    v.insert(v.end(), script.begin(), script.end());
    v.insert(v.end(), log.begin(), log.end());
    return v;
}

// n must be at least 4, because the tag is copied over the first four filler bytes.
std::vector<uint8_t> Script(size_t n = 40)
{
    std::vector<uint8_t> s(n, 0x5A);
    memcpy(s.data(), "RPD1", 4);
    return s;
}

// Overwrites four bytes in place without a bounds check, so at + 4 must not exceed the vector's
// size.
void Set32(std::vector<uint8_t>* v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        (*v)[at + i] = (uint8_t)(x >> (8 * i));
}

// Copying into a std::string stops at the first NUL, so the tests see the title only up to its
// terminator.
std::string Filter(const char* text)
{
    char out[SAVE_TITLE_SIZE];
    savedataFilterTitle(text, out, sizeof out);
    return out;
}

}  // namespace

TEST(SaveParse, AWholeFileGivesItsPartsBack)
{
    std::vector<uint8_t> log = LogBlock(1, 3);
    std::vector<uint8_t> file = File(Image(), Script(), log);
    SaveContents c;
    ASSERT_EQ(SAVE_OK, savefileParse(file.data(), file.size(), &c));
    EXPECT_EQ(Script(), c.script);
    // The default script is 40 bytes long, so the log starts 40 bytes after the script does.
    EXPECT_EQ((size_t)SAVE_SCRIPT_OFFSET + 40, c.logOffset);
    EXPECT_EQ(log.size(), c.logSize);
    EXPECT_STREQ("girl", c.image.chars[3].base.name);
    EXPECT_EQ(GAMEMODE_SAVE, c.image.state.mode);
    EXPECT_EQ(0, c.image.charOrder[8]);
}

// Each case spoils one thing in an otherwise valid file, so the expected error can come from that
// damage alone.
TEST(SaveParse, DamagedFilesAreRefusedWhole)
{
    std::vector<uint8_t> good = File(Image(), Script(), LogBlock(1, 2));
    struct Case { const char* what; std::vector<uint8_t> bytes; SaveError error; };
    std::vector<Case> cases;
    std::vector<uint8_t> v;
    cases.push_back({ "empty", {}, SAVE_ERR_SHORT });
    v = good; v[0] = 'X';
    cases.push_back({ "magic", v, SAVE_ERR_MAGIC });
    v = good; Set32(&v, 4, 1);
    cases.push_back({ "version 1", v, SAVE_ERR_VERSION });
    v.assign(good.begin(), good.begin() + 5000);
    cases.push_back({ "cut in the records", v, SAVE_ERR_SHORT });
    // The largest positive signed size: adding an offset to it in 32 bits would overflow, so a
    // bounds check must not rely on that sum.
    v = good; Set32(&v, SAVE_FIXED_SIZE, 0x7FFFFFFF);
    cases.push_back({ "resume size past the end", v, SAVE_ERR_SHORT });
    // Read as a signed 32-bit number this is -16.
    v = good; Set32(&v, SAVE_FIXED_SIZE, 0xFFFFFFF0u);
    cases.push_back({ "negative resume size", v, SAVE_ERR_SHORT });
    // Changes the last character of the tag, RPD1 to RPD9, so a check of the first three letters
    // alone would not notice.
    v = good; v[SAVE_SCRIPT_OFFSET + 3] = '9';
    cases.push_back({ "no RPD block", v, SAVE_ERR_SCRIPT });
    v = File(Image(), Script(), {});
    cases.push_back({ "no log", v, SAVE_ERR_LOG });
    // The last string is empty, so the byte removed belongs to its length field: three of the four
    // bytes remain.
    v = good; v.pop_back();
    cases.push_back({ "log cut in its last string", v, SAVE_ERR_LOG });
    // The log starts 40 bytes into the script area and its module count lies 8 bytes further. Two
    // modules are stored and three are claimed.
    v = File(Image(), Script(), LogBlock(2, 1)); Set32(&v, SAVE_SCRIPT_OFFSET + 40 + 8, 3);
    cases.push_back({ "more modules than stored", v, SAVE_ERR_LOG });
    // 12 header bytes and the 32-byte name lead to the first module's entry count. Even an entry
    // of empty strings needs 12 bytes, so this count cannot fit.
    v = File(Image(), Script(), LogBlock(1, 1)); Set32(&v, SAVE_SCRIPT_OFFSET + 40 + 12 + 32, 0x40000000);
    cases.push_back({ "huge entry count", v, SAVE_ERR_LOG });
    // 36 bytes into the module is the length of its first string.
    v = File(Image(), Script(), LogBlock(1, 1)); Set32(&v, SAVE_SCRIPT_OFFSET + 40 + 12 + 36, 0x80000000u);
    cases.push_back({ "negative string length", v, SAVE_ERR_LOG });
    SaveImage sound = Image();
    // Fills the whole field, leaving no terminator. Sound names like this refuse the file, while
    // the names in the next test are cut short instead.
    memset(sound.se[2].szName, 's', sizeof sound.se[2].szName);
    cases.push_back({ "sound name without NUL", File(sound, Script(), LogBlock(0, 0)), SAVE_ERR_SOUND });
    sound = Image();
    sound.bgm[7].nVolume = 128;
    cases.push_back({ "sound volume", File(sound, Script(), LogBlock(0, 0)), SAVE_ERR_SOUND });
    for (const Case& c : cases) {
        SaveContents out;
        // A marker value: if it survives the call, the failed parse has not written the size.
        out.logSize = 12345;
        EXPECT_EQ(c.error, savefileParse(c.bytes.data(), c.bytes.size(), &out)) << c.what;
        EXPECT_EQ(12345u, out.logSize) << c.what << ": nothing filled in";
    }
    // Trailing bytes behind a complete log are tolerated.
    v = good;
    v.push_back(0);
    SaveContents out;
    EXPECT_EQ(SAVE_OK, savefileParse(v.data(), v.size(), &out));
}

// Bad values in these records do not refuse the file; the parser repairs them in the returned
// image. Names get a terminator in their last byte at the latest, the two particle fields become
// 0, the choice count is limited and the mode is forced back to GAMEMODE_SAVE.
TEST(SaveParse, RecordsFromTheFileAreMadeSafe)
{
    SaveImage image = Image();
    memset(image.chars[0].base.name, 'c', sizeof image.chars[0].base.name);
    memset(image.bgs[1].name, 'b', sizeof image.bgs[1].name);
    memset(image.particles[1].textureName, 'p', sizeof image.particles[1].textureName);
    image.particles[0].particles = 0x12345678;
    image.particles[0].texture = 0x9ABCDEF0;
    memset(image.state.animName, 'a', sizeof image.state.animName);
    image.state.choices = 99;
    image.state.mode = GAMEMODE_MOVIE;
    std::vector<uint8_t> file = File(image, Script(), LogBlock(0, 0));
    SaveContents c;
    ASSERT_EQ(SAVE_OK, savefileParse(file.data(), file.size(), &c));
    EXPECT_EQ(SLOT_NAME_SIZE - 1, (int)strlen(c.image.chars[0].base.name));
    EXPECT_EQ(SLOT_NAME_SIZE - 1, (int)strlen(c.image.bgs[1].name));
    EXPECT_EQ(SLOT_NAME_SIZE - 1, (int)strlen(c.image.particles[1].textureName));
    EXPECT_EQ(0u, c.image.particles[0].particles);
    EXPECT_EQ(0u, c.image.particles[0].texture);
    EXPECT_LE(c.image.state.choices, 8);
    EXPECT_EQ(GAMEMODE_SAVE, c.image.state.mode);
    EXPECT_LT(strlen(c.image.state.animName), sizeof c.image.state.animName);
}

TEST(SaveWrite, WriterAndReaderAgree)
{
    FILE* fp = scratchStream();
    ASSERT_NE(nullptr, fp);
    SaveImage image = Image();
    std::vector<uint8_t> script = Script(77);
    std::vector<uint8_t> log = LogBlock(1, 1);
    ASSERT_TRUE(savefileWriteImage(fp, image));
    ASSERT_TRUE(savefileWriteScript(fp, script.data(), (int32_t)script.size()));
    fwrite(log.data(), 1, log.size(), fp);
    // Besides going back to the start, this is the repositioning that C requires between writing
    // and reading on one stream.
    rewind(fp);
    SaveContents c;
    ASSERT_EQ(SAVE_OK, savefileReadStream(fp, &c));
    fclose(fp);
    EXPECT_EQ(script, c.script);
    EXPECT_EQ(0, memcmp(&image.chars, &c.image.chars, sizeof image.chars));
}

TEST(SaveTitle, Filter)
{
    // Traced: in "\w12>word\l" the first escape runs through the '>' and the last drops two
    // characters, leaving "word". Without a '>' the \w escape swallows the rest of the text.
    struct Case { const char* in; const char* out; } cases[] = {
        { "plain", "plain" },
        { "a\r\nb", "ab" },
        { "\\w12>word\\l", "word" },
        { "表示ソ能十", "表示ソ能十" },             // trail bytes 0x5C are no escapes
        { "x\\nyz", "xyz" },
        { "keep\\w30 no end", "keep" },
        { "end\\", "end" },
        { "\\\\ab", "ab" },                          // the escaped character goes with it
        { "\\表x", "x" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, Filter(c.in)) << c.in;
    // Never more than the field holds, and never half a character.
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "あ";
    std::string got = Filter(longText.c_str());
    // 40 characters of two bytes make 80. The cut falls at 62 bytes, which is 31 whole characters.
    EXPECT_EQ(62u, got.size());
}

TEST(SaveNames, BackupAndSlotPaths)
{
    char out[SAVE_PATH_SIZE];
    ASSERT_TRUE(savedataBackupName("C:\\game\\Save\\Folder01\\save03.dat", out, sizeof out));
    EXPECT_STREQ("C:\\game\\Save\\Folder01\\save03.bak", out);
    // The only dot belongs to the folder, so the extension is appended and nothing is replaced.
    ASSERT_TRUE(savedataBackupName("dir.x\\save", out, sizeof out));
    EXPECT_STREQ("dir.x\\save.bak", out);
    ASSERT_TRUE(savedataBackupName("表\\save", out, sizeof out));   // 0x5C trail byte is no separator
    EXPECT_STREQ("表\\save.bak", out);
    std::string longName(255, 'a');
    EXPECT_FALSE(savedataBackupName(longName.c_str(), out, sizeof out));   // 255 + 5 without extension
    // 250 characters plus ".bak" and the NUL make 255 bytes, because the old extension is
    // replaced.
    EXPECT_TRUE(savedataBackupName((longName.substr(0, 250) + ".dat").c_str(), out, sizeof out));
    EXPECT_FALSE(savedataBackupName((std::string(256, 'a') + ".dat").c_str(), out, sizeof out));
    char tiny[8];
    // "abcdef.bak" needs 11 bytes with its NUL, and the buffer has 8.
    EXPECT_FALSE(savedataBackupName("abcdef.dat", tiny, sizeof tiny));

    ASSERT_TRUE(savedataFolderPath("C:\\g\\Save", 9, out, sizeof out));
    EXPECT_STREQ("C:\\g\\Save\\Folder09", out);
    // Folder numbers run from 1 to 9, whereas the slot numbers below run from 0 to 19.
    EXPECT_FALSE(savedataFolderPath("x", 0, out, sizeof out));
    EXPECT_FALSE(savedataFolderPath("x", 10, out, sizeof out));
    ASSERT_TRUE(savedataSlotPath("F", 19, out, sizeof out));
    EXPECT_STREQ("F\\save19.dat", out);
    ASSERT_TRUE(savedataThumbPath("F", 0, out, sizeof out));
    EXPECT_STREQ("F\\ss00.dat", out);
    EXPECT_FALSE(savedataSlotPath("F", 20, out, sizeof out));
    EXPECT_FALSE(savedataSlotPath(std::string(255, 'f').c_str(), 1, out, sizeof out));
    // A path that does not fit leaves an empty string, not the "F\ss00.dat" from before.
    EXPECT_STREQ("", out);
}

TEST(SystemData, RawFilesAndTheMerge)
{
    const char* path = "system_test.dat";
    remove(path);
    int16_t v[3] = { -2, 0x1234, 7 };
    int16_t got[3] = { 9, 9, 9 };
    EXPECT_FALSE(varReadRaw(path, got, 3));
    ASSERT_TRUE(varWriteRaw(path, v, 3));
    EXPECT_FALSE(varReadRaw(path, got, 4));   // 6 bytes hold no four values
    // The failed read must leave the caller's array as it was.
    EXPECT_EQ(9, got[0]);
    ASSERT_TRUE(varReadRaw(path, got, 3));
    EXPECT_EQ(0, memcmp(v, got, sizeof v));
    EXPECT_FALSE(varWriteRaw(path, v, 0));

    // yxVar is global, so both ranges are cleared to keep values left by other tests out of the
    // file and the merge.
    for (int k = 0; k < SYSDATA_COUNT; ++k) {
        yxVar[SYSDATA_FIRST + k] = 0;
        yxVar[SYSDATA_SCRATCH + k] = 0;
    }
    yxVar[SYSDATA_FIRST + 5] = 1;      // 1 in memory, 0 in the file: stays 1
    ASSERT_TRUE(sysdataSave(path));
    FILE* fp = fopen(path, "rb");
    ASSERT_NE(nullptr, fp);
    fseek(fp, 0, SEEK_END);
    EXPECT_EQ(SYSDATA_FILE_SIZE, ftell(fp));
    fclose(fp);
    // Memory now holds 0 while the file just saved holds 1, so the 1 expected below can only come
    // from the merge.
    yxVar[SYSDATA_FIRST + 5] = 0;
    yxVar[SYSDATA_FIRST + 6] = 4;      // 0 in the file: kept
    EXPECT_TRUE(sysdataMerge(path));
    EXPECT_EQ(1, yxVar[SYSDATA_FIRST + 5]);
    EXPECT_EQ(4, yxVar[SYSDATA_FIRST + 6]);
    // The scratch range is left holding the file's values after the merge.
    EXPECT_EQ(1, yxVar[SYSDATA_SCRATCH + 5]);

    // A short or missing file merges nothing: the script's own 8000-9999 are no system flags.
    ASSERT_TRUE(varWriteRaw(path, v, 3));
    // A marker in the scratch range: a merge that went ahead after a failed read would carry this
    // 2 into the system flags, which must stay 0.
    yxVar[SYSDATA_SCRATCH + 9] = 2;
    EXPECT_FALSE(sysdataMerge(path));
    EXPECT_EQ(0, yxVar[SYSDATA_FIRST + 9]);
    remove(path);
    EXPECT_FALSE(sysdataMerge(path));
    EXPECT_EQ(0, yxVar[SYSDATA_FIRST + 9]);
    EXPECT_EQ(2, yxVar[SYSDATA_SCRATCH + 9]);
}
