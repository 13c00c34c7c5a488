// Id pool, hit map (overlaps, removal, the selection walk) and the 1-bit mask reader.
#include <stdio.h>
#include <stdlib.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <vector>

#include <gtest/gtest.h>

#include "graphics/HitMap.h"
#include "graphics/IdPool.h"
#include "core/ArcFile.h"
#include "core/ArcWriter.h"
#include "graphics/scene/MaskWriter.h"
#include "tests/core/TestFiles.h"

namespace {

// One byte per pixel, row by row, with 1 meaning the pixel belongs to the region. The width is
// widened to size_t before the multiplication, so the product is not computed in int.
std::vector<uint8_t> Solid(int w, int h) { return std::vector<uint8_t>((size_t)w * h, 1); }

}  // namespace

// Drains the pool of ids 1 to 256, then shows that releasing 0 or 257 adds nothing, because the
// next Acquire still returns -1. Ids 7 and 3 are given back in that order and come out as 3, then
// 7, so the lowest free id wins, not the latest released.
TEST(IdPool, LowestFreeAndLimits)
{
    CIdPool pool;
    for (int i = 1; i <= 256; ++i)
        ASSERT_EQ(i, pool.Acquire());
    EXPECT_EQ(-1, pool.Acquire());
    pool.Release(0);
    pool.Release(257);
    EXPECT_EQ(-1, pool.Acquire());
    pool.Release(7);
    pool.Release(3);
    EXPECT_EQ(3, pool.Acquire());
    EXPECT_EQ(7, pool.Acquire());
}

// The squares share pixels 10 to 19 on both axes, so (15, 15) tests the overlap, while (25, 5) is
// right of the first and above the second. Removing 1101 must give the shared pixels back to 1100,
// not leave them empty. A second removal of the same id returns 0.
TEST(HitMap, OverlapAnsweredByTheLaterRegion)
{
    CHitMap map;
    std::vector<uint8_t> m = Solid(20, 20);
    ASSERT_EQ(1, map.AddRegion(0, 0, 20, 20, 1100, m.data()));
    ASSERT_EQ(1, map.AddRegion(10, 10, 20, 20, 1101, m.data()));
    EXPECT_EQ(1100, map.HitTest(5, 5, 0));
    EXPECT_EQ(1101, map.HitTest(15, 15, 0));
    EXPECT_EQ(0, map.HitTest(25, 5, 0));
    ASSERT_EQ(1, map.RemoveRegion(1101));
    EXPECT_EQ(1100, map.HitTest(15, 15, 0));
    EXPECT_EQ(0, map.HitTest(25, 25, 0));
    EXPECT_EQ(0, map.RemoveRegion(1101));
}

TEST(HitMap, MaskHolesAndMapEdges)
{
    CHitMap map;
    std::vector<uint8_t> ring = Solid(3, 3);
    ring[4] = 0;   // the centre is not part of the region
    // 797 + 3 = 800, so the region ends exactly on column 799, and likewise on row 599. Cell 4 of
    // the mask is row 1, column 1, which lands on (798, 598), the pixel expected to miss.
    ASSERT_EQ(1, map.AddRegion(797, 597, 3, 3, 5, ring.data()));
    EXPECT_EQ(5, map.HitTest(799, 599, 0));
    EXPECT_EQ(0, map.HitTest(798, 598, 0));
    EXPECT_EQ(0, map.HitTest(800, 0, 0));
    EXPECT_EQ(0, map.HitTest(-1, 0, 0));
    std::vector<uint8_t> m = Solid(4, 4);
    EXPECT_EQ(0, map.AddRegion(797, 0, 4, 4, 6, m.data()));   // past column 799
    EXPECT_EQ(0, map.AddRegion(0, 597, 4, 4, 6, m.data()));   // past row 599
    EXPECT_EQ(0, map.AddRegion(-1, 0, 4, 4, 6, m.data()));
    EXPECT_EQ(1, map.GetRegionCount());
    // The refused ones took no slot: the next region gets slot 2 and answers.
    ASSERT_EQ(1, map.AddRegion(0, 0, 4, 4, 6, m.data()));
    EXPECT_EQ(6, map.HitTest(0, 0, 0));
}

