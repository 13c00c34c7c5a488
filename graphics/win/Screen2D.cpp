/*
 * Composes the layers into a page in memory and copies the result to the DirectDraw off-screen
 * surface with GDI. Disp takes the collected dirty areas through merging, clipping, splitting,
 * clearing, drawing and copying, in that order. Present does the clearing, drawing and copying for
 * one rectangle from the caller. Both work on the current page and fail while there is no page or
 * no first layer.
 */
#include "graphics/win/Screen2D.h"

#include <new>

#include "graphics/Compositor.h"
#include "graphics/win/DIB32.h"
#include "graphics/win/DirectDraw.h"
#include "graphics/win/Layer.h"
#include "core/GameState.h"

namespace {

const uint32_t kClearBlack = 0x00000000u;
const uint32_t kClearWhite = 0x00FFFFFFu;   // alpha 0: GDI ignores it

enum { CLEAR_UNLESS_BACKGROUND = 0, CLEAR_BLACK = 1, CLEAR_WHITE = 2 };

}  // namespace

CScreen2D::~CScreen2D() { Destroy(); }

bool CScreen2D::Create(int width, int height, int count)
{
    if (width < 1 || height < 1 || count < 1)
        return false;
    for (int i = 0; i < count; ++i) {
        CDIB32* page = new (std::nothrow) CDIB32;
        if (!page || !page->Create(width, height) || !page->Fill(0, nullptr)) {
            // The failed page is not in the vector yet, so it is deleted here, while Destroy frees
            // the earlier ones.
            delete page;
            Destroy();
            return false;
        }
        m_pvec_page.push_back(page);
    }
    m_nCurrentPage = 0;
    m_nPageCount = count;
    return true;
}

void CScreen2D::Destroy()
{
    for (size_t i = 0; i < m_pvec_page.size(); ++i)
        delete m_pvec_page[i];
    // Emptied so that the destructor, which calls Destroy again, finds nothing left to delete.
    m_pvec_page.clear();
    CScreen::Destroy();
}

CSurface* CScreen2D::GetPage(int index)
{
    return index >= 0 && index < (int)m_pvec_page.size() ? m_pvec_page[index] : nullptr;
}

bool CScreen2D::SelectPage(int index)
{
    if (index < 0 || index >= (int)m_pvec_page.size())
        return false;
    m_nCurrentPage = index;
    return true;
}

void CScreen2D::Clear(int page, uint32_t value)
{
    if (CSurface* p = GetPage(page))
        p->Fill(value, nullptr);
}

void CScreen2D::ClearRect(CDIB32* page, RECT* r, bool whole)
{
    // whole lets the black and white modes fill the full page, while mode 0 stays inside r either
    // way. Other modes keep the old pixels, and the layers are drawn over them.
    switch (gameState.clearMode) {
    case CLEAR_UNLESS_BACKGROUND:
        if (!screen_FrameHasBackground())
            page->Fill(kClearBlack, r);
        break;
    case CLEAR_BLACK:
        page->Fill(kClearBlack, whole ? nullptr : r);
        break;
    case CLEAR_WHITE:
        page->Fill(kClearWhite, whole ? nullptr : r);
        break;
    default:
        break;
    }
}

void CScreen2D::CopyToDevice(CDIB32* page, const RECT* rects, int count)
{
    CDirectDraw* dd = displayDevice ? static_cast<CDirectDraw*>(displayDevice) : nullptr;
    if (!dd || !dd->m_pOffscreen || !page->m_hDC)
        return;
    HDC dc = nullptr;
    // One DC serves all the pieces; DirectDraw keeps the surface locked until ReleaseDC, so every
    // path after this point has to reach it.
    if (FAILED(dd->m_pOffscreen->GetDC(&dc)))
        return;
    for (int i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        // Page and surface share coordinates, and right and bottom are exclusive: (10, 20, 110,
        // 70) copies 100 by 50 pixels to the same place.
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, page->m_hDC, r.left, r.top, SRCCOPY);
    }
    dd->m_pOffscreen->ReleaseDC(dc);
}

bool CScreen2D::Disp()
{
    CDIB32* page = static_cast<CDIB32*>(GetCurrentPage());
    if (!m_pFirstLayer || !page)
        return false;
    if (m_dirty.Merge() == 0)
        return true;
    // Disjoint pieces inside the page: every layer blends each pixel once.
    RECT bounds = page->m_rcBounds;
    std::vector<RECT> clipped;
    for (int i = 0; i < m_dirty.count; ++i) {
        RECT r;
        if (rect_Intersect(&r, m_dirty.rects[i], bounds))
            clipped.push_back(r);
    }
    std::vector<RECT> pieces;
    // For example, (0, 0, 10, 10) and (5, 0, 15, 10) share 50 pixels, where a half-transparent
    // sprite would otherwise be blended twice.
    comp_Split(clipped.data(), (int)clipped.size(), &pieces);
    // Cleared before Draw, so an area added during the drawing stays listed for the next frame.
    m_dirty.Clear();
    if (pieces.empty())
        return true;
    for (size_t i = 0; i < pieces.size(); ++i)
        ClearRect(page, &pieces[i], false);
    if (!m_pFirstLayer->Draw(page, pieces.data(), (int)pieces.size()))
        return false;
    CopyToDevice(page, pieces.data(), (int)pieces.size());
    return true;
}

bool CScreen2D::Present(RECT* rect)
{
    CDIB32* page = static_cast<CDIB32*>(GetCurrentPage());
    if (!m_pFirstLayer || !page || !rect)
        return false;
    m_dirty.Merge();
    RECT r;
    // A rectangle outside the page becomes empty: modes 1 and 2 still fill the whole page below,
    // but drawing and copying are skipped.
    if (!rect_Intersect(&r, *rect, page->m_rcBounds))
        r = rect_Make(0, 0, 0, 0);
    ClearRect(page, &r, true);
    if (!rect_IsEmpty(r) && !m_pFirstLayer->Draw(page, &r, 1))
        return false;
    m_dirty.Clear();
    if (!rect_IsEmpty(r))
        CopyToDevice(page, &r, 1);
    return true;
}
