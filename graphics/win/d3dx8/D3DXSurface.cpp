/*
 * Puts pictures and surface rectangles into 32-bit Direct3D surfaces by locking them and copying
 * rows on the CPU. The memory and file loaders differ only in the stream they set up; both
 * continue in loadFromStream, which decodes the whole picture into plain memory, writes it to the
 * surface and frees it. The surface-to-surface copy has its own loop but uses the same rectangle,
 * format and parameter checks. Each refusal or failure is reported as D3DERR_INVALIDCALL, so a
 * caller can't tell a bad file from a bad rectangle.
 */
#include "graphics/win/d3dx8/D3DXSurface.h"

#include <stdlib.h>
#include <string.h>

#include "graphics/ImageCodec.h"

namespace {

// A decoded picture in plain memory: 24-bit BGR or 32-bit BGRA rows.
struct Picture {
    uint8_t* pixels;
    uint8_t** rows;
    int width;
    int height;
    int bytesPerPixel;
};

// The decoders call this for their output buffer, with pic as ctx. It frees what an earlier
// attempt left, so pic must be zeroed before the first call. Null tells the decoder that memory
// ran out; whichever block was obtained stays in pic for freePicture.
uint8_t** allocPicture(void* ctx, int width, int height, int bitsPerPixel)
{
    Picture* pic = static_cast<Picture*>(ctx);
    free(pic->pixels);
    free(pic->rows);
    pic->bytesPerPixel = bitsPerPixel / 8;
    // Rows are rounded up to 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3) & ~3 gives
    // 16.
    size_t rowBytes = ((size_t)width * pic->bytesPerPixel + 3) & ~(size_t)3;
    pic->pixels = static_cast<uint8_t*>(malloc(rowBytes * (size_t)height));
    pic->rows = static_cast<uint8_t**>(malloc(sizeof(uint8_t*) * (size_t)height));
    if (!pic->pixels || !pic->rows)
        return nullptr;
    for (int y = 0; y < height; ++y)
        pic->rows[y] = pic->pixels + rowBytes * (size_t)y;
    pic->width = width;
    pic->height = height;
    return pic->rows;
}

void freePicture(Picture* pic)
{
    free(pic->pixels);
    free(pic->rows);
    // The cleared pointers make a second call harmless.
    memset(pic, 0, sizeof(*pic));
}

// Every format the image probe accepts; each attempt starts at the same place.
bool decodePicture(ImgStream* s, Picture* pic)
{
    // The caller's Picture is uninitialised, and allocPicture would otherwise free garbage
    // pointers.
    memset(pic, 0, sizeof(*pic));
    long start = s->tell(s->ctx);
    ImgInfo info;
    if (imgDecodeBMP(s, allocPicture, pic, &info) == IMG_OK)
        return true;
    if (s->seek(s->ctx, start) && imgDecodePNG(s, allocPicture, pic, &info) == IMG_OK)
        return true;
    if (s->seek(s->ctx, start) &&
        imgDecodeJPEG(s, allocPicture, pic, &info, IMG_JPEG_ANY_COLOUR) == IMG_OK)
        return true;
    // A decoder can fail after it has been given its buffers, so they are freed here; on failure
    // the caller has nothing to release.
    freePicture(pic);
    return false;
}

bool is32BitFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// The rectangle of a surface to lock: the given one, or the whole surface.
bool surfaceRect(IDirect3DSurface8* surface, const RECT* rect, RECT* out, D3DFORMAT* format)
{
    D3DSURFACE_DESC desc;
    if (surface->GetDesc(&desc) != D3D_OK)
        return false;
    *format = desc.Format;
    if (rect) {
        // Right and bottom are exclusive, so they may equal the surface size. Empty and inverted
        // rectangles are refused, which keeps the width and height computed from the result above
        // zero.
        if (rect->left < 0 || rect->top < 0 || rect->right > (LONG)desc.Width ||
            rect->bottom > (LONG)desc.Height || rect->left >= rect->right || rect->top >= rect->bottom)
            return false;
        *out = *rect;
    } else {
        SetRect(out, 0, 0, (int)desc.Width, (int)desc.Height);
    }
    return true;
}

bool checkCommon(const PALETTEENTRY* palette, D3DCOLOR colorKey, DWORD filter)
{
    // No palettes and no colour key here; any filter is a 1:1 copy (nothing is scaled).
    (void)filter;
    // Callers treat false as an invalid call, so an unsupported request fails instead of being
    // quietly ignored.
    return palette == nullptr && colorKey == 0;
}

// Writes the picture's srcRect 1:1 at the top-left of destRect; the rest of destRect becomes 0.
HRESULT writePicture(IDirect3DSurface8* dest, const RECT* destRect, const Picture& pic,
                     const RECT* srcRect)
{
    RECT dr, sr = {0, 0, pic.width, pic.height};
    D3DFORMAT format;
    if (!surfaceRect(dest, destRect, &dr, &format) || !is32BitFormat(format))
        return D3DERR_INVALIDCALL;
    if (srcRect) {
        if (srcRect->left < 0 || srcRect->top < 0 || srcRect->right > pic.width ||
            srcRect->bottom > pic.height || srcRect->left >= srcRect->right ||
            srcRect->top >= srcRect->bottom)
            return D3DERR_INVALIDCALL;
        sr = *srcRect;
    }
    D3DLOCKED_RECT locked;
    // The rectangles and the format are checked before the lock, and nothing after it can fail, so
    // the single UnlockRect at the end is enough.
    if (dest->LockRect(&locked, &dr, 0) != D3D_OK)
        return D3DERR_INVALIDCALL;
    int w = dr.right - dr.left, h = dr.bottom - dr.top;
    // The copied area is the smaller of source and destination. A 40-pixel source in a 64-pixel
    // destination gives cw = 40, and columns 40 to 63 are zeroed; a 100-pixel source gives cw = 64
    // and is cut off at the right.
    int cw = sr.right - sr.left < w ? sr.right - sr.left : w;
    int ch = sr.bottom - sr.top < h ? sr.bottom - sr.top : h;
    for (int y = 0; y < h; ++y) {
        // pBits already points at the top-left of the locked rectangle, so y counts from 0, not
        // from dr.top. Pitch is the byte step between surface rows and can exceed the width times
        // 4.
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + (size_t)y * locked.Pitch);
        int x = 0;
        if (y < ch) {
            const uint8_t* in = pic.rows[sr.top + y] + (size_t)sr.left * pic.bytesPerPixel;
            if (pic.bytesPerPixel == 4) {
                memcpy(out, in, (size_t)cw * 4);   // BGRA bytes are A8R8G8B8 in memory
                x = cw;
            } else {
                // 24-bit pictures have no alpha, so they become opaque: the bytes 10 20 30 (hex,
                // in B, G, R order) give 0xFF302010.
                for (; x < cw; ++x, in += 3)
                    out[x] = 0xFF000000u | (uint32_t)in[2] << 16 | (uint32_t)in[1] << 8 | in[0];
            }
        }
        // x goes on from where the copy stopped; in rows below the picture it is still 0, so the
        // whole row is cleared.
        for (; x < w; ++x)
            out[x] = 0;
    }
    dest->UnlockRect();
    return D3D_OK;
}

