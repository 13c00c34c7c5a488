// OpenBrowser and CloseBrowser, and the button bar under the browser.
#include "program/BrowserWindow.h"

#include "graphics/win/DIB32.h"
#include "graphics/win/DisplayDevice.h"
#include "graphics/win/Screen.h"
#include "program/App.h"
#include "program/Environment.h"
#include "core/Log.h"
#include "program/MainWindow.h"
#include "program/MediaCurtain.h"
#include "program/MovieManager.h"

#include <new>
#include <stdio.h>
#include <string.h>

// The address the browser starts with and the one its home button returns to. browserBuildUrl
// fills it, and CloseBrowser empties it.
char browserUrl[BROWSER_URL_SIZE];
// Non-null means the browser is open; opening, closing, moving and the bar's commands all test it.
CBrowserWindow* browserWindow = nullptr;
HWND browserBtnWnd = nullptr;

const char kBrowserBarClass[] = "BrowserBtnWindow";

namespace {

const char kBarPicture[] = "BROWSER.png";
const char kTextUrlTooLong[] = "ウェブブラウザ：アドレスが長すぎるため表示できません。";
enum { kFileMenu = 0 };   // "ファイル(&F)"; its item 0 is the return to the title

struct BarButton {
    int id;
    int x;
    const char* text;
};
// The ids come back in the low word of WM_COMMAND in BrowserBtnWndProc, so a new entry here needs
// a case there.
const BarButton kBarButtons[] = {
    { BROWSER_BTN_TITLE, 5, "タイトルに戻る" },
    { BROWSER_BTN_BACK, 210, "１つ前のページへ" },
    { BROWSER_BTN_HOME, 420, "このコンテンツの先頭へ" },
};

// The bar's picture lives as long as the program; the bar loads and releases it.
CDIB32 barPicture;

void EnableTitleItem(bool enable)
{
    if (!mainMenu)
        return;
    HMENU sub = GetSubMenu(mainMenu, kFileMenu);
    // The item is addressed by position, so an entry inserted above it in the menu would be greyed
    // in its place.
    if (sub)
        EnableMenuItem(sub, 0, MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
}

bool Fullscreen()
{
    return displayDevice && !displayDevice->m_bWindowed;
}

void PresentWholeScreen()
{
    if (!mainScreen)
        return;
    RECT all = { 0, 0, DISPLAY_WIDTH, DISPLAY_HEIGHT };
    mainScreen->Present(&all);
}

HWND CreateBar(HWND parent, int top)
{
    RegisterWndClass(appInstance, BrowserBtnWndProc, kBrowserBarClass);
    HWND bar = CreateWindowExA(0, kBrowserBarClass, kBrowserBarClass, WS_CHILD | WS_VISIBLE, 0, top,
                               BROWSER_WIDTH, BROWSER_BAR_HEIGHT, parent,
                               reinterpret_cast<HMENU>(BROWSER_BAR_ID), appInstance, nullptr);
    if (!bar) {
        UnregisterClassA(kBrowserBarClass, appInstance);
        return nullptr;
    }
    // The buttons are children of the bar: their commands go to its window procedure, and they are
    // destroyed along with it.
    for (const BarButton& b : kBarButtons)
        CreateWindowExA(0, "BUTTON", b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, b.x, BROWSER_BTN_Y,
                        BROWSER_BTN_WIDTH, BROWSER_BTN_HEIGHT, bar,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), appInstance, nullptr);
    return bar;
}

void DestroyBar()
{
    // The window goes first, because Windows refuses to unregister a class that still has windows.
    if (browserBtnWnd)
        DestroyWindow(browserBtnWnd);
    UnregisterClassA(kBrowserBarClass, appInstance);
    browserBtnWnd = nullptr;
}

// Movies use the same curtain, so it stays up while one is open.
void CloseCurtainUnlessMovie()
{
    if (!movieManager || !movieManager->IsOpen())
        MediaCurtainClose();
}

}  // namespace

bool browserBuildUrl(int kind, const char* address, const char* folder)
{
    if (!address || (kind == 0 && !folder))
        return false;
    char url[BROWSER_URL_SIZE];
    int n = kind == 0 ? snprintf(url, sizeof(url), "file:///%s/Html/%s", folder, address)
                      : snprintf(url, sizeof(url), "http://%s", address);
    // A cut address would show another page: refuse it whole.
    if (n < 0 || n >= static_cast<int>(sizeof(url))) {
        ErrorLog("%s%s\n", kTextUrlTooLong, address);
        return false;
    }
    // The address is built in a local buffer first, so a refused one leaves the previous
    // browserUrl as it was. The extra byte is the terminator.
    memcpy(browserUrl, url, n + 1);
    return true;
}

