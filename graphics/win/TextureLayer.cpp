/*
 * Keeps an optional texture whose presence decides how the layer is drawn. With one, DrawContent
 * draws it through the alpha or the plain call, as m_bAlpha says; without one, it hands the redraw
 * rectangles to the sprites in list order. Create makes the texture for the text kind only, and
 * ReleaseContent drops it.
 */
#include "graphics/win/TextureLayer.h"

#include <new>

#include "graphics/win/Sprite.h"
#include "graphics/win/SurfaceBlit.h"
#include "graphics/win/Texture.h"

CTextureLayer::CTextureLayer() : m_pSurface(nullptr), m_bAlpha(0) {}

CTextureLayer::~CTextureLayer() { Release(); }

int CTextureLayer::Create(int kind, int w, int h, int alpha)
{
    if (kind == LAYER_KIND_TEXT) {
        CTexture* tex = new (std::nothrow) CTexture;
        if (!tex || !tex->Create(scene_Device(), w, h, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED) || !tex->Fill(0, nullptr)) {
            delete tex;
            return 0;
        }
        // The old texture goes only once the new one is built and cleared, so a failed Create
        // leaves the layer as it was.
        delete m_pSurface;
        m_pSurface = tex;
    }
    m_nKind = kind;
    m_bAlpha = alpha;
    m_bCreated = 1;
    return 1;
}

void CTextureLayer::ReleaseContent()
{
    delete m_pSurface;
    m_pSurface = nullptr;
    m_bAlpha = 0;
}

CSurface* CTextureLayer::GetSurface() { return m_pSurface; }

void CTextureLayer::UpdateContent(CDirtyRectList*) { UpdateSprites(nullptr); }

void CTextureLayer::DrawContent(CSurface*, const RECT*, int)
{
    if (m_pSurface) {
        if (m_bAlpha)
            sprite3d_DrawAlpha(scene_Device(), m_pSurface, 0, 0, nullptr);
        else
            sprite3d_Draw(scene_Device(), m_pSurface, 0, 0, nullptr);
        return;
    }
    for (std::list<CSprite*>::iterator it = m_sprites.begin(); it != m_sprites.end(); ++it)
        (*it)->Draw(nullptr, m_toRedraw.rects, m_toRedraw.count);
}
