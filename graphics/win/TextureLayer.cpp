#include "graphics/win/TextureLayer.h"

#include <new>

#include "graphics/win/ButtonSprite.h"
#include "graphics/win/SurfaceBlit.h"
#include "graphics/win/Texture.h"

CTextureLayer::CTextureLayer() : m_pSurface(nullptr), m_bAlpha(0) {}

CTextureLayer::~CTextureLayer()
{
    Release();
    CLayer::Release();
}

int CTextureLayer::Create(int kind, int w, int h, int alpha)
{
    if (kind == LAYER_KIND_TEXT) {
        CTexture* tex = new (std::nothrow) CTexture;
        if (!tex || !tex->Create(scene_Device(), w, h, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED) || !tex->Fill(0, nullptr)) {
            delete tex;
            return 0;
        }
        delete m_pSurface;
        m_pSurface = tex;
    }
    m_nKind = kind;
    m_bAlpha = alpha;
    m_bCreated = 1;
    return 1;
}

void CTextureLayer::Release()
{
    if (!m_bCreated)
        return;
    delete m_pSurface;
    m_pSurface = nullptr;
    m_sprites.clear();
    m_hitMap.RemoveAll();
    m_nKind = 0;
    m_bCreated = 0;
    m_bAlpha = 0;
}

CSurface* CTextureLayer::GetSurface() { return m_pSurface; }

CSprite* CTextureLayer::RemoveSprite(CSprite* sprite)
{
    if (!m_bCreated || !sprite)
        return nullptr;
    if (sprite->m_dwFlags & SPRITE_HITTEST)
        m_hitMap.RemoveRegion(static_cast<CButtonSprite*>(sprite)->m_nButtonId);
    bool found = false;
    return Unlink(sprite, &found);
}

int CTextureLayer::MoveSprite(CSprite* before, CSprite* sprite)
{
    if (!m_bCreated || !sprite || sprite == before || !Contains(sprite) || (before && !Contains(before)))
        return 0;
    bool found = false;
    Unlink(sprite, &found);
    m_sprites.insert(before ? Find(before) : m_sprites.end(), sprite);
    return 1;
}

int CTextureLayer::Update(CDirtyRectList* screenDirty)
{
    if (!m_bCreated || !screenDirty)
        return 0;
    UpdateSprites(nullptr);
    if (m_pNext)
        m_pNext->Update(screenDirty);
    return 1;
}

int CTextureLayer::Draw(CSurface* page, const RECT* rects, int count)
{
    if (!m_bCreated)
        return 0;
    if (m_pfnPreDraw && m_pfnPreDraw() == 0)
        return 0;
    if (m_pSurface) {
        if (m_bAlpha)
            sprite3d_DrawAlpha(scene_Device(), m_pSurface, 0, 0, nullptr);
        else
            sprite3d_Draw(scene_Device(), m_pSurface, 0, 0, nullptr);
    } else {
        for (std::list<CSprite*>::iterator it = m_sprites.begin(); it != m_sprites.end(); ++it)
            (*it)->Draw(nullptr, m_toRedraw.rects, m_toRedraw.count);
    }
    if (m_pfnPostDraw && m_pfnPostDraw() == 0)
        return 0;
    if (m_pNext)
        m_pNext->Draw(page, rects, count);
    return 1;
}