// Adding a region under an id already in use succeeds and takes the id over, so a lookup by id
// leads to the newer region and the older one stops answering.
TEST(HitMap, IdMovedToANewRegion)
{
    CHitMap map;
    std::vector<uint8_t> m = Solid(4, 4);
    ASSERT_EQ(1, map.AddRegion(0, 0, 4, 4, 9, m.data()));
    ASSERT_EQ(1, map.AddRegion(10, 0, 4, 4, 9, m.data()));
    EXPECT_EQ(0, map.HitTest(1, 1, 0));   // the first region's slot has no id any more
    EXPECT_EQ(9, map.HitTest(11, 1, 0));
}

TEST(HitMap, OrphanedPixelIsNotIdZero)
{
    // A region under id 0 and a region whose id moved on: the orphan's pixels belong to nobody,
    // so pointing at them must not select the id-0 region.
    CHitMap map;
    std::vector<uint8_t> m = Solid(4, 4);
    ASSERT_EQ(1, map.AddRegion(20, 0, 4, 4, 0, m.data()));
    ASSERT_EQ(1, map.AddRegion(0, 0, 4, 4, 7, m.data()));
    ASSERT_EQ(1, map.AddRegion(10, 0, 4, 4, 7, m.data()));
    // Something has to be selected first, otherwise the -1 below would not show that the hit test
    // cleared the selection.
    ASSERT_EQ(1, map.Select(7));
    // HitTest returns 0 both for a miss and for a region whose id is 0, so the return value cannot
    // tell them apart. The selected index can: -1 is no selection, 0 is the first region added.
    EXPECT_EQ(0, map.HitTest(1, 1, 1));
    EXPECT_EQ(-1, map.GetSelectedIndex());
    // Id 0 itself still selects its own region.
    EXPECT_EQ(0, map.HitTest(21, 1, 1));
    EXPECT_EQ(0, map.GetSelectedIndex());
    EXPECT_EQ(0, map.HitTest(1, 1, 1));
    EXPECT_EQ(-1, map.GetSelectedIndex());
}

TEST(HitMap, SlotsRunOutAt255)
{
    CHitMap map;
    uint8_t one = 1;
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(1, map.AddRegion(i % 800, i / 800, 1, 1, 1000 + i, &one)) << i;
    // A byte cell cannot tell slot 256 from an empty one, so the 256th region is refused.
    EXPECT_EQ(0, map.AddRegion(300, 0, 1, 1, 2000, &one));
    // The last accepted region has i = 254, so it sits at column 254 of row 0 with id 1000 + 254 =
    // 1254. The refused one must not have disturbed it.
    EXPECT_EQ(1254, map.HitTest(254, 0, 0));
}

TEST(HitMap, SelectionWalkTable)
{
    CHitMap map;
    EXPECT_EQ(0, map.SelectNext());
    EXPECT_EQ(0, map.SelectPrev());
    EXPECT_EQ(-1, map.GetSelectedIndex());
    std::vector<uint8_t> m = Solid(10, 10);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(1, map.AddRegion(i * 20, 0, 10, 10, i + 1, m.data()));
    struct Step { char op; int expect; };
    // Starts with no selection, so the first 'n' gives region 1. The fourth 'n' wraps from 3 to 1,
    // and the 'p' right after it wraps back from 1 to 3.
    const Step steps[] = {{'n', 1}, {'n', 2}, {'n', 3}, {'n', 1}, {'p', 3}, {'p', 2}, {'p', 1}, {'p', 3}};
    for (const Step& s : steps)
        EXPECT_EQ(s.expect, s.op == 'n' ? map.SelectNext() : map.SelectPrev());
    // The mouse moves the selection; an empty pixel clears it, a point outside keeps it.
    EXPECT_EQ(2, map.HitTest(25, 5, 1));
    EXPECT_EQ(2, map.GetSelectedId());
    // The sum is 2 only if the hit test returned 0: a point outside the map reports no region, yet
    // the selection checked next is still 2.
    EXPECT_EQ(2, map.HitTest(-5, -5, 1) + 2);
    EXPECT_EQ(2, map.GetSelectedId());
    EXPECT_EQ(0, map.HitTest(15, 5, 1));
    EXPECT_EQ(0, map.GetSelectedId());
    // With nothing selected, walking backwards starts at the last region, the mirror of SelectNext
    // starting at the first.
    EXPECT_EQ(3, map.SelectPrev());
}

