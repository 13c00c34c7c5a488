// Character definitions, background animation frames and the characters' draw order.
#include <stdio.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/AnimFrames.h"
#include "graphics/CddFile.h"
#include "graphics/CharOrder.h"
#include "core/ArcFile.h"
#include "core/ArcWriter.h"
#include "tests/graphics/scene/SceneFiles.h"


// Feeds the readers of character definitions and background animation frames with files built in
// memory or packed into an archive, and checks the fields read and the damaged files refused. It
// also checks the functions that keep charOrder, the draw order of nine character slots from
// backmost to frontmost. The animation frames and the draw order are global, so tests free or
// reset them before relying on their state.
TEST(Cdd, ReadsAllFields)
{
    CddRecord r;
    ASSERT_TRUE(SceneReadCdd(BuildCdd(CddSpec()).v, &r));
    EXPECT_STREQ("ことり", r.characterName);
    EXPECT_STREQ("body.png", r.bodyName);
    EXPECT_STREQ("eye.png", r.eyeName);
    EXPECT_STREQ("mouth.png", r.mouthName);
    EXPECT_EQ(10, r.bodyOffsetX);
    EXPECT_EQ(60, r.mouthY);
    EXPECT_EQ(1, r.eyeMode);
    ASSERT_EQ(3u, r.eyeFrames.size());
    // The builder derives the values from the frame number: eye frame 2 has left 2 * 10 = 20 and
    // duration 100 + 2, mouth frame 1 ends at 1 * 6 + 6 = 12.
    EXPECT_EQ(20, r.eyeFrames[2].left);
    EXPECT_EQ(102u, r.eyeFrames[2].duration);
    ASSERT_EQ(2u, r.mouthFrames.size());
    EXPECT_EQ(12, r.mouthFrames[1].bottom);
}

