#include "program/MainWindow.h"

#include "graphics/win/ButtonSprite.h"
#include "graphics/win/DisplayDevice.h"
#include "graphics/win/Layer.h"
#include "graphics/win/Screen3D.h"
#include "graphics/win/SlotBuffers.h"
#include "resources/game/resource.h"
#include "program/App.h"
#include "program/BrowserWindow.h"
#include "program/Environment.h"
#include "program/FrameLoop.h"
#include "program/MediaCurtain.h"
#include "core/GameState.h"
#include "core/win/InputManager.h"
#include "core/InputRoute.h"
#include "program/MovieManager.h"
#include "core/win/MsgBox.h"
#include "core/PathUtil.h"
#include "core/Settings.h"
#include "script/ScriptDriver.h"
#include "script/YxVm.h"
#include "ui/win/SaveData.h"
#include "ui/SystemData.h"
#include "ui/win/LogWindow.h"
#include "ui/win/ObjWnd.h"
#include "ui/win/Popup.h"

#include <shellapi.h>
#include <stdio.h>
#include <string.h>

DWORD createTick = 0;
int modeSwitching = 0;

namespace {

enum { kQuietMs = 1000 };   // after start-up and a mode switch: black paint, some commands ignored

const char kTextQuit[] = "本当に終了しますか？";
const char kTextSettings[] =
    "システム環境設定に入るには一度ゲームを終了しなければなりません。\nよろしいですか？";
const char kTextReturnTitle[] = "本当によろしいですか？";
const char kTextReturnTitleFailed[] = "タイトル画面の復旧に失敗しました。";
const char kTextModeSwitchFailed[] = "画面モードの切り替えに失敗しました。\n画面モードの復旧を試みます。";
const char kTextModeRestoreFailed[] = "画面モードの復旧に失敗しました。";
const char kTextRecoverFailed[] = "アプリケーションの復旧に失敗しました。";
const char kTextBrowserFailed[] = "ウェブブラウザの表示に失敗しました。";
const char kTextLoadBroken[] = "ロード処理中に復旧不可能なエラーが発生しました。";
const char kScriptArchive[] = "./Data/SCR.ARC";
const char kStartLabel[] = "main";
enum {
    kVarStartKind = 701,     // how the script was started: 1 after a load, 2 after a return to title
    kStartAfterLoad = 1,
    kStartAfterTitle = 2,
};
const char kTextPopupFailed[] = "ポップアップウインドウの表示に失敗しました。";
const char kTextLogFailed[] = "メッセージログウインドウの表示に失敗しました。";
const char kTextHideFailed[] = "ウインドウの消去に失敗しました。";
const char kSettingsProgram[] = "sysconfig.exe";
const char kSettingsRunParameters[] = "sysconfig.exe -RUN";

bool Quiet()
{
    return GetTickCount() - createTick < kQuietMs;
}

bool DeviceReady()
{
    return displayDevice && displayDevice->m_bReady;
}

// The screen of the 3D mode, which keeps its pages in textures of the device; null otherwise.
CScreen3D* Screen3D()
{
    return DrawMode == 0 ? static_cast<CScreen3D*>(mainScreen) : nullptr;
}

void PresentWholeScreen()
{
    RECT whole = { 0, 0, DISPLAY_WIDTH, DISPLAY_HEIGHT };
    if (mainScreen)
        mainScreen->Present(&whole);
}

// Set when a screen-mode switch failed but the device went back to its old mode by itself and the
// pages were made again, so no second switch is needed to recover.
bool switchRecovered = false;

enum { kLowColourBpp = 8 };

bool AskYesNo(const char* text)
{
    return DeviceMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

InputSituation Situation()
{
    InputSituation s;
    s.mode = gameState.mode;
    s.skip = gameState.skip != 0;
    s.autoMode = gameState.autoMode != 0;
    return s;
}

// The pop-up menu opened by the message window's button stands at this corner.
const POINT kPopupButtonCorner = { 550, 390 };

void OpenWindows(int actions)
{
    if (actions & ACT_POPUP_BUTTON) {
        if (!PopupInitialize(&kPopupButtonCorner))
            DeviceMessageBox(kTextPopupFailed, MB_ICONERROR);
    } else if (actions & ACT_POPUP) {
        if (!PopupInitialize(nullptr))
            DeviceMessageBox(kTextPopupFailed, MB_ICONERROR);
    } else if (actions & ACT_MESSAGE_LOG) {
        if (!MessageLogInitialize())
            DeviceMessageBox(kTextLogFailed, MB_ICONERROR);
    } else if (actions & ACT_HIDE_WINDOW) {
        if (!NoWindowInitialize())
            DeviceMessageBox(kTextHideFailed, MB_ICONERROR);
    }
}

// Carries out what RouteInput decided. Input that arrives before the input manager exists is
// dropped.
void Carry(HWND window, const InputRoute& route, int key)
{
    int a = route.actions;
    if (a & ACT_STOP_MOVIE)
        StopMovieOrQuit(window);
    if (a & ACT_SKIP_OFF)
        SkipModeOff();
    if (a & ACT_AUTO_OFF)
        AutoModeOff();
    if (a & ACT_SKIP_ON)
        SkipModeOn();
    if (a & ACT_AUTO_ON)
        AutoModeOn();
    OpenWindows(a);
    if (a & ACT_QUIT_QUESTION)
        SendMessageA(window, WM_CLOSE, 0, 0);
    if (inputManager) {
        if (a & ACT_CLICK)
            inputManager->LButtonDown();
        if (a & ACT_RCLICK)
            inputManager->RButtonDown();
        if (a & ACT_KEY)
            inputManager->KeyDown(key);
        if (a & ACT_KEYUP)
            inputManager->KeyUp(key);
    }
    if (a & ACT_SET_WHEEL)
        wheelDelta = route.wheel;
}

void PaintBlack(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (dc) {
        FillRect(dc, &ps.rcPaint, (HBRUSH)GetStockObject(BLACK_BRUSH));
        EndPaint(window, &ps);
    }
}

// "Return to title" is offered in message mode without skip or auto, and in choice mode.
void UpdateMenuForMode()
{
    if (!mainMenu)
        return;
    HMENU file = GetSubMenu(mainMenu, 0);
    if (!file)
        return;
    bool offer = (gameState.mode == GAMEMODE_MESSAGE && !gameState.skip && !gameState.autoMode)
              || gameState.mode == GAMEMODE_CHOICE;
    EnableMenuItem(file, 0, MF_BYPOSITION | (offer ? MF_ENABLED : MF_GRAYED));
}

void OnScreenModeCommand(HWND window)
{
    if (!appActive)
        return;
    modeSwitching = 1;
    if (!ChangeScreenMode()) {
        DeviceMessageBox(kTextModeSwitchFailed, MB_ICONERROR);
        // A failed switch normally puts the device back into its old mode; only when that did
        // not work is the switch run once more to recover.
        if (!switchRecovered && !ChangeScreenMode()) {
            DeviceMessageBox(kTextModeRestoreFailed, MB_ICONERROR);
            DestroyWindow(window);
        }
    }
    createTick = GetTickCount();
    modeSwitching = 0;
}

void OnSettingsCommand(HWND window)
{
    if (Quiet() || !AskYesNo(kTextSettings))
        return;
    SysConfigSave(kSysConfigFile);
    StartSettingsProgram(window, kSettingsRunParameters);
    DestroyWindow(window);
}

void OnReturnTitleCommand(HWND window)
{
    if (Quiet() || !AskYesNo(kTextReturnTitle))
        return;
    if (!ReturnToTitle()) {
        DeviceMessageBox(kTextReturnTitleFailed, MB_ICONERROR);
        DestroyWindow(window);
    }
}

// The load window's request: the folder stays here, the posted message names only the slot.
char loadFolder[SAVE_PATH_SIZE];
int loadSlot = -1;   // -1: no request pending

void OnLoadMessage(HWND window, LPARAM lParam)
{
    // Only the request the load window made is carried out, once.
    if (loadSlot < 0 || lParam != loadSlot)
        return;
    int slot = loadSlot;
    loadSlot = -1;
    char path[SAVE_PATH_SIZE];
    int result = savedataSlotPath(loadFolder, slot, path, sizeof path) ? savedataLoad(path)
                                                                        : SAVEDATA_LOAD_FAILED;
    if (result == SAVEDATA_LOAD_FAILED) {
        DeviceMessageBox(kTextLoadFailed, MB_ICONERROR);
        return;
    }
    if (result == SAVEDATA_LOAD_BROKEN) {
        DeviceMessageBox(kTextLoadBroken, MB_ICONERROR);
        DestroyWindow(window);
        return;
    }
    // The script learns that it runs on after a load; a refused file leaves it as it was.
    yxVar[kVarStartKind] = kStartAfterLoad;
}

LRESULT OnCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case CMD_OPEN_BROWSER:
        if (!OpenBrowser())
            DeviceMessageBox(kTextBrowserFailed, MB_ICONERROR);
        return 0;
    case CMD_CLOSE_BROWSER:
        CloseBrowser();
        return 0;
    case ID_SCREEN_MODE:
        OnScreenModeCommand(window);
        return 0;
    case ID_EXIT:
        SendMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    case ID_VERSION:
        if (!Quiet())
            DeviceDialogBox(IDD_VERSION, VersionDlgProc);
        return 0;
    case ID_SYSCONFIG:
        OnSettingsCommand(window);
        return 0;
    case ID_RETURN_TITLE:
        OnReturnTitleCommand(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT OnClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Quiet())
        return 0;
    // Without a display device (a failed start) the window closes at once.
    if (!displayDevice || AskYesNo(kTextQuit))
        return DefWindowProcA(window, message, wParam, lParam);
    if (gameState.mode == GAMEMODE_MOVIE)
        StopMovieOrQuit(window);
    return 0;
}

LRESULT OnPaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Quiet()) {
        PaintBlack(window);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (gameState.mode != GAMEMODE_MOVIE && displayDevice && !displayDevice->m_bBrowser) {
        displayDevice->OnPaint(wParam, lParam);
        ValidateRect(window, nullptr);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT OnMouseMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!DeviceReady() || gameState.mode == GAMEMODE_MOVIE)
        return DefWindowProcA(window, message, wParam, lParam);
    displayDevice->OnMouseMove(wParam, lParam);
    // Reaching for the full-screen menu bar ends skip, or else auto, mode.
    if (!displayDevice->m_bWindowed && displayDevice->m_bMenuShown
        && (gameState.skip || gameState.autoMode)) {
        if (gameState.skip)
            SkipModeOff();
        else
            AutoModeOff();
        return 1;
    }
    return 0;
}

