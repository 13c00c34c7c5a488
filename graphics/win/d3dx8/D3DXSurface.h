// The few surface utilities the 3D mode needs, in place of the platform's utility library (which
// does not exist here): decode a picture file, from memory or disk, into a Direct3D 8 surface, and
// copy a rectangle between surfaces. Only what the game asks for is done: no palettes, no colour
// key, no scaling. With D3DX_FILTER_NONE the source lands 1:1 at the top-left of the destination
// rectangle, and what it does not cover is zeroed (transparent black). Destination formats:
// A8R8G8B8 and X8R8G8B8. Pictures: every BMP, PNG and JPEG the image probe accepts, grey and CMYK
// JPEG included.
#pragma once

#include <d3d8.h>

enum {
    D3DX_FILTER_NONE = 1,
    D3DX_DEFAULT = -1,
};

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface8* dest, const PALETTEENTRY* destPalette,
                                        const RECT* destRect, const void* data, UINT size,
                                        const RECT* srcRect, DWORD filter, D3DCOLOR colorKey,
                                        void* srcInfo);

HRESULT D3DXLoadSurfaceFromFileA(IDirect3DSurface8* dest, const PALETTEENTRY* destPalette,
                                 const RECT* destRect, const char* path, const RECT* srcRect,
                                 DWORD filter, D3DCOLOR colorKey, void* srcInfo);

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* dest, const PALETTEENTRY* destPalette,
                                   const RECT* destRect, IDirect3DSurface8* src,
                                   const PALETTEENTRY* srcPalette, const RECT* srcRect,
                                   DWORD filter, D3DCOLOR colorKey);
