// The web browser window: the system's WebBrowser control ("Shell.Explorer.2") in a control-host
// child window over the game picture, with a button bar of 800 by 35 pixels under it. The script
// writes browserUrl and sends WM_COMMAND CMD_OPEN_BROWSER to the main window; the bar's first
// button or CMD_CLOSE_BROWSER closes it. While it is shown the display device neither presents
// nor paints, and frames run no script, tasks or drawing. Main thread only, in the COM apartment
// of WinMain.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/win/GameActions.h"

struct IWebBrowser2;
class CBrowserEventSink;

enum {
    BROWSER_URL_SIZE = 260,
    BROWSER_WIDTH = 800,
    BROWSER_HEIGHT = 565,          // window mode; minus SM_CYMENU in full screen
    BROWSER_BAR_HEIGHT = 35,
    BROWSER_BAR_ID = 1000,
    BROWSER_BTN_TITLE = 1001,      // closes the browser
    BROWSER_BTN_BACK = 1002,
    BROWSER_BTN_HOME = 1003,       // navigates to browserUrl again
    BROWSER_CMD_FORWARD = 1004,    // no button
    BROWSER_BTN_WIDTH = 200,
    BROWSER_BTN_HEIGHT = 25,
    BROWSER_BTN_Y = 5,
};

extern const char kBrowserBarClass[];   // "BrowserBtnWindow", also the bar's title
extern const char kBrowserProgId[];     // "Shell.Explorer.2"

class CBrowserWindow {
public:
    CBrowserWindow();
    ~CBrowserWindow();

    bool Create(HWND parent, HINSTANCE instance, int width, int height);
    void Close();
    void Navigate(const char* url);
    void GoBack();
    void GoForward();
    void Move(int x, int y, int width, int height, BOOL repaint);

    bool IsOpen() const { return m_bOpen != 0; }
    HWND GetHost() const { return m_hWndHost; }
    IWebBrowser2* GetBrowser() const { return m_pBrowser; }
    CBrowserEventSink* GetSink() const { return m_pSink; }

private:
    HWND m_hWndHost;
    IWebBrowser2* m_pBrowser;
    CBrowserEventSink* m_pSink;
    int32_t m_bOpen;
};

// The address to show: written by the script, emptied by CloseBrowser.
extern char browserUrl[BROWSER_URL_SIZE];
extern CBrowserWindow* browserWindow;   // null when closed
extern HWND browserBtnWnd;              // the button bar, null when closed

// browserBuildUrl, the program's side of BrowserSetUrl (core/win/GameActions.h), builds browserUrl.
bool browserBuildUrl(int kind, const char* address, const char* folder);

// The height of the browser above its bar in the current screen mode.
int BrowserHeight(bool fullscreen);

bool OpenBrowser();    // WM_COMMAND CMD_OPEN_BROWSER
bool CloseBrowser();   // WM_COMMAND CMD_CLOSE_BROWSER; always true
// The shutdown's step: closes and deletes the browser; the bar goes with the main window.
void CleanupBrowser();
// After a screen-mode switch: the browser and the bar take the new height.
void MoveBrowser(bool fullscreen);
LRESULT CALLBACK BrowserBtnWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
