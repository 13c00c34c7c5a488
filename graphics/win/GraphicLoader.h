// Decodes a BMP, PNG or JPEG picture from an open stdio stream into a DIB section of its own,
// trying the formats in that order. The stream may be the graphics archive's shared stream
// positioned at an entry: the loader only ever seeks back to the position it was given.
#pragma once

#include <stdio.h>
#include <stdint.h>

#include "graphics/win/DIB.h"

enum {
    GRAPHIC_NONE = 0,
    GRAPHIC_BMP = 1,
    GRAPHIC_PNG = 2,
    GRAPHIC_JPEG = 3,
};

class CGraphicLoader {
public:
    CGraphicLoader();
    ~CGraphicLoader();

    // Decodes the stream; format, size and alpha describe the result. Failures go to ERRORLOG.TXT.
    bool Load(FILE* fp);
    void GetSize(int* width, int* height) const;
    // BitBlt of the picture onto dc at (0, 0).
    bool Draw(HDC dc);

    // Size and alpha of a BMP, PNG (8-bit RGB/RGBA) or any JPEG without decoding pixels; the
    // stream is left at the position it had, whatever the outcome.
    static bool ProbeImage(FILE* fp, int* width, int* height, int* alpha);

    bool LoadBMP(FILE* fp, int* width, int* height, int* alpha);
    bool LoadPNG(FILE* fp, int* width, int* height, int* alpha);
    bool LoadJPEG(FILE* fp, int* width, int* height, int* alpha);
    static bool ProbeBMP(FILE* fp, int* width, int* height, int* alpha);
    static bool ProbePNG(FILE* fp, int* width, int* height, int* alpha);
    static bool ProbeJPEG(FILE* fp, int* width, int* height, int* alpha);

    CDIB m_dib;          // 24-bit BGR or 32-bit BGRA, top-down
    int32_t m_nFormat;   // GRAPHIC_*
    int32_t m_nWidth;
    int32_t m_nHeight;
    int32_t m_bAlpha;
};
