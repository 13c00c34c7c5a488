/*
 * Decodes BMP, PNG and JPEG pictures and reads their headers, pulling bytes through an ImgStream
 * whose callbacks hide whether a FILE or a memory block lies behind it. Each decoder checks the
 * header, asks the caller's alloc for rows and then writes pixels into them, so no row memory is
 * owned here. BMP is parsed by hand; libpng and libjpeg are fed from the stream by adapters, and
 * their fatal errors come back by longjmp to a setjmp here. Reading starts at the current stream
 * position, so a second attempt needs a seek first.
 */
#include "graphics/ImageCodec.h"
#include "graphics/PngRead.h"
#include "core/LittleEndian.h"

#include <setjmp.h>
#include <string.h>

#include <jpeglib.h>
#include <jerror.h>

// ---- streams -------------------------------------------------------------------------------

static size_t fileRead(void* ctx, void* buffer, size_t bytes)
{
    // An item size of 1 makes fread return a byte count, which is what imgReadExact compares.
    return fread(buffer, 1, bytes, static_cast<FILE*>(ctx));
}

static bool fileSeek(void* ctx, long position)
{
    return fseek(static_cast<FILE*>(ctx), position, SEEK_SET) == 0;
}

static long fileTell(void* ctx)
{
    return ftell(static_cast<FILE*>(ctx));
}

// Nothing here closes fp, so it stays the caller's and must remain open while the stream is in
// use.
void imgStreamFromFile(ImgStream* stream, FILE* fp)
{
    stream->ctx = fp;
    stream->read = fileRead;
    stream->seek = fileSeek;
    stream->tell = fileTell;
}

static size_t memRead(void* ctx, void* buffer, size_t bytes)
{
    ImgMemorySource* m = static_cast<ImgMemorySource*>(ctx);
    // This cannot underflow: pos starts at 0, memSeek refuses positions beyond size, and reads are
    // cut to what is left.
    size_t left = m->size - m->pos;
    if (bytes > left)
        bytes = left;
    memcpy(buffer, m->data + m->pos, bytes);
    m->pos += bytes;
    return bytes;
}

static bool memSeek(void* ctx, long position)
{
    ImgMemorySource* m = static_cast<ImgMemorySource*>(ctx);
    // Seeking to size itself is allowed; the next read then yields 0 bytes.
    if (position < 0 || (size_t)position > m->size)
        return false;
    m->pos = (size_t)position;
    return true;
}

static long memTell(void* ctx)
{
    return (long)static_cast<ImgMemorySource*>(ctx)->pos;
}

// The bytes are not copied and the stream keeps a pointer to source, so both data and source must
// outlive the stream.
void imgStreamFromMemory(ImgStream* stream, ImgMemorySource* source, const void* data, size_t size)
{
    source->data = static_cast<const uint8_t*>(data);
    source->size = size;
    source->pos = 0;
    stream->ctx = source;
    stream->read = memRead;
    stream->seek = memSeek;
    stream->tell = memTell;
}

// A short read has still consumed bytes, so after false the stream is not where it was.
bool imgReadExact(ImgStream* stream, void* buffer, size_t bytes)
{
    return stream->read(stream->ctx, buffer, bytes) == bytes;
}

static void clearInfo(ImgInfo* info)
{
    memset(info, 0, sizeof(*info));
}

// Sides from 1 to 16384 pass. An unsigned side too large for a 32-bit long turns negative in the
// callers' cast and fails too.
static bool sideFits(long side)
{
    return side > 0 && side <= IMG_MAX_SIDE;
}

// ---- BMP -----------------------------------------------------------------------------------

// Offsets in BITMAPFILEHEADER (14 bytes) and BITMAPINFOHEADER (40 bytes).
enum {
    BMP_OFF_BITS = 10,
    BMP_INFO_WIDTH = 4,
    BMP_INFO_HEIGHT = 8,
    BMP_INFO_BITCOUNT = 14,
    BMP_INFO_COMPRESSION = 16,
    BMP_BI_RGB = 0,
};

