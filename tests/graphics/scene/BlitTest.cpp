// Dirty-rectangle list, rectangle splitting and the software blits against the scalar reference.
#include <math.h>
#include <stdint.h>

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/Blit.h"
#include "graphics/DirtyRectList.h"
#include "graphics/scene/BlendRef.h"

namespace {

// A pixel array together with the PixelBuffer that describes it. The buffer points into the
// vector, so a copied Image still aims at the original's pixels until buf.bits is set again. The
// pitch is in bytes, four per pixel, with no padding between rows.
struct Image {
    Image(int w, int h, uint32_t fill = 0) : pixels((size_t)w * h, fill)
    {
        buf.bits = (uint8_t*)pixels.data();
        buf.pitch = w * 4;
        buf.width = w;
        buf.height = h;
    }
    uint32_t& At(int x, int y) { return pixels[(size_t)y * buf.width + x]; }
    std::vector<uint32_t> pixels;
    PixelBuffer buf;
};

// Each 32-bit draw fills all four bytes, alpha included. The callers seed the generator with a
// constant, so a failing pattern comes back on every run.
void FillRandom(Image* img, std::mt19937* rng)
{
    for (uint32_t& p : img->pixels)
        p = (*rng)();
}

bool SameRect(const RECT& r, int l, int t, int rr, int b)
{
    return r.left == l && r.top == t && r.right == rr && r.bottom == b;
}

}  // namespace

// ---- dirty rectangles -------------------------------------------------------------------------

struct DirtyCase {
    const char* what;
    std::vector<RECT> adds;
    // False leaves the list as Add made it, so that the limit of ten entries is tested apart from
    // merging.
    bool merge;
    std::vector<RECT> expect;   // in list order
};

// Two rectangles merge when their bounding box is no larger than their areas added up. Touching
// squares give 200 against 100 + 100 and join; the pair with a one-pixel gap gives 200 against 100
// + 90 and stays; the L-shaped overlap gives 225 against 200 and stays. In the chain case the
// first two do not fit until the third has joined the first, which is why the search has to start
// again after a merge.
TEST(DirtyRectList, AddMergeTable)
{
    std::vector<RECT> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(rect_Make(i * 100, 0, i * 100 + 10, 10));   // far apart
    std::vector<RECT> elevenOverlap = ten;
    // The cost of a join is the area of the bounding box less both areas: 100 - 100 - 36 = -36,
    // below that of any other pair.
    elevenOverlap.push_back(rect_Make(302, 2, 308, 8));             // inside entry 3: cost -36
    std::vector<RECT> expectOverlap = ten;                           // 3 absorbs it, spare dropped

    std::vector<RECT> elevenTie = ten;
    elevenTie.push_back(rect_Make(5000, 0, 5010, 10));               // every pair costs the same kind
    std::vector<RECT> tieExpect = ten;

    const DirtyCase cases[] = {
        {"touching along an edge joins", {rect_Make(0, 0, 10, 10), rect_Make(10, 0, 20, 10)}, true,
         {rect_Make(0, 0, 20, 10)}},
        {"gap keeps both", {rect_Make(0, 0, 10, 10), rect_Make(11, 0, 20, 10)}, true,
         {rect_Make(0, 0, 10, 10), rect_Make(11, 0, 20, 10)}},
        {"contained joins", {rect_Make(0, 0, 10, 10), rect_Make(2, 2, 4, 4)}, true, {rect_Make(0, 0, 10, 10)}},
        {"L-shaped overlap stays two", {rect_Make(0, 0, 10, 10), rect_Make(5, 5, 15, 15)}, true,
         {rect_Make(0, 0, 10, 10), rect_Make(5, 5, 15, 15)}},
        {"chain restarts from the first pair",
         {rect_Make(0, 0, 10, 10), rect_Make(20, 0, 30, 10), rect_Make(10, 0, 20, 10)}, true,
         {rect_Make(0, 0, 30, 10)}},
        {"eleventh inside an entry", elevenOverlap, false, expectOverlap},
    };
    for (const DirtyCase& c : cases) {
        SCOPED_TRACE(c.what);
        CDirtyRectList list;
        for (const RECT& r : c.adds)
            list.Add(&r);
        if (c.merge)
            list.Merge();
        ASSERT_EQ((int)c.expect.size(), list.count);
        for (int i = 0; i < list.count; ++i) {
            EXPECT_TRUE(SameRect(list.rects[i], c.expect[i].left, c.expect[i].top, c.expect[i].right,
                                 c.expect[i].bottom)) << i;
            // The areas are cached beside the rectangles and must follow every merge, since a
            // stale one would no longer match its rectangle.
            EXPECT_EQ(rect_Area(list.rects[i]), list.areas[i]);
        }
    }

    // Ties go to the lowest first index, then the lowest second one: with ten equal squares 100
    // apart and an eleventh far to the right, pair (0, 1) is cheapest of all.
    CDirtyRectList list;
    for (const RECT& r : elevenTie)
        list.Add(&r);
    // The list holds ten entries, so an eleventh Add forces the cheapest pair to join.
    // Neighbouring squares all cost 1100 - 200 = 900, and the tie goes to entries 0 and 1.
    ASSERT_EQ(10, list.count);
    EXPECT_TRUE(SameRect(list.rects[0], 0, 0, 110, 10));
    EXPECT_TRUE(SameRect(list.rects[1], 5000, 0, 5010, 10));   // the spare took entry 1's place
    EXPECT_EQ(1100, list.areas[0]);
}

