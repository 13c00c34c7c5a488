// The picture decoders and probes on fixtures made here, over memory and file streams.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include "AllocWatch.h"
#include "ImageFixtures.h"
#include "graphics/ImageCodec.h"
#include "graphics/PngRead.h"

namespace {

// Rows handed to a decoder, kept as one block.
struct Rows {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t*> rows;
    int width = 0, height = 0, bpp = 0;
    bool refuse = false;
};

uint8_t** allocRows(void* ctx, int width, int height, int bpp)
{
    Rows* r = static_cast<Rows*>(ctx);
    if (r->refuse)
        return nullptr;
    r->width = width;
    r->height = height;
    r->bpp = bpp;
    size_t row = (size_t)width * bpp / 8;
    r->pixels.assign(row * height, 0xCD);
    r->rows.resize(height);
    for (int y = 0; y < height; ++y)
        r->rows[y] = &r->pixels[row * y];
    return r->rows.data();
}

// The decoded pixel as 0xAARRGGBB (alpha 0xFF for 24-bit rows).
uint32_t pixelAt(const Rows& r, int x, int y)
{
    const uint8_t* p = r.rows[y] + (size_t)x * (r.bpp / 8);
    uint32_t a = r.bpp == 32 ? p[3] : 0xFF;
    return a << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

enum Kind { BMP, PNG, JPEG_RGB_ONLY, JPEG_ANY };

ImgResult decode(Kind kind, const Bytes& file, Rows* rows, ImgInfo* info, size_t prefix = 0)
{
    Bytes data(prefix, 0x5A);   // the picture may start inside a larger file
    data.insert(data.end(), file.begin(), file.end());
    ImgMemorySource src;
    ImgStream s;
    imgStreamFromMemory(&s, &src, data.data(), data.size());
    s.seek(s.ctx, (long)prefix);
    switch (kind) {
    case BMP:
        return imgDecodeBMP(&s, allocRows, rows, info);
    case PNG:
        return imgDecodePNG(&s, allocRows, rows, info);
    case JPEG_RGB_ONLY:
        return imgDecodeJPEG(&s, allocRows, rows, info, IMG_JPEG_RGB_ONLY);
    default:
        return imgDecodeJPEG(&s, allocRows, rows, info, IMG_JPEG_ANY_COLOUR);
    }
}

void expectPixels(const Rows& rows, const std::vector<uint32_t>& expected, int width, int height,
                  bool alpha)
{
    ASSERT_EQ(width, rows.width);
    ASSERT_EQ(height, rows.height);
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t want = expected[(size_t)y * width + x] | (alpha ? 0 : 0xFF000000u);
            if (pixelAt(rows, x, y) != want && mismatches++ < 3)
                ADD_FAILURE() << "pixel (" << x << "," << y << ") " << std::hex << pixelAt(rows, x, y)
                              << " != " << want;
        }
    }
    EXPECT_EQ(0, mismatches);
}

// Every row the same buffer: a caller that takes a huge picture without holding it.
struct SharedRow {
    std::vector<uint8_t> row;
    std::vector<uint8_t*> rows;
    int width = 0, height = 0;
};

uint8_t** allocSharedRow(void* ctx, int width, int height, int bpp)
{
    SharedRow* r = static_cast<SharedRow*>(ctx);
    r->width = width;
    r->height = height;
    r->row.assign((size_t)width * bpp / 8, 0);
    r->rows.assign((size_t)height, r->row.data());
    return r->rows.data();
}

void putBE32(Bytes* b, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b->push_back((uint8_t)(v >> shift));
}

