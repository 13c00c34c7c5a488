/*
 * Keeps an ordered sprite list in step with a hit map and two rectangle lists, and walks a chain
 * of layers to update and draw them. Adding, removing and moving sprites change the list first and
 * then notify the mode through the OnSprite hooks, except that an add records its rectangles
 * directly. Nothing here sets m_bCreated to a non-zero value: the derived class has to, and until
 * then sprite changes, Update and Draw are refused. Update and Draw recurse through m_pNext, so a
 * layer that returns early also cuts off those after it.
 */
#include "graphics/win/Layer.h"

#include "graphics/win/ButtonSprite.h"
#include "graphics/win/Screen.h"
#include "graphics/win/Sprite.h"
#include "core/win/InputManager.h"

CDirtyRectList* layer_ScreenDirty() { return mainScreen ? mainScreen->GetDirtyList() : nullptr; }

CLayer::CLayer()
    : m_nKind(0), m_pPrev(nullptr), m_pNext(nullptr), m_pfnPreDraw(nullptr), m_pfnPostDraw(nullptr),
      m_bCreated(0), m_bHitTestOn(1)
{
}

// Clears only this layer's own links, so whoever manages the chain must relink the neighbours.
// ReleaseContent is not called: from a base destructor it would reach only the empty version here.
CLayer::~CLayer()
{
    m_pPrev = m_pNext = nullptr;
    m_pfnPreDraw = m_pfnPostDraw = nullptr;
    m_hitMap.RemoveAll();
}

int CLayer::Create(int, int, int, int) { return 1; }

void CLayer::Release()
{
    if (!m_bCreated)
        return;
    // Runs while the sprite list and the hit map are still filled, so an override can still read
    // them.
    ReleaseContent();
    m_sprites.clear();
    m_hitMap.RemoveAll();
    m_nKind = 0;
    m_bCreated = 0;
}

std::list<CSprite*>::iterator CLayer::Find(const CSprite* sprite)
{
    for (std::list<CSprite*>::iterator it = m_sprites.begin(); it != m_sprites.end(); ++it)
        if (*it == sprite)
            return it;
    return m_sprites.end();
}

bool CLayer::Contains(const CSprite* sprite) const
{
    for (std::list<CSprite*>::const_iterator it = m_sprites.begin(); it != m_sprites.end(); ++it)
        if (*it == sprite)
            return true;
    return false;
}

// The result alone cannot tell a frontmost sprite from an absent one, hence found. In the list A,
// B, C, unlinking B returns C; unlinking C returns null with found true.
CSprite* CLayer::Unlink(CSprite* sprite, bool* found)
{
    std::list<CSprite*>::iterator it = Find(sprite);
    *found = it != m_sprites.end();
    if (!*found)
        return nullptr;
    std::list<CSprite*>::iterator next = m_sprites.erase(it);
    return next == m_sprites.end() ? nullptr : *next;
}

int CLayer::AddSprite(CSprite* before, CSprite* sprite)
{
    if (!m_bCreated || !sprite)
        return 0;
    // Checked first, so that a refused add leaves nothing behind.
    if (before && !Contains(before))
        return 0;
    // The sprite reports its rectangles once into a scratch list, which is then copied to the
    // layer's two lists and, if there is a screen, to the screen's.
    CDirtyRectList scratch;
    sprite->InvalidateOnAdd(&scratch);
    CDirtyRectList* screen = layer_ScreenDirty();
    for (int i = 0; i < scratch.count; ++i) {
        m_toRedraw.Add(&scratch.rects[i]);
        m_covered.Add(&scratch.rects[i]);
        if (screen)
            screen->Add(&scratch.rects[i]);
    }
    // SPRITE_HITTEST must be set only on a CButtonSprite, because the cast is unchecked here, in
    // RemoveSprite and in LockSpriteTree.
    if (sprite->m_dwFlags & SPRITE_HITTEST) {
        CButtonSprite* button = static_cast<CButtonSprite*>(sprite);
        if (!button->m_pHitMask ||
            m_hitMap.AddRegion(sprite->m_nX, sprite->m_nY, sprite->m_nW, sprite->m_nH, button->m_nButtonId,
                               button->m_pHitMask) != 1)
            return 0;
    }
    // Inserting ahead of an element places the sprite behind it on screen, as the list runs back
    // to front: adding S with before = B to A, B gives A, S, B.
    m_sprites.insert(before ? Find(before) : m_sprites.end(), sprite);
    return 1;
}

CSprite* CLayer::RemoveSprite(CSprite* sprite)
{
    if (!m_bCreated || !sprite)
        return nullptr;
    if (sprite->m_dwFlags & SPRITE_HITTEST)
        m_hitMap.RemoveRegion(static_cast<CButtonSprite*>(sprite)->m_nButtonId);
    bool found = false;
    CSprite* next = Unlink(sprite, &found);
    // Called after the unlink, so an override that recomposes the area no longer meets the sprite
    // in the list.
    if (found)
        OnSpriteRemoved(sprite);
    return next;
}

int CLayer::MoveSprite(CSprite* before, CSprite* sprite)
{
    // Everything is checked before the unlink, since a bad before found later would put the sprite
    // in front. sprite == before is refused for the same reason: once unlinked it could not be
    // found. Moving C behind A in A, B, C gives C, A, B.
    if (!m_bCreated || !sprite || sprite == before || !Contains(sprite) || (before && !Contains(before)))
        return 0;
    bool found = false;
    Unlink(sprite, &found);
    m_sprites.insert(before ? Find(before) : m_sprites.end(), sprite);
    OnSpriteMoved(sprite);
    return 1;
}

