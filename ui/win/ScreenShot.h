// The save thumbnail: an 80x60 24-bit bottom-up DIB section with its memory DC, filled from the
// main window when the pop-up menu opens and written beside a save as a BMP file.
#pragma once

#include <windows.h>

class CScreenShot {
public:
    CScreenShot();
    ~CScreenShot();

    // Any earlier bitmap is released first.
    bool Create(HWND window, int width, int height, int bpp);
    // The source area (0, 0, w, h) shrunk onto the whole bitmap; nothing before Create.
    void Capture(HDC source, int width, int height);
    void Release();
    // 1 when the file header, the info header and every pixel were written, else 0.
    int SaveBmp(const char* path);

    BITMAPINFOHEADER m_header;
    HBITMAP m_hBitmap;
    void* m_pBits;
    HDC m_hDC;

private:
    HGDIOBJ m_hOldBitmap;
};

extern CScreenShot screenShot;
