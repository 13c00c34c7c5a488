/*
 * Holds a picture as a list of square Direct3D textures, or a single texture of any size made by
 * Create. Load decodes the file into a padded system surface, TileingLoad cuts that into tiles,
 * and Draw walks the list and emits one quad per tile. Locking, filling and GetSurface reach the
 * first tile only, so they suit one-tile textures. Each successful Lock needs an Unlock before the
 * next one, and the Direct3D calls that create or release objects mostly run under a fault guard
 * that turns a fault into a logged failure.
 */
#include "graphics/win/Texture.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#include "core/win/FaultGuard.h"
#include "graphics/win/GraphicLoader.h"
#include "graphics/win/PictureFile.h"
#include "graphics/win/d3dx8/D3DXSurface.h"
#include "core/ArcFile.h"
#include "core/Log.h"

// Releases a COM reference under the fault guard; false when the call faulted.
template <class T>
static bool guardedRelease(T* p)
{
    return fgGuard([&] { p->Release(); });
}

CTexture::CTexture()
    : m_bLocked(0), m_nWidth(0), m_nHeight(0), m_dwLockFlags(0), m_bMultiTile(0), m_pFirst(nullptr),
      m_pLast(nullptr)
{
    SetRectEmpty(&m_rcDirty);
}

CTexture::~CTexture()
{
    Cleanup();
}

// Returns the object to its empty state for the destructor, Create and a failed or repeated Load.
// It can be called on an empty texture.
void CTexture::Cleanup()
{
    // A lock left open would outlive its tiles and refuse every lock of the next Create.
    if (m_bLocked && m_pFirst) {
        m_pFirst->pTexture->UnlockRect(0);
        m_bLocked = 0;
    }
    while (m_pFirst) {
        TextureTile* tile = m_pFirst;
        // The head moves on before the tile is deleted, since pNext lies inside it. A faulting
        // Release is logged and the loop continues, so the list always ends up empty.
        m_pFirst = tile->pNext;
        if (tile->pTexture && !guardedRelease(tile->pTexture))
            ReportLog("exception! CTexture::Cleanup  tex.pTexture->Release() ;\n");
        delete tile;
    }
    m_pLast = nullptr;
    m_name.clear();
    m_nWidth = m_nHeight = 0;
    m_dwLockFlags = 0;
    m_bMultiTile = 0;
    SetRectEmpty(&m_rcDirty);
}

int CTexture::TileCount() const
{
    int n = 0;
    for (TextureTile* t = m_pFirst; t; t = t->pNext)
        ++n;
    return n;
}

// On success the list owns the texture; on false the caller still does and must release it. The
// rectangle survives only inside the stored vertices, from which Draw recovers it.
bool CTexture::AppendTile(const TileRect& rect, IDirect3DTexture8* texture)
{
    TextureTile* tile = new (std::nothrow) TextureTile;
    if (!tile)
        return false;
    tileInitQuad(rect, tile->vertices);
    tile->pTexture = texture;
    tile->pNext = nullptr;
    tile->pPrev = m_pLast;
    (m_pLast ? m_pLast->pNext : m_pFirst) = tile;
    m_pLast = tile;
    return true;
}

