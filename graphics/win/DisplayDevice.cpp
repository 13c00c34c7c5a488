/*
 * Holds the state and the mode-independent steps of a display device; the operations that depend
 * on the drawing interface are stubs here for a derived class to override. AttachWindow must run
 * while the window still has its window-mode style, because SetWindowStyle and GetWindowSize later
 * work from that saved copy, and m_bWindowed picks between it and the pop-up style. StepMenuBar
 * moves the menu-bar flag and the present flag together, in opposite directions.
 */
#include "graphics/win/DisplayDevice.h"

CDisplayDevice* displayDevice = nullptr;

// Tests the shown state before y, so a bar opened at the top closes on the next move, even one at
// the same height. With menuHeight 20 and the bar hidden, y = 19 gives MENUBAR_SHOW and y = 20
// gives MENUBAR_NONE; a negative y also shows it.
MenuBarAction menuBarOnMouseMove(bool windowed, bool hasMenu, bool shown, int y, int menuHeight)
{
    if (windowed || !hasMenu)
        return MENUBAR_NONE;
    if (shown)
        return MENUBAR_HIDE;   // any move in the client area hides a shown bar
    return y < menuHeight ? MENUBAR_SHOW : MENUBAR_NONE;
}

CDisplayDevice::CDisplayDevice()
    : m_hWnd(nullptr), m_hInstance(nullptr), m_hMenu(nullptr), m_dwWindowStyle(0),
      m_nMenuHeight(GetSystemMetrics(SM_CYMENU)), m_bMenuShown(0), m_bReady(0), m_bWindowed(1),
      m_nWidth(DISPLAY_WIDTH), m_nHeight(DISPLAY_HEIGHT), m_nBitsPerPixel(0), m_nWindowWidth(0),
      m_nWindowHeight(0), m_bPresentEnabled(1), m_bBrowser(0), m_bMovie(0), m_bCenterWindow(1)
{
    SetRectEmpty(&m_rcDest);
}

CDisplayDevice::~CDisplayDevice()
{
}

bool CDisplayDevice::Init(HWND, HINSTANCE, HMENU)
{
    return false;
}

void CDisplayDevice::Cleanup()
{
}

void CDisplayDevice::AttachWindow(HWND window, HINSTANCE instance, HMENU menu)
{
    m_hWnd = window;
    m_hInstance = instance;
    m_hMenu = menu;
    m_dwWindowStyle = (uint32_t)GetWindowLongA(window, GWL_STYLE);
}

bool CDisplayDevice::InitWindowed()
{
    return false;
}

bool CDisplayDevice::InitFullscreen()
{
    return false;
}

bool CDisplayDevice::SwitchScreenMode()
{
    return false;
}

bool CDisplayDevice::Present()
{
    return false;
}

int CDisplayDevice::MessageBox(const char*, const char*, UINT)
{
    return 0;
}

INT_PTR CDisplayDevice::DialogBox(int, DLGPROC, LPARAM)
{
    return 0;
}

void CDisplayDevice::Clear(uint32_t)
{
}

bool CDisplayDevice::OnActivateApp(WPARAM, LPARAM)
{
    return true;
}

int CDisplayDevice::OnPaint(WPARAM, LPARAM)
{
    return PaintBlack();
}

void CDisplayDevice::OnMove(WPARAM, LPARAM)
{
}

void CDisplayDevice::OnMouseMove(WPARAM, LPARAM)
{
}

int CDisplayDevice::PaintBlack()
{
    PAINTSTRUCT ps;
    // The BeginPaint and EndPaint pair also validates the update region; without it Windows would
    // keep sending WM_PAINT.
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (dc)
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(m_hWnd, &ps);
    return 0;
}

MenuBarAction CDisplayDevice::StepMenuBar(LPARAM lParam)
{
    // The signed cast keeps positions above the client area negative: a high word of 0xFFFF is -1,
    // not 65535.
    int y = (short)HIWORD(lParam);
    MenuBarAction action =
        menuBarOnMouseMove(m_bWindowed != 0, m_hMenu != nullptr, m_bMenuShown != 0, y, m_nMenuHeight);
    if (action == MENUBAR_HIDE) {
        m_bMenuShown = 0;
        m_bPresentEnabled = 1;
    } else if (action == MENUBAR_SHOW) {
        m_bMenuShown = 1;
        m_bPresentEnabled = 0;
    }
    return action;
}

void CDisplayDevice::SetSize(int width, int height, int bitsPerPixel)
{
    m_nWidth = width;
    m_nHeight = height;
    m_nBitsPerPixel = bitsPerPixel;
}

void CDisplayDevice::SetWindowStyle()
{
    if (!m_hWnd)
        return;
    if (m_bWindowed) {
        SetWindowLongA(m_hWnd, GWL_STYLE, (LONG)m_dwWindowStyle);
        if (m_hMenu)
            SetMenu(m_hWnd, m_hMenu);
    } else {
        SetWindowLongA(m_hWnd, GWL_STYLE, (LONG)FULLSCREEN_STYLE);
        if (m_hMenu)
            SetMenu(m_hWnd, nullptr);
    }
}

void CDisplayDevice::GetWindowSize(int* width, int* height)
{
    // AdjustWindowRect can move left and top below zero, so the size is a difference: -3 to 803 is
    // 806 wide.
    RECT r = {0, 0, m_nWidth, m_nHeight};
    if (m_bWindowed)
        AdjustWindowRect(&r, m_dwWindowStyle, m_hMenu != nullptr);
    else
        AdjustWindowRect(&r, (DWORD)FULLSCREEN_STYLE, FALSE);
    if (width)
        *width = r.right - r.left;
    if (height)
        *height = r.bottom - r.top;
}

void CDisplayDevice::CenterWindow()
{
    // Needs m_nWindowWidth and m_nWindowHeight filled in first, as they start at 0. A screen 1920
    // wide and a window 806 wide give x = (1920 - 806) >> 1 = 557.
    int x = (GetSystemMetrics(SM_CXSCREEN) - m_nWindowWidth) >> 1;
    int y = (GetSystemMetrics(SM_CYSCREEN) - m_nWindowHeight) >> 1;
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, x, y, m_nWindowWidth, m_nWindowHeight, SWP_SHOWWINDOW);
}
