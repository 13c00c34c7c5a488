/*
 * Draws the whole layer chain to the Direct3D 8 device and manages the textures behind pages 1 and
 * up. Three arrays run in parallel: page n has its texture, that texture's surface and its
 * system-memory copy at index n - 1. Create fills them and Destroy releases them. BackupVVram and
 * RestoreVVram carry pixels between surface and copy, so the first has to run before the textures
 * are given up and the second after they exist again.
 */
#include "graphics/win/Screen3D.h"

#include <stdint.h>
#include <string.h>

#include <new>

#include "graphics/win/Direct3D.h"
#include "core/win/FaultGuard.h"
#include "graphics/win/Layer.h"
#include "graphics/win/Texture.h"
#include "core/GameState.h"
#include "core/Log.h"

namespace {

const D3DCOLOR kBlack = 0xFF000000u;
const D3DCOLOR kWhite = 0xFFFFFFFFu;

// The static_cast checks nothing, so this code may run only while displayDevice really is a
// CDirect3D.
CDirect3D* Device3D() { return displayDevice ? static_cast<CDirect3D*>(displayDevice) : nullptr; }
IDirect3DDevice8* Dev()
{
    CDirect3D* d = Device3D();
    return d ? d->m_pDevice : nullptr;
}

// Keeps the top 5, 6 and 5 bits of red, green and blue: 0x00FF8040 becomes 0xF800 | 0x0400 |
// 0x0008 = 0xFC08.
uint16_t To565(uint32_t c) { return (uint16_t)(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F)); }
// Green keeps only 5 bits here, and the top bit of alpha moves to bit 15: 0xFFFF8040 becomes
// 0xFE08.
uint16_t To1555(uint32_t c)
{
    return (uint16_t)(((c >> 16) & 0x8000) | ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F));
}

}  // namespace

bool screen3d_FillLocked(void* bits, int pitch, int width, int height, D3DFORMAT format, uint32_t argb)
{
    uint8_t* row = (uint8_t*)bits;
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        // Rows advance by pitch, which counts bytes and may exceed width * 4; the padding behind
        // each row is not written.
        for (int y = 0; y < height; ++y, row += pitch)
            for (int x = 0; x < width; ++x)
                ((uint32_t*)row)[x] = argb;
        return true;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        // X1R5G5B5 shares the conversion with A1R5G5B5, as its top bit is unused and may hold
        // anything.
        uint16_t v = format == D3DFMT_R5G6B5 ? To565(argb) : To1555(argb);
        for (int y = 0; y < height; ++y, row += pitch)
            for (int x = 0; x < width; ++x)
                ((uint16_t*)row)[x] = v;
        return true;
    }
    default:
        return false;
    }
}

CScreen3D::CScreen3D() : m_nWidth(0), m_nHeight(0) {}

CScreen3D::~CScreen3D() { Destroy(); }

bool CScreen3D::Create(int width, int height, int count)
{
    if (width <= 0 || height <= 0 || count < 0)
        return false;
    m_nWidth = width;
    m_nHeight = height;
    m_nCurrentPage = 1;   // the first VVram page: the back buffer is no page of its own
    m_nPageCount = count;
    // When CreateVVram fails, no restore surfaces are made; the pages that did succeed stay until
    // Destroy.
    return CreateVVram() && CreateRestoreSurface();
}

bool CScreen3D::CreateVVram()
{
    // A second set appended to the arrays would break the match between page number and index, so
    // DeleteVVram has to come first.
    if (!m_pvec_vvram.empty()) {
        ReportLog("warning : CScreen3D::CreateVVram( ) : 既に仮想ＶＲＡＭが作成されている\n");
        return false;
    }
    CDirect3D* d3d = Device3D();
    if (!d3d || !d3d->m_pDevice)
        return false;
    D3DFORMAT format = d3d->m_backBufferDesc.Format;
    bool ok = true;
    // Page 0 is the back buffer, so a count of 3 makes two textures. A failed page does not stop
    // the loop, it only turns the result to false.
    for (int i = 1; i < m_nPageCount; ++i) {
        CTexture* tex = new (std::nothrow) CTexture;
        if (!tex) {
            ReportLog("error : CScreen3D::CreateVVram( ) : メモリ不足\n");
            ok = false;
            continue;
        }
        if (!tex->Create(d3d->m_pDevice, m_nWidth, m_nHeight, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT)) {
            ReportLog("error : CScreen3D::CreateVVram( ) : 仮想ＶＲＡＭ作成失敗\n");
            delete tex;
            ok = false;
            continue;
        }
        IDirect3DSurface8* surface = tex->GetSurface();
        if (!surface) {
            ReportLog("error : CScreen3D::CreateVVram( ) : テクスチャサーフェス取得失敗\n");
            delete tex;
            ok = false;
            continue;
        }
        // Both are pushed together, so the two arrays keep the same length even when a page was
        // skipped.
        m_pvec_vvram.push_back(tex);
        m_pvec_vvsurface.push_back(surface);
    }
    return ok;
}

