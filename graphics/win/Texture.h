// A CSurface held in Direct3D 8 textures. A loaded image is padded to multiples of 64 and cut into
// square managed A8R8G8B8 tiles of 64, 128 or 256 texels; Draw draws one quad per tile that meets
// the source rectangle. Create makes a texture of one tile of any size, usage, format and pool
// (render-target pages, the text layer); only such one-tile textures can be filled and locked.
#pragma once

#include "graphics/win/Surface.h"
#include "graphics/TileLayout.h"
#include <d3d8.h>

class CArcFile;

enum { D3DLOCK_ONE_SHOT_DIRTY = 0x8000 };   // D3DLOCK_NO_DIRTY_UPDATE with a dirty rectangle

struct TextureTile {
    TileVertex vertices[4];   // strip order; x, y of corners 0 and 3 give the tile's rectangle
    IDirect3DTexture8* pTexture;
    TextureTile* pPrev;
    TextureTile* pNext;
};

class CTexture : public CSurface {
public:
    CTexture();
    ~CTexture() override;

    bool Create(IDirect3DDevice8* device, int width, int height, DWORD usage, D3DFORMAT format,
                D3DPOOL pool);
    // Leaves the texture empty when it fails.
    bool Load(CArcFile* archive, IDirect3DDevice8* device, const char* name);
    // Cuts region of an A8R8G8B8 image surface into managed tiles appended to the list.
    bool TileingLoad(IDirect3DDevice8* device, IDirect3DSurface8* source, const RECT* region);
    // Draws source (null: the whole image) with its top-left at (x, y); always true.
    bool Draw(IDirect3DDevice8* device, int x, int y, const RECT* source, D3DCOLOR colour);
    // Level 0 of the first tile's texture, a new reference; null without tiles.
    IDirect3DSurface8* GetSurface();
    // Flags for the next Lock; with D3DLOCK_ONE_SHOT_DIRTY only rect is marked changed.
    void SetLockFlags(DWORD flags, const RECT* rect);

    bool Fill(uint32_t value, RECT* rect) override;
    void GetSize(int* width, int* height) override;
    bool Lock(const RECT* rect, void** pixels, int* pitch) override;
    bool Unlock() override;
    // Releases every tile (an open lock is closed first); alpha is kept.
    void Cleanup();

    int TileCount() const;
    const TextureTile* FirstTile() const { return m_pFirst; }

    int32_t m_bLocked;
    int32_t m_nWidth;
    int32_t m_nHeight;      // the true size, not the padded one
    DWORD m_dwLockFlags;
    RECT m_rcDirty;
    int32_t m_bMultiTile;
    TextureTile* m_pFirst;
    TextureTile* m_pLast;

private:
    bool AppendTile(const TileRect& rect, IDirect3DTexture8* texture);
    bool LockFirstTile(const RECT* rect, D3DLOCKED_RECT* locked);
};
