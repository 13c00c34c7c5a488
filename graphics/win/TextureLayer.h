// The layer of the 3D mode: everything is drawn again every frame, so its sprites draw
// themselves straight to the device. Only the text layer (kind 4) owns a surface: an 800x600
// A8R8G8B8 texture that the text boxes write into, drawn in one piece.
#pragma once

#include "graphics/win/Layer.h"

class CTexture;

enum { LAYER_KIND_TEXT = 4 };

class CTextureLayer : public CLayer {
public:
    CTextureLayer();
    ~CTextureLayer() override;

    int Create(int kind, int w, int h, int alpha) override;
    void Release() override;
    CSprite* RemoveSprite(CSprite* sprite) override;
    int MoveSprite(CSprite* before, CSprite* sprite) override;
    int Update(CDirtyRectList* screenDirty) override;
    int Draw(CSurface* page, const RECT* rects, int count) override;
    CSurface* GetSurface() override;

    CTexture* m_pSurface;
    int32_t m_bAlpha;
};
