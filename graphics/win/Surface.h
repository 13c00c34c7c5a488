// A named image whose pixels can be filled, locked and measured. CDIB32 holds one in a 32-bit
// DIB section (2D emulation mode), CTexture in Direct3D textures (3D mode).
#pragma once

#include <windows.h>
#include <stdint.h>
#include <string>

class CSurface {
public:
    CSurface() : m_bAlpha(0) {}
    virtual ~CSurface() {}

    // The name the surface was loaded under; empty for a surface that was only created.
    virtual const char* GetName() { return m_name.c_str(); }
    virtual int32_t HasAlpha() { return m_bAlpha; }
    // Writes value into the rectangle (null: everything); a given rectangle may be clipped in place.
    virtual bool Fill(uint32_t value, RECT* rect) = 0;
    // (0, 0) while the surface holds no pixels.
    virtual void GetSize(int* width, int* height) = 0;
    // pixels: the rectangle's top-left pixel (null rect: the first pixel); pitch in bytes.
    virtual bool Lock(const RECT* rect, void** pixels, int* pitch) = 0;
    virtual bool Unlock() = 0;

    std::string m_name;   // compared without regard to case by the surface cache
    int32_t m_bAlpha;     // 1 when the image carries its own alpha channel
};
