// PlayMovie and StopMovie: what the game gives up while DirectShow owns the main window, and how
// it comes back.
#include "program/MovieManager.h"

#include "graphics/win/DirectDraw.h"
#include "graphics/win/Screen.h"
#include "program/App.h"
#include "program/Environment.h"
#include "core/GameState.h"
#include "program/MainWindow.h"
#include "program/MediaCurtain.h"
#include "program/BrowserWindow.h"
#include "core/win/MsgBox.h"
#include "core/Settings.h"
#include "sound/SoundDriver.h"

#include <new>

namespace {

const char kTextNoMemory[] = "メモリが足りません。";
const char kTextRecoveryFailed[] = "アプリケーションの復旧に失敗しました。";

enum {
    kScreenMenu = 1,            // "設定(&C)"; its item 0 is the screen-mode switch
    kFullscreenSettleMs = 1000,
};

// The movie owns the sound device meanwhile; the sounds loaded before are gone afterwards.
void SoundDriverStop()
{
    StopSoundDriver();
}

// The option record of the start-up is not sent again.
void SoundDriverStart(HWND window)
{
    StartSoundDriver(window);
}

void PresentWholeScreen()
{
    if (!mainScreen)
        return;
    RECT all = { 0, 0, DISPLAY_WIDTH, DISPLAY_HEIGHT };
    mainScreen->Present(&all);
}

void EnableScreenModeItem(bool enable)
{
    if (!mainMenu)
        return;
    HMENU sub = GetSubMenu(mainMenu, kScreenMenu);
    if (sub)
        EnableMenuItem(sub, 0, MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
}

bool Is2D()
{
    return DrawMode == 1 && displayDevice;
}

CDirectDraw* DirectDraw()
{
    return static_cast<CDirectDraw*>(displayDevice);
}

// In full screen the 2D device hands the display to DirectShow: a black frame, no surfaces, the
// normal cooperative level and an 800x600 desktop with the window over all of it.
bool LeaveFullscreen2D(CDirectDraw* dd)
{
    if (dd->m_pOffscreen) {
        DDBLTFX fx = {};
        fx.dwSize = sizeof(fx);
        fx.dwFillColor = 0;
        dd->m_pOffscreen->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }
    dd->Present();
    dd->ReleaseSurfaces();
    if (!dd->SetCooperativeLevel(mainWnd, DDSCL_NORMAL))
        return false;
    DEVMODEA mode = {};
    mode.dmSize = sizeof(mode);
    mode.dmPelsWidth = DISPLAY_WIDTH;
    mode.dmPelsHeight = DISPLAY_HEIGHT;
    mode.dmBitsPerPel = dd->m_nBitsPerPixel;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);
    SetWindowPos(mainWnd, nullptr, 0, 0, DISPLAY_WIDTH, DISPLAY_HEIGHT, SWP_NOZORDER | SWP_NOREDRAW);
    return true;
}

// The 2D device builds its surfaces again where the movie left the window.
bool Restore2D(CDirectDraw* dd)
{
    if (dd->m_bReady)
        return true;
    bool ok;
    if (dd->m_bWindowed) {
        int32_t center = dd->m_bCenterWindow;
        dd->m_bCenterWindow = 0;
        ok = dd->InitWindowed();
        dd->m_bCenterWindow = center;
    } else {
        ok = dd->InitFullscreen();
    }
    if (ok)
        PresentWholeScreen();
    return ok;
}

// A movie started from a script window goes back to it: the window is still open and its
// input still waits.
int modeBeforeMovie = GAMEMODE_NONE;

}  // namespace

CMovieManager* InitMovieManager(const char* title)
{
    CMovieManager* movie = new (std::nothrow) CMovieManager;
    if (!movie)
        DeviceMessageBox(kTextNoMemory, MB_ICONERROR);
    return movie;
}

void CleanupMovieManager()
{
    if (!movieManager)
        return;
    movieManager->Close();
    delete movieManager;
    movieManager = nullptr;
}

bool movieStart(const char* path)
{
    if (gameState.mode != GAMEMODE_MOVIE)
        modeBeforeMovie = gameState.mode;
    gameState.mode = GAMEMODE_MOVIE;
    SoundDriverStop();
    bool fullscreen2D = false;
    if (Is2D()) {
        CDirectDraw* dd = DirectDraw();
        fullscreen2D = !dd->m_bWindowed;
        if (fullscreen2D && !LeaveFullscreen2D(dd)) {
            StopMovie();
            return false;
        }
        dd->ReleaseSurfaces();
    }
    HWND curtain = MediaCurtainOpen(mainWnd);
    if (!movieManager || !curtain || FAILED(movieManager->Open(mainWnd, path, curtain))) {
        StopMovie();
        return false;
    }
    EnableScreenModeItem(false);
    if (fullscreen2D)
        Sleep(kFullscreenSettleMs);
    movieManager->SetVolume(VolumeBGM);
    if (FAILED(movieManager->Run())) {
        StopMovie();
        return false;
    }
    if (displayDevice)
        displayDevice->m_bMovie = 1;
    return true;
}

bool StopMovie()
{
    if (movieManager)
        movieManager->Close();
    if (!browserWindow)
        MediaCurtainClose();
    // The driver's result is not checked: without it the game goes on silent.
    SoundDriverStart(mainWnd);
    bool ok = true;
    if (Is2D())
        ok = Restore2D(DirectDraw());
    EnableScreenModeItem(true);
    if (gameState.skip)
        SkipModeOff();
    else if (gameState.autoMode)
        AutoModeOff();
    if (gameState.mode == GAMEMODE_MOVIE)
        gameState.mode = modeBeforeMovie == GAMEMODE_SCRIPTWINDOW ? GAMEMODE_SCRIPTWINDOW : GAMEMODE_NONE;
    modeBeforeMovie = GAMEMODE_NONE;
    if (displayDevice)
        displayDevice->m_bMovie = 0;
    return ok;
}

void StopMovieOrQuit(HWND window)
{
    if (StopMovie())
        return;
    DeviceMessageBox(kTextRecoveryFailed, MB_ICONERROR);
    DestroyWindow(window);
}
