/*
 * Draws text with GDI into a 32-bit DIB, repairs the alpha that GDI does not write, and copies the
 * result to a layer. Create must come before SetFont, which needs the device context, and the
 * layer's surface must have exactly the DIB's size. Text accumulates until Clear zeroes the
 * pixels.
 */
#include "graphics/win/TextDIB.h"

#include <string.h>

#include "graphics/win/Layer.h"
#include "graphics/win/Texture.h"
#include "core/Settings.h"

#undef TextOut

CTextDIB textDIB;

namespace {

const char kDefaultFace[] = "ＭＳ　ゴシック";
const int kFaceSize = 64;
const int kWeightBold = 700, kWeightNormal = 400;

}  // namespace

CTextDIB::CTextDIB() : m_nWidth(0), m_nHeight(0), m_crText(0xFFFFFF), m_hFont(nullptr), m_hPrevFont(nullptr) {}

CTextDIB::~CTextDIB()
{
    // GDI does not delete a font that is still selected, so the previous one goes back first. This
    // body runs before the base destructor, while m_hDC is still there.
    if (m_hPrevFont && m_hDC)
        SelectObject(m_hDC, m_hPrevFont);
    m_hPrevFont = nullptr;
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = nullptr;
}

int CTextDIB::Create(int w, int h)
{
    if (!CDIB32::Create(w, h))
        return 0;
    // Recorded only on success; TextOut clips to these sizes and CopyToLayer compares them with
    // the target.
    m_nWidth = w;
    m_nHeight = h;
    return 1;
}

int CTextDIB::SetFont(int height, int bold, const char* face)
{
    if (m_hPrevFont && m_hDC) {
        SelectObject(m_hDC, m_hPrevFont);
        m_hPrevFont = nullptr;
    }
    if (m_hFont) {
        DeleteObject(m_hFont);
        m_hFont = nullptr;
    }
    // By now the old font is already gone, so a failure here or below leaves no font of this class
    // selected.
    if (!m_hDC)
        return 0;
    char faceBuf[kFaceSize];
    // Names longer than 63 bytes are cut to fit with the terminator.
    lstrcpynA(faceBuf, face ? face : kDefaultFace, kFaceSize);
    m_hFont = CreateFontA(height, 0, 0, 0, bold ? kWeightBold : kWeightNormal, FALSE, FALSE, FALSE,
                          SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          FIXED_PITCH | FF_MODERN, faceBuf);
    if (!m_hFont)
        return 0;
    m_hPrevFont = SelectObject(m_hDC, m_hFont);
    return 1;
}

int CTextDIB::TextOut(int x, int y, const char* text)
{
    if (!text || !*text)
        return 1;
    if (!m_hDC)
        return 0;
    int len = lstrlenA(text);
    SetTextColor(m_hDC, m_crText);
    SetBkMode(m_hDC, TRANSPARENT);
    TextOutA(m_hDC, x, y, text, len);
    // GDI may batch its drawing; the flush makes the text land in memory before the loop reads the
    // pixels.
    GdiFlush();
    SIZE extent;
    if (!GetTextExtentPoint32A(m_hDC, text, len, &extent))
        return 1;
    // Written pixels become opaque; the rest stays transparent black.
    int left = x > 0 ? x : 0, top = y > 0 ? y : 0;
    // The extent is clipped to the DIB: x -5 with a width of 20 covers columns 0 to 14. A white
    // pixel there goes from 0x00FFFFFF to 0xFFFFFFFF, while text in pure black stays at 0 and
    // transparent.
    int right = x + extent.cx < m_nWidth ? x + extent.cx : m_nWidth;
    int bottom = y + extent.cy < m_nHeight ? y + extent.cy : m_nHeight;
    for (int py = top; py < bottom; ++py) {
        uint32_t* row = (uint32_t*)(m_pBits + (size_t)py * m_nPitch);
        for (int px = left; px < right; ++px)
            if (row[px] != 0)
                row[px] |= 0xFF000000u;
    }
    return 1;
}

void CTextDIB::Clear() { Fill(0, nullptr); }

int CTextDIB::CopyToLayer(CLayer* layer)
{
    CSurface* target = layer ? layer->GetSurface() : nullptr;
    if (!target)
        return 0;
    int w = 0, h = 0;
    target->GetSize(&w, &h);
    if (w != m_nWidth || h != m_nHeight)
        return 0;
    void* src = nullptr;
    int srcPitch = 0;
    if (!Lock(nullptr, &src, &srcPitch))
        return 0;
    RECT whole = rect_Make(0, 0, m_nWidth, m_nHeight);
    // Only the 3D mode has a CTexture here. The flags serve the lock that follows and make it mark
    // the given rectangle.
    if (DrawMode == 0)
        static_cast<CTexture*>(target)->SetLockFlags(D3DLOCK_ONE_SHOT_DIRTY, &whole);
    void* dst = nullptr;
    int dstPitch = 0;
    if (!target->Lock(nullptr, &dst, &dstPitch)) {
        Unlock();
        return 0;
    }
    // Copied row by row because the two pitches may differ; only the 4 bytes per visible pixel are
    // written.
    for (int y = 0; y < m_nHeight; ++y)
        memcpy((uint8_t*)dst + (size_t)y * dstPitch, (const uint8_t*)src + (size_t)y * srcPitch, (size_t)m_nWidth * 4);
    target->Unlock();
    Unlock();
    if (CDirtyRectList* screen = layer_ScreenDirty())
        screen->Add(&whole);
    layer->InvalidateRect(&whole);
    return 1;
}
