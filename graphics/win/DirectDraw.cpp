/*
 * Shows an off-screen frame through DirectDraw 7 by blitting it to the primary surface, either
 * over the window's client area or over the whole screen. Init creates the DirectDraw object;
 * InitWindowed or InitFullscreen then build the surfaces and the clipper and set m_bReady last. A
 * mode switch or a change of colour depth releases the surfaces and runs one of those two again,
 * while the DirectDraw object stays. m_rcDest holds the blit's target in screen coordinates and
 * has to follow the window as it moves.
 */
#include "graphics/win/DirectDraw.h"

#include <string.h>

#include "core/Log.h"

static_assert(sizeof(DDBLTFX) == 100, "DDBLTFX is 100 bytes; its dwSize says so");

template <class T>
static void releaseAndClear(T** p)
{
    // Nulling the pointer lets Cleanup run after ReleaseSurfaces, or twice, without a double
    // release.
    if (*p) {
        (*p)->Release();
        *p = nullptr;
    }
}

CDirectDraw::CDirectDraw()
    : m_pDirectDraw(nullptr), m_pPrimary(nullptr), m_pOffscreen(nullptr), m_pClipper(nullptr)
{
}

CDirectDraw::~CDirectDraw()
{
    Cleanup();
}

void CDirectDraw::Cleanup()
{
    // Cleared first, so that Present and OnPaint no longer reach for surfaces about to go.
    m_bReady = 0;
    releaseAndClear(&m_pClipper);
    releaseAndClear(&m_pOffscreen);
    releaseAndClear(&m_pPrimary);
    releaseAndClear(&m_pDirectDraw);
}

void CDirectDraw::ReleaseSurfaces()
{
    m_bReady = 0;
    releaseAndClear(&m_pClipper);
    releaseAndClear(&m_pOffscreen);
    releaseAndClear(&m_pPrimary);
}

bool CDirectDraw::SetCooperativeLevel(HWND window, DWORD flags)
{
    return m_pDirectDraw && m_pDirectDraw->SetCooperativeLevel(window, flags) == DD_OK;
}

bool CDirectDraw::Init(HWND window, HINSTANCE instance, HMENU menu)
{
    if (m_pDirectDraw)
        return false;
    AttachWindow(window, instance, menu);
    GetWindowSize(&m_nWindowWidth, &m_nWindowHeight);
    return DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&m_pDirectDraw), IID_IDirectDraw7,
                              nullptr) == DD_OK;
}

bool CDirectDraw::CreatePrimary()
{
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    // A primary surface takes its size and format from the display mode, so only its capability is
    // given.
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    return m_pDirectDraw->CreateSurface(&desc, &m_pPrimary, nullptr) == DD_OK;
}

bool CDirectDraw::CreateOffscreen()
{
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    // No pixel format is requested, so the surface gets the display's current one. That is why a
    // change of depth makes OnActivateApp rebuild it.
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = (DWORD)m_nWidth;
    desc.dwHeight = (DWORD)m_nHeight;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    return m_pDirectDraw->CreateSurface(&desc, &m_pOffscreen, nullptr) == DD_OK;
}

bool CDirectDraw::CreateClipper()
{
    return m_pDirectDraw->CreateClipper(0, &m_pClipper, nullptr) == DD_OK &&
           m_pClipper->SetHWnd(0, m_hWnd) == DD_OK;
}

bool CDirectDraw::InitFullscreen()
{
    if (!m_pDirectDraw || m_bReady)
        return false;
    m_bWindowed = 0;
    SetWindowStyle();
    // The order matters: SetDisplayMode needs the exclusive level, and the surfaces must be
    // created after the mode change to match the new mode.
    if (!SetCooperativeLevel(m_hWnd, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE))
        return false;
    if (m_pDirectDraw->SetDisplayMode((DWORD)m_nWidth, (DWORD)m_nHeight, (DWORD)m_nBitsPerPixel, 0, 0) != DD_OK)
        return false;
    if (!CreatePrimary() || !CreateOffscreen())
        return false;
    SetRect(&m_rcDest, 0, 0, m_nWidth, m_nHeight);
    // Not attached: message boxes attach it only while they are open.
    if (!CreateClipper())
        return false;
    m_bReady = 1;
    return true;
}

