// The screen of the 2D emulation mode: three CDIB32 pages. A frame recomposes only the dirty
// rectangles and copies them with GDI into the DirectDraw device's off-screen surface.
#pragma once

#include <vector>

#include "graphics/win/Screen.h"

class CDIB32;

class CScreen2D : public CScreen {
public:
    ~CScreen2D() override;

    bool Create(int width, int height, int count) override;
    void Destroy() override;
    bool Present(RECT* rect) override;
    bool Disp() override;
    CSurface* GetPage(int index) override;
    bool SelectPage(int index) override;
    void Clear(int page, uint32_t value) override;

    std::vector<CDIB32*> m_pvec_page;

private:
    void ClearRect(CDIB32* page, RECT* r, bool whole);
    void CopyToDevice(CDIB32* page, const RECT* rects, int count);
};
