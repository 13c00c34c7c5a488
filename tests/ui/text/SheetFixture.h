// Glyph-sheet fixtures written at run time with libpng: 8-bit palette images of 16 cells a row.
#pragma once

#include <png.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "ui/BitmapFont.h"

// A PNG of the given colour type (8 bits) in memory; pixel(x, y, tag) gives the index or grey.
inline std::vector<uint8_t> MakePng(int w, int h, int colorType, uint8_t (*pixel)(int, int, int), int tag)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out,
                     [](png_structp p, png_bytep data, png_size_t n) {
                         auto* v = (std::vector<uint8_t>*)png_get_io_ptr(p);
                         v->insert(v->end(), data, data + n);
                     },
                     nullptr);
    png_set_IHDR(png, info, w, h, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256] = {};
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    std::vector<uint8_t> row((size_t)w);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            row[(size_t)x] = pixel(x, y, tag);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A whole sheet of the given cell size, rowsShort cell rows fewer than the sheet needs.
inline std::vector<uint8_t> MakeSheet(int sheet, int cell, uint8_t (*pixel)(int, int, int), int rowsShort = 0)
{
    int rows = (CBitmapFont::GlyphCount(sheet) + BFONT_CELLS_PER_ROW - 1) / BFONT_CELLS_PER_ROW - rowsShort;
    return MakePng(BFONT_CELLS_PER_ROW * cell, rows * cell, PNG_COLOR_TYPE_PALETTE, pixel, sheet);
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& data)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = data.empty() || fwrite(data.data(), 1, data.size(), f) == data.size();
    return fclose(f) == 0 && ok;
}
