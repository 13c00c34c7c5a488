/*
 * Composes a layer's sprites into a private surface and blends that surface onto the page. Sprite
 * changes clear pixels at once and record rectangles in m_toRedraw; UpdateContent passes these to
 * the screen's dirty list, and DrawContent recomposes them and empties the list. UpdateContent
 * therefore has to run before DrawContent in a frame, or the screen never hears of the changed
 * areas.
 */
#include "graphics/win/DIBLayer.h"

#include <new>
#include <vector>

#include "graphics/win/Sprite.h"
#include "graphics/Compositor.h"
#include "graphics/win/DIB32.h"
#include "graphics/win/SurfaceBlit.h"

CDIBLayer::CDIBLayer() : m_pSurface(nullptr), m_bAlpha(0) {}

CDIBLayer::~CDIBLayer() { Release(); }

int CDIBLayer::Create(int kind, int w, int h, int alpha)
{
    CDIB32* dib = new (std::nothrow) CDIB32;
    if (!dib || !dib->Create(w, h) || !dib->Fill(0, nullptr)) {
        delete dib;
        return 0;
    }
    // The old surface goes only after the new one has been created and cleared, so a failed call
    // leaves the layer as it was.
    delete m_pSurface;
    m_pSurface = dib;
    m_nKind = kind;
    m_bAlpha = alpha;
    m_bCreated = 1;
    return 1;
}

void CDIBLayer::ReleaseContent()
{
    delete m_pSurface;
    m_pSurface = nullptr;
    m_covered.count = 0;
    m_toRedraw.count = 0;
    m_bAlpha = 0;
}

CSurface* CDIBLayer::GetSurface() { return m_pSurface; }

void CDIBLayer::OnSpriteRemoved(CSprite* sprite)
{
    CDirtyRectList scratch;
    sprite->InvalidateOnRemove(&scratch);
    scratch.Merge();
    CDirtyRectList* screen = layer_ScreenDirty();
    for (int i = 0; i < scratch.count; ++i) {
        // Fill clips its rectangle in place, so it gets a copy while both lists receive the
        // unclipped original.
        RECT r = scratch.rects[i];
        m_pSurface->Fill(0, &r);
        m_toRedraw.Add(&scratch.rects[i]);
        if (screen)
            screen->Add(&scratch.rects[i]);
    }
    InvalidateAll();
}

void CDIBLayer::OnSpriteMoved(CSprite* sprite)
{
    RECT r = sprite->GetRect();
    m_pSurface->Fill(0, &r);
    m_toRedraw.Add(sprite->m_nX, sprite->m_nY, sprite->m_nX + sprite->m_nW, sprite->m_nY + sprite->m_nH);
}

void CDIBLayer::UpdateContent(CDirtyRectList* screenDirty)
{
    UpdateSprites(m_pSurface);
    for (int i = 0; i < m_toRedraw.count; ++i)
        screenDirty->Add(&m_toRedraw.rects[i]);
}

bool CDIBLayer::HasDrawTarget(const CSurface* page, const RECT* rects, int count) const
{
    return page && rects && count != 0;
}

void CDIBLayer::DrawContent(CSurface* page, const RECT* rects, int count)
{
    // The sprites are the whole content of a layer that has any: each piece to recompose is
    // cleared first, so nothing is blended over its own earlier picture.
    std::vector<RECT> pieces;
    m_toRedraw.Merge();
    comp_Split(m_toRedraw, &pieces);
    PixelBuffer surface = dib_Buffer(m_pSurface);
    // Without sprites the clearing is skipped as well, so pixels put into the surface by other
    // means stay there.
    if (!m_sprites.empty() && !pieces.empty()) {
        for (size_t i = 0; i < pieces.size(); ++i)
            pix_Fill(surface, pieces[i], 0);
        // Sprites are drawn in list order, so a later one lands on top of an earlier one.
        for (std::list<CSprite*>::iterator it = m_sprites.begin(); it != m_sprites.end(); ++it)
            (*it)->Draw(m_pSurface, pieces.data(), (int)pieces.size());
    }
    m_toRedraw.count = 0;

    m_covered.Merge();
    std::vector<RECT> pagePieces, coveredPieces;
    comp_Split(rects, count, &pagePieces);
    comp_Split(m_covered, &coveredPieces);
    // The cast is unchecked: the page handed to this layer must really be a CDIB32.
    comp_LayerOntoPage(dib_Buffer(static_cast<CDIB32*>(page)), surface, pagePieces.data(), (int)pagePieces.size(),
                       coveredPieces.data(), (int)coveredPieces.size(), m_bAlpha != 0);
}
