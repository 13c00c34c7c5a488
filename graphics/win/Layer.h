// One of the five layers the picture is composed from: an ordered set of sprites (the first is
// the backmost) with its dirty-rectangle bookkeeping, a pixel hit map and two optional draw hooks.
// Layers are chained by their next links; Update and Draw do their own work and pass the call on.
// A layer does not own its sprites.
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
    virtual void Release();
    // Inserts the sprite just behind before (in this layer), or frontmost with before null.
    virtual int AddSprite(CSprite* before, CSprite* sprite);
    // Returns the sprite that was in front of it, or null.
    virtual CSprite* RemoveSprite(CSprite* sprite);
    virtual int MoveSprite(CSprite* before, CSprite* sprite);
    virtual int Update(CDirtyRectList* screenDirty);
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
    std::list<CSprite*>::iterator Find(const CSprite* sprite);
    // Unlinks the sprite; returns the one that followed it (null when frontmost or absent).
    CSprite* Unlink(CSprite* sprite, bool* found);
    void UpdateSprites(CSurface* surface);
};

// The screen's dirty list, or null while there is no screen.
CDirtyRectList* layer_ScreenDirty();
