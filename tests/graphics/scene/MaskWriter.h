// Writes 1-bit BMP masks for the tests: rows bottom-up, MSB first, rows padded to 32 bits.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

struct MaskOptions {
    int bitCount = 1;
    bool magic = true;
    uint32_t extraGap = 0;   // bytes between the palette and the pixels (bfOffBits moves with it)
};

inline void mask_Put32(std::vector<uint8_t>* v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i) (*v)[at + i] = (uint8_t)(x >> (8 * i));
}

// pixel(x, y) non-zero sets the bit; y = 0 is the top row.
template <class F>
std::vector<uint8_t> mask_Build(int w, int h, F pixel, const MaskOptions& opt = MaskOptions())
{
    size_t stride = (size_t)(((w + 31) / 8) & ~3);
    uint32_t off = 14 + 40 + 8 + opt.extraGap;
    std::vector<uint8_t> v(off + stride * (h > 0 ? h : -h), 0);
    v[0] = opt.magic ? 'B' : 'X';
    v[1] = 'M';
    mask_Put32(&v, 2, (uint32_t)v.size());
    mask_Put32(&v, 10, off);
    mask_Put32(&v, 14, 40);
    mask_Put32(&v, 18, (uint32_t)w);
    mask_Put32(&v, 22, (uint32_t)h);
    v[26] = 1;
    v[28] = (uint8_t)opt.bitCount;
    mask_Put32(&v, 54 + 4, 0x00FFFFFF);   // palette: black, white (not read)
    for (int y = 0; y < (h > 0 ? h : 0); ++y) {
        uint8_t* row = &v[off + stride * (size_t)(h - 1 - y)];
        for (int x = 0; x < w; ++x)
            if (pixel(x, y)) row[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
        for (size_t pad = (size_t)(w + 7) / 8 * 8; pad < stride * 8; ++pad)
            row[pad >> 3] |= (uint8_t)(0x80 >> (pad & 7));   // padding bits set: must be ignored
        if (w % 8)
            row[(w - 1) >> 3] |= (uint8_t)(0xFF >> (w % 8));
    }
    return v;
}
