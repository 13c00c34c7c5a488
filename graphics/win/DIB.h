// A plain holder of a GDI DIB section, top-down, with its memory device context and row table.
// The image loader decodes into one; the Direct3D device keeps its screen snapshot in one; every
// 32-bit surface of the 2D mode holds its pixels in one.
#pragma once

#include <windows.h>
#include <stdint.h>

class CDIB {
public:
    CDIB();
    ~CDIB();

    // A new top-down section of that size and depth (24 or 32 bits), the old one released first.
    // A size <= 0 fails and keeps the old section; any later failure leaves the holder empty.
    bool CreateDIB(int width, int height, int bitsPerPixel);
    void Release();
    int Width() const { return m_rcBounds.right; }
    int Height() const { return m_rcBounds.bottom; }

    HBITMAP m_hBitmap;
    HDC m_hDC;
    uint8_t* m_pBits;      // first pixel of the top row
    uint8_t** m_ppRows;    // one pointer per row, top to bottom
    RECT m_rcBounds;       // (0, 0, width, height)
    int m_nPitch;          // row length in bytes, a multiple of 4
    HGDIOBJ m_hOldBitmap;  // selected back before the device context is deleted
};