// The header fields the BMP code needs. pixelOffset counts from the first byte of the BMP, not of
// the stream.
struct BmpHeader {
    uint32_t pixelOffset;
    int32_t width;
    int32_t height;
    int32_t bitCount;
};

// Consumes 54 bytes when both headers read. The signature is tested before the second read, so a
// short foreign file with at least 14 bytes gives IMG_ERR_SIGNATURE, not IMG_ERR_READ. h is
// complete only after IMG_OK.
static ImgResult readBmpHeader(ImgStream* s, BmpHeader* h)
{
    uint8_t file[IMG_BMP_FILE_HEADER_SIZE];
    uint8_t info[IMG_BMP_INFO_HEADER_SIZE];
    if (!imgReadExact(s, file, sizeof(file)))
        return IMG_ERR_READ;
    if (file[0] != 'B' || file[1] != 'M')
        return IMG_ERR_SIGNATURE;
    if (!imgReadExact(s, info, sizeof(info)))
        return IMG_ERR_READ;
    h->pixelOffset = leRead32(file + BMP_OFF_BITS);
    h->width = (int32_t)leRead32(info + BMP_INFO_WIDTH);
    h->height = (int32_t)leRead32(info + BMP_INFO_HEIGHT);
    h->bitCount = leRead16(info + BMP_INFO_BITCOUNT);
    uint32_t compression = leRead32(info + BMP_INFO_COMPRESSION);
    // imgDecodeBMP copies row bytes unchanged, so the file must already hold plain BGR or
    // four-byte pixels.
    if ((h->bitCount != 24 && h->bitCount != 32) || compression != BMP_BI_RGB)
        return IMG_ERR_FORMAT;
    // A negative height (top-down file) is not taken; absurd sizes are damage.
    if (!sideFits(h->width) || !sideFits(h->height))
        return IMG_ERR_FORMAT;
    // Pixels cannot start inside the 54 header bytes. A larger offset is accepted, because the
    // decoder seeks to it.
    if (h->pixelOffset < IMG_BMP_FILE_HEADER_SIZE + IMG_BMP_INFO_HEADER_SIZE)
        return IMG_ERR_DATA;
    return IMG_OK;
}

ImgResult imgDecodeBMP(ImgStream* s, ImgAllocRows alloc, void* ctx, ImgInfo* info)
{
    clearInfo(info);
    long start = s->tell(s->ctx);
    if (start < 0)
        return IMG_ERR_SEEK;
    BmpHeader h;
    ImgResult r = readBmpHeader(s, &h);
    if (r != IMG_OK)
        return r;
    // The offset is relative to the BMP's own first byte, so start is added; a BMP may therefore
    // begin in the middle of a stream.
    if ((unsigned long)start + h.pixelOffset > 0x7FFFFFFFul || !s->seek(s->ctx, start + (long)h.pixelOffset))
        return IMG_ERR_SEEK;
    uint8_t** rows = alloc(ctx, h.width, h.height, h.bitCount);
    if (!rows)
        return IMG_ERR_ALLOC;
    size_t dataBytes = (size_t)h.width * (h.bitCount / 8);
    // Rounds up to a multiple of 4 and keeps the difference: width 5 at 24 bits has 15 data bytes,
    // (15 + 3) & ~3 is 16, so 1 pad byte follows. 32-bit rows have none, and the read of 0 bytes
    // then succeeds.
    size_t padBytes = ((dataBytes + 3) & ~(size_t)3) - dataBytes;
    uint8_t pad[4];
    // Rows are stored bottom-up, each padded to 4 bytes; the caller's rows need not hold the pad.
    for (int i = 0; i < h.height; ++i) {
        // On a failure here info is still all zero, though some of the caller's rows may already
        // be written.
        if (!imgReadExact(s, rows[h.height - 1 - i], dataBytes) || !imgReadExact(s, pad, padBytes))
            return IMG_ERR_READ;
    }
    info->width = h.width;
    info->height = h.height;
    info->bitsPerPixel = h.bitCount;
    info->alpha = h.bitCount == 32;
    return IMG_OK;
}

