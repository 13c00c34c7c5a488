// Picture files made at run time for the tests and the loader benchmark: BMP by a small writer of
// our own, PNG through libpng, JPEG through libjpeg. Pixels are given as 0xAARRGGBB words.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// A deterministic pattern of w x h pixels (opaque when alpha is false).
std::vector<uint32_t> fxPattern(int width, int height, int seed, bool alpha);

struct BmpOptions {
    int bitsPerPixel = 24;     // 24 or 32 (8 writes a palette file)
    bool topDown = false;      // a negative height
    uint32_t compression = 0;  // BI_RGB; 1 is RLE8 (header only)
    uint32_t pixelOffsetDelta = 0;   // added to the pixel data offset (a gap after the headers)
};
Bytes fxMakeBMP(int width, int height, const std::vector<uint32_t>& argb, const BmpOptions& options);

enum { FX_PNG_GREY = 0, FX_PNG_RGB = 2, FX_PNG_PALETTE = 3, FX_PNG_RGBA = 6 };
Bytes fxMakePNG(int width, int height, const std::vector<uint32_t>& argb, int colorType,
                int bitDepth = 8, bool interlaced = false, int compressionLevel = 6);

// components: 1 grey, 3 RGB, 4 CMYK (written as Adobe-style inverted CMYK by libjpeg).
Bytes fxMakeJPEG(int width, int height, const std::vector<uint32_t>& argb, int components,
                 int quality = 90, bool progressive = false);

// Damaged files made from good ones. The signature and header of a PNG, then tail in place of
// the rest; the same with a text chunk header claiming claimedLength bytes and nothing after it.
enum { FX_PNG_HEADER_END = 8 + 25 };
Bytes fxPngHeaderThen(const Bytes& png, const Bytes& tail);
Bytes fxPngTextClaim(const Bytes& png, uint32_t claimedLength);
// A JPEG whose frame header declares side x side; empty when it has no frame header.
Bytes fxJpegDeclaringSide(Bytes jpeg, uint16_t side);

// Reference decode with libjpeg alone into 0xFFRRGGBB words (grey becomes RGB); empty on error.
std::vector<uint32_t> fxDecodeJPEGReference(const Bytes& jpeg, int* width, int* height);

bool fxWriteFile(const std::string& path, const Bytes& bytes);
Bytes fxReadFile(const std::string& path);
