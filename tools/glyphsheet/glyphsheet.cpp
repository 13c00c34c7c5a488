// glyphsheet: draws the glyph sheets SJIS_0B.png, SJIS_1B.png and SJIS_2B.png of the bitmap font
// from a TrueType font, in the font's code map and pixel meaning (index 0 empty, 1-127 edge with
// opacity 2 x index, 128-255 body).
// Usage: glyphsheet OUTDIR [FONT] [CELL] [SIZE]
//   FONT defaults to IPA Gothic, CELL (square, pixels) to 29, SIZE (pixel size of the glyphs) to
//   CELL - 5.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "ui/BitmapFont.h"

namespace {

const char kDefaultFont[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const char* const kSheetNames[BFONT_SHEETS] = {"SJIS_0B.png", "SJIS_1B.png", "SJIS_2B.png"};
// Reach of the edge ring around a glyph, in pixels on each axis.
enum { kEdgeRadius = 2 };

// One sheet in memory: a palette index per pixel, row after row with no padding, so pixel (x, y)
// is pixels[y * width + x]. DrawCell and WritePng both count on that layout.
struct Sheet {
    int width, height;
    std::vector<uint8_t> pixels;
};

// The Unicode code point of one CP932 character, or 0.
uint32_t ToUnicode(iconv_t cd, uint8_t lead, uint8_t trail)
{
    char in[2] = {(char)lead, (char)trail};
    // Receives four UTF-32LE bytes, which read directly as the code point on a little-endian
    // machine.
    uint32_t out = 0;
    char* ip = in;
    char* op = (char*)&out;
    size_t il = 2, ol = 4;
    // Puts the converter back in its initial state, so a failed conversion cannot affect the next
    // pair.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Exactly one four-byte character must come out. A pair that converts to two characters runs
    // out of room and gives 0 as well.
    if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1 || ol != 0)
        return 0;
    return out;
}

// Draws one glyph into its cell: coverage becomes the body, a ring around it the edge.
void DrawCell(FT_Face face, uint32_t cp, Sheet* sheet, int cx, int cy, int cell, int size)
{
    // Returning here leaves the cell at the zeros the sheet was filled with, which is the empty
    // index.
    if (!cp || FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0)
        return;
    FT_GlyphSlot g = face->glyph;
    std::vector<uint8_t> cov((size_t)cell * cell, 0);
    // Centres a size x size box in the cell and puts the baseline 86% of the way down it. For cell
    // 29 and size 24, originX is 2 and baseline is 2 + 20 = 22.
    int originX = (cell - size) / 2;
    int baseline = (cell - size) / 2 + (int)(size * 0.86);
    for (unsigned r = 0; r < g->bitmap.rows; ++r) {
        for (unsigned c = 0; c < g->bitmap.width; ++c) {
            int x = originX + g->bitmap_left + (int)c;
            // bitmap_top counts upwards from the baseline to the bitmap's top row, while y grows
            // downwards, hence the subtraction.
            int y = baseline - g->bitmap_top + (int)r;
            // Clips parts that stick out of the cell; without this they would be written outside
            // cov.
            if (x < 0 || y < 0 || x >= cell || y >= cell)
                continue;
            cov[(size_t)y * cell + x] = g->bitmap.buffer[r * g->bitmap.pitch + c];
        }
    }
    for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x) {
            uint8_t c = cov[(size_t)y * cell + x];
            uint8_t index = 0;
            // Coverage from 96 up is body. 96 gives 128 + 47 = 175 and 255 gives 255, so the index
            // stays within the body range.
            if (c >= 96) {
                index = (uint8_t)(128 + (c * 127) / 255);
            } else {
                // Weaker coverage becomes edge, starting from twice its own value (at most 190),
                // so antialiased rims stay visible.
                int edge = c * 2;
                for (int dy = -kEdgeRadius; dy <= kEdgeRadius; ++dy) {
                    for (int dx = -kEdgeRadius; dx <= kEdgeRadius; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= cell || ny >= cell)
                            continue;
                        int v = cov[(size_t)ny * cell + nx];
                        // Offsets such as (2, 1) and (2, 2) lie outside the circle of radius 2 and
                        // count half, which rounds the ring's corners.
                        if (dx * dx + dy * dy > kEdgeRadius * kEdgeRadius)
                            v /= 2;
                        // The strongest neighbour decides, not the sum, so edge cannot pass 255.
                        if (v > edge)
                            edge = v;
                    }
                }
                // Maps 1-255 onto 1-127: 1 gives 1, 255 gives 127. With no coverage in reach, the
                // pixel keeps index 0.
                if (edge > 0)
                    index = (uint8_t)(1 + edge * 126 / 255);
            }
            sheet->pixels[(size_t)(cy + y) * sheet->width + cx + x] = index;
        }
    }
}

