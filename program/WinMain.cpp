// The game program's entry point.
#include "resources/game/resource.h"
#include "program/App.h"
#include "program/Environment.h"
#include "program/FrameLoop.h"
#include "program/MainWindow.h"
#include "core/win/MsgBox.h"
#include "core/Settings.h"
#include "program/axhost/AxHost.h"

#include <objbase.h>

namespace {

const char kTextWindowSize[] = "ウインドウサイズの算出に失敗しました。";
const char kTextInitFailed[] =
    "ゲームの初期化が出来ませんでした。\nシステム環境設定を確認し、ゲームを再起動して下さい。\n";
const char kSettingsSetupParameters[] = "sysconfig.exe";

enum { kClientWidth = 800, kClientHeight = 600 };

// The COM scope of the process, open for the whole of WinMain on every way out.
class CComInitializer {
public:
    // The control-host window classes of the web browser register and unregister with it.
    CComInitializer()
    {
        CoInitialize(nullptr);
        axhostRegister(GetModuleHandleA(nullptr));
    }
    ~CComInitializer()
    {
        axhostUnregister(GetModuleHandleA(nullptr));
        CoUninitialize();
    }
};

bool InitAppOrSetup()
{
    if (InitApp())
        return true;
    CleanupApp();
    if (DrawMode != 0)
        return false;
    // The 3D mode failed: offer the settings program. Destroying the window runs the shutdown
    // once more, which finds everything released.
    AppMessageBox(mainWnd, kTextInitFailed, MB_ICONERROR);
    StartSettingsProgram(mainWnd, kSettingsSetupParameters);
    DestroyWindow(mainWnd);
    return false;
}

int RunGame()
{
    // The room for the menu bar is made now; the display device attaches the menu later.
    RECT rect = { 0, 0, kClientWidth, kClientHeight };
    if (!AdjustWindowRectEx(&rect, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, TRUE, 0)) {
        AppMessageBox(nullptr, kTextWindowSize, MB_ICONERROR);
        return -1;
    }
    CenterRectOnScreen(rect);
    FrameLoopInstall();
    mainWnd = CreateMainWindow(rect, appInstance, WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    if (!mainWnd || !InitAppOrSetup())
        return -1;
    accelTable = LoadAcceleratorsA(appInstance, MAKEINTRESOURCEA(IDR_ACCELERATOR));
    return MessageLoop();
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    appWireCore();
    CComInitializer com;
    // "-d" anywhere in the command line is accepted and changes nothing.
    appInstance = instance;
    LoadStringA(instance, IDS_CLASS_NAME, className, sizeof className);
    LoadStringA(instance, IDS_CAPTION, caption, sizeof caption);
    // The logs are cleared inside the checks, once this is the only instance and its own
    // folder is current.
    if (!CheckEnvironment())
        return -1;
    return RunGame();
}
