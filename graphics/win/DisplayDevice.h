// The display device: everything between the composed frame and the main window. One exists while
// the game runs (displayDevice): CDirect3D in the 3D mode (DrawMode 0), CDirectDraw in the 2D
// emulation mode (DrawMode 1). It owns the window style of the window and full-screen modes,
// presenting and clearing the frame, recovery on re-activation, WM_PAINT and WM_MOVE, the menu bar
// over a full-screen picture, and every modal message box and dialog of the game, which must stay
// visible over a full-screen picture. Main thread only.
#pragma once

#include <windows.h>
#include <stdint.h>

// The platform's MessageBox and DialogBox names are macros; the device's operations carry those
// names, so callers use MessageBoxA / DialogBoxParamA for the platform's own calls.
#undef MessageBox
#undef DialogBox

enum {
    DISPLAY_WIDTH = 800,
    DISPLAY_HEIGHT = 600,
};
const DWORD FULLSCREEN_STYLE = WS_POPUP | WS_VISIBLE | WS_SYSMENU;
static_assert(FULLSCREEN_STYLE == 0x90080000u, "full-screen window style");

// What a mouse move does to the full-screen menu bar.
enum MenuBarAction { MENUBAR_NONE, MENUBAR_SHOW, MENUBAR_HIDE };
MenuBarAction menuBarOnMouseMove(bool windowed, bool hasMenu, bool shown, int y, int menuHeight);

class CDisplayDevice {
public:
    CDisplayDevice();
    virtual ~CDisplayDevice();

    virtual bool Init(HWND window, HINSTANCE instance, HMENU menu);
    virtual void Cleanup();
    virtual bool InitWindowed();
    virtual bool InitFullscreen();
    // Window <-> full screen. On failure the device goes back to the mode it had (window style
    // included) and reports false; m_bReady says whether that recovery worked.
    virtual bool SwitchScreenMode();
    virtual bool Present();
    // Shows the box so that it is visible over a full-screen picture; returns the player's answer.
    virtual int MessageBox(const char* text, const char* caption, UINT type);
    virtual INT_PTR DialogBox(int templateId, DLGPROC proc, LPARAM param = 0);
    // colour: 0 is black in both devices (CDirect3D takes a COLORREF, CDirectDraw a pixel value).
    virtual void Clear(uint32_t colour);
    virtual bool OnActivateApp(WPARAM activated, LPARAM threadId);
    virtual int OnPaint(WPARAM wParam, LPARAM lParam);
    virtual void OnMove(WPARAM wParam, LPARAM lParam);
    virtual void OnMouseMove(WPARAM wParam, LPARAM lParam);

    void SetSize(int width, int height, int bitsPerPixel);
    // Keeps the window, instance and menu an Init is given, and the window's style as it is now.
    void AttachWindow(HWND window, HINSTANCE instance, HMENU menu);
    // The style of the current mode, and the menu in window mode; nothing without a window.
    void SetWindowStyle();
    // Outer window size whose client area is the frame in the current mode.
    void GetWindowSize(int* width, int* height);
    // Centres the window at m_nWindowWidth x m_nWindowHeight.
    void CenterWindow();

    HWND m_hWnd;
    HINSTANCE m_hInstance;
    HMENU m_hMenu;
    uint32_t m_dwWindowStyle;   // GWL_STYLE read by Init, restored in window mode
    int32_t m_nMenuHeight;      // SM_CYMENU
    int32_t m_bMenuShown;       // menu bar shown over the full-screen picture
    int32_t m_bReady;
    int32_t m_bWindowed;
    int32_t m_nWidth;
    int32_t m_nHeight;
    int32_t m_nBitsPerPixel;    // depth of the full-screen display mode
    int32_t m_nWindowWidth;
    int32_t m_nWindowHeight;
    RECT m_rcDest;              // where CDirectDraw presents (screen coordinates)
    int32_t m_bPresentEnabled;  // 0 while the full-screen menu bar is shown
    int32_t m_bBrowser;         // the web browser window is open
    int32_t m_bMovie;           // a movie plays
    int32_t m_bCenterWindow;    // InitWindowed of the 2D device centres the window

protected:
    // Common to both devices: the base OnPaint (black) and the menu-bar state change.
    int PaintBlack();
    MenuBarAction StepMenuBar(LPARAM lParam);
};

// The game's one display device (null while none exists).
extern CDisplayDevice* displayDevice;
