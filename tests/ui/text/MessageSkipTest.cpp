// The registry of read messages and MSKIP.DAT.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "ui/MessageSkip.h"

#ifdef _WIN32
#include <direct.h>
// The Windows call takes no mode argument. Results are ignored on both platforms, so a folder left
// by an earlier test does no harm.
#define MakeDir(p) _mkdir(p)
#else
#include <unistd.h>
#define MakeDir(p) mkdir(p, 0777)
#endif

namespace {

const char kDir[] = "skipdir";

std::string PathOf(const char* name) { return std::string(kDir) + "/" + name; }

// True for folders as well as files, since stat succeeds on both.
bool Exists(const char* name)
{
    struct stat st;
    return stat(PathOf(name).c_str(), &st) == 0;
}

// A missing file and an empty one both give an empty vector.
std::vector<uint8_t> ReadAll(const char* name)
{
    std::vector<uint8_t> out;
    FILE* f = fopen(PathOf(name).c_str(), "rb");
    if (!f)
        return out;
    // An int, so that the byte 0xFF stays distinct from EOF.
    int c;
    while ((c = fgetc(f)) != EOF)
        out.push_back((uint8_t)c);
    fclose(f);
    return out;
}

void WriteAll(const char* name, const std::vector<uint8_t>& data)
{
    FILE* f = fopen(PathOf(name).c_str(), "wb");
    ASSERT_NE(nullptr, f);
    // data() of an empty vector may be null. Opening with "wb" has already left an empty file by
    // then.
    if (!data.empty())
        fwrite(data.data(), 1, data.size(), f);
    fclose(f);
}

void PutInt(std::vector<uint8_t>* v, int32_t x)
{
    for (int i = 0; i < 4; ++i)
        v->push_back((uint8_t)(x >> (8 * i)));
}

// Writes a 32-byte name, a count and the ids. INT32_MIN stands for "use the real number of ids";
// any other count is written as given, so that it can contradict the ids that follow.
void PutModule(std::vector<uint8_t>* v, const char* name, std::vector<int32_t> ids, int32_t count = INT32_MIN)
{
    char field[32] = {};
    // A name of 32 or more characters fills the field and leaves no NUL, which the "name without
    // NUL" case relies on.
    memcpy(field, name, strnlen(name, 32));
    v->insert(v->end(), field, field + 32);
    PutInt(v, count != INT32_MIN ? count : (int32_t)ids.size());
    for (int32_t id : ids)
        PutInt(v, id);
}

// The module count is written as given and need not match what the caller appends.
std::vector<uint8_t> Header(int32_t modules)
{
    std::vector<uint8_t> v = {'S', 'K', 'I', 'P'};
    PutInt(&v, 1);
    PutInt(&v, modules);
    return v;
}

class MessageSkipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeDir(kDir);
        remove(PathOf("MSKIP.DAT").c_str());
        remove(PathOf("_mskip.tmp").c_str());
    }
};

}  // namespace

TEST_F(MessageSkipTest, CheckMakesModulesAndMarks)
{
    CMessageSkip skip;
    // Asking without marking still makes the module, but adds no id to it.
    EXPECT_EQ(MSKIP_UNREAD, skip.Check("start.yx", 5, false));
    ASSERT_EQ(1u, skip.m_modules.size());
    EXPECT_TRUE(skip.m_modules[0]->ids.empty());
    // The result is the state before this call's mark, so the first marking call still reports
    // unread. The upper-case name finds the existing module.
    EXPECT_EQ(MSKIP_UNREAD, skip.Check("START.YX", 5, true));
    EXPECT_EQ(1u, skip.m_modules.size());
    EXPECT_EQ(MSKIP_READ, skip.Check("start.yx", 5, false));
    EXPECT_EQ(MSKIP_UNREAD, skip.Check("start.yx", 6, true));
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ((std::vector<int32_t>{5, 6}), skip.m_modules[0]->ids);
    // A name longer than the field finds the module made for it instead of making one each time.
    const char* longName = "a_script_name_far_longer_than_thirty_one.yx";
    skip.Check(longName, 1, true);
    EXPECT_EQ(MSKIP_READ, skip.Check(longName, 1, false));
    EXPECT_EQ(2u, skip.m_modules.size());
    EXPECT_EQ(31u, strlen(skip.m_modules[1]->name));
    // Case folding is for ASCII only: a trail byte 0x61 is not the trail byte 0x41.
    skip.Check("\x83\x61", 1, true);
    EXPECT_EQ(MSKIP_UNREAD, skip.Check("\x83\x41", 1, false));
    // Two modules from before, plus one for each of the two double-byte names.
    EXPECT_EQ(4u, skip.m_modules.size());
}

