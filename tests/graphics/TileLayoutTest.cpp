/*
 * Checks how a picture is cut into square texture tiles and how those tiles become textured quads.
 * Sizes are first padded up to a multiple of 64, then the padded region is cut into squares whose
 * order the tests fix exactly. The quad tests cut a source rectangle out of one tile and compare
 * the vertices, or turn a tile into a quad and back. The last test covers the colour conversion
 * alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/TileLayout.h"

namespace {

// Tests must write EXPECT_TRUE(a == b): EXPECT_EQ compares inside gtest's own templates, where an
// operator from this unnamed namespace is not found.
bool operator==(const TileRect& a, const TileRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::vector<TileRect> layoutOfImage(int width, int height)
{
    TileRect region = {0, 0, tilePadSize(width), tilePadSize(height)};
    // A null buffer only asks for the count; the second call fills a buffer of that size and must
    // report the same number.
    int n = tileLayout(region, nullptr, 0);
    std::vector<TileRect> tiles(n);
    EXPECT_EQ(n, tileLayout(region, tiles.data(), n));
    return tiles;
}

} // namespace

TEST(TileLayout, SideIsLargestPowerNotAboveShorterSide)
{
    const int cases[][2] = {{1, 64}, {63, 64}, {64, 64}, {127, 64}, {128, 128}, {200, 128},
                            {255, 128}, {256, 256}, {320, 256}, {1024, 256}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], tileSide(c[0])) << "s=" << c[0];
}

TEST(TileLayout, ImagesCutInOrder)
{
    EXPECT_EQ(128, tilePadSize(100));
    EXPECT_EQ(64, tilePadSize(64));
    EXPECT_EQ(0, tilePadSize(0));

    std::vector<TileRect> one = layoutOfImage(64, 64);
    ASSERT_EQ(1u, one.size());
    EXPECT_TRUE(one[0] == (TileRect{0, 0, 64, 64}));

    // 100 x 40 pads to 128 x 64, so the shorter side gives 64 and two squares fill the region.
    std::vector<TileRect> two = layoutOfImage(100, 40);
    ASSERT_EQ(2u, two.size());
    EXPECT_TRUE(two[0] == (TileRect{0, 0, 64, 64}));
    EXPECT_TRUE(two[1] == (TileRect{64, 0, 128, 64}));

    // The square, then the strip to its right top to bottom: the order is the draw order.
    std::vector<TileRect> five = layoutOfImage(300, 200);
    const TileRect expected[] = {{0, 0, 256, 256}, {256, 0, 320, 64}, {256, 64, 320, 128},
                                 {256, 128, 320, 192}, {256, 192, 320, 256}};
    ASSERT_EQ(5u, five.size());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(five[i] == expected[i]) << "tile " << i;

    std::vector<TileRect> twelve = layoutOfImage(1024, 768);
    ASSERT_EQ(12u, twelve.size());
    for (int i = 0; i < 12; ++i) {
        // Row by row: square, then the three to its right, then the rest below.
        EXPECT_TRUE(twelve[i] == (TileRect{256 * (i % 4), 256 * (i / 4), 256 * (i % 4) + 256,
                                           256 * (i / 4) + 256}))
            << "tile " << i;
    }
}

TEST(TileLayout, MixedSidesAndEmptyRegion)
{
    std::vector<TileRect> tiles = layoutOfImage(800, 600);   // padded 832 x 640
    long area = 0;
    for (const TileRect& t : tiles) {
        EXPECT_EQ(t.right - t.left, t.bottom - t.top);
        EXPECT_LE(t.right, 832);
        EXPECT_LE(t.bottom, 640);
        area += (long)(t.right - t.left) * (t.bottom - t.top);
    }
    // Together the square tiles must add up to the whole padded region, 532480 pixels.
    EXPECT_EQ(832L * 640L, area);
    // Zero width is enough to yield no tiles, although the height is 40.
    TileRect empty = {10, 10, 10, 50};
    EXPECT_EQ(0, tileLayout(empty, nullptr, 0));
}

TEST(TileQuad, PartOfOneTileWithTexelCoordinates)
{
    TileRect tile = {256, 64, 320, 128};      // a 64 x 64 tile
    TileRect source = {260, 70, 300, 100};    // inside it
    TileVertex q[4];
    ASSERT_TRUE(tileQuad(tile, source, 10, 20, 64, 64, 0x80FFFFFFu, q));
    // Top-left, top-right, bottom-left, bottom-right, moved so source's corner is at (10, 20).
    const float xs[4] = {9.5f, 49.5f, 9.5f, 49.5f};
    const float ys[4] = {19.5f, 19.5f, 49.5f, 49.5f};
    // Offsets inside the tile over its size: u runs from (260 - 256) / 64 to (300 - 256) / 64, v
    // from (70 - 64) / 64 to (100 - 64) / 64.
    const float us[4] = {4 / 64.f, 44 / 64.f, 4 / 64.f, 44 / 64.f};
    const float vs[4] = {6 / 64.f, 6 / 64.f, 36 / 64.f, 36 / 64.f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(xs[i], q[i].x) << i;
        EXPECT_FLOAT_EQ(ys[i], q[i].y) << i;
        EXPECT_FLOAT_EQ(us[i], q[i].u) << i;
        EXPECT_FLOAT_EQ(vs[i], q[i].v) << i;
        EXPECT_EQ(0.0f, q[i].z);
        EXPECT_EQ(1.0f, q[i].rhw);
        EXPECT_EQ(0x80FFFFFFu, q[i].diffuse);
    }
    TileRect elsewhere = {0, 0, 256, 256};
    EXPECT_FALSE(tileQuad(elsewhere, source, 10, 20, 256, 256, 0, q));
    // Right and bottom edges are exclusive, so a tile starting at x = 300 has no pixel in common
    // with a source ending at 300.
    TileRect touching = {300, 70, 364, 134};   // shares only an edge
    EXPECT_FALSE(tileQuad(touching, source, 10, 20, 64, 64, 0, q));
}

TEST(TileQuad, StoredQuadGivesTheRectangleBack)
{
    TileRect r = {256, 192, 320, 256};
    TileVertex q[4];
    tileInitQuad(r, q);
    EXPECT_TRUE(tileRectOfQuad(q) == r);
    EXPECT_EQ(1.0f, q[3].u);
    EXPECT_EQ(1.0f, q[3].v);
}

TEST(ColorRef, BecomesOpaqueArgb)
{
    // Red and blue swap places and the top byte is replaced by 0xFF whatever it held, as the 0xAB
    // of the last case shows.
    const uint32_t cases[][2] = {{0x000000FFu, 0xFFFF0000u}, {0x0000FF00u, 0xFF00FF00u},
                                 {0x00FF0000u, 0xFF0000FFu}, {0x00000000u, 0xFF000000u},
                                 {0x00996633u, 0xFF336699u}, {0xAB123456u, 0xFF563412u}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], colorRefToArgb(c[0])) << std::hex << c[0];
}
