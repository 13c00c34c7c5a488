/*
 * Creates and frees a DIB section together with the device context it is selected into and a table
 * of row pointers. CreateDIB builds these in order and calls Release when a later step fails, so
 * Release has to cope with a half-built holder.
 */
#include "graphics/win/DIB.h"

#include <stdlib.h>
#include <string.h>

CDIB::CDIB()
    : m_hBitmap(nullptr), m_hDC(nullptr), m_pBits(nullptr), m_ppRows(nullptr), m_nPitch(0),
      m_hOldBitmap(nullptr)
{
    SetRectEmpty(&m_rcBounds);
}

CDIB::~CDIB()
{
    Release();
}

bool CDIB::CreateDIB(int width, int height, int bitsPerPixel)
{
    if (width <= 0 || height <= 0)
        return false;
    Release();
    BITMAPINFOHEADER header;
    memset(&header, 0, sizeof(header));
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = -height;   // top-down
    header.biPlanes = 1;
    header.biBitCount = (WORD)bitsPerPixel;
    header.biCompression = BI_RGB;
    void* bits = nullptr;
    m_hBitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                 &bits, nullptr, 0);
    if (!m_hBitmap)
        return false;
    // This memory belongs to the bitmap: it is never freed separately, and m_pBits and the row
    // pointers die with m_hBitmap.
    m_pBits = static_cast<uint8_t*>(bits);
    m_hDC = CreateCompatibleDC(nullptr);
    BITMAP bm;
    if (!m_hDC || !GetObjectA(m_hBitmap, sizeof(bm), &bm)) {
        Release();
        return false;
    }
    m_hOldBitmap = SelectObject(m_hDC, m_hBitmap);
    SetRect(&m_rcBounds, 0, 0, bm.bmWidth, bm.bmHeight);
    // A 24-bit row 5 pixels wide has 15 bytes of pixels and a pitch of 16.
    m_nPitch = (bm.bmWidthBytes + 3) & ~3;
    m_ppRows = static_cast<uint8_t**>(malloc(sizeof(uint8_t*) * (size_t)bm.bmHeight));
    if (!m_ppRows) {
        Release();
        return false;
    }
    for (int i = 0; i < bm.bmHeight; ++i)
        m_ppRows[i] = m_pBits + (size_t)i * m_nPitch;
    return true;
}

void CDIB::Release()
{
    if (m_hDC) {
        // GDI does not delete a bitmap that is still selected into a device context, so the old
        // one goes back first.
        if (m_hOldBitmap)
            SelectObject(m_hDC, m_hOldBitmap);
        DeleteDC(m_hDC);
    }
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
    free(m_ppRows);
    // Cleared fields make a second Release harmless, as when the destructor follows an explicit
    // call.
    m_hDC = nullptr;
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
    m_pBits = nullptr;
    m_ppRows = nullptr;
    m_nPitch = 0;
    SetRectEmpty(&m_rcBounds);
}