void CLayer::UpdateSprites(CSurface* surface)
{
    for (std::list<CSprite*>::iterator it = m_sprites.begin(); it != m_sprites.end(); ++it)
        (*it)->Update(&m_toRedraw, &m_hitMap, surface);
}

int CLayer::Update(CDirtyRectList* screenDirty)
{
    if (!m_bCreated || !screenDirty)
        return 0;
    UpdateContent(screenDirty);
    if (m_pNext)
        m_pNext->Update(screenDirty);
    return 1;
}

int CLayer::Draw(CSurface* page, const RECT* rects, int count)
{
    if (!m_bCreated || !HasDrawTarget(page, rects, count))
        return 0;
    if (m_pfnPreDraw && m_pfnPreDraw() == 0)
        return 0;
    DrawContent(page, rects, count);
    // The content is already on the page here, so a 0 from this hook only keeps the following
    // layers from being drawn.
    if (m_pfnPostDraw && m_pfnPostDraw() == 0)
        return 0;
    if (m_pNext)
        m_pNext->Draw(page, rects, count);
    return 1;
}

void CLayer::ReleaseContent() {}
void CLayer::OnSpriteRemoved(CSprite*) {}
void CLayer::OnSpriteMoved(CSprite*) {}
void CLayer::UpdateContent(CDirtyRectList*) {}
bool CLayer::HasDrawTarget(const CSurface*, const RECT*, int) const { return true; }
void CLayer::DrawContent(CSurface*, const RECT*, int) {}

CSurface* CLayer::GetSurface() { return nullptr; }
void CLayer::SetPrev(CLayer* layer) { m_pPrev = layer; }
void CLayer::SetNext(CLayer* layer) { m_pNext = layer; }
CLayer* CLayer::GetPrev() { return m_pPrev; }
CLayer* CLayer::GetNext() { return m_pNext; }
void CLayer::SetPreDrawHook(LayerDrawHook hook) { m_pfnPreDraw = hook; }
void CLayer::SetPostDrawHook(LayerDrawHook hook) { m_pfnPostDraw = hook; }

void CLayer::InvalidateAll()
{
    // Rebuilds m_covered from the sprites' present rectangles, dropping what had gathered there;
    // m_toRedraw is left alone.
    m_covered.count = 0;
    for (std::list<CSprite*>::iterator it = m_sprites.begin(); it != m_sprites.end(); ++it) {
        RECT r = (*it)->GetRect();
        m_covered.Add(&r);
    }
    m_covered.Merge();
}

int CLayer::ClipRect(RECT* out, const RECT* rect, CSprite* sprite) { return ClipToSprite(out, rect, sprite); }

void CLayer::InvalidateRect(const RECT* rect)
{
    m_toRedraw.Add(rect);
    m_covered.Add(rect);
}

namespace {

void MousePos(int* x, int* y)
{
    *x = -1;   // outside the map when the position cannot be read
    *y = -1;
    if (inputManager)
        inputManager->GetMousePos(x, y);
}

}  // namespace

int CLayer::GetHitId()
{
    // With hit testing off the answer is 0 without asking the map. The selection methods below do
    // not look at this flag.
    if (!m_bHitTestOn)
        return 0;
    int x, y;
    MousePos(&x, &y);
    return m_hitMap.HitTest(x, y, 1);
}

int CLayer::SelectHit(int id) { return m_hitMap.Select(id); }

int CLayer::SelectPrevHit()
{
    int x, y;
    MousePos(&x, &y);
    // The result is dropped: the call is made for what it leaves in the map before SelectPrev
    // steps from there. SelectNextHit does the same.
    m_hitMap.HitTest(x, y, 1);
    return m_hitMap.SelectPrev();
}

int CLayer::SelectNextHit()
{
    int x, y;
    MousePos(&x, &y);
    m_hitMap.HitTest(x, y, 1);
    return m_hitMap.SelectNext();
}

void CLayer::GetSelectedHitPoint(int* x, int* y)
{
    // The region query serves as the test for a selection; its x and y are then overwritten by the
    // selected point.
    if (m_hitMap.GetSelectedRegion(x, y, nullptr, nullptr) != 0)
        m_hitMap.GetSelectedPoint(x, y);
}

void CLayer::EnableHitTest(int on)
{
    // Keeps a repeated call from locking or restoring the buttons twice. The exact value is
    // compared, so callers should pass 0 or 1.
    if (on == m_bHitTestOn)
        return;
    m_bHitTestOn = on;
    for (std::list<CSprite*>::iterator it = m_sprites.begin(); it != m_sprites.end(); ++it)
        LockSpriteTree(*it, on);
}

void CLayer::LockSpriteTree(CSprite* sprite, int on)
{
    if (sprite->m_dwFlags & SPRITE_HITTEST) {
        CButtonSprite* button = static_cast<CButtonSprite*>(sprite);
        if (on)
            button->RestoreLock();
        else
            button->SetLock(1, button->GetState());
    }
    // Stands outside the flag test, so buttons below a plain sprite are reached as well.
    for (size_t i = 0; i < sprite->m_children.size(); ++i)
        LockSpriteTree(sprite->m_children[i], on);
}
