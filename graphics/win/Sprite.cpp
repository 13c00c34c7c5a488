/*
 * Gives a sprite its shared image from the surface cache and passes each operation on through its
 * tree of children. Drawing goes either to the Direct3D device or into a layer's surface, as
 * chosen by the mode stored in the sprite. The recursive calls stop at the first child that
 * returns 0 and hand that 0 upwards. A sprite holds one cache reference for as long as it holds an
 * image.
 */
#include "graphics/win/Sprite.h"

#include "graphics/Compositor.h"
#include "graphics/win/DIB32.h"
#include "graphics/DirtyRectList.h"
#include "graphics/win/SurfaceBlit.h"
#include "graphics/win/SurfaceManager.h"
#include "graphics/win/Texture.h"

// The mode is read once here, so a later change of DrawMode does not reach an existing sprite.
CSprite::CSprite()
    : m_nTextureMode(scene_TextureMode()), m_dwFlags(0), m_nX(0), m_nY(0), m_nW(0), m_nH(0), m_pImage(nullptr)
{
}

CSprite::~CSprite()
{
    // The surface is shared, so it is released by name, never deleted here. With no cache left,
    // the image pointer is not followed.
    if (m_pImage && surfaceManager)
        surfaceManager->Release(m_pImage->GetName());
    m_pImage = nullptr;
    m_children.clear();
}

bool CSprite::LoadImage(CArcFile* archive, const char* name)
{
    if (!surfaceManager || !name)
        return false;
    // The new image is fetched before the old one is released. Reloading the same name then takes
    // the count from 1 to 2 and back to 1, instead of dropping to 0 and deleting the surface. A
    // failed load keeps the old image.
    CSurface* image = surfaceManager->Get(archive, name, scene_Device());
    if (!image)
        return false;
    if (m_pImage)
        surfaceManager->Release(m_pImage->GetName());
    m_pImage = image;
    m_pImage->GetSize(&m_nW, &m_nH);
    return true;
}

int CSprite::Load(CArcFile* archive, const char* name)
{
    if (!LoadImage(archive, name))
        return 0;
    // This replaces the whole flag word, so any other flag has to be set after Load.
    m_dwFlags = m_pImage->HasAlpha() ? SPRITE_ALPHA : SPRITE_OPAQUE;
    return 1;
}

RECT CSprite::GetRect() const { return rect_Make(m_nX, m_nY, m_nX + m_nW, m_nY + m_nH); }

int ClipToSprite(RECT* out, const RECT* rect, const CSprite* sprite)
{
    return comp_ClipToSprite(out, *rect, sprite->m_nX, sprite->m_nY, sprite->m_nW, sprite->m_nH);
}

int CSprite::DrawCell(CSurface* target, const RECT& cell, const RECT* rects, int count)
{
    if (m_pImage) {
        if (m_nTextureMode) {
            // The cast holds only if the cache makes textures whenever the sprite is in texture
            // mode; the 2D branch relies on CDIB32 in the same way.
            CTexture* tex = static_cast<CTexture*>(m_pImage);
            if (m_dwFlags & SPRITE_ALPHA)
                sprite3d_DrawAlpha(scene_Device(), tex, m_nX, m_nY, &cell);
            else
                sprite3d_Draw(scene_Device(), tex, m_nX, m_nY, &cell);
        } else if (target && rects) {
            comp_DrawImage(dib_Buffer(static_cast<CDIB32*>(target)), dib_Buffer(static_cast<CDIB32*>(m_pImage)),
                           cell, m_nX, m_nY, m_nW, m_nH, rects, count, (m_dwFlags & SPRITE_ALPHA) != 0);
        }
    }
    // Children come after the parent's image and so appear on top of it.
    for (size_t i = 0; i < m_children.size(); ++i)
        if (!m_children[i]->Draw(target, rects, count))
            return 0;
    return 1;
}

int CSprite::Draw(CSurface* target, const RECT* rects, int count)
{
    return DrawCell(target, rect_Make(0, 0, m_nW, m_nH), rects, count);
}

int CSprite::UpdateChildren(CDirtyRectList* dirty, CHitMap* hitMap, CSurface* layerSurface)
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (!m_children[i]->Update(dirty, hitMap, layerSurface))
            return 0;
    return 1;
}

int CSprite::Update(CDirtyRectList* dirty, CHitMap* hitMap, CSurface* layerSurface)
{
    return UpdateChildren(dirty, hitMap, layerSurface);
}

int CSprite::InvalidateOnAdd(CDirtyRectList* dirty)
{
    dirty->Add(m_nX, m_nY, m_nX + m_nW, m_nY + m_nH);
    for (size_t i = 0; i < m_children.size(); ++i)
        if (!m_children[i]->InvalidateOnAdd(dirty))
            return 0;
    return 1;
}

int CSprite::InvalidateOnRemove(CDirtyRectList* dirty)
{
    dirty->Add(m_nX, m_nY, m_nX + m_nW, m_nY + m_nH);
    for (size_t i = 0; i < m_children.size(); ++i)
        if (!m_children[i]->InvalidateOnRemove(dirty))
            return 0;
    return 1;
}

void CSprite::InvalidateArea(CDirtyRectList* dirty, CSurface* layerSurface)
{
    RECT r = GetRect();
    // The rectangle is listed first because Fill may clip it in place.
    if (dirty)
        dirty->Add(&r);
    if (!m_nTextureMode && (m_dwFlags & SPRITE_ALPHA) && layerSurface)
        layerSurface->Fill(0, &r);
}
