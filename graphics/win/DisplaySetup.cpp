/*
 * Brings up a display device for the configured mode and lets the player's answers change that
 * mode on the way. InitDisplay checks the desktop size, then calls InitDisplay3D or InitDisplay2D,
 * which start a device through startDevice and discard an unusable one through deleteFailedDevice.
 * The settings object is both input and output: later steps read it again after a message box may
 * have rewritten it, so InitSurfaceManager has to come after InitDisplay. The caller owns the
 * device and the manager it gets back.
 */
#include "graphics/win/DisplaySetup.h"

#include <new>

#include "graphics/win/Direct3D.h"
#include "graphics/win/DirectDraw.h"
#include "graphics/win/SurfaceManager.h"
#include "core/win/AppGlobals.h"
#include "core/win/SystemInfo.h"
#include "core/win/MsgBox.h"
#include "core/Settings.h"

static const char kTextWindowModeSize[] =
    "800×600ドットの解像度ではウインドウモードが使用できません。\nフルスクリーンモードに変更しますか？";
static const char kText3DFailed[] =
    "3Dモードでの初期化に失敗しました。システム環境設定を確認してください。\n"
    "2Dエミュレーションモードに変更して初期化を続けますか？";
static const char kTextLowTextureMemory[] =
    "3Dデバイスの初期化には成功しましたが、ビデオメモリ容量が十分ではありません。\n"
    "このまま処理を続けた場合、テクスチャメモリを確保できず正しくゲームが実行できなくなる可能性が高いと思われます。\n"
    "システム環境設定で2Dエミュレーションモードに設定することを推奨しますが、このまま強制的に実行しますか？";
static const char kText2DFailed[] = "2Dエミュレーションモードでの初期化に失敗しました。";
static const char kTextNoMemory[] = "メモリが足りません。";

enum { DRAWMODE_3D = 0, DRAWMODE_2D = 1 };

bool CheckWindowModeSize(SysConfigValues* settings, HWND window, const char* caption)
{
    // An 800x600 client area plus its borders cannot fit an 800x600 desktop, so only that desktop
    // with ScreenMode 0 asks; 1024x768 passes straight through.
    if (GetDisplayWidth() != DISPLAY_WIDTH || GetDisplayHeight() != DISPLAY_HEIGHT || settings->ScreenMode != 0)
        return true;
    if (AppMessageBox(window, kTextWindowModeSize, MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return false;
    settings->ScreenMode = 1;
    return true;
}

CDisplayDevice* NewDisplayDevice(int drawMode)
{
    // Any value other than 0 selects the 2D device. A failed allocation gives null, which
    // startDevice treats like a failed start.
    if (drawMode != DRAWMODE_3D)
        return new (std::nothrow) CDirectDraw;
    return new (std::nothrow) CDirect3D;
}

bool SetupDisplayDevice(CDisplayDevice* display, HWND window, HMENU menu)
{
    // The frame size and the desktop's colour depth are set first, so that Init already finds them
    // in the device.
    display->SetSize(DISPLAY_WIDTH, DISPLAY_HEIGHT, (int)GetDisplayBpp());
    HINSTANCE instance = window ? (HINSTANCE)GetWindowLongPtrA(window, GWLP_HINSTANCE) : nullptr;
    return display->Init(window, instance, menu);
}

static bool startDevice(CDisplayDevice* display, SysConfigValues* settings, HWND window, HMENU menu)
{
    if (!display || !SetupDisplayDevice(display, window, menu))
        return false;
    return settings->ScreenMode == 0 ? display->InitWindowed() : display->InitFullscreen();
}

// A failed full-screen start has set the pop-up style; the next device reads the window's style
// as its window-mode style, so the window gets its own style (and menu) back first.
static void deleteFailedDevice(CDisplayDevice* display)
{
    if (!display)
        return;
    if (display->m_hWnd && !display->m_bWindowed) {
        // SetWindowStyle chooses the style by m_bWindowed, so the flag has to change before the
        // call.
        display->m_bWindowed = 1;
        display->SetWindowStyle();
    }
    delete display;
}

CDisplayDevice* InitDisplay3D(SysConfigValues* settings, HWND window, HMENU menu, const char* caption)
{
    CDisplayDevice* display = NewDisplayDevice(DRAWMODE_3D);
    if (!startDevice(display, settings, window, menu)) {
        // The device goes before the question is asked, so the box opens over a window that has
        // its own style back.
        deleteFailedDevice(display);
        if (AppMessageBox(window, kText3DFailed, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
            settings->DrawMode = DRAWMODE_2D;
        return nullptr;
    }
    // The cast holds because NewDisplayDevice creates a CDirect3D for DRAWMODE_3D.
    CDirect3D* d3d = static_cast<CDirect3D*>(display);
    if (!d3d->m_pDevice) {
        deleteFailedDevice(display);
        return nullptr;
    }
    // The shift drops fractions of a megabyte: 16.9 MB becomes 16 and leads to the question, 17 MB
    // passes.
    if ((d3d->m_pDevice->GetAvailableTextureMem() >> 20) > MIN_TEXTURE_MEMORY_MB)
        return display;
    display->Clear(0);
    if (display->MessageBox(kTextLowTextureMemory, caption, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) == IDYES)
        return display;
    // Declining leaves DrawMode at 3D, so InitDisplay returns null instead of going on to the 2D
    // device.
    deleteFailedDevice(display);
    return nullptr;
}

CDisplayDevice* InitDisplay2D(SysConfigValues* settings, HWND window, HMENU menu, const char* caption)
{
    CDisplayDevice* display = NewDisplayDevice(DRAWMODE_2D);
    if (!startDevice(display, settings, window, menu)) {
        deleteFailedDevice(display);
        AppMessageBox(window, kText2DFailed, MB_ICONERROR);
        return nullptr;
    }
    return display;
}

CDisplayDevice* InitDisplay(SysConfigValues* settings, HWND window, HMENU menu, const char* caption)
{
    if (!CheckWindowModeSize(settings, window, caption))
        return nullptr;
    CDisplayDevice* display = nullptr;
    if (settings->DrawMode == DRAWMODE_3D)
        display = InitDisplay3D(settings, window, menu, caption);
    // Not an else: InitDisplay3D may just have switched DrawMode to 2D, and the fallback then runs
    // within the same call.
    if (!display && settings->DrawMode == DRAWMODE_2D)
        display = InitDisplay2D(settings, window, menu, caption);
    if (display)
        display->Clear(0);
    return display;
}

CSurfaceManager* InitSurfaceManager(SysConfigValues* settings, const char* caption, CDisplayDevice* display)
{
    int mode = settings->DrawMode == DRAWMODE_3D ? SURFACE_CACHE_TEXTURE : SURFACE_CACHE_DIB32;
    CSurfaceManager* manager = new (std::nothrow) CSurfaceManager(mode);
    if (!manager) {
        if (display)
            display->MessageBox(kTextNoMemory, caption, MB_ICONERROR);
        else
            AppMessageBox(mainWnd, kTextNoMemory, MB_ICONERROR);
    }
    return manager;
}

void CleanupSurfaceManager()
{
    // Deleting null does nothing, so this can also run when no manager was created.
    delete surfaceManager;
    surfaceManager = nullptr;
}

void CleanupDisplay()
{
    delete displayDevice;
    displayDevice = nullptr;
}
