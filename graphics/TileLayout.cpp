/*
 * Cuts images into square tiles and computes the vertices that draw them. tileLayout starts a
 * recursive cut that appends to the caller's array and carries one running count through all
 * levels. tileInitQuad turns a rectangle into a stored quad and tileRectOfQuad reads it back,
 * while tileQuad clips a tile to a source rectangle for drawing. Both quad builders go through
 * setQuad, so they agree on vertex order.
 */
#include "graphics/TileLayout.h"

int tilePadSize(int size)
{
    // 65 gives 128 / 64 * 64 = 128, while 64 stays 64.
    return (size + TILE_PAD - 1) / TILE_PAD * TILE_PAD;
}

int tileSide(int s)
{
    int t = TILE_MIN_SIDE;
    // For s = 200, t grows from 64 to 128 and stops there, since 256 would exceed 200.
    while (t != s && t < TILE_MAX_SIDE && 2 * t <= s)
        t *= 2;
    return t;
}

static void appendTile(const TileRect& r, TileRect* tiles, int maxTiles, int* count)
{
    if (tiles && *count < maxTiles)
        tiles[*count] = r;
    ++*count;
}

// Square first, then the strip to its right, then the rest below: the order is observable
// (tile list order is draw order), so it follows the recursive cut exactly.
static void cutRegion(const TileRect& region, TileRect* tiles, int maxTiles, int* count)
{
    int w = region.right - region.left;
    int h = region.bottom - region.top;
    if (w <= 0 || h <= 0)
        return;
    // A 320 x 192 region gives two 128 tiles along the top, two 64 tiles stacked beside them and
    // five 64 tiles below, nine in all. A side under 64 still gets a 64 tile, which then reaches
    // past the region.
    int t = tileSide(w < h ? w : h);
    TileRect square = {region.left, region.top, region.left + t, region.top + t};
    appendTile(square, tiles, maxTiles, count);
    if (square.right < region.right) {
        TileRect strip = {square.right, square.top, region.right, square.bottom};
        cutRegion(strip, tiles, maxTiles, count);
    }
    if (square.bottom < region.bottom) {
        TileRect below = {region.left, square.bottom, region.right, region.bottom};
        cutRegion(below, tiles, maxTiles, count);
    }
}

int tileLayout(const TileRect& region, TileRect* tiles, int maxTiles)
{
    int count = 0;
    cutRegion(region, tiles, maxTiles, &count);
    return count;
}

static void setQuad(TileVertex quad[4], float l, float t, float r, float b,
                    float u0, float v0, float u1, float v1, uint32_t colour)
{
    const float xs[4] = {l, r, l, r};
    const float ys[4] = {t, t, b, b};
    const float us[4] = {u0, u1, u0, u1};
    const float vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = xs[i];
        quad[i].y = ys[i];
        quad[i].z = 0.0f;
        quad[i].rhw = 1.0f;
        quad[i].diffuse = colour;
        quad[i].u = us[i];
        quad[i].v = vs[i];
    }
}

void tileInitQuad(const TileRect& rect, TileVertex quad[4])
{
    setQuad(quad, (float)rect.left, (float)rect.top, (float)rect.right, (float)rect.bottom,
            0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
}

TileRect tileRectOfQuad(const TileVertex quad[4])
{
    // Vertices 0 and 3 are opposite corners. The casts drop fractions, so this suits the whole
    // coordinates of tileInitQuad, not the half-pixel ones of tileQuad.
    TileRect r = {(int32_t)quad[0].x, (int32_t)quad[0].y, (int32_t)quad[3].x, (int32_t)quad[3].y};
    return r;
}

bool tileQuad(const TileRect& tile, const TileRect& source, int x, int y, int texW, int texH,
              uint32_t colour, TileVertex quad[4])
{
    TileRect in = {
        tile.left > source.left ? tile.left : source.left,
        tile.top > source.top ? tile.top : source.top,
        tile.right < source.right ? tile.right : source.right,
        tile.bottom < source.bottom ? tile.bottom : source.bottom,
    };
    if (in.left >= in.right || in.top >= in.bottom || texW <= 0 || texH <= 0)
        return false;
    // With tile.left 64, source.left 100, x 10 and texW 64, dx is -90.5, so the left edge lands at
    // 9.5 and u0 is 36 / 64 = 0.5625.
    float dx = (float)(x - source.left) - 0.5f;
    float dy = (float)(y - source.top) - 0.5f;
    float tw = (float)texW;
    float th = (float)texH;
    setQuad(quad, in.left + dx, in.top + dy, in.right + dx, in.bottom + dy,
            (in.left - tile.left) / tw, (in.top - tile.top) / th,
            (in.right - tile.left) / tw, (in.bottom - tile.top) / th, colour);
    return true;
}

uint32_t colorRefToArgb(uint32_t colorRef)
{
    // 0x00332211 becomes 0xFF112233; the top byte of the input is ignored.
    uint32_t red = colorRef & 0xFF;
    uint32_t green = (colorRef >> 8) & 0xFF;
    uint32_t blue = (colorRef >> 16) & 0xFF;
    return 0xFF000000u | red << 16 | green << 8 | blue;
}
