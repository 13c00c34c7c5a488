// PlayMovie / StopMovie and OpenBrowser / CloseBrowser inside the shell: game mode, menu items,
// the display device's flags, the browser's bar and its buttons.
#include "graphics/win/DirectDraw.h"
#include "graphics/win/DisplayDevice.h"
#include "graphics/win/Screen.h"
#include "program/App.h"
#include "program/BrowserWindow.h"
#include "program/Environment.h"
#include "core/GameState.h"
#include "program/MainWindow.h"
#include "program/MediaCurtain.h"
#include "program/MovieManager.h"
#include "core/Settings.h"
#include "program/axhost/AxHost.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// The program's side of the core's interfaces, wired as the game wires it first.
const bool kCoreWired = (appWireCore(), true);

class ComScope : public ::testing::Environment {
public:
    void SetUp() override
    {
        CoInitialize(nullptr);
        appInstance = GetModuleHandleA(nullptr);
        axhostRegister(appInstance);
    }
    void TearDown() override
    {
        axhostUnregister(appInstance);
        CoUninitialize();
    }
};
::testing::Environment* const comScope = ::testing::AddGlobalTestEnvironment(new ComScope);

// A device that only records what the shell asks of it.
class CRecordingDevice : public CDisplayDevice {
public:
    void OnMouseMove(WPARAM, LPARAM lParam) override { moves.push_back(HIWORD(lParam)); }
    std::vector<int> moves;
};

// A screen that only counts what it is asked to present.
class CRecordingScreen : public CScreen {
public:
    bool Present(RECT* rect) override
    {
        if (rect && rect->left == 0 && rect->top == 0 && rect->right == DISPLAY_WIDTH &&
            rect->bottom == DISPLAY_HEIGHT)
            ++wholePresents;
        return true;
    }
    int wholePresents = 0;
};

// The menu's first two popups as the resources have them: item 0 of each is what the movie and
// the browser grey.
HMENU MakeMenu()
{
    HMENU menu = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 40009, "title");
    AppendMenuA(file, MF_STRING, 40002, "exit");
    HMENU settings = CreatePopupMenu();
    AppendMenuA(settings, MF_STRING, 40001, "screen");
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "file");
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(settings), "settings");
    return menu;
}

bool ItemGreyed(int popup, int item)
{
    return (GetMenuState(GetSubMenu(mainMenu, popup), item, MF_BYPOSITION) & MF_GRAYED) != 0;
}

class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        mainWnd = CreateWindowExA(0, "STATIC", "game", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                                  appInstance, nullptr);
        ASSERT_NE(mainWnd, nullptr);
        mainMenu = MakeMenu();
        m_device = new CRecordingDevice;
        displayDevice = m_device;
        mainScreen = &m_screen;
        DrawMode = 0;
        VolumeBGM = 127;
        memset(&gameState, 0, sizeof(gameState));
        movieManager = new CMovieManager;
    }
    void TearDown() override
    {
        CloseBrowser();
        CleanupMovieManager();
        displayDevice = nullptr;
        mainScreen = nullptr;
        delete m_device;
        DestroyMenu(mainMenu);
        mainMenu = nullptr;
        DestroyWindow(mainWnd);
        mainWnd = nullptr;
    }

    CRecordingDevice* m_device = nullptr;
    CRecordingScreen m_screen;
};

TEST_F(Shell, MissingMovieReturnsToTheGame)
{
    gameState.skip = 1;
    EXPECT_FALSE(PlayMovie(".\\Movie\\missing.mpg"));
    EXPECT_EQ(gameState.mode, GAMEMODE_NONE);
    EXPECT_EQ(gameState.skip, 0);
    EXPECT_EQ(m_device->m_bMovie, 0);
    EXPECT_FALSE(ItemGreyed(1, 0));
    EXPECT_FALSE(movieManager->IsOpen());
}