TEST(DirtyRectList, RemoveSwapsInTheLast)
{
    CDirtyRectList list;
    list.Add(0, 0, 1, 1);
    list.Add(1, 1, 2, 2);
    list.Add(2, 2, 3, 3);
    EXPECT_EQ(3, list.Remove(9, 9, 10, 10));   // absent: unchanged
    // The result is the number of entries left. The last entry moves into the gap, so the order
    // changes and indexes taken before a removal no longer hold.
    EXPECT_EQ(2, list.Remove(0, 0, 1, 1));
    EXPECT_TRUE(SameRect(list.rects[0], 2, 2, 3, 3));
    EXPECT_TRUE(SameRect(list.rects[1], 1, 1, 2, 2));
    EXPECT_EQ(1, list.Remove(1, 1, 2, 2));
    EXPECT_EQ(0, list.Remove(2, 2, 3, 3));
    // Removing from an empty list is allowed and returns 0.
    EXPECT_EQ(0, list.Remove(2, 2, 3, 3));
}

TEST(RectDisjoint, PiecesCoverEachPixelOnce)
{
    // Besides the overlaps, the input has a rectangle of zero width, which must add nothing, and a
    // repeat of the first, which must not cover its pixels twice.
    const RECT in[] = {rect_Make(0, 0, 10, 10), rect_Make(5, 5, 15, 15), rect_Make(2, 2, 12, 4),
                       rect_Make(20, 20, 20, 30), rect_Make(0, 0, 10, 10)};
    RECT out[64];
    int n = rect_Disjoint(in, 5, out, 64);
    ASSERT_LE(n, 64);
    // Counts the pieces over each pixel, so a gap shows as 0 and an overlap as 2.
    int cover[20][20] = {};
    for (int i = 0; i < n; ++i)
        for (int y = out[i].top; y < out[i].bottom; ++y)
            for (int x = out[i].left; x < out[i].right; ++x)
                ++cover[y][x];
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            bool inside = false;
            // Four are enough: the fifth rectangle equals the first.
            for (int k = 0; k < 4; ++k)
                inside |= x >= in[k].left && x < in[k].right && y >= in[k].top && y < in[k].bottom;
            EXPECT_EQ(inside ? 1 : 0, cover[y][x]) << x << "," << y;
        }
}

// ---- alpha table and pixel rules -----------------------------------------------------------

TEST(AlphaTable, KnownEntriesAndSymmetry)
{
    // Row a, column b holds a * b / 255 rounded down: 128 * 128 / 255 is 64.25, stored as 64. A
    // factor of 255 therefore leaves the other value unchanged.
    EXPECT_EQ(255, alphaTable[255 * 256 + 255]);
    EXPECT_EQ(128, alphaTable[128 * 256 + 255]);
    EXPECT_EQ(64, alphaTable[128 * 256 + 128]);
    for (int a = 0; a < 256; ++a) {
        EXPECT_EQ(0, alphaTable[a * 256]);
        EXPECT_EQ(a, alphaTable[255 * 256 + a]);
        for (int b = 0; b < 256; b += 7)
            ASSERT_EQ(alphaTable[a * 256 + b], alphaTable[b * 256 + a]);
    }
}

