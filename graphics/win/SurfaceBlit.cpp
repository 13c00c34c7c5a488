/*
 * Connects the game's surfaces to the two ways of drawing. The software calls wrap each CDIB32 in
 * a PixelBuffer and forward to the pix_ functions. The Direct3D calls clip through sprite3d_Clip,
 * set the states they need and let the texture draw its tiles. They leave alpha blending off
 * afterwards, which the opaque draw depends on because it does not set that state itself.
 */
#include "graphics/win/SurfaceBlit.h"

#include "graphics/win/DIB32.h"
#include "graphics/win/Direct3D.h"
#include "graphics/win/Texture.h"
#include "core/Settings.h"

// A null DIB, or one without pixels, becomes a buffer of size 0 by 0. The buffer only borrows the
// DIB's memory and must not be used after the DIB is freed or created again.
PixelBuffer dib_Buffer(const CDIB32* dib)
{
    PixelBuffer b;
    b.bits = dib ? dib->m_pBits : nullptr;
    b.pitch = dib ? dib->m_nPitch : 0;
    b.width = dib && dib->m_pBits ? dib->m_rcBounds.right : 0;
    b.height = dib && dib->m_pBits ? dib->m_rcBounds.bottom : 0;
    return b;
}

bool blt_Clip(const RECT* srcRect, const CDIB32* dst, RECT* s, const CDIB32* src, int x, int y, RECT* d)
{
    return pix_Clip(srcRect, dib_Buffer(dst), s, dib_Buffer(src), x, y, d);
}

bool blt_Copy(CDIB32* dst, const CDIB32* src, int x, int y, const RECT* srcRect)
{
    return pix_Copy(dib_Buffer(dst), dib_Buffer(src), x, y, srcRect);
}

bool blt_BlendConst(CDIB32* dst, const CDIB32* src, int x, int y, const RECT* srcRect,
                    uint32_t dstWeights, uint32_t srcWeights)
{
    return pix_BlendConst(dib_Buffer(dst), dib_Buffer(src), x, y, srcRect, dstWeights, srcWeights);
}

bool blt_BlendAlpha(CDIB32* dst, const CDIB32* src, int x, int y, const RECT* srcRect)
{
    return pix_BlendAlpha(dib_Buffer(dst), dib_Buffer(src), x, y, srcRect);
}

bool blt_AlphaOver(CDIB32* dst, const CDIB32* src, int x, int y, const RECT* srcRect)
{
    return pix_AlphaOver(dib_Buffer(dst), dib_Buffer(src), x, y, srcRect);
}

IDirect3DDevice8* scene_Device()
{
    // The cast to CDirect3D is valid only in the 3D mode, so DrawMode is tested first.
    // scene_TextureMode looks at DrawMode alone and can return 1 while this still returns null.
    if (DrawMode != 0 || !displayDevice)
        return nullptr;
    return static_cast<CDirect3D*>(displayDevice)->m_pDevice;
}

int scene_TextureMode() { return DrawMode == 0 ? 1 : 0; }

bool sprite3d_Clip(IDirect3DDevice8* device, const RECT* srcRect, RECT* s, CTexture* texture, int x, int y, RECT* d)
{
    D3DVIEWPORT8 vp;
    if (!device || !texture || FAILED(device->GetViewport(&vp)))
        return false;
    int tw = 0, th = 0;
    texture->GetSize(&tw, &th);
    // The target reaches from (0, 0) to the viewport's far edges. Neither buffer has pixels, as
    // only the sizes matter for clipping.
    PixelBuffer target = {nullptr, 0, (int32_t)(vp.X + vp.Width), (int32_t)(vp.Y + vp.Height)};
    PixelBuffer source = {nullptr, 0, tw, th};
    pix_Clip(srcRect, target, s, source, x, y, d);
    // The viewport's own corner (always (0, 0) in this program) as the clip's left and top.
    if (d->left < (LONG)vp.X) { s->left += vp.X - d->left; d->left = vp.X; }
    // Source and destination move by the same amount, so the visible texels stay in place. With
    // vp.Y 10 and d->top 4, s->top grows by 6 and d->top becomes 10.
    if (d->top < (LONG)vp.Y) { s->top += vp.Y - d->top; d->top = vp.Y; }
    // Tested here, rather than taken from pix_Clip, because the corner adjustment can empty the
    // source rectangle.
    return s->left < s->right && s->top < s->bottom;
}

namespace {

// The alpha operation multiplies its two arguments, by Direct3D default the texture and, on stage
// 0, the vertex colour. A colour alpha of 0x80 over an opaque texel therefore blends at about half
// strength.
void SetAlphaStates(IDirect3DDevice8* device)
{
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
}

}  // namespace

bool sprite3d_Draw(IDirect3DDevice8* device, CTexture* texture, int x, int y, const RECT* srcRect)
{
    RECT s, d;
    // Nothing visible counts as success, and so does a null device or texture.
    if (!sprite3d_Clip(device, srcRect, &s, texture, x, y, &d))
        return true;
    device->SetVertexShader(SPRITE3D_FVF);
    // White leaves the texels unchanged where texture and vertex colour are multiplied.
    return texture->Draw(device, d.left, d.top, &s, 0xFFFFFFFF);
}

bool sprite3d_DrawAlpha(IDirect3DDevice8* device, CTexture* texture, int x, int y, const RECT* srcRect)
{
    RECT s, d;
    if (!sprite3d_Clip(device, srcRect, &s, texture, x, y, &d))
        return true;
    device->SetVertexShader(SPRITE3D_FVF);
    SetAlphaStates(device);
    bool ok = texture->Draw(device, d.left, d.top, &s, 0xFFFFFFFF);
    // Switched off again so that a following sprite3d_Draw does not blend.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    return ok;
}

bool sprite3d_DrawAlphaColor(IDirect3DDevice8* device, CTexture* texture, int x, int y, const RECT* srcRect,
                             D3DCOLOR colour)
{
    RECT s, d;
    if (!sprite3d_Clip(device, srcRect, &s, texture, x, y, &d))
        return true;
    device->SetVertexShader(SPRITE3D_FVF);
    SetAlphaStates(device);
    texture->Draw(device, d.left, d.top, &s, colour);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    return true;
}

bool sprite3d_DrawColor(IDirect3DDevice8* device, CTexture* texture, int x, int y, const RECT* srcRect,
                        D3DCOLOR colour)
{
    RECT s, d;
    if (!sprite3d_Clip(device, srcRect, &s, texture, x, y, &d))
        return true;
    texture->Draw(device, d.left, d.top, &s, colour);
    return true;
}
