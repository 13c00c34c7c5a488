/*
 * Builds BMP, PNG and JPEG files in memory from colour words, derives damaged variants from good
 * ones, and moves byte vectors to and from disk. Both encoders send their output through small
 * callbacks that append to a Bytes vector. An error inside libpng or libjpeg jumps back to the
 * setjmp of the function that called the library, which frees the codec state and returns an empty
 * result, so callers test for emptiness.
 */
#include "ImageFixtures.h"

#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <png.h>
#include <jpeglib.h>

// The channels depend on x and y in different ways, so swapped channels, swapped axes or shifted
// rows change the pixels. With seed 1, pixel (2, 3) has r = 14 + 13 = 27, g = 15 + 29 = 44 and b =
// (2 ^ 3) * 3 + 1 = 4, which gives 0xFF1B2C04 when opaque.
std::vector<uint32_t> fxPattern(int width, int height, int seed, bool alpha)
{
    std::vector<uint32_t> px((size_t)width * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t r = (uint32_t)(x * 7 + seed * 13) & 0xFF;
            uint32_t g = (uint32_t)(y * 5 + seed * 29) & 0xFF;
            uint32_t b = (uint32_t)((x ^ y) * 3 + seed) & 0xFF;
            uint32_t a = alpha ? (uint32_t)((x + y * 3 + seed) & 0xFF) : 0xFF;
            px[(size_t)y * width + x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return px;
}

// Low byte first, as BMP headers need on every host: 0x1234 becomes 34 12.
static void put16(Bytes& b, uint32_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}

static void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Lays out the 14-byte file header, the 40-byte info header, the palette if there is one, the
// optional gap and then the rows. The compression field goes into the header alone; the pixels are
// written raw whatever it says.
Bytes fxMakeBMP(int width, int height, const std::vector<uint32_t>& argb, const BmpOptions& o)
{
    int bpp = o.bitsPerPixel;
    // BMP rows are padded to a multiple of 4 bytes: 21 pixels of 24 bits take 63 bytes and are
    // stored as 64.
    size_t row = ((size_t)width * bpp / 8 + 3) & ~(size_t)3;
    uint32_t palette = bpp == 8 ? 256 * 4 : 0;
    // 54 for a plain 24-bit file and 54 + 1024 = 1078 with a palette, before the gap is added.
    uint32_t offset = 14 + 40 + palette + o.pixelOffsetDelta;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + (uint32_t)(row * height));
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, (uint32_t)width);
    put32(b, (uint32_t)(o.topDown ? -height : height));
    put16(b, 1);
    put16(b, (uint32_t)bpp);
    put32(b, o.compression);
    put32(b, (uint32_t)(row * height));
    put32(b, 2835);
    put32(b, 2835);
    put32(b, bpp == 8 ? 256 : 0);
    put32(b, 0);
    for (uint32_t i = 0; i < palette / 4; ++i)
        put32(b, i * 0x010101u);
    // The gap is filled with a non-zero byte, so a reader that ignores the offset field gets wrong
    // pixels instead of plausible black ones.
    b.resize(b.size() + o.pixelOffsetDelta, 0xEE);
    for (int i = 0; i < height; ++i) {
        // A positive height means bottom-up storage: with 13 rows the first one written is y = 12.
        int y = o.topDown ? i : height - 1 - i;
        size_t start = b.size();
        for (int x = 0; x < width; ++x) {
            uint32_t p = argb[(size_t)y * width + x];
            // The palette is a grey ramp, so the low byte of the word, its blue, serves directly
            // as the index.
            if (bpp == 8) {
                b.push_back((uint8_t)p);
                continue;
            }
            b.push_back((uint8_t)p);
            b.push_back((uint8_t)(p >> 8));
            b.push_back((uint8_t)(p >> 16));
            if (bpp == 32)
                b.push_back((uint8_t)(p >> 24));
        }
        // Pads the row with zeros up to its stored length, counted from where the row began.
        b.resize(start + row, 0);
    }
    return b;
}