bool WritePng(const char* path, const Sheet& s)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The order matters: png_jmpbuf needs a valid png. An error in a later libpng call jumps back
    // to this test and takes the same cleanup path, so anything newly allocated below must be
    // released here too.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, (png_uint_32)s.width, (png_uint_32)s.height, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The colours are only for looking at the sheet; the font reads the indices.
    png_color palette[256];
    for (int i = 0; i < 256; ++i) {
        // Index 0 shows white and the edge darkens to 1 at index 127; the body starts at black
        // (128) and brightens to 254 at index 255.
        uint8_t v = (uint8_t)(i < 128 ? 255 - 2 * i : 2 * (i - 128));
        palette[i].red = palette[i].green = palette[i].blue = v;
    }
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    for (int y = 0; y < s.height; ++y)
        png_write_row(png, (png_bytep)&s.pixels[(size_t)y * s.width]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may only show up here.
    return fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: glyphsheet OUTDIR [FONT] [CELL] [SIZE]\n");
        return 2;
    }
    const char* outDir = argv[1];
    const char* fontPath = argc > 2 ? argv[2] : kDefaultFont;
    int cell = argc > 3 ? atoi(argv[3]) : 29;
    int size = argc > 4 ? atoi(argv[4]) : cell - 5;
    // atoi gives 0 for text that is not a number, which this check refuses. size <= cell also
    // keeps the centring margins in DrawCell from going negative.
    if (cell < 4 || cell > 256 || size < 2 || size > cell) {
        fprintf(stderr, "glyphsheet: bad cell %d or size %d\n", cell, size);
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, fontPath, 0, &face) != 0) {
        fprintf(stderr, "glyphsheet: cannot open font %s\n", fontPath);
        return 1;
    }
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, (FT_UInt)size);
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == (iconv_t)-1) {
        fprintf(stderr, "glyphsheet: no CP932 conversion\n");
        return 1;
    }
    Sheet sheets[BFONT_SHEETS];
    for (int i = 0; i < BFONT_SHEETS; ++i) {
        // Rounds up, so a partly filled last row still gets its full height.
        int rows = (CBitmapFont::GlyphCount(i) + BFONT_CELLS_PER_ROW - 1) / BFONT_CELLS_PER_ROW;
        sheets[i].width = BFONT_CELLS_PER_ROW * cell;
        sheets[i].height = rows * cell;
        sheets[i].pixels.assign((size_t)sheets[i].width * sheets[i].height, 0);
    }
    // Tries every pair in this range; MapCode decides which ones have a place in a sheet.
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            int sheet, glyph;
            CBitmapFont::MapCode((uint8_t)lead, (uint8_t)trail, &sheet, &glyph);
            if (sheet == BFONT_NO_SHEET)
                continue;
            // Glyph numbers run left to right, then down: the remainder picks the column, the
            // quotient the row.
            int cx = (glyph % BFONT_CELLS_PER_ROW) * cell;
            int cy = (glyph / BFONT_CELLS_PER_ROW) * cell;
            DrawCell(face, ToUnicode(cd, (uint8_t)lead, (uint8_t)trail), &sheets[sheet], cx, cy, cell, size);
        }
    }
    iconv_close(cd);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    for (int i = 0; i < BFONT_SHEETS; ++i) {
        char path[1024];
        snprintf(path, sizeof path, "%s/%s", outDir, kSheetNames[i]);
        if (!WritePng(path, sheets[i])) {
            fprintf(stderr, "glyphsheet: cannot write %s\n", path);
            return 1;
        }
    }
    return 0;
}
