// The drawing primitives on the game's surfaces: the software blits on CDIB32 (2D emulation
// mode) and the sprite draws of a CTexture on the Direct3D device (3D mode), each clipped first.
#pragma once

#include <windows.h>
#include <d3d8.h>
#include <stdint.h>

#include "graphics/Blit.h"

class CDIB32;
class CTexture;
class CSurface;

PixelBuffer dib_Buffer(const CDIB32* dib);

bool blt_Clip(const RECT* srcRect, const CDIB32* dst, RECT* s, const CDIB32* src, int x, int y, RECT* d);
bool blt_Copy(CDIB32* dst, const CDIB32* src, int x, int y, const RECT* srcRect);
bool blt_BlendConst(CDIB32* dst, const CDIB32* src, int x, int y, const RECT* srcRect,
                    uint32_t dstWeights, uint32_t srcWeights);
bool blt_BlendAlpha(CDIB32* dst, const CDIB32* src, int x, int y, const RECT* srcRect);
bool blt_AlphaOver(CDIB32* dst, const CDIB32* src, int x, int y, const RECT* srcRect);

enum { SPRITE3D_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 };   // 0x144

// Clips to the viewport and to the texture; false when nothing is visible or the viewport
// cannot be read.
bool sprite3d_Clip(IDirect3DDevice8* device, const RECT* srcRect, RECT* s, CTexture* texture, int x, int y, RECT* d);
bool sprite3d_Draw(IDirect3DDevice8* device, CTexture* texture, int x, int y, const RECT* srcRect);
bool sprite3d_DrawAlpha(IDirect3DDevice8* device, CTexture* texture, int x, int y, const RECT* srcRect);
bool sprite3d_DrawAlphaColor(IDirect3DDevice8* device, CTexture* texture, int x, int y, const RECT* srcRect,
                             D3DCOLOR colour);
// Changes no state: the caller has set the shader and the blend states.
bool sprite3d_DrawColor(IDirect3DDevice8* device, CTexture* texture, int x, int y, const RECT* srcRect,
                        D3DCOLOR colour);

// The Direct3D device of the 3D mode, or null (2D emulation mode, or no device yet).
IDirect3DDevice8* scene_Device();
// 1 in the 3D mode (DrawMode 0), where sprites draw straight to the device.
int scene_TextureMode();