TEST(Cdd, DamagedFilesTable)
{
    CddSpec v2;
    v2.version = 2;
    CddSpec none;
    none.eyeCount = -5;
    CddSpec huge;
    huge.eyeCount = 0x7FFFFFFF;
    huge.eyeCountWritten = 1;
    CddSpec lying;
    lying.eyeCount = 40;
    // 40 frames of 20 bytes need 800 bytes, but only 84 follow the count: two eye frames, the
    // mouth count and two mouth frames.
    lying.eyeCountWritten = 2;
    std::vector<uint8_t> shortHeader = BuildCdd(CddSpec()).v;
    shortHeader.resize(100);
    std::vector<uint8_t> noMouthCount = BuildCdd(CddSpec()).v;
    // The header with the eye count takes 168 bytes and the three eye frames 60, so the file stops
    // after two of the mouth count's four bytes.
    noMouthCount.resize(168 + 3 * 20 + 2);
    std::vector<uint8_t> badMagic = BuildCdd(CddSpec()).v;
    badMagic[3] = 'X';
    struct Case { const char* what; std::vector<uint8_t> bytes; bool ok; size_t eyes; };
    const Case cases[] = {
        {"version 2", BuildCdd(v2).v, false, 0},
        {"magic without its zero byte", badMagic, false, 0},
        {"short header", shortHeader, false, 0},
        {"cut in the mouth count", noMouthCount, false, 0},
        {"negative count means none", BuildCdd(none).v, true, 0},
        {"huge count", BuildCdd(huge).v, false, 0},
        {"count beyond the file", BuildCdd(lying).v, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CddRecord r;
        EXPECT_EQ(c.ok, SceneReadCdd(c.bytes, &r));
        if (c.ok) {
            EXPECT_EQ(c.eyes, r.eyeFrames.size());
        }
    }
}

TEST(Cdd, NamesEndInsideTheirField)
{
    std::vector<uint8_t> v = BuildCdd(CddSpec()).v;
    // Magic and version take 8 bytes and each name 32, so the character name starts at 8 and the
    // eye name, the third, at 8 + 2 * 32 = 72.
    memset(&v[8], 'A', 32);               // no terminator at all
    memset(&v[72], 'e', 31);
    v[72 + 30] = (char)0x83;              // a lead byte cut off by the field's end
    CddRecord r;
    ASSERT_TRUE(SceneReadCdd(v, &r));
    EXPECT_EQ(31u, strlen(r.characterName));
    EXPECT_EQ(30u, strlen(r.eyeName));    // the dangling lead byte is dropped too
}

// ---- GANI --------------------------------------------------------------------------------------

TEST(Gani, ReadsEntriesAndRefusesASecondLoad)
{
    // Frames left by an earlier test would make the load below refuse, since a second load is not
    // accepted.
    gani_Free();
    GaniProgress p = {};
    ASSERT_EQ(1, SceneReadGani(BuildGani(1, 4, 2, 4).v, &p));
    EXPECT_EQ(4u, p.count);
    EXPECT_EQ(2u, p.perFrame);
    EXPECT_EQ(0, p.next);
    ASSERT_NE(nullptr, ganiFrames);
    EXPECT_STREQ("BG3", ganiFrames[3].name);
    EXPECT_EQ(30, ganiFrames[3].x);
    // The builder fills all 280 bytes of this name, so the last one has to give way to the
    // terminator.
    EXPECT_EQ(279u, strlen(ganiFrames[1].name));
    EXPECT_EQ(0, SceneReadGani(BuildGani(1, 2, 1, 2).v, &p));   // one animation at a time
    EXPECT_EQ(4u, p.count);
    gani_Free();
    EXPECT_EQ(nullptr, ganiFrames);
}

TEST(Gani, DamagedFilesTable)
{
    // A file entry is 300 bytes. In the overflow case 0x80000000 * 300 is a multiple of 2^32, so a
    // 32-bit size check would see 0 and let the count pass.
    struct Case { const char* what; SceneBytes bytes; };
    const Case cases[] = {
        {"version 2", BuildGani(2, 2, 1, 2)},
        {"zero entries", BuildGani(1, 0, 1, 0)},
        {"zero per frame", BuildGani(1, 2, 0, 2)},
        {"not a multiple", BuildGani(1, 10, 3, 10)},
        {"short file", BuildGani(1, 4, 2, 3)},
        {"count overflowing the size", BuildGani(1, 0x80000000u, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with nothing loaded, so a refusal comes from the file and not from
        // frames still held.
        gani_Free();
        GaniProgress p = {};
        EXPECT_EQ(0, SceneReadGani(c.bytes.v, &p));
        EXPECT_EQ(nullptr, ganiFrames);
    }
}

// ---- draw order --------------------------------------------------------------------------------

TEST(CharOrder, MoveOrderTable)
{
    // The slot is taken out and put back directly behind ref, or in front of it when after is 1.
    // For {6, 2, 1}, taking out 2 leaves 0 1 3 4 5 6 7 8, and 2 then goes in after 6. When ref and
    // slot are equal, the slot moves one step instead, and stays put at either end.
    struct Case { int ref, slot, after; int expect[9]; };
    const Case cases[] = {
        {3, 2, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},   // already directly behind
        {3, 2, 1, {0, 1, 3, 2, 4, 5, 6, 7, 8}},   // in front of the reference
        {2, 6, 0, {0, 1, 6, 2, 3, 4, 5, 7, 8}},
        {2, 6, 1, {0, 1, 2, 6, 3, 4, 5, 7, 8}},
        {6, 2, 1, {0, 1, 3, 4, 5, 6, 2, 7, 8}},
        {8, 8, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},   // the frontmost stays
        {0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},   // the backmost stays
        {4, 4, 1, {0, 1, 2, 3, 5, 4, 6, 7, 8}},   // one step to the front
        {4, 4, 0, {0, 1, 2, 4, 3, 5, 6, 7, 8}},
        {0, 8, 0, {8, 0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ref << " " << c.slot << " " << c.after);
        charbuf_ResetOrder();
        EXPECT_EQ(1, charbuf_MoveOrder(c.ref, c.slot, c.after));
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(c.expect[i], charOrder[i]) << i;
    }
    charbuf_ResetOrder();
    EXPECT_EQ(0, charbuf_MoveOrder(9, 1, 0));
    EXPECT_EQ(0, charbuf_MoveOrder(1, -1, 0));
}

TEST(CharOrder, SetOrderAndQueries)
{
    charbuf_ResetOrder();
    charbuf_SetOrder(2, 0);   // to the front: swaps with the slot at position 8
    EXPECT_EQ(2, charbuf_GetFrontmost());
    // The order is now 0 1 8 3 4 5 6 7 2: position 2 holds slot 8 and slot 2 stands at position 8,
    // so both queries give 8.
    EXPECT_EQ(8, charbuf_GetOrder(2));
    EXPECT_EQ(8, charbuf_GetOrderIndex(2));
    charbuf_SetOrder(2, 9);   // position -1: nothing
    charbuf_SetOrder(9, 0);
    EXPECT_EQ(2, charbuf_GetFrontmost());
    EXPECT_EQ(0, charbuf_GetOrder(9));
    EXPECT_EQ(0, charbuf_GetOrderIndex(-1));
    EXPECT_EQ(0, charbuf_GetBackmost());
}

TEST(CharOrder, LoadOrderTakesOnlyPermutations)
{
    charbuf_ResetOrder();
    int32_t good[9] = {8, 7, 6, 5, 4, 3, 2, 1, 0};
    int32_t dup[9] = {0, 0, 1, 2, 3, 4, 5, 6, 7};
    int32_t range[9] = {0, 1, 2, 3, 4, 5, 6, 7, 9000};
    EXPECT_EQ(0, charbuf_LoadOrder(dup));
    EXPECT_EQ(0, charbuf_LoadOrder(range));
    // Neither refused array has 8 in its last place, so finding 8 in front shows that nothing of
    // them was stored.
    EXPECT_EQ(8, charbuf_GetFrontmost());
    EXPECT_EQ(1, charbuf_LoadOrder(good));
    int32_t saved[9];
    charbuf_SaveOrder(saved);
    EXPECT_EQ(0, memcmp(saved, good, sizeof(good)));
}

TEST(Gani, LooseFileFirstThenTheArchive)
{
    gani_Free();
    remove("Data/scroll.gan");   // left by an earlier run in this work folder
    std::vector<uint8_t> inArchive = BuildGani(1, 2, 2, 2).v, loose = BuildGani(1, 3, 1, 3).v;
    CArcWriter writer;
    ASSERT_TRUE(writer.Add("pad", "xyz", 3));
    ASSERT_TRUE(writer.Add("scroll.gan", inArchive.data(), inArchive.size()));
    // 100 bytes hold the 16-byte header and 84 bytes of the first 300-byte entry.
    ASSERT_TRUE(writer.Add("short.gan", inArchive.data(), 100));   // the entry ends inside its frames
    ASSERT_TRUE(writer.Write("anim.arc"));
    CArcFile arc;
    ASSERT_TRUE(arc.Open("anim.arc"));
    GaniProgress p = {};
    ASSERT_EQ(1, gani_Load(&arc, "scroll.gan", &p));
    EXPECT_EQ(2u, p.count);   // from the archive
    // Without this the next load would be refused for the frames still held, not for the short
    // entry.
    gani_Free();
    EXPECT_EQ(0, gani_Load(&arc, "short.gan", &p));
    EXPECT_EQ(nullptr, ganiFrames);
#ifdef _WIN32
    // The result is ignored because the folder may already exist; the fopen below shows whether it
    // is usable.
    CreateDirectoryA("Data", nullptr);
#else
    mkdir("Data", 0755);
#endif
    FILE* fp = fopen("Data/scroll.gan", "wb");
    ASSERT_NE(nullptr, fp);
    fwrite(loose.data(), 1, loose.size(), fp);
    fclose(fp);
    ASSERT_EQ(1, gani_Load(&arc, "scroll.gan", &p));
    EXPECT_EQ(3u, p.count);   // the loose file wins
    gani_Free();
    EXPECT_EQ(0, gani_Load(nullptr, "nothing.gan", &p));
}

TEST(Cdd, ArchiveEntryBoundsTheFrames)
{
    std::vector<uint8_t> v = BuildCdd(CddSpec()).v;
    CArcWriter writer;
    ASSERT_TRUE(writer.Add("eve\\eve.cdd", v.data(), v.size()));
    // The last mouth frame loses 10 of its 20 bytes, and the next entry holds exactly 10. A reader
    // that ran on past the entry could complete the frame from them.
    ASSERT_TRUE(writer.Add("cut\\cut.cdd", v.data(), v.size() - 10));
    ASSERT_TRUE(writer.Add("after", "0123456789", 10));   // bytes after the cut entry
    ASSERT_TRUE(writer.Write("chars.arc"));
    CArcFile arc;
    ASSERT_TRUE(arc.Open("chars.arc"));
    CddRecord r;
    ASSERT_TRUE(cdd_Load(&arc, "eve\\eve.cdd", &r));
    EXPECT_EQ(2u, r.mouthFrames.size());
    EXPECT_FALSE(cdd_Load(&arc, "cut\\cut.cdd", &r));   // the entry's size, not the file's, counts
}