TEST(HitMap, SelectionStaysValidWhenRegionsGo)
{
    CHitMap map;
    std::vector<uint8_t> m = Solid(10, 10);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(1, map.AddRegion(i * 20, 0, 10, 10, i + 1, m.data()));
    map.Select(4);   // the last
    ASSERT_EQ(1, map.RemoveRegion(4));
    ASSERT_EQ(1, map.RemoveRegion(3));
    EXPECT_EQ(0, map.GetSelectedId());
    // The outputs start at -1 so that a call leaving them untouched would sum to -4; the expected
    // 0 shows they are written even when there is no selection.
    int x = -1, y = -1, w = -1, h = -1;
    EXPECT_EQ(0, map.GetSelectedRegion(&x, &y, &w, &h));
    EXPECT_EQ(0, x + y + w + h);
    EXPECT_EQ(0, map.GetSelectedPoint(&x, &y));
    EXPECT_EQ(1, map.SelectNext());   // from no selection: the first

    map.Select(2);
    ASSERT_EQ(1, map.RemoveRegion(1));   // an earlier region goes: the selection follows its region
    EXPECT_EQ(2, map.GetSelectedId());
    EXPECT_EQ(2, map.SelectNext());      // wraps: only one region left
}

// Region 2 covers rows 100 to 104 of region 1, so the first pixel still answering for region 1 is
// (100, 105). Once region 3 hides the whole square no such point exists and the call returns 0,
// although region 1 is still selected.
TEST(HitMap, SelectedPointSkipsCoveredPixels)
{
    CHitMap map;
    std::vector<uint8_t> m = Solid(10, 10);
    ASSERT_EQ(1, map.AddRegion(100, 100, 10, 10, 1, m.data()));
    ASSERT_EQ(1, map.AddRegion(100, 100, 10, 5, 2, m.data()));   // covers the top half
    map.Select(1);
    int x = 0, y = 0;
    ASSERT_EQ(1, map.GetSelectedPoint(&x, &y));
    EXPECT_EQ(100, x);
    EXPECT_EQ(105, y);
    ASSERT_EQ(1, map.AddRegion(100, 100, 10, 10, 3, m.data()));   // now covers all of it
    EXPECT_EQ(0, map.GetSelectedPoint(&x, &y));
}

// ---- masks -------------------------------------------------------------------------------------

namespace {

// Puts prefix filler bytes ahead of the mask file and passes the same number as the file's base,
// so offsets in the header must be counted from there and not from the start of the stream. The
// caller owns the returned mask and releases it with free().
uint8_t* ReadBytes(const std::vector<uint8_t>& bytes, int* w, int* h, long prefix = 0)
{
    Bytes all((size_t)prefix, 0xEE);
    all.insert(all.end(), bytes.begin(), bytes.end());
    FILE* fp = scratchStream(all);
    if (!fp)
        return nullptr;
    fseek(fp, prefix, SEEK_SET);
    uint8_t* out = CHitMap::ReadMask(fp, prefix, w, h);
    fclose(fp);
    return out;
}

}  // namespace

TEST(Mask, WidthsAndPadding)
{
    // Rows of a 1-bit bitmap are padded to 4 bytes: widths 1, 10 and 32 take 4 bytes a row and 33
    // takes 8. The result has no padding, hence the y * width + x index below.
    for (int width : {1, 10, 32, 33}) {
        SCOPED_TRACE(width);
        // The pattern shifts from row to row, so a wrong row stride shows up: row 0 begins 1, 0,
        // 0, 1 and row 1 begins 0, 1.
        auto pattern = [](int x, int y) { return (x * 7 + y * 3) % 5 < 2; };
        std::vector<uint8_t> file = mask_Build(width, 3, pattern);
        int w = 0, h = 0;
        uint8_t* mask = ReadBytes(file, &w, &h, width == 10 ? 37 : 0);   // also inside a bigger file
        ASSERT_NE(nullptr, mask);
        EXPECT_EQ(width, w);
        EXPECT_EQ(3, h);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(pattern(x, y) ? 1 : 0, mask[y * width + x]) << x << "," << y;
        free(mask);
    }
}