TEST_F(Shell, MovieRunsInModeNineUntilStopped)
{
    ASSERT_TRUE(GetFileAttributesA("tiny.mpg") != INVALID_FILE_ATTRIBUTES) << "made by the fixture";
    gameState.autoMode = 1;
    ASSERT_TRUE(PlayMovie("tiny.mpg"));
    EXPECT_EQ(gameState.mode, GAMEMODE_MOVIE);
    EXPECT_EQ(m_device->m_bMovie, 1);
    EXPECT_TRUE(ItemGreyed(1, 0));
    EXPECT_EQ(movieManager->GetState(), MOVIE_RUNNING);
    EXPECT_TRUE(StopMovie());
    EXPECT_EQ(gameState.mode, GAMEMODE_NONE);
    EXPECT_EQ(gameState.autoMode, 0);
    EXPECT_EQ(m_device->m_bMovie, 0);
    EXPECT_FALSE(ItemGreyed(1, 0));
    EXPECT_FALSE(movieManager->IsOpen());
}

TEST_F(Shell, AMovieGoesBackToTheScriptWindowItWasStartedFrom)
{
    ASSERT_TRUE(GetFileAttributesA("tiny.mpg") != INVALID_FILE_ATTRIBUTES) << "made by the fixture";
    struct Case { int before, after; } cases[] = {
        { GAMEMODE_SCRIPTWINDOW, GAMEMODE_SCRIPTWINDOW }, { GAMEMODE_NONE, GAMEMODE_NONE },
        { GAMEMODE_MESSAGE, GAMEMODE_NONE },
    };
    for (const Case& c : cases) {
        gameState.mode = c.before;
        ASSERT_TRUE(PlayMovie("tiny.mpg"));
        EXPECT_EQ(gameState.mode, GAMEMODE_MOVIE);
        EXPECT_TRUE(StopMovie());
        EXPECT_EQ(gameState.mode, c.after) << "from mode " << c.before;
        EXPECT_TRUE(StopMovie());   // a second stop leaves the mode alone
        EXPECT_EQ(gameState.mode, c.after) << "from mode " << c.before;
    }
    gameState.mode = GAMEMODE_SCRIPTWINDOW;
    EXPECT_FALSE(PlayMovie(".\\Movie\\missing.mpg"));
    EXPECT_EQ(gameState.mode, GAMEMODE_SCRIPTWINDOW);
}

