// Software pixel operations of the 2D emulation mode over plain 32-bit pixel buffers
// (bytes blue, green, red, alpha; rows top-down). The CDIB32 entry points wrap these, and the
// tests and the benchmark drive them without any window system.
//
// Every blit clips the source rectangle to both the source and the destination, draws nothing
// when the result is empty and still answers true. The blends run on the packed-integer unit
// and leave it clean (EMMS) before returning, because the callers go on with x87 arithmetic.
#pragma once

#include <stdint.h>

#include "graphics/PixelRect.h"

struct PixelBuffer {
    uint8_t* bits;     // first pixel of row 0; null while empty
    int32_t pitch;     // bytes from one row to the next
    int32_t width;
    int32_t height;
};

enum { ALPHA_TABLE_SIZE = 256 * 256 };

// alphaTable[a * 256 + b] = a * b / 255, remainder dropped. Constant-initialised, so it is ready
// before any global constructor runs.
extern const uint8_t* const alphaTable;

// Kept for the start-up order of the original design: the table needs no filling.
void blt_InitAlphaTable();

inline uint32_t* pix_Row(const PixelBuffer& b, int y) { return (uint32_t*)(b.bits + (intptr_t)y * b.pitch); }

// Source rectangle (null: the whole source) placed with its top-left corner at (x, y) of dst.
// s and d receive the visible source and destination rectangles; true when they are not empty.
bool pix_Clip(const RECT* srcRect, const PixelBuffer& dst, RECT* s, const PixelBuffer& src,
              int x, int y, RECT* d);

bool pix_Copy(const PixelBuffer& dst, const PixelBuffer& src, int x, int y, const RECT* srcRect);
// Per byte (alpha included): min(255, src * ws / 256 + dst * wd / 256), each division truncating.
// Weights hold one byte per channel: blue in the low byte, then green, red, alpha.
bool pix_BlendConst(const PixelBuffer& dst, const PixelBuffer& src, int x, int y, const RECT* srcRect,
                    uint32_t dstWeights, uint32_t srcWeights);
// Layer onto page: colour = src * w / 256 + dst * (256 - w) / 256 with w = A (256 for A = 255),
// alpha byte of dst 0.
bool pix_BlendAlpha(const PixelBuffer& dst, const PixelBuffer& src, int x, int y, const RECT* srcRect);
// Sprite onto layer: blt_BlendPixel for every pixel.
bool pix_AlphaOver(const PixelBuffer& dst, const PixelBuffer& src, int x, int y, const RECT* srcRect);
// The blends' paths: the rules one byte at a time (every build has it; the only one where there is
// no packed-integer unit), MMX (the game's baseline), SSE2 chosen at the first blend when the
// processor has it. Every path gives the same pixels.
enum { PIX_PATH_SCALAR = 0, PIX_PATH_MMX = 1, PIX_PATH_SSE2 = 2 };
bool pix_HasPath(int path);
// Makes the blends run on path when the processor has it (else nothing changes); returns the one
// used before. For the tests and the benchmark, which time and check every path.
int pix_UsePath(int path);
const char* pix_PathName();

// Fills the rectangle (clipped to the buffer) with one value.
void pix_Fill(const PixelBuffer& dst, const RECT& r, uint32_t value);

// Alpha composition of s over *d through alphaTable.
void blt_BlendPixel(uint32_t s, uint32_t* d);
// One pixel of the bitmap font: index 0 transparent, 1-127 the edge colour with alpha 2 * index,
// 128-255 the text colour scaled by (index - 128) / 128, opaque.
void blt_BlendGlyphPixel(uint32_t* p, int index, int textR, int textG, int textB,
                         int edgeR, int edgeG, int edgeB);