// In full screen the menu bar takes its height from the browser: with a 20-pixel menu the browser
// is 20 pixels shorter and the bar below it sits 20 pixels higher.
int BrowserHeight(bool fullscreen)
{
    return fullscreen ? BROWSER_HEIGHT - GetSystemMetrics(SM_CYMENU) : BROWSER_HEIGHT;
}

bool OpenBrowser()
{
    // A browser that is already open stays on its page; browserUrl is not loaded again.
    if (browserWindow)
        return true;
    // Greyed while the browser is open, and enabled again below if opening fails.
    EnableTitleItem(false);
    browserWindow = new (std::nothrow) CBrowserWindow;
    if (browserWindow) {
        bool fullscreen = Fullscreen();
        // Show the full-screen menu bar; a mouse move would hide it if it were shown already.
        if (fullscreen && !displayDevice->m_bMenuShown)
            displayDevice->OnMouseMove(0, MAKELPARAM(0, 0));
        int height = BrowserHeight(fullscreen);
        // The curtain is the parent of both browser and bar. If it or the browser cannot be made,
        // no bar is created, so the test of browserBtnWnd covers all three.
        HWND curtain = MediaCurtainOpen(mainWnd);
        if (curtain && browserWindow->Create(curtain, appInstance, BROWSER_WIDTH, height))
            browserBtnWnd = CreateBar(curtain, height);
        if (browserBtnWnd) {
            browserWindow->Navigate(browserUrl);
            if (displayDevice)
                displayDevice->m_bBrowser = 1;
            return true;
        }
        // Without its bar the browser could not be closed by the player.
        delete browserWindow;
        browserWindow = nullptr;
        CloseCurtainUnlessMovie();
    }
    EnableTitleItem(true);
    return false;
}

bool CloseBrowser()
{
    // These two steps run even when no browser is open.
    EnableTitleItem(true);
    browserUrl[0] = '\0';
    if (!browserWindow)
        return true;
    // Children go before their parent: bar, then browser, then the curtain. The screen is
    // presented last to redraw the area they covered.
    DestroyBar();
    delete browserWindow;
    browserWindow = nullptr;
    CloseCurtainUnlessMovie();
    if (displayDevice)
        displayDevice->m_bBrowser = 0;
    PresentWholeScreen();
    return true;
}

// The shutdown's short form: it deletes the browser without touching menu, curtain or screen.
// Deleting null makes a second call harmless.
void CleanupBrowser()
{
    delete browserWindow;
    browserWindow = nullptr;
}

void MoveBrowser(bool fullscreen)
{
    if (!browserWindow)
        return;
    // The same height as in OpenBrowser, used for the browser and as the top of the bar, so the
    // two stay edge to edge.
    int height = BrowserHeight(fullscreen);
    MediaCurtainPlace();
    browserWindow->Move(0, 0, BROWSER_WIDTH, height, TRUE);
    if (browserBtnWnd)
        MoveWindow(browserBtnWnd, 0, height, BROWSER_WIDTH, BROWSER_BAR_HEIGHT, TRUE);
}

LRESULT CALLBACK BrowserBtnWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // The result is not checked: without its picture the bar still opens and works, and
        // WM_PAINT falls through to the default handling.
        barPicture.Load(grpArchive, kBarPicture);
        break;
    case WM_DESTROY:
        barPicture.Release();
        break;
    case WM_PAINT:
        if (barPicture.m_hDC) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            BitBlt(dc, 0, 0, BROWSER_WIDTH, BROWSER_BAR_HEIGHT, barPicture.m_hDC, 0, 0, SRCCOPY);
            EndPaint(window, &ps);
            return 0;
        }
        break;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case BROWSER_BTN_TITLE:
            // Posted: the bar and its button are destroyed by the close.
            PostMessageA(mainWnd, WM_COMMAND, CMD_CLOSE_BROWSER, 0);
            return 0;
        case BROWSER_BTN_BACK:
            if (browserWindow)
                browserWindow->GoBack();
            return 0;
        case BROWSER_BTN_HOME:
            // Goes back to the page the browser was opened with, not to the previous one.
            if (browserWindow)
                browserWindow->Navigate(browserUrl);
            return 0;
        case BROWSER_CMD_FORWARD:
            if (browserWindow)
                browserWindow->GoForward();
            return 0;
        }
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