HRESULT loadFromStream(IDirect3DSurface8* dest, const PALETTEENTRY* destPalette, const RECT* destRect,
                       ImgStream* s, const RECT* srcRect, DWORD filter, D3DCOLOR colorKey, void* srcInfo)
{
    // No picture information is ever filled in, so a request for it is refused before any decoding
    // is done.
    if (!dest || srcInfo || !checkCommon(destPalette, colorKey, filter))
        return D3DERR_INVALIDCALL;
    Picture pic;
    if (!decodePicture(s, &pic))
        return D3DERR_INVALIDCALL;
    HRESULT hr = writePicture(dest, destRect, pic, srcRect);
    freePicture(&pic);
    return hr;
}

} // namespace

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface8* dest, const PALETTEENTRY* destPalette,
                                        const RECT* destRect, const void* data, UINT size,
                                        const RECT* srcRect, DWORD filter, D3DCOLOR colorKey,
                                        void* srcInfo)
{
    if (!data || size == 0)
        return D3DERR_INVALIDCALL;
    // The source is a local beside the stream, so it lasts until loadFromStream has finished
    // reading.
    ImgMemorySource source;
    ImgStream s;
    imgStreamFromMemory(&s, &source, data, size);
    return loadFromStream(dest, destPalette, destRect, &s, srcRect, filter, colorKey, srcInfo);
}