bool CTexture::Create(IDirect3DDevice8* device, int width, int height, DWORD usage, D3DFORMAT format,
                      D3DPOOL pool)
{
    // The old contents go even when the arguments are then refused, whereas Load checks its device
    // and name first.
    Cleanup();
    if (!device || width <= 0 || height <= 0)
        return false;
    IDirect3DTexture8* texture = nullptr;
    HRESULT hr = D3DERR_INVALIDCALL;
    if (!fgGuard([&] { hr = device->CreateTexture(width, height, 1, usage, format, pool, &texture); })) {
        ReportLog("exception! CTexture::Create  pDevice->CreateTexture() ;");
        hr = D3DERR_INVALIDCALL;
    }
    if (hr != D3D_OK || !texture)
        return false;
    // One tile covers the whole texture at the requested size, without padding, so m_bMultiTile
    // stays 0 from Cleanup.
    TileRect rect = {0, 0, width, height};
    if (!AppendTile(rect, texture)) {
        texture->Release();
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

// Decodes the opened picture into the padded image surface.
static bool decodeInto(IDirect3DSurface8* surface, const PictureStream& ps)
{
    // A loose file is read by D3DX from its path. D3DX_FILTER_NONE keeps the picture at its own
    // size instead of stretching it over the padded surface.
    if (!ps.fromArchive)
        return D3DXLoadSurfaceFromFileA(surface, nullptr, nullptr, ps.path, nullptr,
                                        D3DX_FILTER_NONE, 0, nullptr) == D3D_OK;
    if (ps.size <= 0)
        return false;
    void* buffer = malloc((size_t)ps.size);
    if (!buffer)
        return false;
    // Reading starts at the stream's current position, so ProbeImage must leave it at the
    // picture's first byte. A short read fails before anything is decoded.
    bool ok = fread(buffer, 1, (size_t)ps.size, ps.fp) == (size_t)ps.size &&
              D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, buffer, (UINT)ps.size,
                                              nullptr, D3DX_FILTER_NONE, 0, nullptr) == D3D_OK;
    free(buffer);
    return ok;
}

bool CTexture::Load(CArcFile* archive, IDirect3DDevice8* device, const char* name)
{
    if (!device || !name)
        return false;
    // This clears m_name, so the name argument must not point into this texture's own name.
    Cleanup();
    PictureStream ps;
    if (picOpen(archive, name, &ps) != PICNAME_OK) {
        ErrorLog("CTexture::Load失敗。不正なファイル名。%s\n", name);
        return false;
    }
    if (!ps.fp)
        return false;
    int width = 0, height = 0, alpha = 0;
    if (!CGraphicLoader::ProbeImage(ps.fp, &width, &height, &alpha)) {
        ErrorLog("画像のサイズ・αの有無が取得できませんでした。%s\n", name);
        picClose(&ps);
        return false;
    }
    // The surface and tiles use the padded size, while width and height keep the picture's real
    // size for later.
    int paddedWidth = tilePadSize(width);
    int paddedHeight = tilePadSize(height);
    IDirect3DSurface8* surface = nullptr;
    HRESULT hr = D3DERR_INVALIDCALL;
    if (!fgGuard([&] { hr = device->CreateImageSurface(paddedWidth, paddedHeight, D3DFMT_A8R8G8B8, &surface); })) {
        ReportLog("exception! - CTexture::Load  pDevice->CreateImageSurface() ;\n");
        hr = D3DERR_INVALIDCALL;
    }
    if (hr != D3D_OK || !surface) {
        ErrorLog("CreateImageSurface失敗。%s(%d ,%d)\n", name, paddedWidth, paddedHeight);
        picClose(&ps);
        return false;
    }
    bool ok = false;
    if (decodeInto(surface, ps)) {
        RECT region = {0, 0, paddedWidth, paddedHeight};
        ok = TileingLoad(device, surface, &region);
    }
    // The surface is only a staging copy; the tiles have their own pixels by now, so it is
    // released on success and failure alike.
    if (!guardedRelease(surface))
        ReportLog("exception! - CTexture::Load  pSurface->Release() ;\n");
    picClose(&ps);
    if (!ok) {
        Cleanup();   // no partial tiles are left behind
        return false;
    }
    m_name = name;
    // The unpadded size is stored, so GetSize and a Draw without a source rectangle leave out the
    // padding.
    m_nWidth = width;
    m_nHeight = height;
    m_bAlpha = alpha;
    // Fill refuses a texture with this flag set, because it can reach the first tile only.
    m_bMultiTile = TileCount() != 1;
    return true;
}

bool CTexture::TileingLoad(IDirect3DDevice8* device, IDirect3DSurface8* source, const RECT* region)
{
    TileRect whole = {region->left, region->top, region->right, region->bottom};
    // The first call only counts the tiles and the second fills the array.
    int count = tileLayout(whole, nullptr, 0);
    // At least one element is requested, because malloc(0) may return null and would look like a
    // lack of memory.
    TileRect* rects = static_cast<TileRect*>(malloc(sizeof(TileRect) * (size_t)(count ? count : 1)));
    if (!rects)
        return false;
    tileLayout(whole, rects, count);
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        const TileRect& t = rects[i];
        // Width serves as both dimensions, so the layout has to consist of square tiles: one from
        // 256 to 512 makes a 256 by 256 texture.
        int side = t.right - t.left;
        IDirect3DTexture8* texture = nullptr;
        HRESULT hr = D3DERR_INVALIDCALL;
        if (!fgGuard([&] { hr = device->CreateTexture(side, side, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture); })) {
            ReportLog("exception! - CTexture::TileingLoad  pDevice->CreateTexture() ;\n");
            hr = D3DERR_INVALIDCALL;
        }
        if (hr != D3D_OK || !texture) {
            ok = false;
            break;
        }
        IDirect3DSurface8* level = nullptr;
        RECT src = {t.left, t.top, t.right, t.bottom};
        // The null destination rectangle means the whole level, which has the same size as the
        // source part, so nothing is scaled.
        bool copied = texture->GetSurfaceLevel(0, &level) == D3D_OK &&
                      D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, source, nullptr, &src,
                                                 D3DX_FILTER_NONE, 0) == D3D_OK;
        // GetSurfaceLevel added a reference, which has to be returned whether or not the copy
        // worked.
        if (level && !guardedRelease(level))
            ReportLog("exception! - CTexture::TileingLoad  pDstSurface->Release() ;\n");
        // Until AppendTile succeeds the texture belongs to this loop. Tiles appended earlier stay
        // in the list, and Load removes them through Cleanup.
        if (!copied || !AppendTile(t, texture)) {
            if (!guardedRelease(texture))
                ReportLog("exception! - CTexture::TileingLoad  pTexture->Release() ;\n");
            ok = false;
        }
    }
    free(rects);
    return ok;
}

