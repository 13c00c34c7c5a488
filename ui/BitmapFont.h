// The bitmap font of the message text: three glyph sheets (8-bit palette PNG images whose
// palette indices are the glyph pixels) and a code map from two-byte Shift-JIS characters to a
// sheet and a glyph number. Glyph g of a sheet lies in cell column g mod 16, cell row g div 16.
// Pixel indices: 0 nothing, 1-127 the edge colour at opacity 2 x index, 128-255 the text colour
// scaled by (index - 128) / 128, opaque.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "graphics/Blit.h"

class CArcFile;
class CSurface;

enum {
    BFONT_SHEETS = 3,
    BFONT_NO_SHEET = 3,          // MapCode's sheet for a character no sheet holds
    BFONT_CELLS_PER_ROW = 16,
};

struct GlyphSheet {
    int32_t width;
    int32_t height;
    int32_t rowBytes;
    uint8_t** rows;     // height pointers into pixels
    uint8_t* pixels;    // rowBytes x height palette indices
};

class CBitmapFont {
public:
    CBitmapFont();
    ~CBitmapFont();

    // Loads the three sheets (from the archive when it holds the entry, else ".\Data\" + name);
    // any failure leaves the font empty. Cell dimensions must be positive.
    bool Load(CArcFile* archive, const char* name0, const char* name1, const char* name2,
              int cellWidth, int cellHeight);
    bool LoadSheet(CArcFile* archive, const char* name, int sheet);
    // Reads one sheet from an open stream at its position (the stream stays open).
    bool LoadSheetStream(FILE* stream, int sheet);
    void Release();

    // Sheet 0-2 and glyph number, or sheet BFONT_NO_SHEET and glyph 0.
    static void MapCode(uint8_t lead, uint8_t trail, int* sheet, int* glyph);
    // Number of glyphs of a sheet (0 for others).
    static int GlyphCount(int sheet);

    // Draws the glyph cell with its top-left at (x, y) through the locked surface; false only when
    // the surface cannot be locked (Windows only).
    bool DrawGlyph(CSurface* surface, int x, int y, uint16_t code, int textR, int textG, int textB,
                   int edgeR, int edgeG, int edgeB);
    // The same into a pixel buffer. Pixels outside the buffer or the sheet are left alone, and a
    // character without a glyph draws nothing.
    void DrawGlyphPixels(const PixelBuffer& dst, int x, int y, uint16_t code, int textR, int textG,
                         int textB, int edgeR, int edgeG, int edgeB) const;

    GlyphSheet m_sheets[BFONT_SHEETS];
    int32_t m_nCellWidth;
    int32_t m_nCellHeight;
};

extern CBitmapFont msgFont;