// A chunk with its CRC (the PNG polynomial, bit by bit: the fixtures are small).
Bytes pngChunk(const char type[4], const Bytes& data)
{
    Bytes c;
    putBE32(&c, (uint32_t)data.size());
    c.insert(c.end(), type, type + 4);
    c.insert(c.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 4; i < c.size(); ++i) {
        crc ^= c[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    putBE32(&c, crc ^ 0xFFFFFFFFu);
    return c;
}

} // namespace

TEST(CodecBMP, BottomUpFilesDecodeExactly)
{
    struct Case { int bpp, width, height; size_t prefix; uint32_t gap; } cases[] = {
        {24, 5, 3, 0, 0}, {24, 64, 17, 123, 0}, {32, 7, 4, 0, 0}, {32, 3, 9, 40, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        std::vector<uint32_t> px = fxPattern(c.width, c.height, c.bpp, c.bpp == 32);
        BmpOptions o;
        o.bitsPerPixel = c.bpp;
        o.pixelOffsetDelta = c.gap;
        Rows rows;
        ImgInfo info;
        ASSERT_EQ(IMG_OK, decode(BMP, fxMakeBMP(c.width, c.height, px, o), &rows, &info, c.prefix));
        EXPECT_EQ(c.bpp, info.bitsPerPixel);
        EXPECT_EQ(c.bpp == 32, info.alpha != 0);
        expectPixels(rows, px, c.width, c.height, c.bpp == 32);
    }
}

TEST(CodecBMP, RefusedKindsAndDamage)
{
    std::vector<uint32_t> px = fxPattern(8, 8, 1, false);
    BmpOptions topDown, eightBit, rle;
    topDown.topDown = true;
    eightBit.bitsPerPixel = 8;
    rle.bitsPerPixel = 8;
    rle.compression = 1;
    Bytes good = fxMakeBMP(8, 8, px, BmpOptions());
    Bytes truncated(good.begin(), good.end() - 10);
    Bytes badOffset = good;
    badOffset[10] = 20;   // pixel data "inside" the headers
    Bytes notBmp = fxMakePNG(8, 8, px, FX_PNG_RGB);
    struct Case { const char* what; Bytes file; ImgResult want; } cases[] = {
        {"top-down", fxMakeBMP(8, 8, px, topDown), IMG_ERR_FORMAT},
        {"8-bit", fxMakeBMP(8, 8, px, eightBit), IMG_ERR_FORMAT},
        {"RLE", fxMakeBMP(8, 8, px, rle), IMG_ERR_FORMAT},
        {"truncated", truncated, IMG_ERR_READ},
        {"offset inside headers", badOffset, IMG_ERR_DATA},
        {"a PNG", notBmp, IMG_ERR_SIGNATURE},
        {"header only", Bytes(good.begin(), good.begin() + 20), IMG_ERR_READ},
    };
    for (const Case& c : cases) {
        Rows rows;
        ImgInfo info;
        EXPECT_EQ(c.want, decode(BMP, c.file, &rows, &info)) << c.what;
    }
}

TEST(CodecPNG, RgbRgbaAndInterlacedDecodeExactlyInBgrOrder)
{
    struct Case { int type; bool interlaced; int w, h; } cases[] = {
        {FX_PNG_RGB, false, 13, 7}, {FX_PNG_RGBA, false, 16, 16}, {FX_PNG_RGB, true, 33, 19},
        {FX_PNG_RGBA, true, 9, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.interlaced);
        bool alpha = c.type == FX_PNG_RGBA;
        std::vector<uint32_t> px = fxPattern(c.w, c.h, 3, alpha);
        Rows rows;
        ImgInfo info;
        ASSERT_EQ(IMG_OK, decode(PNG, fxMakePNG(c.w, c.h, px, c.type, 8, c.interlaced), &rows, &info, 77));
        EXPECT_EQ(alpha ? 32 : 24, info.bitsPerPixel);
        EXPECT_EQ(alpha, info.alpha != 0);
        expectPixels(rows, px, c.w, c.h, alpha);
    }
}

TEST(CodecPNG, RefusedKindsCarryTheirHeaderFields)
{
    std::vector<uint32_t> px = fxPattern(8, 8, 2, false);
    struct Case { int type, depth; } cases[] = {{FX_PNG_PALETTE, 8}, {FX_PNG_GREY, 8}, {FX_PNG_RGB, 16},
                                                {FX_PNG_RGBA, 16}};
    for (const Case& c : cases) {
        Rows rows;
        ImgInfo info;
        EXPECT_EQ(IMG_ERR_FORMAT, decode(PNG, fxMakePNG(8, 8, px, c.type, c.depth), &rows, &info));
        EXPECT_EQ(c.type, info.colorType);
        EXPECT_EQ(c.depth, info.bitDepth);
        EXPECT_TRUE(rows.rows.empty()) << "no rows asked for a refused kind";
    }
}

TEST(CodecPNG, DamagedFilesFailWithoutCrashing)
{
    std::vector<uint32_t> px = fxPattern(40, 40, 4, false);
    Bytes good = fxMakePNG(40, 40, px, FX_PNG_RGB, 8, false, 0);   // stored: damage hits pixels
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    Bytes corrupt = good;
    for (size_t i = 60; i < 90; ++i)
        corrupt[i] ^= 0x5A;   // inside IDAT: its CRC no longer matches
    Bytes badHeader = good;
    badHeader[16] = 0xFF;     // a width of 4 billion (and a wrong CRC)
    Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'p', 'n', 'g', '!'};
    struct Case { const char* what; Bytes file; ImgResult want; } cases[] = {
        {"truncated", truncated, IMG_ERR_DATA}, {"corrupt IDAT", corrupt, IMG_ERR_DATA},
        {"damaged header", badHeader, IMG_ERR_DATA}, {"not a PNG", text, IMG_ERR_SIGNATURE},
        {"shorter than a signature", Bytes(good.begin(), good.begin() + 5), IMG_ERR_READ}};
    for (const Case& c : cases) {
        Rows rows;
        ImgInfo info;
        EXPECT_EQ(c.want, decode(PNG, c.file, &rows, &info)) << c.what;
        ImgMemorySource src;
        ImgStream s;
        imgStreamFromMemory(&s, &src, c.file.data(), c.file.size());
        if (c.want == IMG_ERR_DATA && strcmp(c.what, "damaged header") != 0) {
            EXPECT_EQ(IMG_OK, imgProbePNG(&s, &info)) << c.what << ": the header itself is fine";
        }
    }
}

TEST(CodecPNG, ChunkLengthsAreNotTrusted)
{
    std::vector<uint32_t> px = fxPattern(16, 12, 8, false);
    Bytes good = fxMakePNG(16, 12, px, FX_PNG_RGB);
    Bytes liar = fxPngTextClaim(good, 1500000000u);
    ASSERT_EQ(41u, liar.size());
    // Real ancillary chunks longer than the chunk limit, then the picture: still a picture.
    Bytes bigText(IMG_PNG_MAX_CHUNK + 1000, 'x');
    bigText[0] = 'C';
    bigText[1] = 0;   // keyword "C", then the text
    Bytes padded = fxPngHeaderThen(good, pngChunk("tEXt", bigText));
    padded.insert(padded.end(), good.begin() + FX_PNG_HEADER_END, good.end());
    Bytes privateChunk = fxPngHeaderThen(good, pngChunk("prVt", Bytes(IMG_PNG_MAX_CHUNK + 1000, 7)));
    privateChunk.insert(privateChunk.end(), good.begin() + FX_PNG_HEADER_END, good.end());

    struct Case { const char* what; const Bytes& file; ImgResult want; } cases[] = {
        {"1.5 GB text claim", liar, IMG_ERR_DATA},
        {"text chunk over the limit", padded, IMG_OK},
        {"private chunk over the limit", privateChunk, IMG_OK},
    };
    for (const Case& c : cases) {
        // Straight from the case's bytes: the watch sees only what the decoder allocates.
        CAllocWatch watch;
        Rows rows;
        ImgInfo info;
        ImgMemorySource src;
        ImgStream s;
        imgStreamFromMemory(&s, &src, c.file.data(), c.file.size());
        EXPECT_EQ(c.want, imgDecodePNG(&s, allocRows, &rows, &info)) << c.what;
        if (c.want == IMG_OK)
            expectPixels(rows, px, 16, 12, false);
        imgStreamFromMemory(&s, &src, c.file.data(), c.file.size());
        EXPECT_EQ(c.want, imgProbePNG(&s, &info)) << c.what;
        if (CAllocWatch::Available()) {
            EXPECT_LT(watch.LargestBytes(), (size_t)IMG_PNG_MAX_CHUNK) << c.what;
        }
    }
}

TEST(CodecJPEG, RgbMatchesTheLibraryInBgrOrder)
{
    std::vector<uint32_t> px = fxPattern(37, 21, 5, false);
    Bytes file = fxMakeJPEG(37, 21, px, 3, 95);
    int w = 0, h = 0;
    std::vector<uint32_t> reference = fxDecodeJPEGReference(file, &w, &h);
    ASSERT_EQ(37, w);
    Kind kinds[] = {JPEG_RGB_ONLY, JPEG_ANY};
    for (Kind k : kinds) {
        Rows rows;
        ImgInfo info;
        ASSERT_EQ(IMG_OK, decode(k, file, &rows, &info, 300));
        EXPECT_EQ(0, info.alpha);
        EXPECT_EQ(3, info.components);
        expectPixels(rows, reference, 37, 21, false);
    }
}

TEST(CodecJPEG, GreyAndCmykOnlyWhenAnyColourIsAsked)
{
    std::vector<uint32_t> px = fxPattern(24, 16, 6, false);
    Bytes grey = fxMakeJPEG(24, 16, px, 1, 95);
    Bytes cmyk = fxMakeJPEG(24, 16, px, 4, 95);
    Rows rows;
    ImgInfo info;
    EXPECT_EQ(IMG_ERR_FORMAT, decode(JPEG_RGB_ONLY, grey, &rows, &info));
    EXPECT_EQ(1, info.components);
    EXPECT_EQ(IMG_ERR_FORMAT, decode(JPEG_RGB_ONLY, cmyk, &rows, &info));

    int w, h;
    std::vector<uint32_t> reference = fxDecodeJPEGReference(grey, &w, &h);
    Rows g;
    ASSERT_EQ(IMG_OK, decode(JPEG_ANY, grey, &g, &info));
    expectPixels(g, reference, 24, 16, false);

    Rows c;
    ASSERT_EQ(IMG_OK, decode(JPEG_ANY, cmyk, &c, &info));
    int worst = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
            uint32_t got = pixelAt(c, x, y), want = px[(size_t)y * 24 + x];
            for (int shift = 0; shift < 24; shift += 8) {
                int d = abs((int)((got >> shift) & 0xFF) - (int)((want >> shift) & 0xFF));
                worst = d > worst ? d : worst;
            }
        }
    }
    EXPECT_LE(worst, 24) << "CMYK comes out as the colours that went in";
}

