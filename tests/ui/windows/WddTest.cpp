// Window and scroll-bar definition files: the reader's checks against the file, both record
// versions, and the text form of the data tool.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../tools/wddtool/WddText.h"
#include "ui/WddFile.h"
#include "tests/core/TestFiles.h"

namespace {

// Clears the record before filling it, so the unused tail of the name and padding bytes are zero
// and two records can be compared with memcmp. The position is derived from the id, so
// neighbouring records differ: id 104 gives x 6 and y 4.
WddRecord Part(int id, int type, int parent, const char* name = "")
{
    WddRecord r;
    memset(&r, 0, sizeof r);
    r.id = id;
    r.type = type;
    r.x = id % 7;
    r.y = id % 5;
    r.w = 40;
    r.h = 20;
    r.originX = 3;
    r.originY = 4;
    r.reserved1 = 11;
    r.reserved2 = 12;
    r.parentId = parent;
    // Copies at most one byte less than the field; the last byte stays zero from the memset, so a
    // longer name is cut but still ends in a NUL.
    strncpy(r.name, name, sizeof r.name - 1);
    return r;
}

// Owns the scratch FILE for one scope, so a failing ASSERT that leaves the test early still closes
// it. The pointer is checked first because fclose on null is undefined.
struct Stream {
    explicit Stream(const std::vector<uint8_t>& bytes) : fp(scratchStream(bytes)) {}
    ~Stream()
    {
        if (fp)
            fclose(fp);
    }
    FILE* fp;
};

// Hands the reader the stream's whole remaining size. Records are appended to what out already
// holds, which the damaged-file test relies on.
WddError Read(const std::vector<uint8_t>& bytes, std::vector<WddRecord>* out)
{
    Stream s(bytes);
    return wddRead(s.fp, wddRemaining(s.fp), out);
}

// Overwrites four bytes in place, low byte first, and needs at + 3 to lie inside the vector. The
// tests patch the version at offset 4 and, in window files, the record count at offset 8: a count
// of 3 becomes 03 00 00 00.
void Put32(std::vector<uint8_t>* v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        (*v)[at + i] = (uint8_t)(x >> (8 * i));
}

}  // namespace

TEST(WddRead, BothVersionsGiveTheSameFullRecords)
{
    std::vector<WddRecord> parts = { Part(100, 1, 0), Part(1100, 3, 100, "btn.png"), Part(104, 4, 100, "bar.sbd") };
    for (int version : { 1, 2 }) {
        std::vector<WddRecord> got;
        ASSERT_EQ(WDD_OK, Read(wddBuild(version, parts), &got)) << version;
        ASSERT_EQ(3u, got.size());
        // Compares whole records, reserved fields included, so a field that one version's reader
        // dropped or misplaced would show up.
        for (size_t i = 0; i < parts.size(); ++i)
            EXPECT_EQ(0, memcmp(&parts[i], &got[i], sizeof(WddRecord))) << version << " record " << i;
    }
}

TEST(WddRead, VersionOneNameMayFillItsField)
{
    WddRecord r = Part(100, 2, 0);
    memset(r.name, 'A', WDD_NAME_V1_SIZE);   // no NUL inside the 64 bytes
    std::vector<uint8_t> file = wddBuild(1, { r });
    // One 12-byte header and one 108-byte record make 120 bytes: 44 bytes of fields, then the 64
    // name bytes.
    ASSERT_EQ(12u + WDD_RECORD_V1_SIZE, file.size());
    std::vector<WddRecord> got;
    ASSERT_EQ(WDD_OK, Read(file, &got));
    // The reader has to supply the terminator itself, as the 64 stored bytes hold none.
    EXPECT_EQ(std::string(64, 'A'), std::string(got[0].name));
}

TEST(WddRead, DamagedFilesAreRefusedAndAppendNothing)
{
    std::vector<uint8_t> good = wddBuild(2, { Part(100, 1, 0), Part(101, 1, 100) });
    struct Case { const char* what; std::vector<uint8_t> bytes; WddError error; };
    std::vector<Case> cases;
    cases.push_back({ "empty", {}, WDD_ERR_SHORT });
    cases.push_back({ "header cut", std::vector<uint8_t>(good.begin(), good.begin() + 10), WDD_ERR_SHORT });
    std::vector<uint8_t> v = good; v[2] = 'X';
    cases.push_back({ "magic", v, WDD_ERR_MAGIC });
    v = good; v[3] = 'X';
    cases.push_back({ "magic NUL", v, WDD_ERR_MAGIC });
    v = good; Put32(&v, 4, 3);
    cases.push_back({ "version 3", v, WDD_ERR_VERSION });
    v = good; Put32(&v, 8, 0);
    cases.push_back({ "count 0", v, WDD_ERR_COUNT });
    // The file holds two records, so a count of 3 needs more bytes than there are.
    v = good; Put32(&v, 8, 3);
    cases.push_back({ "count past the end", v, WDD_ERR_COUNT });
    // Multiplied by the record size in 32 bits this count would wrap to a different product, so it
    // checks that the size test holds for extreme values too.
    v = good; Put32(&v, 8, 0xFFFFFFFFu);
    cases.push_back({ "huge count", v, WDD_ERR_COUNT });
    v = good; Put32(&v, 4, 1);   // version 1 records are smaller: 2 x 108 fit, the rest is ignored
    cases.push_back({ "as version 1", v, WDD_OK });
    // One missing byte leaves room for one full record only, so the count of 2 is refused; the
    // short-file error is kept for a damaged header.
    v = good; v.pop_back();
    cases.push_back({ "last record cut", v, WDD_ERR_COUNT });
    // Skips the header, the first record and the 44 bytes before the second record's name. The
    // first record is still good, so this shows that a late error does not leave earlier records
    // in the output.
    v = good; memset(v.data() + 12 + WDD_RECORD_SIZE + 44, 'N', WDD_NAME_SIZE);
    cases.push_back({ "v2 name without NUL", v, WDD_ERR_NAME });
    for (const Case& c : cases) {
        // Starts with one record in the output: success must give 1 + 2 = 3, and an error must
        // leave the 1 untouched.
        std::vector<WddRecord> got = { Part(1, 1, 0) };
        EXPECT_EQ(c.error, Read(c.bytes, &got)) << c.what;
        EXPECT_EQ(c.error == WDD_OK ? 3u : 1u, got.size()) << c.what;
    }
}