// The pixel data is never visited, so a file cut off right after its headers still gives IMG_OK.
ImgResult imgProbeBMP(ImgStream* s, ImgInfo* info)
{
    clearInfo(info);
    BmpHeader h;
    ImgResult r = readBmpHeader(s, &h);
    if (r != IMG_OK)
        return r;
    info->width = h.width;
    info->height = h.height;
    info->bitsPerPixel = h.bitCount;
    info->alpha = h.bitCount == 32;
    return IMG_OK;
}

// ---- PNG -----------------------------------------------------------------------------------

struct PngReader {
    png_structp png;
    png_infop info;
    ImgStream* stream;
};

// libpng expects all the bytes or no return at all. png_error does not return; it jumps to the
// setjmp in pngDecodeBody or pngProbeBody.
static void pngRead(png_structp png, png_bytep data, png_size_t bytes)
{
    ImgStream* s = static_cast<ImgStream*>(png_get_io_ptr(png));
    if (!imgReadExact(s, data, bytes))
        png_error(png, "read past the end");
}

// Consumes the 8 signature bytes before any libpng structure exists, so a foreign file is turned
// away without set-up or clean-up.
static ImgResult pngCheckSignature(ImgStream* s)
{
    uint8_t sig[IMG_PNG_SIGNATURE_SIZE];
    if (!imgReadExact(s, sig, sizeof(sig)))
        return IMG_ERR_READ;
    if (png_sig_cmp(sig, 0, sizeof(sig)) != 0)
        return IMG_ERR_SIGNATURE;
    return IMG_OK;
}

// After false nothing is left to free, so callers use pngEnd only after true.
static bool pngBegin(PngReader* r, ImgStream* s)
{
    r->stream = s;
    r->info = nullptr;
    r->png = imgPngCreateRead(IMG_MAX_SIDE);
    if (!r->png)
        return false;
    r->info = png_create_info_struct(r->png);
    if (!r->info) {
        png_destroy_read_struct(&r->png, nullptr, nullptr);
        return false;
    }
    png_set_read_fn(r->png, s, pngRead);
    // The signature was read (and checked) already.
    png_set_sig_bytes(r->png, IMG_PNG_SIGNATURE_SIZE);
    return true;
}

static void pngEnd(PngReader* r)
{
    png_destroy_read_struct(&r->png, &r->info, nullptr);
}