TEST(Mask, BadHeadersRefused)
{
    auto all = [](int, int) { return true; };
    MaskOptions four;
    four.bitCount = 4;
    MaskOptions noMagic;
    noMagic.magic = false;
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<uint8_t> shortFile = mask_Build(16, 16, all);
    // 16 pixels take 2 bytes, padded to 4, so dropping 4 bytes removes one row's worth of data.
    shortFile.resize(shortFile.size() - 4);
    std::vector<uint8_t> huge = mask_Build(8, 8, all);
    // Offset 18 is the width field of a bitmap header; only the header changes, the pixel data
    // stays that of an 8 by 8 mask.
    mask_Put32(&huge, 18, 100000);
    std::vector<uint8_t> headerOnly = mask_Build(8, 8, all);
    // The two bitmap headers take 14 + 40 = 54 bytes, so 30 bytes end inside the second.
    headerOnly.resize(30);
    const Case cases[] = {
        {"bit count 4", mask_Build(8, 8, all, four)},
        {"no BM", mask_Build(8, 8, all, noMagic)},
        {"negative height", mask_Build(8, -8, all)},
        {"zero width", mask_Build(0, 8, all)},
        {"rows cut short", shortFile},
        {"width beyond the screen", huge},
        {"header cut short", headerOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int w = -7, h = -7;
        EXPECT_EQ(nullptr, ReadBytes(c.bytes, &w, &h));
        EXPECT_EQ(-7, w);   // written only on success
        EXPECT_EQ(-7, h);
    }
}

TEST(Mask, PixelOffsetFromTheHeader)
{
    MaskOptions gap;
    gap.extraGap = 22;
    auto diag = [](int x, int y) { return x == y; };
    int w = 0, h = 0;
    uint8_t* mask = ReadBytes(mask_Build(5, 5, diag, gap), &w, &h);
    ASSERT_NE(nullptr, mask);
    // In a 5 by 5 mask the diagonal pixel of row y has index 5y + y, so the set cells are 0, 6,
    // 12, 18 and 24.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(i % 6 == 0 ? 1 : 0, mask[i]) << i;
    free(mask);
}

TEST(Mask, ArchiveEntryFirstThenTheLooseFile)
{
    // The two masks are opposites, so pixel 0 alone tells the source: 1 comes from the archive, 0
    // from the loose file.
    auto left = [](int x, int) { return x < 3; };
    auto right = [](int x, int) { return x >= 3; };
    std::vector<uint8_t> inArchive = mask_Build(6, 2, left), loose = mask_Build(6, 2, right);
    CArcWriter writer;
    ASSERT_TRUE(writer.Add("PAD.BIN", "0123456789", 10));   // the entry does not start the file
    ASSERT_TRUE(writer.Add("btn_i.bmp", inArchive.data(), inArchive.size()));
    ASSERT_TRUE(writer.Write("masks.arc"));
    CArcFile arc;
    ASSERT_TRUE(arc.Open("masks.arc"));
#ifdef _WIN32
    CreateDirectoryA("Data", nullptr);
#else
    mkdir("Data", 0755);
#endif
    FILE* fp = fopen("Data/btn_i.bmp", "wb");
    ASSERT_NE(nullptr, fp);
    fwrite(loose.data(), 1, loose.size(), fp);
    fclose(fp);
    fp = fopen("Data/only_i.bmp", "wb");
    fwrite(loose.data(), 1, loose.size(), fp);
    fclose(fp);

    int w = 0, h = 0;
    uint8_t* m = CHitMap::LoadMask(&arc, "btn_i.bmp", &w, &h);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(1, m[0]);   // the archive's entry
    free(m);
    m = CHitMap::LoadMask(&arc, "only_i.bmp", &w, &h);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(0, m[0]);   // not in the archive: the loose file
    free(m);
    // Without an archive the same name resolves to the loose file under Data, so pixel 0 turns
    // from 1 to 0.
    m = CHitMap::LoadMask(nullptr, "btn_i.bmp", &w, &h);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(0, m[0]);
    free(m);
    EXPECT_EQ(nullptr, CHitMap::LoadMask(&arc, "missing_i.bmp", &w, &h));
}