TEST_F(Shell, TwoDimensionalModeRebuildsItsSurfacesWhereTheWindowIs)
{
    ASSERT_TRUE(GetFileAttributesA("tiny.mpg") != INVALID_FILE_ATTRIBUTES) << "made by the fixture";
    ShowWindow(mainWnd, SW_SHOWNA);
    CDirectDraw* dd = new CDirectDraw;
    dd->SetSize(DISPLAY_WIDTH, DISPLAY_HEIGHT, 32);
    ASSERT_TRUE(dd->Init(mainWnd, appInstance, mainMenu));
    ASSERT_TRUE(dd->InitWindowed());
    displayDevice = dd;
    DrawMode = 1;

    ASSERT_TRUE(PlayMovie("tiny.mpg"));
    EXPECT_EQ(dd->m_bReady, 0);   // DirectShow has the window to itself
    EXPECT_EQ(dd->m_pPrimary, nullptr);
    EXPECT_EQ(dd->m_bMovie, 1);
    // The player drags the window while the movie plays.
    SetWindowPos(mainWnd, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    int presents = m_screen.wholePresents;
    EXPECT_TRUE(StopMovie());
    EXPECT_EQ(dd->m_bReady, 1);
    EXPECT_EQ(m_screen.wholePresents, presents + 1);
    EXPECT_EQ(dd->m_bMovie, 0);
    EXPECT_EQ(dd->m_bCenterWindow, 1);
    RECT rc;
    GetWindowRect(mainWnd, &rc);
    EXPECT_EQ(rc.left, 40);   // not centred again
    EXPECT_EQ(rc.top, 30);
    POINT origin = { 0, 0 };
    ClientToScreen(mainWnd, &origin);
    EXPECT_EQ(dd->m_rcDest.left, origin.x);
    EXPECT_EQ(dd->m_rcDest.top, origin.y);
    // A second stop finds the device ready and changes nothing.
    EXPECT_TRUE(StopMovie());
    EXPECT_EQ(dd->m_bReady, 1);

    displayDevice = m_device;
    delete dd;
}

TEST_F(Shell, WithoutAPlayerNoMovieStarts)
{
    CleanupMovieManager();
    EXPECT_FALSE(PlayMovie("tiny.mpg"));
    EXPECT_EQ(gameState.mode, GAMEMODE_NONE);
    EXPECT_TRUE(StopMovie());
}

TEST(BrowserUrl, BuiltWholeOrNotAtAll)
{
    DeleteFileA("ERRORLOG.TXT");
    ASSERT_TRUE(BrowserSetUrl(0, "index.html", "C:\\Game"));
    EXPECT_STREQ(browserUrl, "file:///C:\\Game/Html/index.html");
    ASSERT_TRUE(BrowserSetUrl(1, "example.com/a", nullptr));
    EXPECT_STREQ(browserUrl, "http://example.com/a");
    // 7 + 252 characters fill all 260 bytes with the terminator; one more is refused.
    std::string fits(BROWSER_URL_SIZE - 1 - 7, 'x');
    ASSERT_TRUE(BrowserSetUrl(1, fits.c_str(), nullptr));
    EXPECT_EQ(strlen(browserUrl), static_cast<size_t>(BROWSER_URL_SIZE - 1));
    ASSERT_TRUE(BrowserSetUrl(1, "kept", nullptr));
    EXPECT_FALSE(BrowserSetUrl(1, (fits + "y").c_str(), nullptr));
    EXPECT_FALSE(BrowserSetUrl(0, std::string(1000, 'p').c_str(), "C:\\Game"));
    EXPECT_FALSE(BrowserSetUrl(0, "index.html", nullptr));
    // A refused address leaves a line in the error log.
    FILE* f = fopen("ERRORLOG.TXT", "rb");
    ASSERT_NE(f, nullptr);
    std::string log(4096, '\0');
    log.resize(fread(&log[0], 1, log.size(), f));
    fclose(f);
    EXPECT_NE(log.find("ウェブブラウザ：アドレスが長すぎるため表示できません。" + fits + "y"), std::string::npos);
    EXPECT_FALSE(BrowserSetUrl(1, nullptr, nullptr));
    EXPECT_STREQ(browserUrl, "http://kept");
}

void ExpectBar(int top)
{
    ASSERT_TRUE(IsWindow(browserBtnWnd));
    // On the curtain over the game picture, which the main window owns.
    HWND curtain = GetParent(browserBtnWnd);
    EXPECT_EQ(curtain, MediaCurtainWindow());
    EXPECT_EQ(GetWindow(curtain, GW_OWNER), mainWnd);
    EXPECT_EQ(GetParent(browserWindow->GetHost()), curtain);
    EXPECT_EQ(GetDlgCtrlID(browserBtnWnd), BROWSER_BAR_ID);
    RECT rc;
    GetWindowRect(browserBtnWnd, &rc);
    MapWindowPoints(nullptr, mainWnd, reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, top);
    EXPECT_EQ(rc.right - rc.left, BROWSER_WIDTH);
    EXPECT_EQ(rc.bottom - rc.top, BROWSER_BAR_HEIGHT);
    GetClientRect(browserWindow->GetHost(), &rc);
    EXPECT_EQ(rc.right, BROWSER_WIDTH);
    EXPECT_EQ(rc.bottom, top);
}

TEST_F(Shell, BrowserOpensOnceWithItsBarAndCloses)
{
    ASSERT_TRUE(BrowserSetUrl(1, "example.com", nullptr));
    ASSERT_TRUE(OpenBrowser());
    ASSERT_NE(browserWindow, nullptr);
    EXPECT_TRUE(browserWindow->IsOpen());
    EXPECT_EQ(m_device->m_bBrowser, 1);
    EXPECT_TRUE(ItemGreyed(0, 0));
    EXPECT_TRUE(m_device->moves.empty());   // window mode: the menu bar is left alone
    ExpectBar(BROWSER_HEIGHT);

    struct { int id, x; const char* text; } buttons[] = {
        { BROWSER_BTN_TITLE, 5, "タイトルに戻る" },
        { BROWSER_BTN_BACK, 210, "１つ前のページへ" },
        { BROWSER_BTN_HOME, 420, "このコンテンツの先頭へ" },
    };
    for (const auto& b : buttons) {
        HWND button = GetDlgItem(browserBtnWnd, b.id);
        ASSERT_NE(button, nullptr) << b.id;
        char text[64];
        GetWindowTextA(button, text, sizeof(text));
        EXPECT_STREQ(text, b.text);
        RECT rc;
        GetWindowRect(button, &rc);
        MapWindowPoints(nullptr, browserBtnWnd, reinterpret_cast<POINT*>(&rc), 2);
        EXPECT_EQ(rc.left, b.x);
        EXPECT_EQ(rc.top, BROWSER_BTN_Y);
        EXPECT_EQ(rc.right - rc.left, BROWSER_BTN_WIDTH);
        EXPECT_EQ(rc.bottom - rc.top, BROWSER_BTN_HEIGHT);
    }

    // Open again: nothing changes.
    CBrowserWindow* first = browserWindow;
    HWND bar = browserBtnWnd;
    EXPECT_TRUE(OpenBrowser());
    EXPECT_EQ(browserWindow, first);
    EXPECT_EQ(browserBtnWnd, bar);

    // The back, home and forward commands go to the open browser.
    SendMessageA(bar, WM_COMMAND, BROWSER_BTN_BACK, 0);
    SendMessageA(bar, WM_COMMAND, BROWSER_BTN_HOME, 0);
    SendMessageA(bar, WM_COMMAND, BROWSER_CMD_FORWARD, 0);

    // The first button asks the main window to close the browser.
    MSG msg;
    while (PeekMessageA(&msg, mainWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {}
    SendMessageA(bar, WM_COMMAND, BROWSER_BTN_TITLE, 0);
    ASSERT_TRUE(PeekMessageA(&msg, mainWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), CMD_CLOSE_BROWSER);

    int presents = m_screen.wholePresents;
    EXPECT_TRUE(CloseBrowser());
    EXPECT_EQ(browserWindow, nullptr);
    EXPECT_EQ(browserBtnWnd, nullptr);
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_STREQ(browserUrl, "");
    EXPECT_EQ(m_device->m_bBrowser, 0);
    EXPECT_FALSE(ItemGreyed(0, 0));
    EXPECT_EQ(m_screen.wholePresents, presents + 1);
    WNDCLASSA wc;
    EXPECT_FALSE(GetClassInfoA(appInstance, kBrowserBarClass, &wc));
    // Closing a closed browser only empties the address and enables the item.
    EXPECT_TRUE(CloseBrowser());
}

TEST_F(Shell, BarShowsItsPicture)
{
    ASSERT_TRUE(GetFileAttributesA("data\\BROWSER.png") != INVALID_FILE_ATTRIBUTES)
        << "made by the picture step";
    ShowWindow(mainWnd, SW_SHOWNA);
    ASSERT_TRUE(OpenBrowser());
    RedrawWindow(browserBtnWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Right of the buttons the bar shows its dark picture, not the class's white background.
    HDC dc = GetDC(browserBtnWnd);
    COLORREF c = GetPixel(dc, 700, 20);
    ReleaseDC(browserBtnWnd, dc);
    EXPECT_LT(GetRValue(c), 0x80);
    EXPECT_LT(GetGValue(c), 0x80);
    EXPECT_LT(GetBValue(c), 0x80);
    EXPECT_GT(GetBValue(c), GetRValue(c));
}

TEST_F(Shell, FullScreenShowsTheMenuBarOnlyWhenHidden)
{
    int menu = GetSystemMetrics(SM_CYMENU);
    m_device->m_bWindowed = 0;
    m_device->m_bMenuShown = 0;
    ASSERT_TRUE(OpenBrowser());
    ASSERT_EQ(m_device->moves.size(), 1u);
    EXPECT_EQ(m_device->moves[0], 0);   // a mouse at the top edge
    ExpectBar(BROWSER_HEIGHT - menu);
    CloseBrowser();

    // A bar already shown would be hidden by the same move: it is not sent.
    m_device->moves.clear();
    m_device->m_bMenuShown = 1;
    ASSERT_TRUE(OpenBrowser());
    EXPECT_TRUE(m_device->moves.empty());
    ExpectBar(BROWSER_HEIGHT - menu);

    // Back in the window mode the browser and its bar take the window's height.
    MoveBrowser(false);
    ExpectBar(BROWSER_HEIGHT);
    MoveBrowser(true);
    ExpectBar(BROWSER_HEIGHT - menu);
}

TEST_F(Shell, CleanupLeavesNoBrowser)
{
    ASSERT_TRUE(OpenBrowser());
    CleanupBrowser();
    EXPECT_EQ(browserWindow, nullptr);
    CleanupBrowser();
}

}  // namespace
