// A CSurface in a 32-bit top-down DIB section with its own memory device context. Pixels are the
// bytes blue, green, red, alpha (alpha 255 opaque); pitch is 4 x width. The section itself is a
// CDIB's: its members are read here under the same names.
#pragma once

#include "graphics/win/DIB.h"
#include "graphics/win/Surface.h"

class CArcFile;

class CDIB32 : public CSurface, private CDIB {
public:
    CDIB32();
    ~CDIB32() override;

    // A new section of that size (the old one released first); a failure leaves it empty.
    bool Create(int width, int height);
    // Frees the section, device context and rows; clears alpha and bounds, keeps the name.
    void Release();
    // ORs alpha << 24 into every pixel; false without pixels.
    bool SetAlpha(uint8_t alpha);
    // Loads the named picture: ".\data\" + name, else the archive's entry, else the name itself.
    bool Load(CArcFile* archive, const char* name);

    // Clips a given rectangle in place to the bounds; an empty or inverted rectangle writes nothing.
    bool Fill(uint32_t value, RECT* rect) override;
    void GetSize(int* width, int* height) override;
    // Fails while locked or for a rectangle reaching outside the bounds.
    bool Lock(const RECT* rect, void** pixels, int* pitch) override;
    bool Unlock() override;

    int32_t m_bLocked;
    using CDIB::m_pBits;      // null while the surface holds no pixels
    using CDIB::m_rcBounds;   // (0, 0, width, height); all zero while empty
    using CDIB::m_ppRows;     // row i = m_pBits + i * m_nPitch
    using CDIB::m_nPitch;
    using CDIB::m_hBitmap;
    using CDIB::m_hDC;        // the section is selected into it
};
