/*
 * Owns the Direct3D 8 object, the device and references to its back buffer and depth-stencil
 * surface, and carries them through start, mode switch, loss and shutdown. Init comes first, then
 * InitWindowed or InitFullscreen; m_bReady is set once the device can be used, and Present, Clear
 * and OnPaint test it. The two surface references are dropped before each Reset or release of the
 * device and fetched again afterwards. Around message and dialog boxes in full screen, a GDI
 * snapshot of the window stands in for the rendered frame.
 */
#include "graphics/win/Direct3D.h"

#include <stdint.h>
#include <string.h>

#include "core/win/FaultGuard.h"
#include "graphics/TileLayout.h"
#include "core/Log.h"

CDirect3D::CDirect3D()
    : m_pD3D(nullptr), m_pDevice(nullptr), m_bSnapshotShown(0), m_pBackBuffer(nullptr),
      m_pStencilBuffer(nullptr), m_dwCreateTime(GetTickCount()), m_dwPresentFlags(0)
{
    memset(&m_d3dpp, 0, sizeof(m_d3dpp));
    memset(&m_displayMode, 0, sizeof(m_displayMode));
    memset(&m_backBufferDesc, 0, sizeof(m_backBufferDesc));
}

CDirect3D::~CDirect3D()
{
    Cleanup();
    m_dibSnapshot.Release();
}

void CDirect3D::Cleanup()
{
    ReportLog("CDirect3D::Cleanup:バックバッファの解放\n");
    // Release runs from the dependent objects to their parents: surfaces, device, then the
    // Direct3D object. Each pointer is nulled, so the destructor may run this again after an
    // explicit call.
    ReleaseBackBufferSurface();
    ReportLog("CDirect3D::Cleanup:デバイスの削除\n");
    if (m_pDevice) {
        m_pDevice->Release();
        m_pDevice = nullptr;
    }
    ReportLog("CDirect3D::Cleanup:D3Dの削除\n");
    if (m_pD3D) {
        m_pD3D->Release();
        m_pD3D = nullptr;
    }
    m_bReady = 0;
}

bool CDirect3D::Init(HWND window, HINSTANCE instance, HMENU menu)
{
    // A second Init is refused while the Direct3D object exists; Cleanup has to come in between.
    if (m_pD3D)
        return false;
    AttachWindow(window, instance, menu);
    m_pD3D = Direct3DCreate8(D3D_SDK_VERSION_8);
    return m_pD3D && m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &m_displayMode) == D3D_OK;
}

// The parts of the present parameters that depend on the mode.
static void setModeParameters(D3DPRESENT_PARAMETERS* pp, bool windowed, D3DFORMAT desktopFormat)
{
    // Direct3D 8 wants a windowed back buffer in the desktop's format, whereas full screen chooses
    // its own. The presentation interval must stay 0 in a window; in full screen, immediate means
    // Present does not wait for the vertical retrace.
    pp->BackBufferFormat = windowed ? desktopFormat : D3DFMT_X8R8G8B8;
    pp->Windowed = windowed ? TRUE : FALSE;
    pp->FullScreen_PresentationInterval = windowed ? 0 : D3DPRESENT_INTERVAL_IMMEDIATE;
    pp->AutoDepthStencilFormat = D3DFMT_D24S8;
}

void CDirect3D::FillPresentParameters(bool windowed)
{
    memset(&m_d3dpp, 0, sizeof(m_d3dpp));
    m_d3dpp.BackBufferWidth = (UINT)m_nWidth;
    m_d3dpp.BackBufferHeight = (UINT)m_nHeight;
    m_d3dpp.BackBufferCount = 1;
    m_d3dpp.MultiSampleType = D3DMULTISAMPLE_NONE;
    m_d3dpp.SwapEffect = D3DSWAPEFFECT_COPY;   // Present with rectangles needs the copy effect
    m_d3dpp.hDeviceWindow = m_hWnd;
    m_d3dpp.EnableAutoDepthStencil = TRUE;
    m_d3dpp.Flags = m_dwPresentFlags;
    m_d3dpp.FullScreen_RefreshRateInHz = 0;
    // Kept apart from the fields above because SwitchScreenMode changes just these and reuses the
    // rest of m_d3dpp.
    setModeParameters(&m_d3dpp, windowed, m_displayMode.Format);
}

bool CDirect3D::CreateDevice()
{
    if (m_pDevice) {
        ReleaseBackBufferSurface();
        m_pDevice->Release();
        m_pDevice = nullptr;
    }
    // Tried in this order: hardware vertex processing first, software for adapters that refuse it.
    static const DWORD vertexProcessing[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                             D3DCREATE_SOFTWARE_VERTEXPROCESSING};
    for (DWORD vp : vertexProcessing) {
        if (m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_hWnd, vp, &m_d3dpp,
                                 &m_pDevice) == D3D_OK)
            return true;
        m_pDevice = nullptr;
    }
    return false;
}

