// The message log: double entries, walking, and the "MLOG" block of save files.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "ui/MessageLog.h"
#include "tests/core/TestFiles.h"

namespace {

// Returns the block exactly as Write produces it. The checks are EXPECTs because ASSERT macros
// need a function that returns void.
std::vector<uint8_t> LogBytes(const CMessageLog& log)
{
    FILE* f = scratchStream();
    EXPECT_NE(nullptr, f);
    EXPECT_TRUE(log.Write(f));
    // The position after writing serves as the block's length, which holds because the stream
    // starts out empty.
    long n = ftell(f);
    std::vector<uint8_t> out((size_t)n);
    // C requires a reposition between writing and reading the same stream, and the read has to
    // start at the first byte.
    rewind(f);
    EXPECT_EQ((size_t)n, fread(out.data(), 1, out.size(), f));
    fclose(f);
    return out;
}

bool ReadBytes(CMessageLog* log, const std::vector<uint8_t>& data)
{
    FILE* f = scratchStream(data);
    if (!f)
        return false;
    bool ok = log->Read(f);
    fclose(f);
    return ok;
}

// Low byte first, whatever the machine's order: -5 becomes FB FF FF FF.
void PutInt(std::vector<uint8_t>* v, int32_t x)
{
    for (int i = 0; i < 4; ++i)
        v->push_back((uint8_t)(x >> (8 * i)));
}

}  // namespace

TEST(MessageLog, DoubleEntriesAreCheckedAgainstTheFirstWithTheId)
{
    CMessageLog log;
    EXPECT_TRUE(log.Add(7, "key", "名前", "Ａ", nullptr));
    EXPECT_TRUE(log.Add(7, "key", "名前", "Ａ", nullptr));
    EXPECT_EQ(1, log.Count());
    EXPECT_TRUE(log.Add(7, "key", nullptr, "Ｂ", "v01"));
    // Not added: the text equals that of the first entry with id 7, although "Ｂ" is the latest
    // one. The name is null here and "名前" there, so it takes no part in the comparison. Add still
    // returns true.
    EXPECT_TRUE(log.Add(7, "key", nullptr, "Ａ", nullptr));
    EXPECT_EQ(2, log.Count());
    EXPECT_TRUE(log.Add(8, "key", nullptr, "ａ", nullptr));   // case counts
    EXPECT_EQ(3, log.Count());
    ASSERT_EQ(1u, log.m_modules.size());
    // The module does not take its name from the "key" argument.
    EXPECT_STREQ("MLOGMODULE", log.m_modules[0]->name);
    // A null name is stored as an empty string. Index 1 is the "Ｂ" entry, as the second "Ａ" was
    // dropped.
    EXPECT_EQ("", log.m_modules[0]->entries[1]->name);
    EXPECT_EQ("v01", log.m_modules[0]->entries[1]->voice);
    EXPECT_EQ(log.m_modules[0], log.FindModule("mlogmodule"));
    log.Clear();
    EXPECT_EQ(0, log.Count());
}

TEST(MessageLog, WalkingPositions)
{
    CMessageLog log;
    // Module -1 means a position before any entry has been visited; a failed Next on an empty log
    // leaves it so.
    MsgLogPos pos = {-1, 0};
    const MsgLogEntry* e = nullptr;
    EXPECT_FALSE(log.Next(&pos, &e));
    EXPECT_EQ(-1, pos.module);
    EXPECT_FALSE(log.Prev(&pos, &e));

    log.Add(1, "", "", "一", "");
    log.Add(2, "", "", "二", "");
    log.Add(3, "", "", "三", "");
    ASSERT_TRUE(log.Next(&pos, &e));
    EXPECT_EQ("一", e->text);
    EXPECT_TRUE(log.IsTop(pos));
    ASSERT_TRUE(log.Next(&pos, &e));
    ASSERT_TRUE(log.Next(&pos, &e));
    EXPECT_EQ("三", e->text);
    EXPECT_TRUE(log.IsLast(pos));
    // A failed step does not move the position: the Prev below gives "二", not "三" again.
    EXPECT_FALSE(log.Next(&pos, &e));
    EXPECT_TRUE(log.IsLast(pos));
    ASSERT_TRUE(log.Prev(&pos, &e));
    EXPECT_EQ("二", e->text);
    ASSERT_TRUE(log.Prev(&pos, &e));
    EXPECT_FALSE(log.Prev(&pos, &e));
    EXPECT_TRUE(log.IsTop(pos));

    // From the unset position Prev starts at the newest entry, while Next starts at the oldest.
    MsgLogPos none = {-1, 0};
    ASSERT_TRUE(log.Prev(&none, &e));
    EXPECT_EQ("三", e->text);
}