bool CScreen3D::CreateRestoreSurface()
{
    CDirect3D* d3d = Device3D();
    if (!d3d || !d3d->m_pDevice)
        return false;
    IDirect3DDevice8* dev = d3d->m_pDevice;
    // The copies take the size and format of the page surfaces, because CopyRects neither
    // stretches nor converts.
    D3DFORMAT format = d3d->m_backBufferDesc.Format;
    bool ok = true;
    for (int i = 1; i < m_nPageCount; ++i) {
        IDirect3DSurface8* surface = nullptr;
        // hr starts as a failure and is set back to one after a fault, so the check below covers
        // faults and error codes alike.
        HRESULT hr = D3DERR_INVALIDCALL;
        if (!fgGuard([&] { hr = dev->CreateImageSurface(m_nWidth, m_nHeight, format, &surface); })) {
            ReportLog("exception! - CScreen3D::CreateRestoreSurface  pdev->CreateImageSurface( ) ;\n");
            hr = D3DERR_INVALIDCALL;
        }
        if (FAILED(hr) || !surface) {
            ok = false;
            continue;
        }
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        D3DLOCKED_RECT locked;
        hr = D3DERR_INVALIDCALL;
        if (!fgGuard([&] { hr = surface->LockRect(&locked, nullptr, 0); })) {
            ReportLog("exception! - CScreen3D::CreateRestoreSurface  psur->LockRect( ) ;\n");
            hr = D3DERR_INVALIDCALL;
        }
        if (SUCCEEDED(hr)) {
            // Pitch times height covers the row padding too. A new image surface has undefined
            // content; zeroing it makes a restore without an earlier backup give black.
            memset(locked.pBits, 0, (size_t)locked.Pitch * desc.Height);
            if (!fgGuard([&] { surface->UnlockRect(); }))
                ReportLog("exception! - CScreen3D::CreateRestoreSurface  psur->UnlockRect( ) ;\n");
        }
        m_pvec_restore.push_back(surface);
    }
    return ok;
}

void CScreen3D::DeleteVVram()
{
    // The surface references are given up first, then the textures they belong to. Direct3D 8
    // requires both to be gone before a device reset, as they live in D3DPOOL_DEFAULT.
    for (size_t i = 0; i < m_pvec_vvsurface.size(); ++i) {
        IDirect3DSurface8* s = m_pvec_vvsurface[i];
        if (s && !fgGuard([&] { s->Release(); }))
            ReportLog("exception! CScreen3D::DeleteVVram  SAFE_RELEASE( psur ) ;\n");
    }
    m_pvec_vvsurface.clear();
    for (size_t i = 0; i < m_pvec_vvram.size(); ++i)
        delete m_pvec_vvram[i];
    m_pvec_vvram.clear();
}

void CScreen3D::DeleteRestoreSurface()
{
    for (size_t i = 0; i < m_pvec_restore.size(); ++i) {
        IDirect3DSurface8* s = m_pvec_restore[i];
        if (s && !fgGuard([&] { s->Release(); }))
            ReportLog("exception! - CScreen3D::DeleteRestoreSurface  SAFE_RELEASE( %08lX )\n",
                      (unsigned long)(uintptr_t)s);
    }
    m_pvec_restore.clear();
}

void CScreen3D::Destroy()
{
    DeleteVVram();
    DeleteRestoreSurface();
    m_nWidth = 0;
    m_nHeight = 0;
    CScreen::Destroy();
}

// The rectangle is ignored, since this mode composes the full frame each time.
bool CScreen3D::Present(RECT*) { return Disp(); }

bool CScreen3D::Disp()
{
    IDirect3DDevice8* dev = Dev();
    if (!dev)
        return false;
    HRESULT hr = D3DERR_INVALIDCALL;
    if (!fgGuard([&] { hr = dev->BeginScene(); })) {
        ReportLog("exception! CScreen3D::Disp  pdev->BeginScene( ) ;\n");
        hr = D3DERR_INVALIDCALL;
    }
    // Leaves before EndScene, which may only follow a BeginScene that succeeded.
    if (FAILED(hr))
        return false;
    int mode = gameState.clearMode;
    // Mode 0 clears only when no loaded background meets the frame, and values other than 0, 1 and
    // 2 never clear, so the layers then draw over what the target already holds.
    bool clear = mode == 1 || mode == 2 || (mode == 0 && !screen_FrameHasBackground());
    D3DCOLOR colour = mode == 2 ? kWhite : kBlack;
    if (clear && !fgGuard([&] { dev->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0); }))
        ReportLog("exception! CScreen3D::Disp  pdev->Clear( ) ;\n");
    // The layers get no page and no rectangles here, as they draw to the device's current render
    // target. The result is kept in ok, not returned at once, so that EndScene still runs when
    // drawing fails.
    bool ok = m_pFirstLayer ? m_pFirstLayer->Draw(nullptr, nullptr, 0) != 0 : false;
    fgGuard([&] { dev->EndScene(); });
    return ok;
}