bool CDirectDraw::InitWindowed()
{
    if (!m_pDirectDraw || m_bReady)
        return false;
    m_bWindowed = 1;
    SetWindowStyle();
    if (!SetCooperativeLevel(m_hWnd, DDSCL_NORMAL))
        return false;
    // In a window the clipper is attached permanently; without it the blit would paint over other
    // windows lying on top.
    if (!CreatePrimary() || !CreateClipper() || m_pPrimary->SetClipper(m_pClipper) != DD_OK)
        return false;
    if (!CreateOffscreen())
        return false;
    if (m_bCenterWindow)
        CenterWindow();
    // The window may have moved while no device listened (a movie): always take its place anew.
    GetClientRect(m_hWnd, &m_rcDest);
    // Turns the client rectangle, which starts at (0, 0), into screen coordinates. This relies on
    // m_bWindowed being set already.
    OnMove(0, 0);
    m_bReady = 1;
    return true;
}

bool CDirectDraw::SwitchScreenMode()
{
    if (!m_bReady)
        return false;
    // Also clears m_bReady; otherwise the Init call below would refuse at once.
    ReleaseSurfaces();
    m_pDirectDraw->RestoreDisplayMode();
    m_bWindowed = !m_bWindowed;
    SetWindowStyle();
    bool ok;
    if (m_bWindowed) {
        CenterWindow();
        ok = InitWindowed();
    } else {
        ok = InitFullscreen();
    }
    if (ok) {
        OnMove(0, 0);
        return true;
    }
    // Back to the mode we came from, so that the caller's retry finds a working device.
    ReportLog("CDirectDraw::SwitchScreenMode: 切り替えに失敗したため元の画面モードに戻します。\n");
    // The failed attempt may have created some of its surfaces, so they are released before the
    // old mode is built up again.
    ReleaseSurfaces();
    m_pDirectDraw->RestoreDisplayMode();
    m_bWindowed = !m_bWindowed;
    SetWindowStyle();
    if (m_bWindowed) {
        CenterWindow();
        ok = InitWindowed();
    } else {
        ok = InitFullscreen();
    }
    if (ok)
        OnMove(0, 0);
    // False even when the old mode is back: the requested switch did not happen. m_bReady tells
    // whether a working device remains.
    return false;
}

void CDirectDraw::BlitFrame()
{
    // The whole frame goes into m_rcDest, so Blt stretches it if the client area has another size.
    m_pPrimary->Blt(&m_rcDest, m_pOffscreen, nullptr, DDBLT_WAIT, nullptr);
}

bool CDirectDraw::Present()
{
    if (!m_bReady || m_bBrowser || !m_bPresentEnabled)
        return true;
    // In full screen with the menu shown, no frame is copied, as it would cover the menu. OnPaint
    // still refreshes the part below it.
    if (m_bWindowed || !m_bMenuShown)
        BlitFrame();   // a lost surface is restored on the next activation
    return true;
}

int CDirectDraw::OnPaint(WPARAM, LPARAM)
{
    if (m_bBrowser)
        return m_bBrowser;
    if (!m_bReady)
        return PaintBlack();
    if (m_bWindowed || !m_bMenuShown) {
        BlitFrame();
    } else {
        // The full-screen primary and the frame share coordinates, so one rectangle serves both. A
        // menu 20 high on an 800x600 frame gives {0, 20, 800, 600}.
        RECT r = {0, m_nMenuHeight, m_nWidth, m_nHeight};
        m_pPrimary->Blt(&r, m_pOffscreen, &r, DDBLT_WAIT, nullptr);
    }
    return 0;
}

