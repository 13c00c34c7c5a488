/*
 * Checks the archive reader against files built byte by byte, good and damaged, and against files
 * made by the archive writer. The hand-built ones start from a valid two-entry archive in which
 * each case spoils one thing, so the error code shows which check caught it. The later tests cover
 * name lookup, the stream that reads share, and a round trip through the writer. The archives are
 * written under relative names and then opened from disk.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "core/ArcFile.h"
#include "core/ArcWriter.h"
#include "TestFiles.h"

namespace {

struct RawEntry {
    std::string name;       // written as is; up to 264 bytes, no NUL added when it fills them
    uint32_t size;
    uint32_t offset;
};

// An archive byte string with every field under the test's control.
struct RawArchive {
    std::string magic = "ARC1";
    uint32_t version = 1;
    std::string dataId = "DATA";
    Bytes data;
    int64_t dataLength = -1;   // -1: the real length
    std::string headId = "HEAD";
    std::vector<RawEntry> entries;
    int64_t headLength = -1;   // -1: entries * 296
    size_t cutTo = 0;          // non-zero: the file ends after this many bytes
    Bytes trailer;             // bytes after the table

    // Lays out four 4-byte fields (magic, version, DATA tag, length), then the data from byte 16,
    // the HEAD tag and length, and the table. With the 8 data bytes of twoEntries, HEAD sits at 24
    // and the table at 32.
    Bytes Build() const
    {
        Bytes b;
        putText(b, magic.c_str());
        putLE32(b, version);
        putText(b, dataId.c_str());
        // A forced length changes only the number written; the data bytes that follow stay as they
        // are.
        putLE32(b, dataLength < 0 ? (uint32_t)data.size() : (uint32_t)dataLength);
        b.insert(b.end(), data.begin(), data.end());
        putText(b, headId.c_str());
        putLE32(b, headLength < 0 ? (uint32_t)(entries.size() * ARC_ENTRY_SIZE) : (uint32_t)headLength);
        for (const RawEntry& e : entries) {
            uint8_t raw[ARC_ENTRY_SIZE];
            // Zeroing pads a short name with NULs and leaves the bytes after the offset field, 272
            // to 295, at zero.
            memset(raw, 0, sizeof(raw));
            memcpy(raw, e.name.data(), e.name.size() < 264 ? e.name.size() : 264);
            // Size and offset are stored low byte first, whatever the byte order of the host.
            for (int i = 0; i < 4; ++i) {
                raw[264 + i] = (uint8_t)(e.size >> (8 * i));
                raw[268 + i] = (uint8_t)(e.offset >> (8 * i));
            }
            b.insert(b.end(), raw, raw + sizeof(raw));
        }
        b.insert(b.end(), trailer.begin(), trailer.end());
        // Can only shorten: a cutTo beyond the built size is ignored.
        if (cutTo && cutTo < b.size())
            b.resize(cutTo);
        return b;
    }
};

// Two entries "A.TXT" (bytes "hello") and "B.BIN" (bytes "xyz") in a valid layout.
RawArchive twoEntries()
{
    RawArchive a;
    a.data = Bytes{'h', 'e', 'l', 'l', 'o', 'x', 'y', 'z'};
    // Offsets count from the start of the file: "hello" takes 16 to 20 and "xyz" 21 to 23.
    a.entries = {{"A.TXT", 5, 16}, {"B.BIN", 3, 21}};
    return a;
}

// For a refused archive the expected count is 0, even when some of its entries were sound.
struct OpenCase {
    const char* what;
    RawArchive archive;
    bool opens;
    ArcError error;
    int count;
};

std::vector<OpenCase> openCases()
{
    std::vector<OpenCase> cases;
    cases.push_back({"valid", twoEntries(), true, ARC_OK, 2});
    {
        RawArchive a = twoEntries();
        a.magic = "ARC2";
        cases.push_back({"wrong magic", a, false, ARC_ERR_MAGIC, 0});
    }
    {
        RawArchive a = twoEntries();
        a.version = 2;
        cases.push_back({"version 2", a, false, ARC_ERR_VERSION, 0});
    }
    {
        RawArchive a = twoEntries();
        a.dataId = "HEAD";
        cases.push_back({"HEAD first", a, false, ARC_ERR_DATA, 0});
    }
    {
        RawArchive a = twoEntries();
        a.dataLength = 0x7FFFFFF0;
        cases.push_back({"DATA past the end", a, false, ARC_ERR_DATA, 0});
    }
    {
        RawArchive a = twoEntries();
        a.headId = "HEAP";
        cases.push_back({"no HEAD", a, false, ARC_ERR_HEAD, 0});
    }
    {
        RawArchive a = twoEntries();
        // 600 / 296 gives 2 whole entries, with 8 bytes over.
        a.headLength = 600;   // two entries and 8 bytes that are ignored
        a.trailer = Bytes(8, 0xEE);
        cases.push_back({"HEAD 600", a, true, ARC_OK, 2});
    }
    {
        RawArchive a = twoEntries();
        a.entries.clear();
        cases.push_back({"HEAD 0", a, true, ARC_OK, 0});
    }
    {
        RawArchive a = twoEntries();
        // That is byte 428: the first entry is whole and the second has 100 of its 296 bytes.
        a.cutTo = 24 + 8 + ARC_ENTRY_SIZE + 100;   // second entry cut short
        cases.push_back({"short table", a, false, ARC_ERR_TABLE, 0});
    }
    {
        RawArchive a = twoEntries();
        // The field is 64 bits wide, so this value stays positive and is not taken for the -1 that
        // asks for the real length.
        a.headLength = 0xFFFFFFF0;   // a huge table must not be allocated
        cases.push_back({"huge HEAD length", a, false, ARC_ERR_TABLE, 0});
    }
    {
        RawArchive a = twoEntries();
        a.entries[1].size = 4;
        // In 32 bits 0xFFFFFFFE + 4 would come to 2 and seem to lie inside the file.
        a.entries[1].offset = 0xFFFFFFFE;
        cases.push_back({"entry past the end", a, false, ARC_ERR_ENTRY, 0});
    }
    {
        RawArchive a = twoEntries();
        a.entries[1].size = 0xFFFFFFFF;   // position + size wraps in 32 bits
        // In 32 bits the sum would be 1, less than the offset itself.
        a.entries[1].offset = 2;
        cases.push_back({"size wraps", a, false, ARC_ERR_ENTRY, 0});
    }
    {
        RawArchive a = twoEntries();
        // The magic is whole and the version half there; a header this short is still reported as
        // a magic error.
        a.cutTo = 6;
        cases.push_back({"cut in the header", a, false, ARC_ERR_MAGIC, 0});
    }
    {
        RawArchive a = twoEntries();
        a.entries[1].size = 4;   // one byte past the end of the file
        // The file has 32 + 2 * 296 = 624 bytes, so the entry starts at 621 and would end at 625.
        a.entries[1].offset = (uint32_t)(a.Build().size() - 3);
        cases.push_back({"last byte past the end", a, false, ARC_ERR_ENTRY, 0});
    }
    {
        RawArchive a = twoEntries();
        a.entries[1].size = 3;   // exactly to the end of the file
        // 621 + 3 = 624 is accepted. These bytes belong to the table, so entries are held to the
        // file's end and not to the DATA block.
        a.entries[1].offset = (uint32_t)(a.Build().size() - 3);
        cases.push_back({"entry up to the end", a, true, ARC_OK, 2});
    }
    return cases;
}

} // namespace

TEST(ArcFile, OpensOrRefusesEachArchive)
{
    for (const OpenCase& c : openCases()) {
        SCOPED_TRACE(c.what);
        Bytes bytes = c.archive.Build();
        ASSERT_TRUE(writeBytes("case.arc", bytes));
        CArcFile arc;
        EXPECT_EQ(c.opens, arc.Open("case.arc"));
        EXPECT_EQ(c.error, arc.GetLastError());
        EXPECT_EQ(c.opens, arc.IsOpen());
        EXPECT_EQ(c.count, arc.GetCount());
        if (!c.opens) {
            // After a refused open, lookups must fail rather than use a partly read table.
            EXPECT_EQ(-1, arc.GetSize("A.TXT"));
        }
    }
}

TEST(ArcFile, MissingFileAndSecondOpen)
{
    CArcFile arc;
    EXPECT_FALSE(arc.Open("no-such.arc"));
    EXPECT_EQ(ARC_ERR_OPEN, arc.GetLastError());

    ASSERT_TRUE(writeBytes("two.arc", twoEntries().Build()));
    ASSERT_TRUE(arc.Open("two.arc"));
    EXPECT_FALSE(arc.Open("two.arc"));   // already open: left as it was
    EXPECT_TRUE(arc.IsOpen());
    EXPECT_EQ(2, arc.GetCount());
    EXPECT_STREQ("two.arc", arc.GetPath());
    arc.Close();
    EXPECT_FALSE(arc.IsOpen());
    EXPECT_EQ(-1, arc.Find("A.TXT"));
}

TEST(ArcFile, UnterminatedNameIsCutAtItsField)
{
    RawArchive a = twoEntries();
    a.entries[0].name = std::string(264, 'N');   // fills all 264 bytes, no NUL
    ASSERT_TRUE(writeBytes("name.arc", a.Build()));
    CArcFile arc;
    ASSERT_TRUE(arc.Open("name.arc"));
    // The last byte of the field gives way to the NUL, leaving 263 characters.
    EXPECT_EQ(263u, strlen(arc.GetEntry(0)->name));
    // A longer name in the other case still matches, because the comparison ends where the entry's
    // name ends.
    EXPECT_EQ(0, arc.Find(std::string(300, 'n').c_str()));
    EXPECT_EQ(1, arc.Find("B.BIN"));
}

TEST(ArcFile, FindMatchesPrefixesWithoutCase)
{
    CArcWriter w;
    ASSERT_TRUE(w.Add("SELECT.PNG", "p", 1));
    ASSERT_TRUE(w.Add("BG01", "b", 1));
    ASSERT_TRUE(w.Add("bg01.jpg", "j", 1));
    ASSERT_TRUE(w.Add("\x83\x41.png", "a", 1));   // katakana A
    // Goes last on purpose: it matches any name, so an entry after it could never be found.
    ASSERT_TRUE(w.Add("", "e", 1));
    ASSERT_TRUE(w.Write("find.arc"));
    CArcFile arc;
    ASSERT_TRUE(arc.Open("find.arc"));

    // Names are compared over the shorter of the two, and the first entry that matches wins.
    // "BG01.JPG" agrees with the four characters of "BG01", so it gives 1 and never reaches the
    // fuller "bg01.jpg" at 2.
    const struct { const char* name; int index; } cases[] = {
        {"SELECT.PNG", 0},
        {"select", 0},          // without extension: the entry with one
        {"Select.png", 0},
        {"BG01.JPG", 1},        // the entry without extension comes first
        {"bg01.jpg", 1},
        {"\x83\x61.png", 4},    // katakana DI differs from A only in the trail byte's case
        {"\x83\x41.PNG", 3},
        {"ZZZ", 4},             // the empty name matches everything
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.index, arc.Find(c.name));
    }
    EXPECT_EQ(-1, arc.Find(nullptr));
}

TEST(ArcFile, SeekPlacesTheSharedStream)
{
    ASSERT_TRUE(writeBytes("seek.arc", twoEntries().Build()));
    CArcFile arc;
    ASSERT_TRUE(arc.Open("seek.arc"));
    FILE* fp = nullptr;
    int size = 0;
    ASSERT_TRUE(arc.Seek("b.bin", &fp, &size));
    // Seek hands out the archive's own stream, so the next Seek moves the position for everyone
    // who holds it.
    EXPECT_EQ(arc.GetStream(), fp);
    EXPECT_EQ(3, size);
    char buf[4] = {};
    ASSERT_EQ(3u, fread(buf, 1, 3, fp));
    EXPECT_STREQ("xyz", buf);
    // Both output pointers may be null; the stream is still moved, here to the 16 where A.TXT
    // starts.
    EXPECT_TRUE(arc.Seek("A", nullptr, nullptr));
    EXPECT_EQ(16, ftell(arc.GetStream()));
    EXPECT_FALSE(arc.Seek("C", &fp, &size));
    EXPECT_EQ(5, arc.GetSize("A.TXT"));
    EXPECT_EQ(-1, arc.GetSize("C"));
}

TEST(ArcWriter, RoundTripsEntries)
{
    CArcWriter w;
    // Longer than 65535 bytes, so a size or offset kept in 16 bits would show up.
    std::string big(70000, 'q');
    ASSERT_TRUE(w.Add("one.txt", "first", 5));
    ASSERT_TRUE(w.Add("empty.bin", nullptr, 0));
    ASSERT_TRUE(w.Add("big.dat", big.data(), big.size()));
    // A refused entry leaves the writer usable: the archive written next holds just the other
    // three.
    EXPECT_FALSE(w.Add(std::string(264, 'x').c_str(), "x", 1));   // no room for the NUL
    ASSERT_TRUE(w.Write("round.arc"));

    CArcFile arc;
    ASSERT_TRUE(arc.Open("round.arc"));
    ASSERT_EQ(3, arc.GetCount());
    EXPECT_EQ(16u, arc.GetEntry(0)->offset);
    EXPECT_EQ(0u, arc.GetEntry(1)->size);
    EXPECT_EQ(70000, arc.GetSize("big.dat"));
    FILE* fp;
    int size;
    ASSERT_TRUE(arc.Seek("big.dat", &fp, &size));
    std::string back(size, 0);
    ASSERT_EQ((size_t)size, fread(&back[0], 1, size, fp));
    EXPECT_EQ(big, back);
}
