// One of the five layers the picture is composed from: an ordered set of sprites (the first is
// the backmost) with its dirty-rectangle bookkeeping, a pixel hit map and two optional draw hooks.
// Layers are chained by their next links; Update and Draw do their own work and pass the call on.
// A layer does not own its sprites.
//
// This class keeps the sprite list, the hit regions, the hooks and the chain for both drawing
// modes; a mode supplies only its content steps (the protected virtuals below): what its own
// surface is, what a removed or moved sprite leaves to redraw, and how the content reaches the
// page. The rule both modes keep: a layer holding sprites takes its content only from them, so
// an area is cleared before its sprites are composed there again and nothing else written into
// the surface survives under them. Only a layer without sprites (the text layer) shows what was
// written into its surface directly.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <list>

#include "graphics/DirtyRectList.h"
#include "graphics/HitMap.h"

class CSprite;
class CSurface;

typedef int (*LayerDrawHook)();

class CLayer {
public:
    CLayer();
    virtual ~CLayer();

    virtual int Create(int kind, int w, int h, int alpha);
    // While created: frees the own surface and empties the sprite list and the hit map. The links
    // and hooks stay until the layer is destroyed.
    virtual void Release();
    // Inserts the sprite just behind before (in this layer), or frontmost with before null.
    virtual int AddSprite(CSprite* before, CSprite* sprite);
    // Returns the sprite that was in front of it, or null. A hit region goes even when the
    // sprite is not in the layer.
    virtual CSprite* RemoveSprite(CSprite* sprite);
    // Moves a sprite of this layer to just behind before (in this layer), or frontmost.
    virtual int MoveSprite(CSprite* before, CSprite* sprite);
    // Updates the sprites back to front, then the next layer.
    virtual int Update(CDirtyRectList* screenDirty);
    // Pre-draw hook, content, post-draw hook, then the next layer; a hook's 0 stops the chain.
    virtual int Draw(CSurface* page, const RECT* rects, int count);
    virtual CSurface* GetSurface();
    virtual void SetPrev(CLayer* layer);
    virtual void SetNext(CLayer* layer);
    virtual CLayer* GetPrev();
    virtual CLayer* GetNext();
    virtual void SetPreDrawHook(LayerDrawHook hook);
    virtual void SetPostDrawHook(LayerDrawHook hook);
    virtual void InvalidateAll();
    virtual int ClipRect(RECT* out, const RECT* rect, CSprite* sprite);

    void InvalidateRect(const RECT* rect);
    int GetHitId();
    int SelectHit(int id);
    int SelectPrevHit();
    int SelectNextHit();
    void GetSelectedHitPoint(int* x, int* y);
    void EnableHitTest(int on);
    static void LockSpriteTree(CSprite* sprite, int on);

    bool Contains(const CSprite* sprite) const;
    int GetSpriteCount() const { return (int)m_sprites.size(); }
    const std::list<CSprite*>& GetSprites() const { return m_sprites; }

    int32_t m_nKind;
    CLayer* m_pPrev;
    CLayer* m_pNext;
    std::list<CSprite*> m_sprites;
    CDirtyRectList m_covered;
    CDirtyRectList m_toRedraw;
    LayerDrawHook m_pfnPreDraw;
    LayerDrawHook m_pfnPostDraw;
    int32_t m_bCreated;
    CHitMap m_hitMap;
    int32_t m_bHitTestOn;

protected:
    // The mode's content steps; each does nothing here.
    // Frees the layer's own surface and what it keeps about it (Release, while created).
    virtual void ReleaseContent();
    // The sprite has just left the list (RemoveSprite) or changed its place in it (MoveSprite).
    virtual void OnSpriteRemoved(CSprite* sprite);
    virtual void OnSpriteMoved(CSprite* sprite);
    // The sprites' own update, and what the layer then hands to the screen's dirty list.
    virtual void UpdateContent(CDirtyRectList* screenDirty);
    // Whether Draw has what this mode draws onto, checked before the hooks run.
    virtual bool HasDrawTarget(const CSurface* page, const RECT* rects, int count) const;
    // Puts the layer's content onto the page, between the two hooks.
    virtual void DrawContent(CSurface* page, const RECT* rects, int count);

    std::list<CSprite*>::iterator Find(const CSprite* sprite);
    // Unlinks the sprite; returns the one that followed it (null when frontmost or absent).
    CSprite* Unlink(CSprite* sprite, bool* found);
    void UpdateSprites(CSurface* surface);
};

// The screen's dirty list, or null while there is no screen.
CDirtyRectList* layer_ScreenDirty();
