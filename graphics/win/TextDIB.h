// A 32-bit DIB that writes text with a GDI font and copies itself over a layer's surface; the
// save and load lists write their labels through the one global instance, textDIB.
#pragma once

#include "graphics/win/DIB32.h"

// The method carries the GDI call's name; the platform's macro would rename it.
#undef TextOut

class CLayer;

class CTextDIB : public CDIB32 {
public:
    CTextDIB();
    ~CTextDIB() override;

    int Create(int w, int h);
    // face null: the default face "ＭＳ　ゴシック".
    int SetFont(int height, int bold, const char* face);
    int TextOut(int x, int y, const char* text);
    int CopyToLayer(CLayer* layer);
    void Clear();

    int32_t m_nWidth;
    int32_t m_nHeight;
    COLORREF m_crText;
    HFONT m_hFont;
    HGDIOBJ m_hPrevFont;
};

extern CTextDIB textDIB;
