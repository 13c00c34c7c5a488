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
    CSurface* GetSurface() override;

    CTexture* m_pSurface;
    int32_t m_bAlpha;

protected:
    // The dirty lists are left as they are: nothing here is drawn by rectangle.
    void ReleaseContent() override;
    void UpdateContent(CDirtyRectList* screenDirty) override;
    // The own texture whole at (0, 0), else the sprites, each whole.
    void DrawContent(CSurface* page, const RECT* rects, int count) override;
};