static void pngWriteToBytes(png_structp png, png_bytep data, png_size_t n)
{
    // The pointer is the &out that fxMakePNG passed to png_set_write_fn.
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Bytes reach the vector at once, so there is nothing to flush. A null callback would select
// libpng's stdio flush, which takes the output pointer for a FILE*.
static void pngFlushNothing(png_structp)
{
}

Bytes fxMakePNG(int width, int height, const std::vector<uint32_t>& argb, int colorType, int bitDepth,
                bool interlaced, int compressionLevel)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    png_set_write_fn(png, &out, pngWriteToBytes, pngFlushNothing);
    png_set_compression_level(png, compressionLevel);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color pal[256];
    if (colorType == FX_PNG_PALETTE) {
        // An identity grey ramp: index i shows as grey i, so palette and grey files can share the
        // same sample bytes.
        for (int i = 0; i < 256; ++i)
            pal[i].red = pal[i].green = pal[i].blue = (png_byte)i;
        png_set_PLTE(png, info, pal, 256);
    }
    png_write_info(png, info);
    int channels = colorType == FX_PNG_RGB ? 3 : colorType == FX_PNG_RGBA ? 4 : 1;
    int bytesPerSample = bitDepth == 16 ? 2 : 1;
    std::vector<uint8_t> rows((size_t)width * channels * bytesPerSample * height);
    std::vector<png_bytep> rowPtrs(height);
    for (int y = 0; y < height; ++y) {
        uint8_t* r = &rows[(size_t)y * width * channels * bytesPerSample];
        rowPtrs[y] = r;
        for (int x = 0; x < width; ++x) {
            uint32_t p = argb[(size_t)y * width + x];
            // Puts the word into the R, G, B, A byte order of PNG; an RGB file uses the first
            // three. One-channel files take green as their sample or index.
            uint8_t c[4] = {(uint8_t)(p >> 16), (uint8_t)(p >> 8), (uint8_t)p, (uint8_t)(p >> 24)};
            if (channels == 1)
                c[0] = (uint8_t)(p >> 8);
            for (int k = 0; k < channels; ++k) {
                // At 16 bits the byte is written twice: 0xAB becomes 0xABAB, which scales 0..255
                // exactly onto 0..65535 and makes the byte order irrelevant.
                for (int s = 0; s < bytesPerSample; ++s)
                    *r++ = c[k];
            }
        }
    }
    // png_write_image runs all the passes of an interlaced file itself, so the rows are the same
    // in both modes.
    png_write_image(png, rowPtrs.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {

// pub has to stay the first member: libjpeg hands back a pointer to it, and the callbacks cast
// that to the whole struct.
struct JpegDest {
    jpeg_destination_mgr pub;
    Bytes* out;
    JOCTET buffer[4096];
};

void destInit(j_compress_ptr c)
{
    JpegDest* d = reinterpret_cast<JpegDest*>(c->dest);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = sizeof(d->buffer);
}

// Called when the buffer is full. The whole buffer is saved without looking at free_in_buffer,
// which libjpeg does not keep current at this point.
boolean destEmpty(j_compress_ptr c)
{
    JpegDest* d = reinterpret_cast<JpegDest*>(c->dest);
    d->out->insert(d->out->end(), d->buffer, d->buffer + sizeof(d->buffer));
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = sizeof(d->buffer);
    return TRUE;
}

// Called from jpeg_finish_compress, with the buffer partly used: 4000 bytes free out of 4096 means
// that 96 are appended.
void destTerm(j_compress_ptr c)
{
    JpegDest* d = reinterpret_cast<JpegDest*>(c->dest);
    d->out->insert(d->out->end(), d->buffer, d->buffer + (sizeof(d->buffer) - d->pub.free_in_buffer));
}

struct JpegErr {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// libjpeg does not expect this to return, and its default handler ends the process. The jump
// target must have been set by setjmp in a function that is still running.
void errExit(j_common_ptr c)
{
    longjmp(reinterpret_cast<JpegErr*>(c->err)->jump, 1);
}

void srcInit(j_decompress_ptr)
{
}

// The whole file is in memory from the start, so a request for more means that it ended early. A
// made-up end-of-image marker lets the decoder finish instead of waiting for data.
boolean srcFill(j_decompress_ptr c)
{
    static const JOCTET eoi[2] = {0xFF, JPEG_EOI};
    c->src->next_input_byte = eoi;
    c->src->bytes_in_buffer = 2;
    return TRUE;
}

// A skip past the end stops at the last byte; the next read then goes to srcFill.
void srcSkip(j_decompress_ptr c, long n)
{
    if (n > (long)c->src->bytes_in_buffer)
        n = (long)c->src->bytes_in_buffer;
    c->src->next_input_byte += n;
    c->src->bytes_in_buffer -= (size_t)n;
}

void srcTerm(j_decompress_ptr)
{
}

} // namespace

Bytes fxMakeJPEG(int width, int height, const std::vector<uint32_t>& argb, int components, int quality,
                 bool progressive)
{
    Bytes out;
    jpeg_compress_struct c;
    JpegErr err;
    // The error handler is set before jpeg_create_compress, because creation can already report an
    // error.
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        return Bytes();
    }
    jpeg_create_compress(&c);
    JpegDest dest;
    dest.out = &out;
    dest.pub.init_destination = destInit;
    dest.pub.empty_output_buffer = destEmpty;
    dest.pub.term_destination = destTerm;
    c.dest = &dest.pub;
    c.image_width = (JDIMENSION)width;
    c.image_height = (JDIMENSION)height;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    // The defaults depend on in_color_space and overwrite earlier settings, so the colour space
    // comes before this call, and quality and progression after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> line((size_t)width * components);
    while (c.next_scanline < c.image_height) {
        int y = (int)c.next_scanline;
        for (int x = 0; x < width; ++x) {
            uint32_t p = argb[(size_t)y * width + x];
            uint8_t r = (uint8_t)(p >> 16), g = (uint8_t)(p >> 8), b = (uint8_t)p;
            uint8_t* o = &line[(size_t)x * components];
            if (components == 1) {
                o[0] = g;
            } else if (components == 3) {
                o[0] = r;
                o[1] = g;
                o[2] = b;
            } else {
                // Inverted CMYK with K = 255 (no black), the way Adobe files store it.
                o[0] = r;
                o[1] = g;
                o[2] = b;
                o[3] = 255;
            }
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&c, &row, 1);
    }
    // Finishing calls destTerm, which moves the last bytes into out; until then the file is
    // incomplete.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return out;
}

std::vector<uint32_t> fxDecodeJPEGReference(const Bytes& jpeg, int* width, int* height)
{
    std::vector<uint32_t> px;
    jpeg_decompress_struct d;
    JpegErr err;
    d.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        return std::vector<uint32_t>();
    }
    jpeg_create_decompress(&d);
    jpeg_source_mgr src;
    src.init_source = srcInit;
    src.fill_input_buffer = srcFill;
    src.skip_input_data = srcSkip;
    src.resync_to_restart = jpeg_resync_to_restart;
    src.term_source = srcTerm;
    src.next_input_byte = jpeg.data();
    src.bytes_in_buffer = jpeg.size();
    d.src = &src;
    jpeg_read_header(&d, TRUE);
    // jpeg_read_header chooses a default output colour space, so the choice of RGB has to come
    // after it and before the start of decompression. It makes grey files deliver three bytes per
    // pixel, the size line is built for.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    *width = (int)d.output_width;
    *height = (int)d.output_height;
    px.resize((size_t)*width * *height);
    std::vector<uint8_t> line((size_t)*width * 3);
    while (d.output_scanline < d.output_height) {
        int y = (int)d.output_scanline;
        JSAMPROW row = line.data();
        jpeg_read_scanlines(&d, &row, 1);
        for (int x = 0; x < *width; ++x)
            px[(size_t)y * *width + x] = 0xFF000000u | (uint32_t)line[x * 3] << 16 |
                                         (uint32_t)line[x * 3 + 1] << 8 | line[x * 3 + 2];
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return px;
}

bool fxWriteFile(const std::string& path, const Bytes& bytes)
{
    FILE* fp = fopen(path.c_str(), "wb");
    if (!fp)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    // The stream is closed even after a short write, and a failing fclose counts too, since
    // buffered bytes may reach the disk only then.
    return fclose(fp) == 0 && ok;
}

// A file that cannot be opened gives the same empty result as an empty file.
Bytes fxReadFile(const std::string& path)
{
    Bytes b;
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp)
        return b;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), fp)) > 0)
        b.insert(b.end(), buf, buf + n);
    fclose(fp);
    return b;
}