// Sets the texture but no vertex shader or blend state, so the caller must have selected
// SPRITE3D_FVF. A null source means the whole picture.
bool CTexture::Draw(IDirect3DDevice8* device, int x, int y, const RECT* source, D3DCOLOR colour)
{
    TileRect s = {0, 0, m_nWidth, m_nHeight};
    if (source)
        s = TileRect{source->left, source->top, source->right, source->bottom};
    for (TextureTile* tile = m_pFirst; tile; tile = tile->pNext) {
        D3DSURFACE_DESC desc;
        // The level's actual size goes to tileQuad along with the tile's place in the picture. A
        // tile that cannot be described, or for which tileQuad returns false, is skipped without
        // failing the draw.
        if (tile->pTexture->GetLevelDesc(0, &desc) != D3D_OK)
            continue;
        // A local quad: the stored one holds the tile's rectangle.
        TileVertex quad[4];
        if (!tileQuad(tileRectOfQuad(tile->vertices), s, x, y, (int)desc.Width, (int)desc.Height,
                      colour, quad))
            continue;
        device->SetTexture(0, tile->pTexture);
        // Four vertices make a strip of two triangles. Direct3D is finished with the vertex memory
        // when the call returns, so a local array is enough.
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TileVertex));
    }
    return true;
}

// The returned surface carries its own reference, which the caller must release.
IDirect3DSurface8* CTexture::GetSurface()
{
    IDirect3DSurface8* surface = nullptr;
    if (!m_pFirst || m_pFirst->pTexture->GetSurfaceLevel(0, &surface) != D3D_OK)
        return nullptr;
    return surface;
}

// The flags wait for the next successful lock. Only the one-shot flag is cleared by it; other
// flags stay for later locks. A null rectangle keeps the one set before.
void CTexture::SetLockFlags(DWORD flags, const RECT* rect)
{
    m_dwLockFlags = flags;
    if (rect)
        m_rcDirty = *rect;
}

void CTexture::GetSize(int* width, int* height)
{
    if (width)
        *width = m_pFirst ? m_nWidth : 0;
    if (height)
        *height = m_pFirst ? m_nHeight : 0;
}

// Refuses a second lock while one is open. The state changes only after LockRect succeeds, so a
// failed attempt keeps the pending flags and rectangle.
bool CTexture::LockFirstTile(const RECT* rect, D3DLOCKED_RECT* locked)
{
    if (!m_pFirst || m_bLocked)
        return false;
    if (m_pFirst->pTexture->LockRect(0, locked, rect, m_dwLockFlags) != D3D_OK)
        return false;
    if (m_dwLockFlags & D3DLOCK_ONE_SHOT_DIRTY) {
        // One-shot: only this rectangle uploads; the next lock marks the whole level again.
        m_pFirst->pTexture->AddDirtyRect(&m_rcDirty);
        m_dwLockFlags = 0;
        SetRectEmpty(&m_rcDirty);
    }
    m_bLocked = 1;
    return true;
}

bool CTexture::Lock(const RECT* rect, void** pixels, int* pitch)
{
    D3DLOCKED_RECT locked;
    if (!LockFirstTile(rect, &locked))
        return false;
    if (pixels)
        *pixels = locked.pBits;
    if (pitch)
        *pitch = locked.Pitch;
    return true;
}

bool CTexture::Unlock()
{
    if (!m_pFirst)
        return false;
    // Unlocking an unlocked texture succeeds, so a repeated call is harmless. If UnlockRect fails,
    // m_bLocked stays set and the call can be repeated.
    if (!m_bLocked)
        return true;
    if (m_pFirst->pTexture->UnlockRect(0) != D3D_OK)
        return false;
    m_bLocked = 0;
    return true;
}

// Fills a one-tile texture; the value is one 32-bit pixel, so other formats are refused.
bool CTexture::Fill(uint32_t value, RECT* rect)
{
    if (!m_pFirst || m_bMultiTile)
        return false;
    D3DSURFACE_DESC desc;
    if (m_pFirst->pTexture->GetLevelDesc(0, &desc) != D3D_OK ||
        (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8))
        return false;
    RECT r = {0, 0, m_nWidth, m_nHeight};
    // Works on a copy, so the caller's rectangle is not clipped here.
    if (rect)
        r = *rect;
    D3DLOCKED_RECT locked;
    // The whole level is locked so that x and y count from the texture's corner.
    if (!LockFirstTile(nullptr, &locked))
        return false;
    if (r.left < 0)
        r.left = 0;
    if (r.top < 0)
        r.top = 0;
    // After clipping, a rectangle from (-4, -4) to (10, 10) fills columns and rows 0 to 9, given a
    // texture at least that large. One wholly outside writes nothing but still reaches Unlock.
    if (r.right > m_nWidth)
        r.right = m_nWidth;
    if (r.bottom > m_nHeight)
        r.bottom = m_nHeight;
    for (int y = r.top; y < r.bottom; ++y) {
        // The pitch is in bytes and may exceed the row's width, so it is added before the cast to
        // pixels.
        uint32_t* p = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + (size_t)y * locked.Pitch);
        for (int x = r.left; x < r.right; ++x)
            p[x] = value;
    }
    return Unlock();
}