TEST(CodecJPEG, TruncatedAndDamagedFail)
{
    std::vector<uint32_t> px = fxPattern(64, 64, 7, false);
    Bytes file = fxMakeJPEG(64, 64, px, 3, 90);
    Bytes truncated(file.begin(), file.begin() + file.size() * 2 / 3);
    Bytes garbage(400, 0x42);
    Rows rows;
    ImgInfo info;
    EXPECT_EQ(IMG_ERR_DATA, decode(JPEG_RGB_ONLY, truncated, &rows, &info));
    EXPECT_EQ(IMG_ERR_DATA, decode(JPEG_ANY, garbage, &rows, &info));
    Rows refused;
    refused.refuse = true;
    EXPECT_EQ(IMG_ERR_ALLOC, decode(JPEG_RGB_ONLY, file, &refused, &info));
}

TEST(CodecJPEG, DeclaredSizeIsAskedBeforeTheLibraryBuildsItsBuffers)
{
    std::vector<uint32_t> px = fxPattern(16, 16, 9, false);
    Bytes small = fxMakeJPEG(16, 16, px, 3, 90, true);
    int w = 0, h = 0;
    std::vector<uint32_t> reference = fxDecodeJPEGReference(small, &w, &h);
    {
        Rows rows;
        ImgInfo info;
        ASSERT_EQ(IMG_OK, decode(JPEG_RGB_ONLY, small, &rows, &info)) << "progressive files decode";
        expectPixels(rows, reference, 16, 16, false);
    }
    // The same bytes declaring 16384 x 16384: the whole-image coefficients would take 1.5 GB.
    Bytes huge = fxJpegDeclaringSide(small, 16384);
    ASSERT_FALSE(huge.empty());
    ASSERT_LT(huge.size(), 2048u);
    {
        CAllocWatch watch;
        Rows refused;
        refused.refuse = true;
        ImgInfo info;
        EXPECT_EQ(IMG_ERR_ALLOC, decode(JPEG_RGB_ONLY, huge, &refused, &info));
        if (CAllocWatch::Available()) {
            EXPECT_LT(watch.LargestBytes(), (size_t)(16 << 20)) << "a refused size builds nothing";
        }
    }
    {
        // A caller that takes the size: libjpeg's bound refuses the buffers instead.
        CAllocWatch watch;
        SharedRow rows;
        ImgMemorySource src;
        ImgStream s;
        imgStreamFromMemory(&s, &src, huge.data(), huge.size());
        ImgInfo info;
        EXPECT_EQ(IMG_ERR_DATA, imgDecodeJPEG(&s, allocSharedRow, &rows, &info, IMG_JPEG_RGB_ONLY));
        EXPECT_EQ(16384, rows.height) << "the caller was asked first";
        if (CAllocWatch::Available()) {
            EXPECT_LE(watch.LargestBytes(), (size_t)IMG_JPEG_MAX_MEMORY);
        }
    }
}