CSurface* CScreen3D::GetPage(int index)
{
    // Page 2 is m_pvec_vvram[1]. Page 0 gives null here, although SelectPage accepts it.
    if (index <= 0 || index >= m_nPageCount || index - 1 >= (int)m_pvec_vvram.size())
        return nullptr;
    return m_pvec_vvram[index - 1];
}

bool CScreen3D::SelectPage(int index)
{
    CDirect3D* d3d = Device3D();
    if (!d3d || index < 0 || index >= m_nPageCount)
        return false;
    if (index == 0)   // the back buffer is no page surface: the current page stays
        return d3d->SetRenderTarget(d3d->m_pBackBuffer);
    if (index - 1 >= (int)m_pvec_vvsurface.size())
        return false;
    if (!d3d->SetRenderTarget(m_pvec_vvsurface[index - 1]))
        return false;
    // Changed only after the device took the target, so a failure leaves the old number. Disp does
    // not read it: it draws to whichever target is set.
    m_nCurrentPage = index;
    return true;
}

void CScreen3D::Clear(int page, uint32_t value)
{
    IDirect3DDevice8* dev = Dev();
    int i = page - 1;
    // The arrays may be shorter than the page count after a partial failure.
    if (!dev || page <= 0 || page >= m_nPageCount || i >= (int)m_pvec_restore.size() ||
        i >= (int)m_pvec_vvsurface.size())
        return;
    // The fill goes through the system-memory copy, because a default-pool render target texture
    // cannot be locked. This overwrites the page's last backup, so a RestoreVVram right after it
    // brings back the cleared page.
    IDirect3DSurface8* copy = m_pvec_restore[i];
    D3DSURFACE_DESC desc;
    copy->GetDesc(&desc);
    D3DLOCKED_RECT locked;
    HRESULT hr = D3DERR_INVALIDCALL;
    if (!fgGuard([&] { hr = copy->LockRect(&locked, nullptr, 0); })) {
        ReportLog("exception! - CScreen3D::Clear  m_pvec_restore[ %d ]->LockRect( ) ;\n", i);
        hr = D3DERR_INVALIDCALL;
    }
    if (FAILED(hr))
        return;
    // In the copy's own format: the desktop may be 16-bit in window mode.
    screen3d_FillLocked(locked.pBits, locked.Pitch, (int)desc.Width, (int)desc.Height, desc.Format, value);
    // The copy has to be unlocked first, as CopyRects fails on a locked surface.
    copy->UnlockRect();
    IDirect3DSurface8* target = m_pvec_vvsurface[i];
    if (!fgGuard([&] { dev->CopyRects(copy, nullptr, 0, target, nullptr); }))
        ReportLog("exception! CScreen3D::Clear  pdev->CopyRects( ) ;\n");
}

void CScreen3D::BackupVVram()
{
    IDirect3DDevice8* dev = Dev();
    if (!dev)
        return;
    for (size_t i = 0; i < m_pvec_vvsurface.size() && i < m_pvec_restore.size(); ++i) {
        IDirect3DSurface8* from = m_pvec_vvsurface[i];
        IDirect3DSurface8* to = m_pvec_restore[i];
        // A null rectangle list with count 0 copies the entire surface. A fault on one page is
        // logged and the loop goes on to the next.
        if (!fgGuard([&] { dev->CopyRects(from, nullptr, 0, to, nullptr); }))
            ReportLog("exception! - CScreen3D::BackupVVram  pdev->CopyRects( ) ;\n");
    }
}

void CScreen3D::RestoreVVram()
{
    IDirect3DDevice8* dev = Dev();
    if (!dev)
        return;
    // Only pixels come back here. After a device loss the order is DeleteVVram, the reset,
    // CreateVVram, then this; calling Destroy in between would throw away the copies it reads
    // from.
    for (size_t i = 0; i < m_pvec_vvsurface.size() && i < m_pvec_restore.size(); ++i) {
        IDirect3DSurface8* from = m_pvec_restore[i];
        IDirect3DSurface8* to = m_pvec_vvsurface[i];
        if (!fgGuard([&] { dev->CopyRects(from, nullptr, 0, to, nullptr); }))
            ReportLog("exception! - CScreen3D::RestoreVVram  pdev->CopyRects( ) ;\n");
    }
}