TEST(BlendPixel, MatchesReferenceEverywhere)
{
    std::mt19937 rng(1234);
    for (int i = 0; i < 200000; ++i) {
        uint32_t s = rng(), d = rng();
        // Every fourth round walks through the alpha values in order, 50000 rounds or about 195
        // passes over all 256, so that 0 and 255 do not depend on luck.
        if (i % 4 == 0) s = (s & 0x00FFFFFF) | ((uint32_t)(i / 4 % 256) << 24);   // every alpha
        // The blend writes its result over the destination, so d keeps the old value for the
        // reference and the failure message.
        uint32_t got = d;
        blt_BlendPixel(s, &got);
        ASSERT_EQ(ref_BlendPixel(s, d), got) << std::hex << s << " over " << d;
    }
    // Both alphas are 0, so the combined alpha the reference would divide by is 0 too; the
    // destination must come back untouched, colour included.
    uint32_t d = 0x00123456;
    blt_BlendPixel(0x00FFFFFF, &d);   // transparent onto transparent: unchanged
    EXPECT_EQ(0x00123456u, d);
    d = 0x80123456;
    blt_BlendPixel(0xFF102030, &d);   // opaque: the source, opaque
    EXPECT_EQ(0xFF102030u, d);
}

TEST(BlendGlyphPixel, IndexTable)
{
    // The index selects one of two ramps. From 1 to 127 it is the edge colour with alpha twice the
    // index, so 127 gives 0xFE. From 128 on it is opaque, the text colour scaled by (index - 128)
    // / 128: 128 is black, and 255 gives 198, 99, 49, just short of the full 200, 100, 50.
    struct Case { int index; uint32_t source; };
    // Text (200, 100, 50), edge (10, 20, 30).
    const Case cases[] = {
        {0, 0},
        {1, 0x020A141Eu},
        {127, 0xFE0A141Eu},
        {128, 0xFF000000u},
        {255, 0xFF000000u | ((200 * 127 >> 7) << 16) | ((100 * 127 >> 7) << 8) | (50 * 127 >> 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Index 0 has to skip the blend entirely and leave the pixel as it was.
        uint32_t d = 0x80405060u, expect = c.index ? ref_BlendPixel(c.source, 0x80405060u) : 0x80405060u;
        blt_BlendGlyphPixel(&d, c.index, 200, 100, 50, 10, 20, 30);
        EXPECT_EQ(expect, d);
    }
}

// ---- blits over buffers ------------------------------------------------------------------------

// Runs check once on every blend path this build and processor have (the byte-at-a-time one, MMX
// and SSE2 on x86), each path named in the failures.
template <class F>
void OnEveryPath(F check)
{
    const int paths[] = {PIX_PATH_SCALAR, PIX_PATH_MMX, PIX_PATH_SSE2};
    // The call is made for its return value, the path in use until now, which is put back at the
    // end; the loop then selects each path itself.
    int before = pix_UsePath(PIX_PATH_MMX);
    int ran = 0;
    for (int path : paths) {
        if (!pix_HasPath(path))
            continue;
        pix_UsePath(path);
        SCOPED_TRACE(pix_PathName());
        // A failed ASSERT inside check returns only from check, so the remaining paths still run
        // and the earlier path is still restored.
        check();
        ++ran;
    }
    pix_UsePath(before);
    // Without this, a build that reported no path at all would pass every test by checking
    // nothing.
    EXPECT_GT(ran, 0);
}

TEST(Blits, RandomPixelsAgainstReference)
{
    OnEveryPath([] {
        std::mt19937 rng(42);
        for (int round = 0; round < 40; ++round) {
            int w = 1 + (int)(rng() % 70), h = 1 + (int)(rng() % 9);
            Image src(w, h), dst(w + 3, h + 2), expect(w + 3, h + 2);
            FillRandom(&src, &rng);
            FillRandom(&dst, &rng);
            // The destination is 3 wider and 2 taller than the source, so at these offsets the
            // source always fits and at least one column and one row beyond it stay free. The
            // whole buffers are compared, so a write past the end of a row is caught there. The
            // changing x also varies the alignment of the first pixel.
            const int x0 = (int)(rng() % 3), y0 = (int)(rng() % 2);
            // Row 0 alternates alpha 0 and 255 pixel by pixel, so every group of pixels handled
            // together mixes both; the runs below start at row 1 to leave it alone.
            for (int i = 0; i < w; ++i) src.At(i, 0) = (src.At(i, 0) & 0xFFFFFF) | (i % 2 ? 0xFF000000u : 0);
            // Runs of transparent and opaque pixels (8, 16 and 32 long, so the paths' runs of a
            // cache line start and end inside them) over runs of opaque or transparent destinations
            // (4 to 32 long: a cleared layer under a sprite's soft edge), as whole layers have them.
            const int run = 8 << (round % 3), dstRun = 4 << (round % 4);
            for (int r = 1; r < h; ++r)
                for (int i = 0; i < w; ++i) {
                    // Kinds 2 and 3 keep their random alpha, so half of the runs are truly
                    // blended. Adding r shifts the pattern by one run per row, which puts
                    // different kinds at the row ends.
                    int kind = (i / run + r) % 4;
                    if (kind == 0) src.At(i, r) &= 0x00FFFFFF;
                    if (kind == 1) src.At(i, r) |= 0xFF000000u;
                    if ((i / dstRun + r) % 3 == 0) dst.At(x0 + i, y0 + r) |= 0xFF000000u;
                    if ((i / dstRun + r) % 3 == 1) dst.At(x0 + i, y0 + r) &= 0x00FFFFFF;
                }
            int x = x0, y = y0;
            // One random weight per byte. Two weights can add up to more than 256, so the sum can
            // pass 255 and the clamp is tested as well.
            uint32_t ws = rng(), wd = rng();
            // Weights are divided by 256, so even 255 is not a full copy: a source byte of 255
            // becomes 255 * 255 / 256 = 254. In the next round, equal bytes of 200 give 100 + 99 =
            // 199, since each product is rounded down by itself.
            if (round == 0) { ws = 0x00FFFFFF; wd = 0x00000000; }   // the cross fade's extremes
            if (round == 1) { ws = 0x00808080; wd = 0x007F7F7F; }

            Image a = dst;
            // The copy's pointer still leads to dst; without this the blit would change dst and
            // spoil the input of the blends that follow.
            a.buf.bits = (uint8_t*)a.pixels.data();
            expect.pixels = dst.pixels;
            // The blit takes the destination's weight first, the reference the source's.
            pix_BlendConst(a.buf, src.buf, x, y, nullptr, wd, ws);
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c)
                    expect.At(x + c, y + r) = ref_BlendConst(src.At(c, r), dst.At(x + c, y + r), ws, wd);
            ASSERT_EQ(expect.pixels, a.pixels) << "BlendConst round " << round;

            Image b = dst;
            b.buf.bits = (uint8_t*)b.pixels.data();
            expect.pixels = dst.pixels;
            // Uses the source alpha only, and the alpha byte of the result is 0.
            pix_BlendAlpha(b.buf, src.buf, x, y, nullptr);
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c)
                    expect.At(x + c, y + r) = ref_BlendAlpha(src.At(c, r), dst.At(x + c, y + r));
            ASSERT_EQ(expect.pixels, b.pixels) << "BlendAlpha round " << round;

            Image o = dst;
            o.buf.bits = (uint8_t*)o.pixels.data();
            expect.pixels = dst.pixels;
            // Here the destination alpha counts too and the result keeps a combined alpha: 128
            // over 128 gives 128 + 128 * 127 / 255 = 191, with the colours weighted 170 and 84 out
            // of 255.
            pix_AlphaOver(o.buf, src.buf, x, y, nullptr);
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c)
                    expect.At(x + c, y + r) = ref_BlendPixel(src.At(c, r), dst.At(x + c, y + r));
            ASSERT_EQ(expect.pixels, o.pixels) << "AlphaOver round " << round;
        }
    });
}

