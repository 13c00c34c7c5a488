// Decoders and header probes for the game's picture formats: BMP (24/32-bit BI_RGB, bottom-up),
// PNG (8-bit RGB/RGBA, through libpng) and JPEG (through libjpeg). They read through a small
// stream interface (a stdio file, or bytes in memory) and write straight into rows handed out by
// the caller, so the 2D loader decodes into its DIB section and the 3D loader into a plain buffer.
// No platform call; both build trees. The callers own seeking back between attempts and the logs.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

// A readable, seekable byte source. Positions are absolute within the source.
struct ImgStream {
    void* ctx;
    size_t (*read)(void* ctx, void* buffer, size_t bytes);   // bytes actually read
    bool (*seek)(void* ctx, long position);
    long (*tell)(void* ctx);
};

struct ImgMemorySource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void imgStreamFromFile(ImgStream* stream, FILE* fp);
void imgStreamFromMemory(ImgStream* stream, ImgMemorySource* source, const void* data, size_t size);

// Reads exactly bytes, or fails.
bool imgReadExact(ImgStream* stream, void* buffer, size_t bytes);

enum ImgResult {
    IMG_OK = 0,
    IMG_ERR_READ,        // the stream ended early
    IMG_ERR_SIGNATURE,   // not this format
    IMG_ERR_SEEK,
    IMG_ERR_LIBRARY,     // the library's structures could not be made
    IMG_ERR_FORMAT,      // this format, but a kind the game does not take
    IMG_ERR_ALLOC,       // the caller could not supply rows
    IMG_ERR_DATA,        // damaged data
};

struct ImgInfo {
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;   // of the decoded rows: 24 (BGR) or 32 (BGRA)
    int32_t alpha;          // 1 when the picture has its own alpha channel
    int32_t bitDepth;       // PNG header fields, for the loader's message
    int32_t colorType;
    int32_t components;     // JPEG components in the file
};

// Hands out height row pointers, top to bottom, each at least width * bpp / 8 bytes; null fails
// the decode. The rows stay the caller's.
typedef uint8_t** (*ImgAllocRows)(void* ctx, int width, int height, int bitsPerPixel);

enum {
    IMG_MAX_SIDE = 16384,          // larger headers are damaged data, not pictures of this game
    IMG_PNG_SIGNATURE_SIZE = 8,
    IMG_BMP_FILE_HEADER_SIZE = 14,
    IMG_BMP_INFO_HEADER_SIZE = 40,
    IMG_PNG_RGB = 2,
    IMG_PNG_RGBA = 6,
    // libjpeg's own buffers for one picture; a progressive 4096x4096 file needs about 100 MB.
    IMG_JPEG_MAX_MEMORY = 128 << 20,
};

// JPEG decoding flags.
enum {
    IMG_JPEG_RGB_ONLY = 0,     // three components only (the 2D loader)
    IMG_JPEG_ANY_COLOUR = 1,   // grey and CMYK become BGR too (the 3D loader)
};

// Decoders: on IMG_OK info holds size, depth and alpha and the rows are filled (BGR or BGRA).
// The rows are asked for once the header is read, before the pixel data is decoded.
// The stream is left wherever the decoder stopped.
ImgResult imgDecodeBMP(ImgStream* stream, ImgAllocRows alloc, void* ctx, ImgInfo* info);
ImgResult imgDecodePNG(ImgStream* stream, ImgAllocRows alloc, void* ctx, ImgInfo* info);
ImgResult imgDecodeJPEG(ImgStream* stream, ImgAllocRows alloc, void* ctx, ImgInfo* info, int flags);

// Probes: size and alpha from the headers only. PNG takes only 8-bit RGB/RGBA; any JPEG whose
// header reads is taken.
ImgResult imgProbeBMP(ImgStream* stream, ImgInfo* info);
ImgResult imgProbePNG(ImgStream* stream, ImgInfo* info);
ImgResult imgProbeJPEG(ImgStream* stream, ImgInfo* info);