TEST(CodecProbe, SizesAndAlphaFromHeadersOnly)
{
    std::vector<uint32_t> px = fxPattern(30, 20, 8, true);
    BmpOptions b32;
    b32.bitsPerPixel = 32;
    struct Case {
        const char* what;
        Bytes file;
        ImgResult (*probe)(ImgStream*, ImgInfo*);
        ImgResult want;
        int alpha;
    } cases[] = {
        {"bmp24", fxMakeBMP(30, 20, px, BmpOptions()), imgProbeBMP, IMG_OK, 0},
        {"bmp32", fxMakeBMP(30, 20, px, b32), imgProbeBMP, IMG_OK, 1},
        {"png rgb", fxMakePNG(30, 20, px, FX_PNG_RGB), imgProbePNG, IMG_OK, 0},
        {"png rgba", fxMakePNG(30, 20, px, FX_PNG_RGBA), imgProbePNG, IMG_OK, 1},
        {"png grey", fxMakePNG(30, 20, px, FX_PNG_GREY), imgProbePNG, IMG_ERR_FORMAT, 0},
        {"jpeg grey", fxMakeJPEG(30, 20, px, 1), imgProbeJPEG, IMG_OK, 0},
        {"jpeg cmyk", fxMakeJPEG(30, 20, px, 4), imgProbeJPEG, IMG_OK, 0},
    };
    for (const Case& c : cases) {
        ImgMemorySource src;
        ImgStream s;
        imgStreamFromMemory(&s, &src, c.file.data(), c.file.size());
        ImgInfo info;
        ASSERT_EQ(c.want, c.probe(&s, &info)) << c.what;
        if (c.want != IMG_OK)
            continue;
        EXPECT_EQ(30, info.width) << c.what;
        EXPECT_EQ(20, info.height) << c.what;
        EXPECT_EQ(c.alpha, info.alpha) << c.what;
    }
}

TEST(CodecStream, FileStreamReadsFromItsPosition)
{
    std::vector<uint32_t> px = fxPattern(10, 6, 9, true);
    Bytes file(50, 0x11);
    Bytes png = fxMakePNG(10, 6, px, FX_PNG_RGBA);
    file.insert(file.end(), png.begin(), png.end());
    ASSERT_TRUE(fxWriteFile("stream.bin", file));
    FILE* fp = fopen("stream.bin", "rb");
    ASSERT_NE(nullptr, fp);
    fseek(fp, 50, SEEK_SET);
    ImgStream s;
    imgStreamFromFile(&s, fp);
    Rows rows;
    ImgInfo info;
    EXPECT_EQ(IMG_OK, imgDecodePNG(&s, allocRows, &rows, &info));
    fclose(fp);
    expectPixels(rows, px, 10, 6, true);
}