TEST_F(MessageSkipTest, SaveAndLoadRoundTrip)
{
    CMessageSkip skip;
    skip.Check("b.yx", 3, true);
    skip.Check("a.yx", 9, true);
    skip.Check("b.yx", 1, true);
    // An unmarked module goes into the file too, with an id count of 0.
    skip.Check("c.yx", 0, false);
    ASSERT_TRUE(skip.SaveTo(kDir, "MSKIP.DAT"));
    EXPECT_FALSE(Exists("_mskip.tmp"));
    std::vector<uint8_t> file = ReadAll("MSKIP.DAT");
    // 132 bytes: the 12-byte header, three modules of 32 + 4 bytes and the three ids 3, 1 and 9.
    ASSERT_EQ(12u + 3 * 36 + 3 * 4, file.size());
    // Modules are saved in the order of their first use, not sorted, so "b.yx" comes first.
    EXPECT_EQ(0, memcmp(file.data(), "SKIP\x01\0\0\0\x03\0\0\0b.yx\0", 17));

    CMessageSkip back;
    ASSERT_TRUE(back.LoadFrom(kDir, "MSKIP.DAT"));
    ASSERT_EQ(3u, back.m_modules.size());
    EXPECT_STREQ("b.yx", back.m_modules[0]->name);
    EXPECT_EQ((std::vector<int32_t>{3, 1}), back.m_modules[0]->ids);
    EXPECT_STREQ("a.yx", back.m_modules[1]->name);
    EXPECT_TRUE(back.m_modules[2]->ids.empty());
    // Saving over a file that loaded cleanly replaces it.
    back.Check("a.yx", 10, true);
    ASSERT_TRUE(back.SaveTo(kDir, "MSKIP.DAT"));
    CMessageSkip again;
    ASSERT_TRUE(again.LoadFrom(kDir, "MSKIP.DAT"));
    EXPECT_EQ(MSKIP_READ, again.Check("A.YX", 10, false));
    EXPECT_FALSE(Exists("_mskip.bak"));
}

