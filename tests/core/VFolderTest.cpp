/*
 * Checks path joining and splitting, and the reading of files that lie either loose in a folder or
 * inside an archive. The path tests run tables of inputs through the static helpers and probe the
 * length limits from both sides. The folder tests build a real folder and archive with the same
 * base name on disk, then open entries through a list, a single archive or a single directory.
 * Opened files belong to the caller, so each test deletes what it got.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <string>

#include "core/ArcFile.h"
#include "core/ArcWriter.h"
#include "core/VFolder.h"
#include "TestFiles.h"

namespace {

// Hands back the buffer even when the append is refused, so a caller can check that a refused part
// leaves the path as it was.
std::string appended(const char* path, const char* part, int* result)
{
    char buf[VFOLDER_PATH_SIZE];
    snprintf(buf, sizeof(buf), "%s", path);
    *result = CVFolder::AppendPath(buf, part);
    return buf;
}

} // namespace

TEST(VFolderPath, AppendPath)
{
    const std::string long259(259, 'a');
    const std::string long258(258, 'a');
    const struct { const char* path; const char* part; int result; const char* out; } cases[] = {
        {"a", "b", 3, "a\\b"},
        {"a\\", "b", 3, "a\\b"},
        {"a", "\\b", 3, "a\\b"},
        {"a\\", "\\b", 3, "a\\b"},          // one of the two backslashes is dropped
        {"a", "c:\\x", -1, "a"},            // drive letters are refused
        {"\x83\x5C", "b", 4, "\x83\x5C\\b"}, // the trail byte 0x5C is no separator
        {long258.c_str(), "b", -1, long258.c_str()},   // 260 characters do not fit
        {"", "b", 2, "\\b"},
    };
    // A result is the byte length of the joined path, or -1 for a refusal. The double-byte row
    // gives 4: two bytes for the character, one separator and one for b.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " + " + c.part);
        int result;
        std::string out = appended(c.path, c.part, &result);
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(std::string(c.out), out);
    }
    char buf[VFOLDER_PATH_SIZE] = "x";
    EXPECT_EQ(-1, CVFolder::AppendPath(nullptr, "b"));
    // The longest path that fits: 1 for x, 1 for the separator and 257 for the part make 259
    // characters, which leaves room for the terminator.
    EXPECT_EQ(259, CVFolder::AppendPath(buf, std::string(257, 'b').c_str()));
    (void)long259;
}

TEST(VFolderPath, MakePath)
{
    char out[VFOLDER_PATH_SIZE];
    // The null pointer ends the list of parts. The length is 6 for .\Data, 4 for \SND and 6 for
    // \a.wav, 16 in all.
    EXPECT_EQ(16, CVFolder::MakePath(out, ".\\Data", "SND", "a.wav", (const char*)nullptr));
    EXPECT_STREQ(".\\Data\\SND\\a.wav", out);
    // An empty or null first part gives -1, while a later part that is refused or too long gives
    // 0.
    EXPECT_EQ(-1, CVFolder::MakePath(out, "", "x", (const char*)nullptr));
    EXPECT_EQ(-1, CVFolder::MakePath(out, nullptr, "x", (const char*)nullptr));
    EXPECT_EQ(0, CVFolder::MakePath(out, "a", "b:c", (const char*)nullptr));
    EXPECT_EQ(0, CVFolder::MakePath(out, "a", std::string(300, 'b').c_str(), (const char*)nullptr));
    EXPECT_EQ(1, CVFolder::MakePath(out, "a", (const char*)nullptr));
}

TEST(VFolderPath, SplitPathAndExt)
{
    const struct { const char* path; bool ok; const char* dir; const char* name; } splits[] = {
        {".\\Data\\SND", true, ".\\Data", "SND"},
        {"a\\\\b", true, "a", "b"},                   // a double backslash is one separator
        {"name", true, "", "name"},
        {"dir\\", true, "dir", ""},
        {"\\x", true, "", "x"},
        {"\x83\x5C\\\x95\x5C", true, "\x83\x5C", "\x95\x5C"},   // ソ\表
        {"\x83\x5Cname", true, "", "\x83\x5Cname"},
    };
    for (const auto& c : splits) {
        SCOPED_TRACE(c.path);
        char dir[VFOLDER_PATH_SIZE], name[VFOLDER_PATH_SIZE];
        EXPECT_EQ(c.ok, CVFolder::SplitPath(c.path, dir, name));
        EXPECT_STREQ(c.dir, dir);
        EXPECT_STREQ(c.name, name);
    }
    char dir[VFOLDER_PATH_SIZE], name[VFOLDER_PATH_SIZE];
    EXPECT_FALSE(CVFolder::SplitPath(nullptr, dir, name));
    // A directory of 260 characters is refused and one of 259 accepted; the name part is refused
    // at 260 as well.
    EXPECT_FALSE(CVFolder::SplitPath((std::string(260, 'd') + "\\n").c_str(), dir, name));
    EXPECT_TRUE(CVFolder::SplitPath((std::string(259, 'd') + "\\n").c_str(), dir, name));
    EXPECT_FALSE(CVFolder::SplitPath(("d\\" + std::string(260, 'n')).c_str(), dir, name));

    const struct { const char* path; bool ok; const char* stem; const char* ext; } exts[] = {
        {"a.wav", true, "a", ".wav"},
        {"a.b.ogg", true, "a.b", ".ogg"},
        {".\\Data\\SND.ARC", true, ".\\Data\\SND", ".ARC"},
        {"dir.x\\name", true, "dir.x\\name", ""},     // the dot is in a directory name
        {"noext", true, "noext", ""},
        {"a.", true, "a", "."},
    };
    for (const auto& c : exts) {
        SCOPED_TRACE(c.path);
        char stem[VFOLDER_PATH_SIZE], ext[VFOLDER_PATH_SIZE];
        EXPECT_EQ(c.ok, CVFolder::SplitExt(c.path, stem, ext));
        EXPECT_STREQ(c.stem, stem);
        EXPECT_STREQ(c.ext, ext);
    }
    char stem[VFOLDER_PATH_SIZE], ext[VFOLDER_PATH_SIZE];
    // The extension has a tighter limit than the path: with its dot it is 257 characters here and
    // refused, though the whole path has only 258. The next line's 255 are accepted.
    EXPECT_FALSE(CVFolder::SplitExt(("a." + std::string(256, 'e')).c_str(), stem, ext));
    EXPECT_TRUE(CVFolder::SplitExt(("a." + std::string(254, 'e')).c_str(), stem, ext));
}

// A loose folder .\Data\SND beside the archive .\Data\SND.ARC.
class FolderFixture : public ::testing::Test {
protected:
    // both.wav exists loose and archived with different text, so the bytes read show which source
    // answered. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        makeDir("Data");
        makeDir("Data\\SND");
        ASSERT_TRUE(writeText(localPath("Data\\SND\\both.wav").c_str(), "loose"));
        ASSERT_TRUE(writeText(localPath("Data\\SND\\empty.wav").c_str(), ""));
        CArcWriter w;
        ASSERT_TRUE(w.Add("lead.bin", "LEADLEADLEAD", 12));
        ASSERT_TRUE(w.Add("both.wav", "archived", 8));
        ASSERT_TRUE(w.Add("thirty.raw", std::string(30, 't').data(), 30));
        ASSERT_TRUE(w.Add("tail.bin", "TAIL", 4));
        ASSERT_TRUE(w.Write(localPath("Data\\SND.ARC").c_str()));
        ASSERT_TRUE(m_archive.Open(".\\Data\\SND.ARC"));
    }

    // The tests pass this object's address to their folders and lists. Those are locals of the
    // test body, so they are gone before the fixture destroys the archive.
    CArcFile m_archive;
};

std::string readAll(CVFile* file)
{
    std::string text;
    char c;
    // Reads from the current position and stops at the first short read, so a read failure looks
    // like the end of the file.
    while (file->Read(&c, 1, 1) == 1)
        text += c;
    return text;
}

TEST_F(FolderFixture, LooseFileBeatsTheArchiveEntry)
{
    CFolderList list(&m_archive);
    ASSERT_EQ(2, list.GetCount());
    EXPECT_STREQ("SND", list.GetName());

    CVFile* both = list.Open("both.wav");
    ASSERT_NE(nullptr, both);
    EXPECT_EQ("loose", readAll(both));
    EXPECT_STREQ("both", both->GetName());
    EXPECT_STREQ(".wav", both->GetExtension());
    delete both;

    CVFile* thirty = list.Open("thirty.raw");   // only in the archive
    ASSERT_NE(nullptr, thirty);
    EXPECT_EQ(30, thirty->GetSize());
    delete thirty;

    EXPECT_EQ(nullptr, list.Open("none.wav"));
}

TEST_F(FolderFixture, FolderListOnAPathFindsItsArchive)
{
    // .\Data\SND is a folder; .\Data\SND.arc is tried for what it lacks.
    CFolderList list(".\\Data\\SND");
    CVFile* tail = list.Open("tail.bin");
#ifdef _WIN32
    ASSERT_NE(nullptr, tail);   // the file system ignores case: SND.arc is SND.ARC
    EXPECT_EQ("TAIL", readAll(tail));
    delete tail;
#else
    // Either outcome is accepted where case matters in file names; delete does nothing on null.
    delete tail;
#endif
    CVFile* both = list.Open("both.wav");
    ASSERT_NE(nullptr, both);
    EXPECT_EQ("loose", readAll(both));
    delete both;

    // A missing archive still gives a usable object: its archive is null and each open through it
    // returns null.
    CFolderArcCreate missing("no-such.arc");
    EXPECT_EQ(nullptr, missing.GetArchive());
    EXPECT_EQ(nullptr, missing.Open("both.wav"));
}

TEST_F(FolderFixture, ReadCountsWholeItemsInsideTheEntry)
{
    CFolderArc folder(&m_archive);
    CVFile* file = folder.Open("thirty.raw");
    ASSERT_NE(nullptr, file);
    uint32_t items[10];
    EXPECT_EQ(7, file->Read(items, 4, 10));   // 28 of 30 bytes
    EXPECT_EQ(28, file->Tell());
    // A read that yields no whole item leaves the position at 28, so the last two bytes can still
    // be fetched singly below.
    EXPECT_EQ(0, file->Read(items, 4, 10));   // 2 bytes left: no whole item
    // The end is judged by position, not by a read having failed, unlike feof.
    EXPECT_FALSE(file->IsEOF());
    EXPECT_EQ(2, file->Read(items, 1, 10));
    EXPECT_TRUE(file->IsEOF());
    EXPECT_EQ(0, file->Read(items, 1, 10));

    // Item size or count 0 reads nothing.
    ASSERT_TRUE(file->SeekSet(0));
    // With the position back at 0 and 30 bytes ahead, these zeros come from the arguments and not
    // from the end of the entry.
    EXPECT_EQ(0, file->Read(items, 0, 10));
    EXPECT_EQ(0, file->Read(items, 4, 0));
    EXPECT_EQ(0, file->Read(items, -4, 3));
    EXPECT_EQ(0, file->Write(items, 1, 1));   // entries are read-only
    delete file;
}

TEST_F(FolderFixture, SeeksCannotLeaveTheEntry)
{
    CFolderArc folder(&m_archive);
    CVFile* file = folder.Open("both.wav");
    ASSERT_NE(nullptr, file);
    EXPECT_FALSE(file->SeekSet(-1));
    EXPECT_FALSE(file->SeekCur(-12));   // would read the entry before it
    EXPECT_FALSE(file->SeekEnd(1));
    // The entry has 8 bytes, so positions 0 to 8 are valid and 9 is not.
    EXPECT_FALSE(file->SeekSet(9));
    // None of the refused seeks moved the position.
    EXPECT_EQ(0, file->Tell());
    EXPECT_TRUE(file->SeekEnd(0));
    EXPECT_TRUE(file->IsEOF());
    EXPECT_TRUE(file->SeekEnd(-8));
    EXPECT_EQ(0, file->Tell());
    EXPECT_TRUE(file->SeekCur(3));
    char buf[8] = {};
    // From position 3 of "archived" five bytes remain. The zeroed buffer supplies the terminator
    // for the comparison.
    EXPECT_EQ(5, file->Read(buf, 1, 8));
    EXPECT_STREQ("hived", buf);
    EXPECT_EQ(8, file->GetSize());
    delete file;
}

TEST_F(FolderFixture, SeveralEntriesReadAtOnce)
{
    CFolderArc folder(&m_archive);
    CVFile* a = folder.Open("lead.bin");
    CVFile* b = folder.Open("tail.bin");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    char ca[5] = {}, cb[5] = {};
    EXPECT_EQ(4, a->Read(ca, 1, 4));
    EXPECT_EQ(4, b->Read(cb, 1, 4));
    EXPECT_STREQ("LEAD", ca);
    EXPECT_STREQ("TAIL", cb);
    // Each opened entry has its own file pointer, so reading one does not move the other.
    EXPECT_NE(a->GetFP(), b->GetFP());
    delete a;
    delete b;
}

TEST_F(FolderFixture, LooseFilesNeverGrowNorGetDestroyed)
{
    CFolderDir dir(".\\Data\\SND");
    CVFile* empty = dir.Open("empty.wav");
    ASSERT_NE(nullptr, empty);
    char buf[4];
    EXPECT_EQ(0, empty->Read(buf, 0, 1));    // item size 0 on an empty file: no division
    EXPECT_EQ(0, empty->Read(buf, 4, 1));
    EXPECT_TRUE(empty->IsEOF());
    delete empty;

    // Writing modes that create or truncate are refused; the file keeps its bytes.
    EXPECT_EQ(nullptr, dir.OpenFile("both.wav", "wb"));
    EXPECT_EQ(nullptr, dir.OpenFile("both.wav", "ab"));
    // The unchanged text shows that the refusal came before the file could be truncated.
    EXPECT_EQ("loose", readText(localPath("Data\\SND\\both.wav").c_str()));

    CVFile* rw = dir.OpenFile("both.wav", "r+b");
    ASSERT_NE(nullptr, rw);
    ASSERT_TRUE(rw->SeekSet(3));
    // Writing at 3 replaces "se" with "XY". The second item would pass byte 5, the file's size,
    // and is dropped.
    EXPECT_EQ(1, rw->Write("XYZW", 2, 2));   // 2 bytes left: one item of 2
    EXPECT_EQ(0, rw->Write("Q", 1, 1));
    // Deleted before the file is read back, so that no written bytes are still held in a buffer.
    delete rw;
    EXPECT_EQ("looXY", readText(localPath("Data\\SND\\both.wav").c_str()));

    // Nothing outside the folder.
    EXPECT_EQ(nullptr, dir.Open("..\\SND.ARC"));
    // The archive asked for just above does exist, so its null result comes from the path being
    // refused, not from a missing file.
    EXPECT_EQ(nullptr, dir.Open("c:\\x"));
}