bool CDirect3D::StartDevice(bool windowed)
{
    if (!m_pD3D || m_bReady)
        return false;
    m_bWindowed = windowed ? 1 : 0;
    SetWindowStyle();
    FillPresentParameters(windowed);
    if (!CreateDevice())
        return false;
    CreateBackBufferSurface();
    m_dwCreateTime = GetTickCount();
    // Set before InitFullscreen's clearing loop runs, since Clear and Present do nothing while
    // this is 0.
    m_bReady = 1;
    return true;
}

bool CDirect3D::InitWindowed() { return StartDevice(true); }

bool CDirect3D::InitFullscreen()
{
    if (!StartDevice(false))
        return false;
    for (int i = 0; i < 2; ++i) {   // both buffers start black
        Clear(0);
        Present();
    }
    return true;
}

bool CDirect3D::SwitchScreenMode()
{
    if (!m_bReady)
        return false;
    // Until a Reset succeeds, a paint message arriving in between gets PaintBlack instead of a
    // Present on a device in transition.
    m_bReady = 0;
    // Reset fails while references to the back buffer or the depth-stencil surface are still held.
    ReleaseBackBufferSurface();
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The second round goes back to the mode we came from, so the caller's retry finds a
        // working device.
        m_bWindowed = !m_bWindowed;
        SetWindowStyle();
        setModeParameters(&m_d3dpp, m_bWindowed != 0, m_displayMode.Format);
        if (m_pDevice->Reset(&m_d3dpp) != D3D_OK) {
            ReportLog("CDirect3D::SwitchScreenMode: Reset に失敗しました。(%s)\n",
                      attempt == 0 ? "切り替え" : "復帰");
            continue;
        }
        CreateBackBufferSurface();
        if (m_bWindowed) {
            GetWindowSize(&m_nWindowWidth, &m_nWindowHeight);
            CenterWindow();
        }
        m_dwCreateTime = GetTickCount();
        m_bReady = 1;
        for (int i = 0; i < 2; ++i) {
            Clear(0);
            Present();
        }
        // True only if the first round worked. False with m_bReady set means the former mode is
        // running again; false with m_bReady at 0 means both resets failed.
        return attempt == 0;
    }
    return false;
}

bool CDirect3D::OnActivateApp(WPARAM activated, LPARAM)
{
    if (!activated)
        return true;
    // Dropped before the device's state is known, because a Reset may follow. On the early failure
    // returns both pointers stay null until a later activation succeeds.
    ReleaseBackBufferSurface();
    if (!m_pDevice)
        return false;
    HRESULT hr = m_pDevice->TestCooperativeLevel();
    // A device that is still lost cannot be reset yet; that becomes possible once it reports
    // D3DERR_DEVICENOTRESET.
    if (hr == D3DERR_DEVICELOST)
        return false;
    if (hr == D3DERR_DEVICENOTRESET) {
        // The desktop format may have changed in the meantime, and a windowed back buffer must
        // follow it. The full-screen format is fixed, so there the stored parameters are reused
        // unchanged.
        if (m_bWindowed) {
            if (m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &m_displayMode) != D3D_OK)
                return false;
            m_d3dpp.BackBufferFormat = m_displayMode.Format;
        }
        if (m_pDevice->Reset(&m_d3dpp) != D3D_OK)
            return false;
        m_dwCreateTime = GetTickCount();
    }
    CreateBackBufferSurface();
    return true;
}

void CDirect3D::PresentFrame(bool belowMenu)
{
    if (belowMenu) {
        // Source and destination are the same rectangle, so the picture does not shift. With a
        // menu 20 high and an 800x600 frame, rows 20 to 599 are copied and the menu's strip is
        // left alone.
        RECT r = {0, m_nMenuHeight, m_nWidth, m_nHeight};
        m_pDevice->Present(&r, &r, nullptr, nullptr);
    } else {
        m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
    }
}

bool CDirect3D::Present()
{
    if (!m_bReady)
        return false;
    // Presenting is suppressed here, not failed, so the caller gets true.
    if (m_bBrowser || !m_bPresentEnabled)
        return true;
    PresentFrame(!m_bWindowed && m_bMenuShown);
    return true;
}

void CDirect3D::Clear(uint32_t colorRef)
{
    // Only the colour target is cleared; depth and stencil keep their contents.
    if (m_bReady)
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, colorRefToArgb(colorRef), 1.0f, 0);
}

int CDirect3D::OnPaint(WPARAM, LPARAM)
{
    if (m_bBrowser)
        return m_bBrowser;
    if (!m_bReady)
        return PaintBlack();
    if (m_bWindowed || !m_bSnapshotShown) {
        PresentFrame(!m_bWindowed && m_bMenuShown);
        return 0;
    }
    // A box is open in full screen: the saved picture is painted through GDI instead of
    // presenting, which could draw over the box.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (dc && m_dibSnapshot.m_hDC)
        BitBlt(dc, 0, 0, m_nWidth, m_nHeight, m_dibSnapshot.m_hDC, 0, 0, SRCCOPY);
    EndPaint(m_hWnd, &ps);
    return 0;
}

void CDirect3D::OnMove(WPARAM, LPARAM)
{
}