TEST(Blits, FillTouchesExactlyItsClippedRectangle)
{
    OnEveryPath([] {
        // Widths around the 4- and 16-pixel groups, rectangles partly outside, both kinds of value.
        const struct { RECT r; uint32_t value; } cases[] = {
            {{0, 0, 37, 5}, 0u},           {{1, 1, 2, 2}, 0x80402010u},  {{3, 0, 20, 4}, 0xFFFFFFFFu},
            {{-5, -2, 7, 3}, 0x12345678u}, {{30, 2, 60, 9}, 0u},          {{5, 1, 21, 2}, 0x00FF00FFu},
            {{4, 0, 4, 5}, 0xDEADBEEFu},   {{0, 0, 37, 7}, 0x01020304u},
        };
        for (const auto& c : cases) {
            // The background value is not among the fill values, so both a missed pixel and one
            // written outside the rectangle show up.
            Image img(37, 7, 0xA5A5A5A5u), expect(37, 7, 0xA5A5A5A5u);
            pix_Fill(img.buf, c.r, c.value);
            // The expectation tests each pixel against the unclipped rectangle, so pix_Fill has to
            // do the clipping itself: {-5, -2, 7, 3} leaves 7 x 3 pixels, and the one with equal
            // left and right leaves none.
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 37; ++x)
                    if (x >= c.r.left && x < c.r.right && y >= c.r.top && y < c.r.bottom)
                        expect.At(x, y) = c.value;
            ASSERT_EQ(expect.pixels, img.pixels) << c.r.left << "," << c.r.top << " " << std::hex << c.value;
        }
    });
}