TEST(WddRead, ReadsOnlyTheGivenSizeOfASharedStream)
{
    // An archive entry is followed by other data: the size passed, not the stream's end, counts.
    std::vector<uint8_t> file = wddBuild(2, { Part(100, 1, 0) });
    std::vector<uint8_t> joined = file;
    joined.insert(joined.end(), 500, 0xEE);
    Put32(&joined, 8, 2);   // a count that only the trailing bytes could satisfy
    Stream s(joined);
    std::vector<WddRecord> got;
    // The size given covers one record only, so the count of 2 has to fail although the stream
    // itself goes on for 500 more bytes.
    EXPECT_EQ(WDD_ERR_COUNT, wddRead(s.fp, (long)file.size(), &got));
}

TEST(SbdRead, BodyAndNames)
{
    SbdDef def;
    memset(&def, 0, sizeof def);
    def.vertical = 1;
    def.buttonA = 201;
    def.buttonB = 202;
    strcpy(def.buttonAImage, "up.png");
    strcpy(def.trackImage, "track.png");
    strcpy(def.buttonBImage, "down.png");
    // The names above go through strcpy and are terminated; this one fills its field to the last
    // byte to test the cut.
    memset(def.thumbImage, 'T', SBD_IMAGE_SIZE);   // no NUL: cut to 63 characters
    std::vector<uint8_t> file = sbdBuild(def);
    file.insert(file.end(), 9, 0x55);   // anything after the body is ignored
    SbdDef got;
    {
        Stream s(file);
        ASSERT_EQ(WDD_OK, sbdRead(s.fp, (long)file.size(), &got));
    }
    EXPECT_EQ(1, got.vertical);
    EXPECT_EQ(201, got.buttonA);
    EXPECT_EQ(202, got.buttonB);
    EXPECT_STREQ("track.png", got.trackImage);
    EXPECT_EQ(std::string(63, 'T'), std::string(got.thumbImage));

    std::vector<uint8_t> v = sbdBuild(def);
    // Bar files also keep their version at offset 4, but their header is 8 bytes with no count, so
    // the body follows directly.
    Put32(&v, 4, 2);
    Stream bad(v);
    EXPECT_EQ(WDD_ERR_VERSION, sbdRead(bad.fp, (long)v.size(), &got));
    // Without the trailing bytes used above, the file ends exactly with the body, so dropping one
    // byte is enough to make it short.
    std::vector<uint8_t> cut(v.begin(), v.end() - 1);
    Stream shortFile(cut);
    EXPECT_EQ(WDD_ERR_SHORT, sbdRead(shortFile.fp, (long)cut.size(), &got));
}

TEST(WddText, CompilesAndDescribesBothKinds)
{
    const char* text =
        "# the pop-up menu\n"
        "version 2\n"
        "part 102 1 0 0 200 160 10 10 0 -\n"
        "part 1105 3 0 0 0 0 0 0 102 POPUP_HIDE.png\n"
        "part 1106 3 0 40 0 0 0 0 102 POPUP_SAVE.png   # trailing comment\n";
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(wddtextCompile(text, &bytes, &error)) << error;
    EXPECT_EQ(12u + 3 * WDD_RECORD_SIZE, bytes.size());
    std::string back;
    ASSERT_TRUE(wddtextDescribe(bytes, &back));
    std::vector<uint8_t> again;
    ASSERT_TRUE(wddtextCompile(back, &again, &error)) << error;
    // Compares the bytes of a second compile, not the text, because comments are not stored in the
    // binary form and cannot come back.
    EXPECT_EQ(bytes, again);

    ASSERT_TRUE(wddtextCompile("sbd 1 201 202 up.png track.png down.png thumb.png\n", &bytes, &error));
    EXPECT_EQ(8u + SBD_BODY_SIZE, bytes.size());
    ASSERT_TRUE(wddtextDescribe(bytes, &back));
    EXPECT_EQ("sbd 1 201 202 up.png track.png down.png thumb.png\n", back);

    // In turn: too few fields, an unknown version, an unknown word, no definition at all, and a
    // bar mixed with a window part in one text.
    for (const char* bad : { "part 1 2 3\n", "version 3\n", "frobnicate\n", "",
                             "sbd 0 1 2 a b c d\npart 1 1 0 0 0 0 0 0 0 -\n" })
        EXPECT_FALSE(wddtextCompile(bad, &bytes, &error)) << bad;
    // A name of 128 characters is refused as too long instead of being cut silently.
    EXPECT_FALSE(wddtextCompile("part 1 1 0 0 0 0 0 0 0 " + std::string(128, 'n') + "\n", &bytes, &error));
}