void CDirectDraw::Clear(uint32_t colour)
{
    // The fill goes to the off-screen frame and becomes visible with the next blit.
    if (!m_pOffscreen)
        return;
    DDBLTFX fx;
    memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = colour;
    m_pOffscreen->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

void CDirectDraw::OnMove(WPARAM, LPARAM)
{
    if (!m_bWindowed) {
        SetRect(&m_rcDest, 0, 0, m_nWidth, m_nHeight);
        return;
    }
    POINT origin = {0, 0};
    ClientToScreen(m_hWnd, &origin);
    GetClientRect(m_hWnd, &m_rcDest);
    // A client area of 800x600 whose corner lies at (100, 80) on the screen gives {100, 80, 900,
    // 680}.
    OffsetRect(&m_rcDest, origin.x, origin.y);
}

void CDirectDraw::OnMouseMove(WPARAM, LPARAM lParam)
{
    switch (StepMenuBar(lParam)) {
    case MENUBAR_HIDE:
        SetMenu(m_hWnd, nullptr);
        MoveWindow(m_hWnd, 0, 0, m_nWidth, m_nHeight, TRUE);
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_VALIDATE);
        break;
    case MENUBAR_SHOW:
        SetMenu(m_hWnd, m_hMenu);
        // The window grows by the menu's height, for example to 600 + 20 = 620, so the menu does
        // not take its rows from the client area. Hiding the menu sets the height back.
        MoveWindow(m_hWnd, 0, 0, m_nWidth, m_nHeight + m_nMenuHeight, TRUE);
        DrawMenuBar(m_hWnd);
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_VALIDATE);
        break;
    default:
        break;
    }
}

bool CDirectDraw::OnActivateApp(WPARAM activated, LPARAM)
{
    if (!activated)
        return true;
    HDC ic = CreateICA("Display", nullptr, nullptr, nullptr);
    // Without an information context the known depth is assumed, which leads to the restore path
    // and not to a rebuild.
    int depth = ic ? GetDeviceCaps(ic, BITSPIXEL) : m_nBitsPerPixel;
    if (ic)
        DeleteDC(ic);
    if (!m_bReady)
        return true;
    if (depth == m_nBitsPerPixel) {
        IDirectDrawSurface7* surfaces[] = {m_pOffscreen, m_pPrimary};
        for (IDirectDrawSurface7* s : surfaces) {
            // Restore gives a lost surface its memory back but not its pixels, hence the clear to
            // 0 after the loop. That clear also runs when nothing was lost.
            if (s->IsLost() == DDERR_SURFACELOST && s->Restore() != DD_OK)
                return false;
        }
        Clear(0);
        return true;
    }
    // Stored before the rebuild because InitFullscreen passes it to SetDisplayMode.
    m_nBitsPerPixel = depth;
    ReleaseSurfaces();
    bool ok = m_bWindowed ? InitWindowed() : InitFullscreen();
    if (!ok)
        return false;
    OnMove(0, 0);
    return true;
}

bool CDirectDraw::UsePlainBox(bool ignoreMovie) const
{
    // The clipper is needed only in full screen with a running device. A movie also rules it out,
    // unless the caller ignores movies as DialogBox does.
    return !m_bReady || m_bWindowed || m_bBrowser || (!ignoreMovie && m_bMovie);
}

// The clipper keeps GDI's box visible over the exclusive primary. Failing to attach or detach it
// is logged; the box is shown and its answer returned all the same.
bool CDirectDraw::AttachBoxClipper(bool attach)
{
    HRESULT hr = m_pPrimary->SetClipper(attach ? m_pClipper : nullptr);
    if (hr == DD_OK)
        return true;
    ReportLog("CDirectDraw: クリッパーの%sに失敗しました。(%08lX)\n", attach ? "設定" : "解除",
              (unsigned long)hr);
    return false;
}

int CDirectDraw::MessageBox(const char* text, const char* caption, UINT type)
{
    if (UsePlainBox(false))
        return MessageBoxA(m_hWnd, text, caption, type);
    bool attached = AttachBoxClipper(true);
    int result = MessageBoxA(m_hWnd, text, caption, type);
    // Detached again only if attaching worked, so that later full-screen frames go to the primary
    // unclipped.
    if (attached)
        AttachBoxClipper(false);
    return result;
}

INT_PTR CDirectDraw::DialogBox(int templateId, DLGPROC proc, LPARAM param)
{
    if (UsePlainBox(true))
        return DialogBoxParamA(m_hInstance, MAKEINTRESOURCEA(templateId), m_hWnd, proc, param);
    bool attached = AttachBoxClipper(true);
    INT_PTR result = DialogBoxParamA(m_hInstance, MAKEINTRESOURCEA(templateId), m_hWnd, proc, param);
    if (attached)
        AttachBoxClipper(false);
    return result;
}
