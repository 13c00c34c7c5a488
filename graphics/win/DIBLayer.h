// The layer of the 2D emulation mode: its sprites are composed into an 800x600 CDIB32 of its own,
// which goes onto the page only where the screen's dirty rectangles meet the covered area.
// Composition runs on disjoint pieces of the rectangle lists, so every translucent pixel is
// composed once per frame however the lists overlap.
#pragma once

#include "graphics/win/Layer.h"

class CDIB32;

class CDIBLayer : public CLayer {
public:
    CDIBLayer();
    ~CDIBLayer() override;

    int Create(int kind, int w, int h, int alpha) override;
    CSurface* GetSurface() override;

    CDIB32* m_pSurface;
    int32_t m_bAlpha;

protected:
    void ReleaseContent() override;
    // Clears what the sprite covered and marks it for the layer and the screen.
    void OnSpriteRemoved(CSprite* sprite) override;
    // Clears the sprite's rectangle, so that the next frame composes it in the new order.
    void OnSpriteMoved(CSprite* sprite) override;
    void UpdateContent(CDirtyRectList* screenDirty) override;
    // A page and at least one rectangle.
    bool HasDrawTarget(const CSurface* page, const RECT* rects, int count) const override;
    void DrawContent(CSurface* page, const RECT* rects, int count) override;
};