TEST(MessageLog, BlockRoundTrip)
{
    CMessageLog log;
    log.Add(1, "", "マロウ", "表示\\pです", "V001");
    log.Add(2, "", nullptr, "二行目", nullptr);
    std::vector<uint8_t> block = LogBytes(log);
    // magic, version 1, one module, the name field, two entries; the empty voice is a length 0.
    ASSERT_GE(block.size(), 12u + 36u);
    EXPECT_EQ(0, memcmp(block.data(), "MLOG\x01\0\0\0\x01\0\0\0", 12));
    EXPECT_EQ(0, memcmp(block.data() + 12, "MLOGMODULE\0\0", 12));
    EXPECT_EQ(0, memcmp(block.data() + block.size() - 4, "\0\0\0\0", 4));

    CMessageLog back;
    // This entry must vanish, as Read replaces the log's contents instead of adding to them.
    back.Add(9, "", "", "old", "");
    ASSERT_TRUE(ReadBytes(&back, block));
    ASSERT_EQ(2, back.Count());
    const MsgLogModule* m = back.m_modules[0];
    EXPECT_EQ("マロウ", m->entries[0]->name);
    EXPECT_EQ("表示\\pです", m->entries[0]->text);
    EXPECT_EQ("V001", m->entries[0]->voice);
    EXPECT_EQ("", m->entries[1]->voice);
    // Ids are not part of the block, so entries that were read carry MSGLOG_NO_ID and writing them
    // again still gives the same bytes.
    EXPECT_EQ(MSGLOG_NO_ID, m->entries[0]->id);
    EXPECT_EQ(block, LogBytes(back));
}

TEST(MessageLog, DamagedBlocks)
{
    CMessageLog log;
    log.Add(1, "", "a", "b", "c");
    std::vector<uint8_t> good = LogBytes(log);
    // A second module cut short: the first one stays.
    std::vector<uint8_t> twoModules = good;
    // Byte 8 is the low byte of the module count, after 4 bytes of magic and 4 of version.
    twoModules[8] = 2;
    // Copies the 32-byte name, the 4-byte entry count and only 6 bytes of the entry itself.
    twoModules.insert(twoModules.end(), good.begin() + 12, good.begin() + 12 + 36 + 6);
    // Keeping 12 + 36 bytes ends right after the entry count, so the next integer is taken as the
    // length of the first string.
    std::vector<uint8_t> hugeString(good.begin(), good.begin() + 12 + 36);
    PutInt(&hugeString, 0x7FFFFFF0);
    // Four bytes less than above, so the integer appended here takes the place of the entry count.
    std::vector<uint8_t> hugeCount(good.begin(), good.begin() + 12 + 32);
    PutInt(&hugeCount, 0x40000000);
    std::vector<uint8_t> negative(good.begin(), good.begin() + 12 + 36);
    PutInt(&negative, -5);
    std::vector<uint8_t> manyModules(good.begin(), good.begin() + 8);
    PutInt(&manyModules, 0x7FFFFFFF);
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 'X';
    std::vector<uint8_t> badVersion = good;
    badVersion[4] = 2;
    // Name field without a NUL.
    std::vector<uint8_t> longName = good;
    // Reading still succeeds; the loop below checks that the last of the 32 bytes has become the
    // NUL.
    memset(&longName[12], 'N', 32);
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        bool ok;
        int entries;
    } cases[] = {
        {"empty", {}, false, 0},
        {"bad magic", badMagic, false, 0},
        {"bad version", badVersion, false, 0},
        {"second module cut", twoModules, false, 1},
        {"string longer than the file", hugeString, false, 0},
        {"entry count beyond the file", hugeCount, false, 0},
        {"negative length", negative, false, 0},
        {"module count beyond the file", manyModules, false, 0},
        {"name without NUL", longName, true, 1},
    };
    // Each log starts with an old entry, so an expected count of 0 also shows that a failed Read
    // drops what was there before. Whole modules read ahead of the damage are kept.
    for (const Case& c : cases) {
        CMessageLog back;
        back.Add(5, "", "", "old", "");
        EXPECT_EQ(c.ok, ReadBytes(&back, c.data)) << c.what;
        EXPECT_EQ(c.entries, back.Count()) << c.what;
        for (const MsgLogModule* m : back.m_modules)
            EXPECT_EQ('\0', m->name[31]) << c.what;
    }
}
