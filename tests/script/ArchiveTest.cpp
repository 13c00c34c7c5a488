// The script archive reader over archives made by the writer, whole and damaged.
#include <gtest/gtest.h>

#include <functional>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "script/ScrArcWriter.h"
#include "script/ScriptArchive.h"

namespace {

// Builds small script archives in memory with the writer, saves them to disk and checks what the
// reader makes of them. Sample supplies the standard four entries, WriteFile stores the bytes, and
// Opened sizes the directory memory, opens the archive and closes it at the end of its scope. The
// damage test edits a copy of the good bytes before saving it, and the last test passes a null
// archive to read loose files.
typedef std::vector<uint8_t> Bytes;

bool WriteFile(const char* path, const Bytes& bytes)
{
    FILE* fp = fopen(path, "wb");
    if (!fp)
        return false;
    // An empty vector may return a null data pointer, so the write is skipped and the file stays
    // at zero length.
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    // The close comes first in the condition so that the file is closed even after a short write.
    // Buffered bytes may reach the disk only here, so its result counts too.
    return fclose(fp) == 0 && ok;
}

void PutLe32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = (uint8_t)(v >> (8 * i));
}

// Entries 0 and 2 differ only in case, which tests that the first one wins. Entry 1 has no data,
// and the name of entry 3 has 15 characters, which with its NUL fills the 16-byte name field.
Bytes Sample()
{
    CScrArcWriter writer;
    EXPECT_TRUE(writer.Add("main.YX", "first", 5));
    EXPECT_TRUE(writer.Add("tcharid.h", "", 0));
    EXPECT_TRUE(writer.Add("MAIN.yx", "second", 6));
    EXPECT_TRUE(writer.Add("123456789012345", "fifteen", 7));
    return writer.Build();
}

// An open archive in its own memory.
struct Opened {
    std::vector<uint8_t> memory;
    ScrArchive* archive = nullptr;

    // On a negative size or a refused open the archive stays null, which the tests check. The
    // directory lives in memory, so the vector must outlast the archive; the destructor body
    // closes it before the members go.
    explicit Opened(const char* path)
    {
        int size = scrarcGetDirSize(path);
        if (size < 0)
            return;
        memory.assign((size_t)size, 0);
        archive = scrarcOpen(path, memory.data(), size);
    }
    ~Opened() { scrarcClose(archive); }
};

// The marker text keeps a missing entry apart from an empty one, which gives "". The buffer
// belongs to the caller and is released with free.
std::string ReadWhole(ScrArchive* archive, const char* name)
{
    long size = -1;
    char* data = scrarcReadEntry(archive, name, &size);
    if (!data)
        return "<none>";
    std::string text(data, (size_t)size);
    EXPECT_EQ(0, data[size]) << "a NUL after the last byte";
    free(data);
    return text;
}

}  // namespace

TEST(ScrArc, FindsEntriesWithoutRegardToCaseFirstWins)
{
    ASSERT_TRUE(WriteFile("SCR.ARC", Sample()));
    EXPECT_EQ(4 * 24 + 16, scrarcGetDirSize("SCR.ARC"));
    Opened a("SCR.ARC");
    ASSERT_NE(nullptr, a.archive);
    EXPECT_EQ(4, a.archive->count);
    EXPECT_EQ(0, scrarcFind(a.archive, "MAIN.yx"));
    EXPECT_EQ(0, scrarcFind(a.archive, "main.YX"));
    EXPECT_EQ(1, scrarcFind(a.archive, "TCHARID.H"));
    EXPECT_EQ(-1, scrarcFind(a.archive, "main"));
    EXPECT_EQ(-1, scrarcFind(a.archive, "main.YX2"));
    EXPECT_EQ(-1, scrarcFind(a.archive, nullptr));
    EXPECT_EQ("first", ReadWhole(a.archive, "Main.Yx"));
    EXPECT_EQ("", ReadWhole(a.archive, "tcharid.h"));
    EXPECT_EQ("fifteen", ReadWhole(a.archive, "123456789012345"));
    EXPECT_EQ("<none>", ReadWhole(a.archive, "missing"));

    // The open-size-read-close sequence; entries share the one stream.
    ScrArcHandle e = scrarcOpenEntry(a.archive, "main.yx");
    ASSERT_EQ(0, e);
    EXPECT_EQ(5, scrarcGetSize(a.archive, e));
    char buf[8] = {};
    // The result is 1 for a full read, not a byte count. The zeroed 8-byte buffer supplies the NUL
    // after the 5 bytes.
    EXPECT_EQ(1, scrarcRead(a.archive, e, buf, 5));
    EXPECT_STREQ("first", buf);
    EXPECT_EQ(1, scrarcCloseEntry(a.archive, e));
    EXPECT_EQ(-1, scrarcGetSize(a.archive, 4));
    EXPECT_EQ(0, scrarcRead(a.archive, SCRARC_BAD_HANDLE, buf, 1));
    EXPECT_EQ(SCRARC_BAD_HANDLE, scrarcOpenEntry(a.archive, "none"));
}