TEST(Blits, AlphaExtremes)
{
    OnEveryPath([] {
        // The destination alpha of 0x7F must appear in neither result. An exact source colour
        // needs alpha 255 to count as 256 / 256; with 255 / 256 a byte of 0xAA would drop to 0xA9.
        Image src(2, 1), dst(2, 1, 0x7F112233u);
        src.At(0, 0) = 0xFFAABBCCu;   // alpha 255: the source colour exactly, alpha byte 0
        src.At(1, 0) = 0x00AABBCCu;   // alpha 0: the destination colour, alpha byte 0
        pix_BlendAlpha(dst.buf, src.buf, 0, 0, nullptr);
        EXPECT_EQ(0x00AABBCCu, dst.At(0, 0));
        EXPECT_EQ(0x00112233u, dst.At(1, 0));
    });
}

// One placement of the 4 x 4 source on the 10 x 8 destination: s is the part of the source that is
// left, d where it lands. Both are compared only when visible is true.
struct ClipCase {
    const char* what;
    int x, y;
    bool visible;
    RECT s, d;
};

TEST(Blits, ClipAtEveryEdge)
{
    Image src(4, 4), dst(10, 8);
    // Every source pixel has its own value, so a copy shifted by one pixel or row cannot pass.
    for (int i = 0; i < 16; ++i)
        src.pixels[i] = 0xFF000000u | (uint32_t)i;
    const ClipCase cases[] = {
        {"inside", 2, 2, true, rect_Make(0, 0, 4, 4), rect_Make(2, 2, 6, 6)},
        {"left and top", -1, -2, true, rect_Make(1, 2, 4, 4), rect_Make(0, 0, 3, 2)},
        {"right and bottom", 8, 6, true, rect_Make(0, 0, 2, 2), rect_Make(8, 6, 10, 8)},
        {"wholly left", -4, 0, false, {}, {}},
        {"wholly below", 0, 8, false, {}, {}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.what);
        RECT s, d;
        // Whatever is cut from one rectangle is cut from the other, so both keep the same size: at
        // (-1, -2) the source loses one column and two rows, and the remaining 3 x 2 pixels land
        // at the destination's corner.
        bool visible = pix_Clip(nullptr, dst.buf, &s, src.buf, c.x, c.y, &d);
        EXPECT_EQ(c.visible, visible);
        Image out(10, 8, 0x11111111u);
        // The copy returns true even when nothing is visible, so its result does not tell whether
        // a pixel was drawn.
        EXPECT_TRUE(pix_Copy(out.buf, src.buf, c.x, c.y, nullptr));
        if (!visible) {
            EXPECT_EQ(std::vector<uint32_t>(80, 0x11111111u), out.pixels);
            continue;
        }
        EXPECT_TRUE(SameRect(s, c.s.left, c.s.top, c.s.right, c.s.bottom));
        EXPECT_TRUE(SameRect(d, c.d.left, c.d.top, c.d.right, c.d.bottom));
        for (int yy = 0; yy < 8; ++yy)
            for (int xx = 0; xx < 10; ++xx) {
                int sx = xx - c.x, sy = yy - c.y;
                uint32_t want = (sx >= 0 && sx < 4 && sy >= 0 && sy < 4) ? src.At(sx, sy) : 0x11111111u;
                EXPECT_EQ(want, out.At(xx, yy)) << xx << "," << yy;
            }
    }
}