// The header fields; IMG_ERR_FORMAT for a kind the game does not take.
static ImgResult pngReadHeader(PngReader* r, ImgInfo* info)
{
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_read_info(r->png, r->info);
    png_get_IHDR(r->png, r->info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // Depth and colour type are stored before the checks so that a refused picture can still be
    // described. The size is stored last, once all checks have passed.
    info->bitDepth = bitDepth;
    info->colorType = colorType;
    // pngDecodeBody sets up no expansion of palettes, grey or 16-bit samples, so those kinds must
    // stop here.
    if (bitDepth != 8 || (colorType != IMG_PNG_RGB && colorType != IMG_PNG_RGBA))
        return IMG_ERR_FORMAT;
    if (!sideFits((long)width) || !sideFits((long)height))
        return IMG_ERR_DATA;
    info->width = (int32_t)width;
    info->height = (int32_t)height;
    info->alpha = colorType == IMG_PNG_RGBA;
    info->bitsPerPixel = info->alpha ? 32 : 24;
    return IMG_OK;
}

// The part that libpng may leave by longjmp; it has no locals that live across the jump.
static ImgResult pngDecodeBody(PngReader* r, ImgAllocRows alloc, void* ctx, ImgInfo* info)
{
    // The jump target must be set before the first read through libpng, and the function that
    // called setjmp must still be running when the jump comes. That is why this is not done in
    // pngBegin.
    if (setjmp(png_jmpbuf(r->png)))
        return IMG_ERR_DATA;
    ImgResult res = pngReadHeader(r, info);
    if (res != IMG_OK)
        return res;
    // These settings must come before png_read_update_info, which fixes the output row layout. The
    // first gives B, G, R order; the second lets png_read_image run all passes of an interlaced
    // file into the same rows.
    png_set_bgr(r->png);
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    uint8_t** rows = alloc(ctx, info->width, info->height, info->bitsPerPixel);
    if (!rows)
        return IMG_ERR_ALLOC;
    png_read_image(r->png, rows);
    return IMG_OK;
}

static ImgResult pngProbeBody(PngReader* r, ImgInfo* info)
{
    if (setjmp(png_jmpbuf(r->png)))
        return IMG_ERR_DATA;
    return pngReadHeader(r, info);
}

ImgResult imgDecodePNG(ImgStream* s, ImgAllocRows alloc, void* ctx, ImgInfo* info)
{
    clearInfo(info);
    ImgResult res = pngCheckSignature(s);
    if (res != IMG_OK)
        return res;
    PngReader r;
    if (!pngBegin(&r, s))
        return IMG_ERR_LIBRARY;
    // The body returns normally even after a jump, so pngEnd runs on success and failure alike.
    res = pngDecodeBody(&r, alloc, ctx, info);
    pngEnd(&r);
    // Damage found in the pixel data comes after the size was stored, so info is wiped but for the
    // two header fields. IMG_ERR_FORMAT needs no wipe, since pngReadHeader returns it before
    // storing a size.
    if (res != IMG_OK && res != IMG_ERR_FORMAT) {
        int depth = info->bitDepth, type = info->colorType;
        clearInfo(info);
        info->bitDepth = depth;
        info->colorType = type;
    }
    return res;
}

ImgResult imgProbePNG(ImgStream* s, ImgInfo* info)
{
    clearInfo(info);
    ImgResult res = pngCheckSignature(s);
    if (res != IMG_OK)
        return res;
    PngReader r;
    if (!pngBegin(&r, s))
        return IMG_ERR_LIBRARY;
    res = pngProbeBody(&r, info);
    pngEnd(&r);
    return res;
}

// ---- JPEG ----------------------------------------------------------------------------------

enum { JPEG_INPUT_BUFFER = 4096 };

// The jump buffer sits directly after the library's error manager, which is all the library sees.
struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// pub must stay the first member: the callbacks get cinfo->src and cast it back to JpegSource.
struct JpegSource {
    jpeg_source_mgr pub;
    ImgStream* stream;
    JOCTET buffer[JPEG_INPUT_BUFFER];
};

// Everything one JPEG needs, held together on the stack of the entry function. cinfo stores the
// addresses of err and src, so a filled decoder must not be copied or moved.
struct JpegDecoder {
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegSource src;
    // What imgDecodeJPEG returns after a jump.
    ImgResult failure;
};

// libjpeg requires that this never returns. The cast works because pub is the first member of
// JpegError, and the jump lands in imgDecodeJPEG or imgProbeJPEG.
static void jpegErrorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Replaces the library's default, which prints to stderr.
static void jpegOutputMessage(j_common_ptr)
{
}

// Nothing to prepare: jpegSetup leaves the buffer empty, so the first request for data goes to
// jpegFillInput.
static void jpegInitSource(j_decompress_ptr)
{
}

// A stream that ends before the picture does is damaged: it fails rather than decoding grey.
static boolean jpegFillInput(j_decompress_ptr cinfo)
{
    JpegSource* src = reinterpret_cast<JpegSource*>(cinfo->src);
    size_t n = src->stream->read(src->stream->ctx, src->buffer, sizeof(src->buffer));
    // ERREXIT leaves through jpegErrorExit, so the lines below run with at least 1 byte. A partly
    // filled buffer is fine, as bytes_in_buffer carries the real count.
    if (n == 0)
        ERREXIT(cinfo, JERR_INPUT_EOF);
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    return TRUE;
}

// Skips by draining and refilling the buffer, without seeking. With 1000 bytes buffered, a skip of
// 5000 drops them, refills, and steps over 4000 of the next 4096, leaving 96. A count of zero or
// less does nothing.
static void jpegSkipInput(j_decompress_ptr cinfo, long bytes)
{
    JpegSource* src = reinterpret_cast<JpegSource*>(cinfo->src);
    while (bytes > (long)src->pub.bytes_in_buffer) {
        bytes -= (long)src->pub.bytes_in_buffer;
        jpegFillInput(cinfo);
    }
    if (bytes > 0) {
        src->pub.next_input_byte += bytes;
        src->pub.bytes_in_buffer -= (size_t)bytes;
    }
}

// There is nothing to free. Input is taken in blocks, so the stream may end up past the last byte
// of the picture.
static void jpegTermSource(j_decompress_ptr)
{
}

static void jpegSetup(JpegDecoder* d, ImgStream* s)
{
    // With cinfo zeroed, jpeg_destroy_decompress finds no memory manager and does nothing if
    // creation itself fails.
    memset(&d->cinfo, 0, sizeof(d->cinfo));
    d->cinfo.err = jpeg_std_error(&d->err.pub);
    d->err.pub.error_exit = jpegErrorExit;
    d->err.pub.output_message = jpegOutputMessage;
    d->src.stream = s;
    d->src.pub.init_source = jpegInitSource;
    d->src.pub.fill_input_buffer = jpegFillInput;
    d->src.pub.skip_input_data = jpegSkipInput;
    d->src.pub.resync_to_restart = jpeg_resync_to_restart;
    d->src.pub.term_source = jpegTermSource;
    d->src.pub.bytes_in_buffer = 0;
    d->src.pub.next_input_byte = nullptr;
    d->failure = IMG_ERR_DATA;
}

static void jpegAttach(JpegDecoder* d)
{
    // Creation clears cinfo apart from a few fields such as err, so src has to be set after it. It
    // can also fail by jumping, so setjmp must come before this call.
    jpeg_create_decompress(&d->cinfo);
    d->cinfo.src = &d->src.pub;
}

// Product of two 0 to 255 fractions, rounded to nearest: 128 and 128 give (16384 + 127) / 255 =
// 64, and 255 and 255 give 255.
static uint8_t mulDiv255(unsigned a, unsigned b)
{
    return (uint8_t)((a * b + 127) / 255);
}

// CMYK (Adobe files store it inverted) to BGR.
static void cmykRowToBgr(const JSAMPLE* in, uint8_t* out, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        unsigned c = in[0], m = in[1], y = in[2], k = in[3];
        // From here on 255 means no ink, so multiplying by k darkens. Plain c 0, m 255, y 255, k 0
        // becomes 255, 0, 0, 255 and comes out as B 0, G 0, R 255: red.
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[0] = mulDiv255(y, k);
        out[1] = mulDiv255(m, k);
        out[2] = mulDiv255(c, k);
    }
}