TEST(ScrArc, NamesFoldAsciiOnlyAndKeepShiftJisTrailBytes)
{
    EXPECT_TRUE(scrarcNamesEqual("abc.YX", "ABC.yx"));
    // 0x83 0x61 and 0x83 0x41 are different characters, not a case pair.
    EXPECT_FALSE(scrarcNamesEqual("\x83\x61.yx", "\x83\x41.yx"));
    EXPECT_TRUE(scrarcNamesEqual("\x83\x61.yx", "\x83\x61.YX"));
    EXPECT_FALSE(scrarcNamesEqual("a", "ab"));
}

TEST(ScrArc, WriterRefusesNamesThatDoNotFit)
{
    CScrArcWriter writer;
    // Sixteen characters would leave no room for the NUL in the 16-byte name field.
    EXPECT_FALSE(writer.Add("1234567890123456", "x", 1));
    EXPECT_FALSE(writer.Add("", "x", 1));
    EXPECT_FALSE(writer.Add(nullptr, "x", 1));
    EXPECT_EQ(0u, writer.GetCount());
}

TEST(ScrArc, EmptyArchiveOpensAndFindsNothing)
{
    ASSERT_TRUE(CScrArcWriter().Write("EMPTY.ARC"));
    EXPECT_EQ(16, scrarcGetDirSize("EMPTY.ARC"));
    Opened a("EMPTY.ARC");
    ASSERT_NE(nullptr, a.archive);
    EXPECT_EQ(0, a.archive->count);
    EXPECT_EQ(-1, scrarcFind(a.archive, "main.YX"));
}

TEST(ScrArc, MemorySmallerThanTheDirectoryIsRefused)
{
    ASSERT_TRUE(WriteFile("SCR.ARC", Sample()));
    // One byte short of the 4 * 24 + 16 = 112 that the directory needs.
    std::vector<uint8_t> memory(4 * 24 + 15);
    EXPECT_EQ(nullptr, scrarcOpen("SCR.ARC", memory.data(), (int)memory.size()));
    EXPECT_EQ(nullptr, scrarcOpen("SCR.ARC", nullptr, 1000));
    EXPECT_EQ(nullptr, scrarcOpen("NOFILE.ARC", memory.data(), (int)memory.size()));
    EXPECT_EQ(-1, scrarcGetDirSize("NOFILE.ARC"));
}

TEST(ScrArc, DamagedArchivesFailTheOpen)
{
    const Bytes good = Sample();
    // The directory is the last part of the file, 24 bytes an entry: the name at 0, the size at 16
    // and the data offset at 20. So dir + 24 + 20 is the offset field of entry 1.
    const size_t dir = good.size() - 4 * 24;
    struct Damage {
        const char* what;
        std::function<void(Bytes&)> apply;
    };
    const Damage damages[] = {
        { "header cut to 19 bytes", [](Bytes& b) { b.resize(19); } },
        { "wrong magic", [](Bytes& b) { b[3] = '2'; } },
        { "count past the file", [](Bytes& b) { PutLe32(b, 4, 5); } },
        { "huge count", [](Bytes& b) { PutLe32(b, 4, 0x7FFFFFFF); } },
        { "directory offset past the file", [](Bytes& b) { PutLe32(b, 8, 0xFFFFFFF0u); } },
        { "entry data past the file", [dir](Bytes& b) { PutLe32(b, dir + 24 + 20, 0x1000); } },
        { "entry size past the file", [dir](Bytes& b) { PutLe32(b, dir + 16, 0xFFFFFFFFu); } },
        { "entry name without NUL", [dir](Bytes& b) { memset(&b[dir], 'A', 16); } },
        { "directory cut short", [](Bytes& b) { b.resize(b.size() - 1); } },
    };
    for (const Damage& d : damages) {
        Bytes bytes = good;
        d.apply(bytes);
        ASSERT_TRUE(WriteFile("BAD.ARC", bytes));
        Opened a("BAD.ARC");
        EXPECT_EQ(nullptr, a.archive) << d.what;
        // This compares pointers, not text. It works because d refers to the elements of damages
        // themselves.
        if (d.what == damages[0].what || d.what == damages[1].what) {
            EXPECT_EQ(-1, scrarcGetDirSize("BAD.ARC")) << d.what;
        }
        // Whatever the size says, the open with that much memory refuses it.
        std::vector<uint8_t> memory(4096);
        EXPECT_EQ(nullptr, scrarcOpen("BAD.ARC", memory.data(), (int)memory.size())) << d.what;
    }
}

TEST(ScrArc, PlainFileModeReadsLooseFiles)
{
    ASSERT_TRUE(WriteFile("loose.YX", Bytes{ 'a', 'b', 'c' }));
    EXPECT_EQ("abc", ReadWhole(nullptr, "loose.YX"));
    EXPECT_EQ("<none>", ReadWhole(nullptr, "absent.YX"));
    ScrArcHandle e = scrarcOpenEntry(nullptr, "loose.YX");
    ASSERT_NE(SCRARC_BAD_HANDLE, e);
    EXPECT_EQ(3, scrarcGetSize(nullptr, e));
    char buf[4] = {};
    // Asking for 4 bytes of a 3-byte file counts as a failure, even though some data was there.
    EXPECT_EQ(0, scrarcRead(nullptr, e, buf, 4));   // short
    EXPECT_EQ(1, scrarcCloseEntry(nullptr, e));
}