void CDirect3D::OnMouseMove(WPARAM, LPARAM lParam)
{
    switch (StepMenuBar(lParam)) {
    case MENUBAR_HIDE:
        SetMenu(m_hWnd, nullptr);
        // Validating the whole client area keeps the menu change from leaving a repaint pending.
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_VALIDATE);
        break;
    case MENUBAR_SHOW:
        SetMenu(m_hWnd, m_hMenu);
        DrawMenuBar(m_hWnd);
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_VALIDATE);
        break;
    default:
        break;
    }
}

void CDirect3D::TakeSnapshot()
{
    HDC ic = CreateICA("Display", nullptr, nullptr, nullptr);
    // The snapshot takes the screen's own colour depth, or 32 bits if no information context can
    // be had.
    int depth = ic ? GetDeviceCaps(ic, BITSPIXEL) : 32;
    if (ic)
        DeleteDC(ic);
    if (!m_dibSnapshot.CreateDIB(m_nWidth, m_nHeight, depth))
        return;
    // The unsigned difference survives the wrap of the tick counter: created at 0xFFFFFF00 and
    // asked at 0x00000100, it is 512 ms, so the snapshot is black.
    if (GetTickCount() - m_dwCreateTime <= SNAPSHOT_BLACK_MS) {
        // The window does not show a valid picture yet.
        RECT all = {0, 0, m_nWidth, m_nHeight};
        FillRect(m_dibSnapshot.m_hDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    HDC windowDC = GetDC(m_hWnd);
    if (windowDC) {
        BitBlt(m_dibSnapshot.m_hDC, 0, 0, m_nWidth, m_nHeight, windowDC, 0, 0, SRCCOPY);
        ReleaseDC(m_hWnd, windowDC);
    }
}

bool CDirect3D::PrepareBox(bool ignoreMovie)
{
    if (m_bReady && !m_bWindowed && !m_bBrowser && (ignoreMovie || !m_bMovie)) {
        // PresentFrame is called directly, so a cleared m_bPresentEnabled does not stop it. The
        // window must show the current frame before TakeSnapshot copies from it.
        PresentFrame(m_bMenuShown != 0);
        TakeSnapshot();
    }
    // Set even when no snapshot was taken; OnPaint ignores it in a window.
    m_bSnapshotShown = 1;
    return true;
}

void CDirect3D::EndBox()
{
    m_bSnapshotShown = 0;
    if (!m_bWindowed)
        m_dibSnapshot.Release();
}

int CDirect3D::MessageBox(const char* text, const char* caption, UINT type)
{
    // A message box during a movie takes no snapshot, whereas DialogBox passes true and takes one
    // even then.
    PrepareBox(false);
    int result = MessageBoxA(m_hWnd, text, caption, type);
    EndBox();
    return result;
}

INT_PTR CDirect3D::DialogBox(int templateId, DLGPROC proc, LPARAM param)
{
    PrepareBox(true);
    INT_PTR result = DialogBoxParamA(m_hInstance, MAKEINTRESOURCEA(templateId), m_hWnd, proc, param);
    EndBox();
    return result;
}

bool CDirect3D::SetRenderTarget(IDirect3DSurface8* surface)
{
    // The device's own depth-stencil surface stays bound, so the target must not be larger than
    // the back buffer.
    return m_pDevice && m_pDevice->SetRenderTarget(surface, m_pStencilBuffer) == D3D_OK;
}

void CDirect3D::CreateBackBufferSurface()
{
    if (!m_pDevice)
        return;
    // Both getters add a reference that ReleaseBackBufferSurface gives back. The back buffer must
    // be the current render target at this point, or another surface would be stored as
    // m_pBackBuffer.
    m_pDevice->GetRenderTarget(&m_pBackBuffer);
    m_pDevice->GetDepthStencilSurface(&m_pStencilBuffer);
    if (!m_pBackBuffer)
        return;
    IDirect3DSurface8* backBuffer = m_pBackBuffer;
    D3DSURFACE_DESC* desc = &m_backBufferDesc;
    if (!fgGuard([&] { backBuffer->GetDesc(desc); })) {
        ReportLog("exception! - CDirect3D::CreateBackBufferSurface  m_pBackBuffer->GetDesc() ; (%08lX)\n",
                  (unsigned long)(uintptr_t)backBuffer);
    }
}

void CDirect3D::ReleaseBackBufferSurface()
{
    IDirect3DSurface8* surface = m_pBackBuffer;
    if (surface && !fgGuard([&] { surface->Release(); }))
        ReportLog("exception! - CDirect3D::ReleaseBackBufferSurface  m_pBackBuffer->Release() ;\n");
    // Cleared even if the guarded Release faulted, so the same pointer is not released a second
    // time.
    m_pBackBuffer = nullptr;
    surface = m_pStencilBuffer;
    if (surface && !fgGuard([&] { surface->Release(); }))
        ReportLog("exception! - CDirect3D::ReleaseBackBufferSurface  m_pStencilBuffer->Release() ;\n");
    m_pStencilBuffer = nullptr;
    memset(&m_backBufferDesc, 0, sizeof(m_backBufferDesc));
}