HRESULT D3DXLoadSurfaceFromFileA(IDirect3DSurface8* dest, const PALETTEENTRY* destPalette,
                                 const RECT* destRect, const char* path, const RECT* srcRect,
                                 DWORD filter, D3DCOLOR colorKey, void* srcInfo)
{
    // A null path is handled like a file that can't be opened.
    FILE* fp = path ? fopen(path, "rb") : nullptr;
    if (!fp)
        return D3DERR_INVALIDCALL;
    ImgStream s;
    imgStreamFromFile(&s, fp);
    HRESULT hr = loadFromStream(dest, destPalette, destRect, &s, srcRect, filter, colorKey, srcInfo);
    // loadFromStream does not close the file, so it is closed here whether the load worked or not.
    fclose(fp);
    return hr;
}

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* dest, const PALETTEENTRY* destPalette,
                                   const RECT* destRect, IDirect3DSurface8* src,
                                   const PALETTEENTRY* srcPalette, const RECT* srcRect,
                                   DWORD filter, D3DCOLOR colorKey)
{
    // Copying a surface onto itself is refused, since it would need two locks on one surface at
    // the same time.
    if (!dest || !src || dest == src || srcPalette || !checkCommon(destPalette, colorKey, filter))
        return D3DERR_INVALIDCALL;
    RECT dr, sr;
    D3DFORMAT destFormat, srcFormat;
    if (!surfaceRect(dest, destRect, &dr, &destFormat) || !surfaceRect(src, srcRect, &sr, &srcFormat) ||
        !is32BitFormat(destFormat) || !is32BitFormat(srcFormat))
        return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT in, out;
    if (src->LockRect(&in, &sr, D3DLOCK_READONLY) != D3D_OK)
        return D3DERR_INVALIDCALL;
    if (dest->LockRect(&out, &dr, 0) != D3D_OK) {
        // The source is already locked at this point and must be released before leaving.
        src->UnlockRect();
        return D3DERR_INVALIDCALL;
    }
    int w = dr.right - dr.left, h = dr.bottom - dr.top;
    int cw = sr.right - sr.left < w ? sr.right - sr.left : w;
    int ch = sr.bottom - sr.top < h ? sr.bottom - sr.top : h;
    // X8R8G8B8 into A8R8G8B8 becomes opaque; the other way the alpha byte is kept as it is.
    bool opaque = srcFormat == D3DFMT_X8R8G8B8 && destFormat == D3DFMT_A8R8G8B8;
    for (int y = 0; y < h; ++y) {
        uint32_t* o = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out.pBits) + (size_t)y * out.Pitch);
        int x = 0;
        if (y < ch) {
            const uint32_t* i = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(in.pBits) + (size_t)y * in.Pitch);
            if (opaque) {
                // Only copied pixels get the alpha byte: 0x00123456 becomes 0xFF123456, while the
                // uncovered part below is still written as 0 and stays transparent.
                for (; x < cw; ++x)
                    o[x] = i[x] | 0xFF000000u;
            } else {
                memcpy(o, i, (size_t)cw * 4);
                x = cw;
            }
        }
        for (; x < w; ++x)
            o[x] = 0;
    }
    dest->UnlockRect();
    src->UnlockRect();
    return D3D_OK;
}