// png must hold at least 33 bytes: the 8-byte signature and the header chunk of 4 length, 4 type,
// 13 data and 4 checksum bytes.
Bytes fxPngHeaderThen(const Bytes& png, const Bytes& tail)
{
    Bytes out(png.begin(), png.begin() + FX_PNG_HEADER_END);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

Bytes fxPngTextClaim(const Bytes& png, uint32_t claimedLength)
{
    Bytes claim;
    // PNG lengths are stored high byte first: 1500000000 is 0x59682F00 and goes out as 59 68 2F
    // 00.
    for (int shift = 24; shift >= 0; shift -= 8)
        claim.push_back((uint8_t)(claimedLength >> shift));
    claim.insert(claim.end(), {'t', 'E', 'X', 't'});
    return fxPngHeaderThen(png, claim);
}

Bytes fxJpegDeclaringSide(Bytes jpeg, uint16_t side)
{
    // Looks for the first baseline (C0) or progressive (C2) frame marker after the two start
    // bytes. Height is at offsets 5 and 6 from the marker and width at 7 and 8, high byte first,
    // so 8192 is written as 20 00 twice. The loop bound keeps these offsets inside the vector.
    // jpeg is a copy, so the caller's file is unchanged.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = jpeg[i + 7] = (uint8_t)(side >> 8);
            jpeg[i + 6] = jpeg[i + 8] = (uint8_t)side;
            return jpeg;
        }
    }
    return Bytes();
}
