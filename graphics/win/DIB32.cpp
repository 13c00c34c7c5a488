/*
 * Holds a picture as 32-bit pixels that GDI can draw into through m_hDC and that code can write
 * directly through m_ppRows. Load decodes a file, creates a section of the picture's size, lets
 * the loader draw into it and then settles the alpha bytes. Lock hands out a pixel address and
 * sets a flag; Fill and SetAlpha write without consulting that flag.
 */
#include "graphics/win/DIB32.h"

#include "graphics/win/GraphicLoader.h"
#include "graphics/win/PictureFile.h"
#include "core/Log.h"

CDIB32::CDIB32() : m_bLocked(0) {}

CDIB32::~CDIB32()
{
    Release();
}

bool CDIB32::Create(int width, int height)
{
    Release();
    // The old pixels are already gone here, so a failure does not bring the previous picture back.
    return CreateDIB(width, height, 32);
}

void CDIB32::Release()
{
    CDIB::Release();
    m_bAlpha = 0;
    m_bLocked = 0;
}

bool CDIB32::SetAlpha(uint8_t alpha)
{
    if (!m_pBits)
        return false;
    // The OR can set alpha bits but not clear them: 0x80 over a pixel alpha of 0x40 gives 0xC0.
    // Only 255 leaves the same alpha in every pixel whatever it held before.
    uint32_t bits = (uint32_t)alpha << 24;
    for (int y = 0; y < m_rcBounds.bottom; ++y) {
        uint32_t* p = reinterpret_cast<uint32_t*>(m_ppRows[y]);
        for (int x = 0; x < m_rcBounds.right; ++x)
            p[x] |= bits;
    }
    return true;
}

bool CDIB32::Fill(uint32_t value, RECT* rect)
{
    if (!m_pBits)
        return false;
    int width = m_rcBounds.right;
    int height = m_rcBounds.bottom;
    RECT all = {0, 0, width, height};
    if (rect) {
        if (rect->left < 0)
            rect->left = 0;
        if (rect->top < 0)
            rect->top = 0;
        if (rect->right > width)
            rect->right = width;
        if (rect->bottom > height)
            rect->bottom = height;
    } else {
        rect = &all;
    }
    // Signed counts: an empty or inverted rectangle writes nothing.
    int columns = rect->right - rect->left;
    // On an 800x600 surface {-10, 590, 50, 620} has become {0, 590, 50, 600}: 50 columns by 10
    // rows. A rectangle starting at x = 900 gives a negative column count, and the loop test then
    // keeps m_ppRows from being indexed.
    int rows = rect->bottom - rect->top;
    for (int y = 0; y < rows && columns > 0; ++y) {
        uint32_t* p = reinterpret_cast<uint32_t*>(m_ppRows[rect->top + y]) + rect->left;
        for (int x = 0; x < columns; ++x)
            p[x] = value;
    }
    return true;
}

void CDIB32::GetSize(int* width, int* height)
{
    bool has = m_pBits != nullptr;
    if (width)
        *width = has ? m_rcBounds.right : 0;
    if (height)
        *height = has ? m_rcBounds.bottom : 0;
}

bool CDIB32::Lock(const RECT* rect, void** pixels, int* pitch)
{
    if (!m_pBits || m_bLocked)
        return false;
    uint8_t* p = m_pBits;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > m_rcBounds.right ||
            rect->bottom > m_rcBounds.bottom)
            return false;
        // With a pitch of 3200, top 2 and left 10 give the byte offset 2 * 3200 + 4 * 10 = 6440.
        p = m_pBits + (size_t)rect->top * m_nPitch + 4 * (size_t)rect->left;
    }
    if (pixels)
        *pixels = p;
    if (pitch)
        *pitch = m_nPitch;
    m_bLocked = 1;
    return true;
}

bool CDIB32::Unlock()
{
    m_bLocked = 0;
    return true;
}

bool CDIB32::Load(CArcFile* archive, const char* name)
{
    if (!name)
        return false;
    Release();
    PictureStream ps;
    PictureNameResult named = picOpen(archive, name, &ps);
    if (named != PICNAME_OK) {
        ErrorLog("CDIB32::Load失敗。不正なファイル名。%s\n", name);
        return false;
    }
    if (!ps.fp)
        return false;   // exists nowhere: the caller decides what to report
    CGraphicLoader loader;
    if (!loader.Load(ps.fp)) {
        ErrorLog("CDIB32::Load失敗。画像がロード出来ない。%s\n", ps.path);
        picClose(&ps);
        return false;
    }
    picClose(&ps);
    int width = 0, height = 0;
    loader.GetSize(&width, &height);
    if (!Create(width, height)) {
        ErrorLog("CDIB32::Load失敗。サーフェスが作成出来ない。%s(%d,%d)\n", ps.path, width, height);
        return false;
    }
    if (!loader.Draw(m_hDC)) {
        ErrorLog("CDIB32::Load失敗。サーフェスに転送できない。%s\n", ps.path);
        Release();
        return false;
    }
    GdiFlush();   // the copy must have landed before the pixels are touched directly
    m_bAlpha = loader.m_bAlpha;
    // GDI drawing does not maintain the alpha byte, so a picture without alpha is made opaque
    // explicitly.
    if (!m_bAlpha)
        SetAlpha(255);
    m_name = name;
    return true;
}
