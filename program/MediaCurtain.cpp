/*
 * Keeps at most one curtain, held in two file-level variables with the window that owns it.
 * MediaCurtainOpen makes it or hands back the live one, and MediaCurtainPlace lays it out again
 * from the owner's current screen position. Movie playback opens it before the graph needs a
 * parent window; StopMovie closes it only when no browser window is open.
 */
#include "program/MediaCurtain.h"

#include "core/win/AppGlobals.h"
#include "graphics/win/DisplayDevice.h"

const char kMediaCurtainClass[] = "MediaCurtain";

namespace {

HWND curtain = nullptr;
HWND curtainOwner = nullptr;

LRESULT CALLBACK CurtainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Refuses activation but keeps the click, which then arrives as one of the button messages
    // below.
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        // lParam needs no conversion because both client areas share an origin: (10, 20) here is
        // (10, 20) in the owner.
        if (curtainOwner)
            PostMessageA(curtainOwner, message, wParam, lParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterCurtainClass()
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    // The class outlives each curtain, and registering the same name twice fails, so a later
    // opening stops here.
    if (GetClassInfoExA(appInstance, kMediaCurtainClass, &wc))
        return true;
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = CurtainProc;
    wc.hInstance = appInstance;
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = kMediaCurtainClass;
    return RegisterClassExA(&wc) != 0;
}

POINT ClientOrigin(HWND owner)
{
    POINT origin = { 0, 0 };
    ClientToScreen(owner, &origin);
    return origin;
}

}  // namespace

HWND MediaCurtainOpen(HWND owner)
{
    // The curtain goes with its owner: a destroyed main window leaves none behind.
    if (curtain && IsWindow(curtain))
        return curtain;
    curtain = nullptr;
    if (!owner || !RegisterCurtainClass())
        return nullptr;
    POINT at = ClientOrigin(owner);
    curtain = CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kMediaCurtainClass, "",
                              WS_POPUP | WS_CLIPCHILDREN, at.x, at.y, DISPLAY_WIDTH, DISPLAY_HEIGHT,
                              owner, nullptr, appInstance, nullptr);
    if (!curtain)
        return nullptr;
    curtainOwner = owner;
    ShowWindow(curtain, SW_SHOWNOACTIVATE);
    return curtain;
}

void MediaCurtainPlace()
{
    if (!curtain || !IsWindow(curtain))
        return;
    POINT at = ClientOrigin(curtainOwner);
    SetWindowPos(curtain, nullptr, at.x, at.y, DISPLAY_WIDTH, DISPLAY_HEIGHT,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void MediaCurtainClose()
{
    if (!curtain)
        return;
    // Both variables are cleared first, so code reached by messages during DestroyWindow already
    // finds no curtain.
    HWND gone = curtain;
    curtain = nullptr;
    curtainOwner = nullptr;
    if (IsWindow(gone))
        DestroyWindow(gone);
}

HWND MediaCurtainWindow()
{
    return curtain;
}