TEST_F(MessageSkipTest, DamagedFiles)
{
    std::vector<uint8_t> cutInSecond = Header(3);
    PutModule(&cutInSecond, "one", {1, 2});
    PutModule(&cutInSecond, "two", {3, 4, 5});
    // Module "two" had 12 bytes of ids, and 6 of them remain: id 3 and half of id 4. The whole
    // module is dropped, not just the broken id.
    cutInSecond.resize(cutInSecond.size() - 6);
    std::vector<uint8_t> hugeIds = Header(2);
    PutModule(&hugeIds, "one", {1});
    // So many ids would take 0x3FFFFFFF * 4 = 0xFFFFFFFC bytes, which is -4 as a signed 32-bit
    // number, while only one id follows.
    PutModule(&hugeIds, "two", {7}, 0x3FFFFFFF);
    std::vector<uint8_t> negativeIds = Header(1);
    PutModule(&negativeIds, "neg", {}, -1);
    std::vector<uint8_t> manyModules = Header(0x7FFFFFFF);
    PutModule(&manyModules, "one", {1});
    std::vector<uint8_t> noNul = Header(1);
    PutModule(&noNul, "0123456789012345678901234567890123456789", {4});
    std::vector<uint8_t> badMagic = Header(0);
    badMagic[0] = 'X';
    std::vector<uint8_t> badVersion = Header(0);
    badVersion[4] = 2;
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        // LoadFrom's result says whether at least one module was read, not whether the file was
        // whole: a valid file without modules gives false, a cut one with a usable first module
        // gives true.
        bool ok;
        size_t modules;
        // Set when part of the file could not be read, whatever ok says. A name that merely had to
        // be shortened does not set it.
        bool keep;
    } cases[] = {
        {"cut inside the second module", cutInSecond, true, 1, true},
        {"id count beyond the file", hugeIds, true, 1, true},
        {"negative id count", negativeIds, false, 0, true},
        {"module count beyond the file", manyModules, true, 1, true},
        {"name without NUL", noNul, true, 1, false},
        {"bad magic", badMagic, false, 0, true},
        {"bad version", badVersion, false, 0, true},
        {"short header", {'S', 'K', 'I'}, false, 0, true},
        {"valid, no modules", Header(0), false, 0, false},
    };
    for (const Case& c : cases) {
        WriteAll("MSKIP.DAT", c.data);
        CMessageSkip skip;
        // Must be gone after LoadFrom even when that fails, as the module counts below do not
        // include it.
        skip.Check("stale", 1, true);
        EXPECT_EQ(c.ok, skip.LoadFrom(kDir, "MSKIP.DAT")) << c.what;
        EXPECT_EQ(c.modules, skip.m_modules.size()) << c.what;
        for (const MsgSkipModule* m : skip.m_modules)
            EXPECT_EQ('\0', m->name[31]) << c.what;
        EXPECT_EQ(c.keep, skip.m_bKeepFile) << c.what;
        // A file that did not load whole is never replaced; the run's marks are not saved over it.
        skip.Check("new", 1, true);
        EXPECT_EQ(!c.keep, skip.SaveTo(kDir, "MSKIP.DAT")) << c.what;
        if (c.keep) {
            EXPECT_EQ(c.data, ReadAll("MSKIP.DAT")) << c.what;
        }
        EXPECT_FALSE(Exists("_mskip.tmp")) << c.what;
    }
    // With no file at all the registry starts empty and may be saved.
    remove(PathOf("MSKIP.DAT").c_str());
    CMessageSkip fresh;
    // A missing file gives false like a damaged one; only m_bKeepFile tells them apart, and it
    // decides whether SaveTo may write.
    EXPECT_FALSE(fresh.LoadFrom(kDir, "MSKIP.DAT"));
    EXPECT_FALSE(fresh.m_bKeepFile);
    fresh.Check("x", 1, true);
    EXPECT_TRUE(fresh.SaveTo(kDir, "MSKIP.DAT"));
}

TEST_F(MessageSkipTest, SaveIntoAnUnwritableFolderKeepsTheOldFile)
{
    CMessageSkip skip;
    skip.Check("a", 1, true);
    ASSERT_TRUE(skip.SaveTo(kDir, "MSKIP.DAT"));
    std::vector<uint8_t> old = ReadAll("MSKIP.DAT");
    // A "folder" that is a file cannot be made or written.
    WriteAll("plain", {'x'});
    std::string notFolder = PathOf("plain");
    EXPECT_FALSE(skip.SaveTo(notFolder.c_str(), "MSKIP.DAT"));
    // The temporary name taken by a folder: the temporary file cannot be opened.
    MakeDir(PathOf("_mskip.tmp").c_str());
    skip.Check("a", 2, true);
    EXPECT_FALSE(skip.SaveTo(kDir, "MSKIP.DAT"));
    EXPECT_EQ(old, ReadAll("MSKIP.DAT"));
    // The folder has to go, or later saves into the same directory would fail as well; remove() in
    // SetUp does not delete folders on Windows.
    rmdir(PathOf("_mskip.tmp").c_str());
}