#ifndef JCS_EXTENSIONS
// Needed where libjpeg has no BGR output: the rows then arrive as RGB and are turned round in
// place.
static void swapRedBlue(uint8_t* row, int width)
{
    for (int x = 0; x < width; ++x, row += 3) {
        uint8_t t = row[0];
        row[0] = row[2];
        row[2] = t;
    }
}
#endif

// Chooses the output colour space; false when the file's colours are not taken.
static bool jpegChooseOutput(jpeg_decompress_struct* cinfo, int flags, bool* cmyk)
{
    *cmyk = false;
    // Without the flag three components are required. With it, grey is left to the library to
    // expand, while CMYK and YCCK both come out as CMYK for cmykRowToBgr, as libjpeg does not
    // convert them to RGB.
    if (flags & IMG_JPEG_ANY_COLOUR) {
        if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) {
            cinfo->out_color_space = JCS_CMYK;
            *cmyk = true;
            return true;
        }
    } else if (cinfo->num_components != 3) {
        return false;
    }
#ifdef JCS_EXTENSIONS
    cinfo->out_color_space = JCS_EXT_BGR;
#else
    cinfo->out_color_space = JCS_RGB;
#endif
    return true;
}

static ImgResult jpegDecodeBody(JpegDecoder* d, ImgAllocRows alloc, void* ctx, ImgInfo* info, int flags)
{
    jpeg_decompress_struct* cinfo = &d->cinfo;
    jpeg_read_header(cinfo, TRUE);
    // Stored before any refusal, so that imgDecodeJPEG can keep it when it clears the rest.
    info->components = cinfo->num_components;
    bool cmyk = false;
    if (!jpegChooseOutput(cinfo, flags, &cmyk) || !sideFits((long)cinfo->image_width) ||
        !sideFits((long)cinfo->image_height)) {
        return IMG_ERR_FORMAT;
    }
    // The caller sees the size, and libjpeg gets its memory bound, before the library builds its
    // buffers: a progressive file keeps the whole image's coefficients, whatever its length.
    jpeg_calc_output_dimensions(cinfo);
    int width = (int)cinfo->output_width;
    int height = (int)cinfo->output_height;
    // The row code relies on this count: 3 bytes a pixel go straight into the caller's row, 4 go
    // through line.
    if (cinfo->output_components != (cmyk ? 4 : 3))
        return IMG_ERR_FORMAT;
    d->failure = IMG_ERR_ALLOC;
    uint8_t** rows = alloc(ctx, width, height, 24);
    if (!rows)
        return IMG_ERR_ALLOC;
    d->failure = IMG_ERR_DATA;
    cinfo->mem->max_memory_to_use = IMG_JPEG_MAX_MEMORY;
    jpeg_start_decompress(cinfo);
    // CMYK needs 4 bytes a pixel but the caller's row promises 3, so it is read here first. The
    // library owns this row and frees it with the decoder.
    JSAMPARRAY line = nullptr;
    if (cmyk)
        line = (*cinfo->mem->alloc_sarray)((j_common_ptr)cinfo, JPOOL_IMAGE, (JDIMENSION)width * 4, 1);
    bool inverted = cinfo->saw_Adobe_marker;
    while ((int)cinfo->output_scanline < height) {
        // The row must be picked before the read, because jpeg_read_scanlines advances
        // output_scanline.
        uint8_t* row = rows[cinfo->output_scanline];
        if (cmyk) {
            jpeg_read_scanlines(cinfo, line, 1);
            cmykRowToBgr(line[0], row, width, inverted);
        } else {
            JSAMPROW target = row;
            jpeg_read_scanlines(cinfo, &target, 1);
#ifndef JCS_EXTENSIONS
            swapRedBlue(row, width);
#endif
        }
    }
    jpeg_finish_decompress(cinfo);
    info->width = width;
    info->height = height;
    info->bitsPerPixel = 24;
    info->alpha = 0;
    return IMG_OK;
}

