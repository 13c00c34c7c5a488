/*
 * Keeps a picture in a DIB section and writes it out as a BMP file. Create makes the bitmap and
 * its memory DC, Capture stretches a source DC into it, and SaveBmp writes the headers and pixels.
 * Without a successful Create, Capture does nothing and SaveBmp returns 0.
 */
#include "ui/win/ScreenShot.h"

#include <stdio.h>
#include <string.h>

CScreenShot screenShot;

CScreenShot::CScreenShot() : m_hBitmap(nullptr), m_pBits(nullptr), m_hDC(nullptr), m_hOldBitmap(nullptr)
{
    memset(&m_header, 0, sizeof m_header);
}

CScreenShot::~CScreenShot()
{
    Release();
}

bool CScreenShot::Create(HWND window, int width, int height, int bpp)
{
    // Frees an earlier bitmap first, so even a call with refused sizes leaves the object empty.
    Release();
    if (width <= 0 || height <= 0 || (bpp != 24 && bpp != 32))
        return false;
    m_header.biSize = sizeof(BITMAPINFOHEADER);
    m_header.biWidth = width;
    m_header.biHeight = height;   // bottom-up
    m_header.biPlanes = 1;
    m_header.biBitCount = (WORD)bpp;
    m_header.biCompression = BI_RGB;
    m_header.biSizeImage = (DWORD)(width * (bpp / 8) * height);
    HDC windowDC = GetDC(window);
    if (!windowDC) {
        Release();
        return false;
    }
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader = m_header;
    m_hBitmap = CreateDIBSection(windowDC, &info, DIB_RGB_COLORS, &m_pBits, nullptr, 0);
    m_hDC = m_hBitmap ? CreateCompatibleDC(windowDC) : nullptr;
    ReleaseDC(window, windowDC);
    if (!m_hBitmap || !m_hDC) {
        Release();
        return false;
    }
    m_hOldBitmap = SelectObject(m_hDC, m_hBitmap);
    return true;
}

void CScreenShot::Capture(HDC source, int width, int height)
{
    if (!m_hDC || !source)
        return;
    SetStretchBltMode(m_hDC, COLORONCOLOR);
    StretchBlt(m_hDC, 0, 0, m_header.biWidth, m_header.biHeight, source, 0, 0, width, height, SRCCOPY);
    // GDI may hold drawing calls back, and SaveBmp reads the pixel memory directly.
    GdiFlush();
}

void CScreenShot::Release()
{
    if (m_hDC) {
        // A bitmap cannot be deleted while selected into a DC, so the old one is put back first.
        if (m_hOldBitmap)
            SelectObject(m_hDC, m_hOldBitmap);
        DeleteDC(m_hDC);
    }
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
    m_hDC = nullptr;
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
    m_pBits = nullptr;
    memset(&m_header, 0, sizeof m_header);
}

int CScreenShot::SaveBmp(const char* path)
{
    if (!m_hBitmap || !m_pBits || !path)
        return 0;
    BITMAPFILEHEADER file;
    memset(&file, 0, sizeof file);
    file.bfType = 0x4D42;   // "BM"
    file.bfSize = m_header.biSizeImage + sizeof file + sizeof m_header;
    file.bfOffBits = sizeof file + sizeof m_header;
    FILE* fp = fopen(path, "wb");
    if (!fp)
        return 0;
    bool ok = fwrite(&file, sizeof file, 1, fp) == 1;
    ok = ok && fwrite(&m_header, sizeof m_header, 1, fp) == 1;
    ok = ok && fwrite(m_pBits, 1, m_header.biSizeImage, fp) == m_header.biSizeImage;
    // fclose stands first so that the file is closed even after a failed write; its own failure
    // counts too.
    ok = fclose(fp) == 0 && ok;
    return ok ? 1 : 0;
}