LRESULT OnSysCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low four bits of the command are the system's own.
    bool windowMovie = gameState.mode == GAMEMODE_MOVIE && ScreenMode == 0 && movieManager;
    switch (wParam & 0xFFF0) {
    case SC_MINIMIZE:
        if (windowMovie)
            movieManager->Pause();
        break;
    case SC_RESTORE:
        if (windowMovie)
            movieManager->Run();
        break;
    case SC_KEYMENU:
    case SC_MONITORPOWER:
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

HWND CreateMainWindow(const RECT& rect, HINSTANCE instance, DWORD style)
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN));
    wc.hIconSm = (HICON)LoadImageA(instance, MAKEINTRESOURCEA(IDI_MAIN), IMAGE_ICON,
                                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0);
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = className;
    RegisterClassExA(&wc);
    return CreateWindowExA(0, className, caption, style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top,
                           nullptr, nullptr, instance, nullptr);
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        EnableIME(window, false);
        createTick = GetTickCount();
        return 0;
    case WM_DESTROY:
        CleanupApp();
        ShowWindow(window, SW_HIDE);
        PostQuitMessage(0);
        return 0;
    case WM_MOVE:
        MediaCurtainPlace();
        if (DeviceReady()) {
            displayDevice->OnMove(wParam, lParam);
            return 0;
        }
        break;
    case WM_ACTIVATE:
        OnActivate(window, message, wParam, lParam);
        break;
    case WM_PAINT:
        return OnPaint(window, message, wParam, lParam);
    case WM_CLOSE:
        return OnClose(window, message, wParam, lParam);
    case WM_ERASEBKGND:
        if (gameState.mode == GAMEMODE_MOVIE || DeviceReady())
            return 1;
        break;
    case WM_ACTIVATEAPP:
        if (modeSwitching)
            return 0;
        if (!OnAppActivate(window, message, wParam, lParam)) {
            DeviceMessageBox(kTextRecoverFailed, MB_ICONERROR);
            DestroyWindow(window);
        }
        return 0;
    case WM_POWER:
        if (wParam == PWR_SUSPENDREQUEST)
            return 0;
        break;
    case WM_KEYDOWN:
        OnKeyDown(window, message, wParam, lParam);
        return 0;
    case WM_KEYUP:
        OnKeyUp(window, message, wParam, lParam);
        return 0;
    case WM_COMMAND:
        return OnCommand(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
        return OnSysCommand(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
        return OnMouseMove(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        OnLButtonDown(window, message, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (inputManager)
            inputManager->LButtonUp();
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(window, message, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
        OnMouseWheel(window, message, wParam, lParam);
        return 0;
    case WM_ENTERMENULOOP:
        UpdateMenuForMode();
        return 0;
    case WM_APP_LOAD:
        OnLoadMessage(window, lParam);
        return 0;
    case WM_APP_MOVIE:
        if (gameState.mode == GAMEMODE_MOVIE && movieManager) {
            int event = movieManager->CheckEvent();
            if (event == MOVIE_EVENT_COMPLETE || event == MOVIE_EVENT_ABORTED)
                StopMovieOrQuit(window);
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int OnLButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message window's button under the mouse, from layer 3's hit map.
    int hit = (message == WM_LBUTTONDOWN && layer3) ? layer3->GetHitId() : 0;
    Carry(window, RouteInput(Situation(), INPUT_LBUTTON, hit), 0);
    return 1;
}

int OnRButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Carry(window, RouteInput(Situation(), INPUT_RBUTTON, 0), 0);
    return 1;
}

int OnMouseWheel(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    Carry(window, RouteInput(Situation(), INPUT_WHEEL, delta), 0);
    return 1;
}

int OnKeyDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    int key = (int)(wParam & 0xFF);
    Carry(window, RouteInput(Situation(), INPUT_KEYDOWN, key), key);
    return 1;
}

int OnKeyUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    int key = (int)(wParam & 0xFF);
    Carry(window, RouteInput(Situation(), INPUT_KEYUP, key), key);
    return 1;
}

int OnActivate(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The characters stop blinking while the game is in the background.
    if (!DeviceReady())
        return 1;
    bool paused = charbuf_IsEyeTimerPaused() != 0;
    if (LOWORD(wParam) != WA_INACTIVE) {
        if (paused)
            charbuf_ResumeEyeTimers();
    } else if (!paused) {
        charbuf_PauseEyeTimers();
    }
    return 1;
}

bool OnAppActivate(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    appActive = (int)wParam;
    bool movie = gameState.mode == GAMEMODE_MOVIE;
    // The 2D emulation mode gives its surfaces up while a movie plays.
    if (!DeviceReady() && !(movie && DrawMode == 1 && displayDevice))
        return true;
    if (!movie && !mainScreen)
        return true;
    bool fullscreenMovie = movie && ScreenMode != 0 && movieManager;
    CScreen3D* screen3D = Screen3D();
    if (!wParam) {
        if (fullscreenMovie) {
            movieManager->Pause();
            movieManager->Stop();
        }
        if (screen3D)
            screen3D->BackupVVram();
        // Ctrl's key-up will not arrive once the game is inactive.
        if (IsKeyHeld(VK_CONTROL))
            SkipModeOff();
        return true;
    }
    if (GetDisplayBpp() == kLowColourBpp) {
        ShowWindow(window, SW_MINIMIZE);
        AppMessageBox(window, kText256Colours, MB_ICONINFORMATION);
        return true;
    }
    if (fullscreenMovie && !StopMovie())
        return false;
    if (screen3D)
        screen3D->DeleteVVram();
    if (!displayDevice->OnActivateApp(wParam, lParam))
        return false;
    if (screen3D && !screen3D->CreateVVram())
        return false;
    if (!displayDevice->m_bBrowser && gameState.mode != GAMEMODE_MOVIE)
        PresentWholeScreen();
    if (screen3D)
        screen3D->RestoreVVram();
    return true;
}

namespace {

// The 3D screen's pages after the device was reset; false when they cannot be made.
bool RebuildPages3D(CScreen3D* screen3D)
{
    if (!screen3D->CreateVVram() || !screen3D->CreateRestoreSurface())
        return false;
    screen3D->Clear(1, 0);
    screen3D->Clear(2, 0);
    return true;
}

} // namespace

bool ChangeScreenMode()
{
    switchRecovered = false;
    if (gameState.mode == GAMEMODE_MOVIE || !displayDevice)
        return true;
    // A shown full-screen menu bar is hidden first.
    if (!displayDevice->m_bWindowed)
        displayDevice->OnMouseMove(0, MAKELPARAM(0, DISPLAY_HEIGHT));
    CScreen3D* screen3D = Screen3D();
    if (screen3D) {
        screen3D->DeleteRestoreSurface();
        screen3D->DeleteVVram();
    }
    if (!displayDevice->SwitchScreenMode()) {
        // The device is back in its old mode when it is ready: its pages are made again there.
        if (displayDevice->m_bReady) {
            if (screen3D) {
                switchRecovered = RebuildPages3D(screen3D);
            } else {
                PresentWholeScreen();
                switchRecovered = true;
            }
        }
        return false;
    }
    Sleep(kQuietMs);
    bool done = true;
    if (screen3D)
        done = RebuildPages3D(screen3D);
    else
        PresentWholeScreen();
    if (displayDevice->m_bBrowser) {
        bool fullscreen = !displayDevice->m_bWindowed;
        if (fullscreen)
            displayDevice->OnMouseMove(0, MAKELPARAM(0, 0));   // the bar stays over the browser
        MoveBrowser(fullscreen);
    }
    ScreenMode = ScreenMode == 0 ? 1 : 0;
    return done;
}

bool wndRequestLoad(const char* folderPath, int slot)
{
    if (!folderPath || slot < 0 || slot >= SAVE_SLOT_COUNT || strlen(folderPath) >= sizeof loadFolder)
        return false;
    strcpy(loadFolder, folderPath);
    loadSlot = slot;
    return PostMessageA(mainWnd, WM_APP_LOAD, 0, slot) != 0;
}

bool ReturnToTitle()
{
    // Frames do not run while the browser is shown: the title would never come.
    if (displayDevice && displayDevice->m_bBrowser)
        CloseBrowser();
    // The flags on disk join the running game's, and the driver's close writes them back before
    // anything of the game is torn down (a text scene script's close touches the game state).
    sysdataMerge(kSystemDataFile);
    scriptDriver.Reset();
    if (!GameReset())
        return false;
    if (!scriptDriver.Open(kScriptArchive, kStartLabel, nullptr, 0))
        return false;
    yxVar[kVarStartKind] = kStartAfterTitle;
    return true;
}

namespace {

// (locked, state) of the message window's buttons 1100 to 1103, in that order.
struct ButtonLook {
    int locked, state;
};
typedef ButtonLook ButtonLooks[4];

const ButtonLook kUsable = { 0, 0 };
const ButtonLook kDisabled = { 1, 3 };
const ButtonLook kPressed = { 1, 2 };

const ButtonLooks kLooksNormal = { kUsable, kUsable, kUsable, kUsable };
const ButtonLooks kLooksLock = { kDisabled, kDisabled, kDisabled, kPressed };
const ButtonLooks kLooksSkip = { kDisabled, kDisabled, kPressed, kDisabled };
const ButtonLooks kLooksAuto = { kDisabled, kDisabled, kDisabled, kPressed };

void SetMsgButtons(const ButtonLooks& looks)
{
    for (int i = 0; i < 4; ++i)
        if (CButtonSprite* button = objwndGetButton(OBJWND_MESSAGE, BUTTON_POPUP + i, 1))
            button->SetLock(looks[i].locked, looks[i].state);
}

} // namespace

void wndMsgButtonsNormal()
{
    SetMsgButtons(kLooksNormal);
}

void wndMsgButtonsLock()
{
    SetMsgButtons(kLooksLock);
}

void wndMsgButtonsRestore()
{
    // During a transition the pop-up and log buttons stay locked; skip and auto stay usable.
    const ButtonLook& menu = gameState.transition ? kDisabled : kUsable;
    const ButtonLooks looks = { menu, menu, kUsable, kUsable };
    SetMsgButtons(looks);
}

void wndMsgButtonsSkip()
{
    SetMsgButtons(kLooksSkip);
}

void wndMsgButtonsAuto()
{
    SetMsgButtons(kLooksAuto);
}

bool CenterDialog(HWND parent, HWND dialog)
{
    RECT client, box;
    if (!GetClientRect(parent, &client) || !GetWindowRect(dialog, &box))
        return false;
    POINT origin = { 0, 0 };
    if (!ClientToScreen(parent, &origin))
        return false;
    int width = box.right - box.left;
    int height = box.bottom - box.top;
    int x = origin.x + CenterOffset(client.right - client.left, width);
    int y = origin.y + CenterOffset(client.bottom - client.top, height);
    return MoveWindow(dialog, x, y, width, height, TRUE) != 0;
}

INT_PTR CALLBACK VersionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        CenterDialog(GetParent(dialog), dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

INT_PTR CALLBACK wndCommentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        CenterDialog(GetParent(dialog), dialog);
        SendDlgItemMessageA(dialog, IDC_COMMENT_EDIT, EM_LIMITTEXT, kCommentBytes, 0);
        if (commentBuffer) {
            char text[kCommentBytes + 1];
            snprintf(text, sizeof text, "%s", commentBuffer);
            sjisCut(text, kCommentBytes);
            SetDlgItemTextA(dialog, IDC_COMMENT_EDIT, text);
        }
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // The edit's own limit lets some full-width text past 40 bytes: cut on a
            // character boundary.
            char text[kCommentBytes * 2 + 1];
            GetDlgItemTextA(dialog, IDC_COMMENT_EDIT, text, sizeof text);
            sjisCut(text, kCommentBytes);
            if (commentBuffer)
                strcpy(commentBuffer, text);
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

bool StartSettingsProgram(HWND owner, const char* parameters)
{
    // Always the settings program beside this one, never one found through the current folder.
    char program[MAX_PATH];
    if (!AppPath(program, sizeof program, kSettingsProgram))
        return false;
    HINSTANCE result = ShellExecuteA(owner, "open", program, parameters, appDir, SW_SHOWNORMAL);
    if ((INT_PTR)result <= 32)
        return false;
    sysConfigHandedOver = true;
    return true;
}
