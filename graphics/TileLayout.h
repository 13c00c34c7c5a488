// Pure geometry of tiled textures: how a padded image is cut into square tiles, and the quad that
// draws the part of one tile meeting a source rectangle. No platform call; both build trees.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    TILE_PAD = 64,          // loaded images are padded to multiples of this
    TILE_MIN_SIDE = 64,
    TILE_MAX_SIDE = 256,
    TILE_FVF = 0x144,       // XYZRHW | DIFFUSE | TEX1
};

struct TileRect {
    int32_t left, top, right, bottom;
};

// One vertex of a tile quad, in the flexible vertex format TILE_FVF.
struct TileVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(TileVertex) == 28, "TileVertex is the 28-byte vertex of FVF 0x144");
static_assert(offsetof(TileVertex, diffuse) == 16, "TileVertex layout");
static_assert(offsetof(TileVertex, u) == 20, "TileVertex layout");

// Size rounded up to a multiple of TILE_PAD.
int tilePadSize(int size);

// Side of the tile cut from a region whose shorter side is s: the largest of 64, 128, 256 not
// above s, and 64 when s is smaller.
int tileSide(int s);

// Cuts the region into tiles in the order they are made: the square at the region's top-left,
// then the strip to its right, then the rest below. Writes at most maxTiles rectangles into
// tiles (which may be null to count only) and returns the total count; 0 for an empty region.
int tileLayout(const TileRect& region, TileRect* tiles, int maxTiles);

// The quad drawing the part of tile T (in image coordinates) that meets the source rectangle S,
// placed so that S's top-left lands at (x, y); texture of texW x texH texels. Vertices in strip
// order (top-left, top-right, bottom-left, bottom-right), shifted by -0.5 onto pixel centres.
// False when T and S do not meet.
bool tileQuad(const TileRect& tile, const TileRect& source, int x, int y, int texW, int texH,
              uint32_t colour, TileVertex quad[4]);

// The four corner vertices of a tile covering rect, texture coordinates 0..1 (as stored in a tile).
void tileInitQuad(const TileRect& rect, TileVertex quad[4]);

// A tile's rectangle read back from its stored quad.
TileRect tileRectOfQuad(const TileVertex quad[4]);

// A GDI colour word (red in the low byte, then green, then blue) as an opaque Direct3D colour.
uint32_t colorRefToArgb(uint32_t colorRef);