TEST(Blits, SourceRectangleClippedToTheSource)
{
    // A frame cell reaching past its picture reads only the picture.
    Image src(4, 4, 0xFF0000FFu), dst(8, 8, 0);
    RECT cell = rect_Make(2, 2, 8, 8);
    RECT s, d;
    ASSERT_TRUE(pix_Clip(&cell, dst.buf, &s, src.buf, 0, 0, &d));
    EXPECT_TRUE(SameRect(s, 2, 2, 4, 4));
    EXPECT_TRUE(SameRect(d, 0, 0, 2, 2));
    // Cutting the cell's left by 2 and its top by 1 moves the destination by the same amounts, so
    // the picture stays where the whole cell would have put it.
    RECT negative = rect_Make(-2, -1, 2, 2);
    ASSERT_TRUE(pix_Clip(&negative, dst.buf, &s, src.buf, 0, 0, &d));
    EXPECT_TRUE(SameRect(s, 0, 0, 2, 2));
    EXPECT_TRUE(SameRect(d, 2, 1, 4, 3));
    pix_AlphaOver(dst.buf, src.buf, 5, 5, &cell);
    EXPECT_EQ(0xFF0000FFu, dst.At(5, 5));
    EXPECT_EQ(0xFF0000FFu, dst.At(6, 6));
    // Only 2 x 2 pixels of the cell lie inside the picture, so the blend ends at (6, 6).
    EXPECT_EQ(0u, dst.At(7, 7));
}

// MMX registers share storage with the x87 stack. Until emms clears that state, x87 loads can
// overflow the stack and give NaN, so each blend has to leave it cleared before it returns.
TEST(Blits, FloatingPointAfterPackedBlends)
{
    OnEveryPath([] {
        // A blend that leaves the packed-integer state set breaks the x87 arithmetic that follows.
        Image src(8, 8, 0x80FF8040u), dst(8, 8, 0x40102030u);
        pix_BlendConst(dst.buf, src.buf, 0, 0, nullptr, 0x00808080, 0x007F7F7F);
        // volatile makes the program compute the sine at run time, after the blend; a constant
        // could be folded by the compiler and prove nothing.
        volatile double angle = 0.5;
        double s = sin(angle), c = cos(angle);
        EXPECT_NEAR(0.479425538604203, s, 1e-12);
        EXPECT_NEAR(0.8775825618903728, c, 1e-12);
        pix_BlendAlpha(dst.buf, src.buf, 0, 0, nullptr);
        volatile double v = 1.0;
        for (int i = 0; i < 10; ++i)
            v = v * 1.5 + 0.25;
        // Each step multiplies v + 0.5 by 1.5, so ten steps from 1.0 end at 1.5 to the 11th power
        // less 0.5.
        EXPECT_NEAR(85.99755859375, (double)v, 1e-9);

        // A layer of only opaque and transparent pixels takes no blend path, yet must leave the unit
        // clean too: GDI's own floating point (BitBlt under Wine) broke on it.
        Image opaque(8, 8, 0xFF102030u), page(8, 8, 0);
        // The first four rows become transparent and the last four stay opaque, so no pixel has an
        // alpha in between.
        for (int i = 0; i < 32; ++i) opaque.pixels[i] = 0;
        pix_BlendAlpha(page.buf, opaque.buf, 0, 0, nullptr);
        volatile double w = 0.25;
        EXPECT_NEAR(0.2474039592545229, sin((double)w), 1e-12);
    });
}