ImgResult imgDecodeJPEG(ImgStream* s, ImgAllocRows alloc, void* ctx, ImgInfo* info, int flags)
{
    clearInfo(info);
    JpegDecoder d;
    jpegSetup(&d, s);
    if (setjmp(d.err.jump)) {
        // The library jumped back: destroy once, here, and nowhere else.
        jpeg_destroy_decompress(&d.cinfo);
        int components = info->components;
        clearInfo(info);
        info->components = components;
        return d.failure;
    }
    jpegAttach(&d);
    ImgResult res = jpegDecodeBody(&d, alloc, ctx, info, flags);
    jpeg_destroy_decompress(&d.cinfo);
    if (res != IMG_OK) {
        // The component count survives the wipe so that the caller can say why the file was
        // refused.
        int components = info->components;
        clearInfo(info);
        info->components = components;
    }
    return res;
}

// Reports the stored size without choosing an output colour space, so grey and CMYK files pass.
// Unlike the decoder, a failure clears the component count as well.
ImgResult imgProbeJPEG(ImgStream* s, ImgInfo* info)
{
    clearInfo(info);
    JpegDecoder d;
    jpegSetup(&d, s);
    if (setjmp(d.err.jump)) {
        jpeg_destroy_decompress(&d.cinfo);
        clearInfo(info);
        return IMG_ERR_DATA;
    }
    jpegAttach(&d);
    jpeg_read_header(&d.cinfo, TRUE);
    ImgResult res = IMG_OK;
    if (!sideFits((long)d.cinfo.image_width) || !sideFits((long)d.cinfo.image_height))
        res = IMG_ERR_FORMAT;
    info->width = (int32_t)d.cinfo.image_width;
    info->height = (int32_t)d.cinfo.image_height;
    info->components = d.cinfo.num_components;
    info->bitsPerPixel = 24;
    info->alpha = 0;
    jpeg_destroy_decompress(&d.cinfo);
    if (res != IMG_OK)
        clearInfo(info);
    return res;
}
