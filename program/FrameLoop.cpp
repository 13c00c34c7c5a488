#include "program/FrameLoop.h"

#include "graphics/win/DisplayDevice.h"
#include "graphics/win/Screen.h"
#include "graphics/win/SlotBuffers.h"
#include "script/ScriptDriver.h"
#include "program/Environment.h"
#include "core/FrameTimer.h"
#include "core/GameState.h"
#include "core/win/InputManager.h"
#include "core/Log.h"
#include "core/win/MsgBox.h"
#include "core/TCBList.h"
#include "core/Task.h"
#include "sound/SoundBuffers.h"

#include <windows.h>


const char kTextSystemEnded[] = "システムは正常に終了しました。\n";

namespace {

const char kTextTaskError[] =
    "実行中のタスクでエラーが発生しました。\n"
    "このまま実行を続けることは不可能と思われます。\n"
    "終了しますか？";

bool FramesRun()
{
    return appActive != 0 && gameState.mode != GAMEMODE_MOVIE;
}

// WM_QUIT is posted again so that a loop further out sees it too.
void TakeQuit(const MSG& msg, int* wparam)
{
    PostQuitMessage((int)msg.wParam);
    ReportLog("%s", kTextSystemEnded);
    if (wparam)
        *wparam = (int)msg.wParam;
    quitFlag = 1;
}

void Dispatch(MSG& msg)
{
    if (!TranslateAcceleratorA(mainWnd, accelTable, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Yes ends the game, No goes on.
bool AskQuitAfterTaskError()
{
    return DeviceMessageBox(kTextTaskError, MB_YESNO | MB_ICONERROR) == IDYES;
}

bool PumpForTasks() { return PumpMessage(); }
bool ReloadedForTasks() { return stateReloaded != 0; }

} // namespace

bool PumpPeek(int* wparam)
{
    if (wparam)
        *wparam = -1;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            TakeQuit(msg, wparam);
            return false;
        }
        Dispatch(msg);
    }
    if (appActive != 0 && !FrameStep())
        DestroyWindow(mainWnd);
    return true;
}

bool PumpWait(int* wparam)
{
    if (wparam)
        *wparam = -1;
    MSG msg;
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
        TakeQuit(msg, wparam);
        return false;
    }
    if (got > 0)
        Dispatch(msg);
    return true;
}

bool PumpMessage()
{
    return FramesRun() ? PumpPeek(nullptr) : PumpWait(nullptr);
}

int MessageLoop()
{
    int wparam = -1;
    for (;;) {
        bool more = FramesRun() ? PumpPeek(&wparam) : PumpWait(&wparam);
        if (!more)
            return wparam;
    }
}

bool FrameScript()
{
    // The end of the script shuts the game down; a failed command costs this frame only.
    int result = scriptDriver.Step();
    if (result == SCRIPT_STEP_END) {
        SendMessageA(mainWnd, WM_DESTROY, 0, 0);
        return false;
    }
    return result == SCRIPT_STEP_OK;
}

bool FrameTasks()
{
    if (!tcbList.Exec() && AskQuitAfterTaskError())
        return false;
    if (!taskRoot.Update() && AskQuitAfterTaskError())
        return false;
    return true;
}

void FrameDraw()
{
    if (gameState.mode == GAMEMODE_MOVIE)
        return;
    // While a transition effect composes the pages itself the screen leaves them alone.
    if (gameState.effectState == 0 && mainScreen) {
        mainScreen->Update();
        mainScreen->Disp();
    }
    if (displayDevice)
        displayDevice->Present();
}

bool FrameStep()
{
    stateReloaded = 0;
    // Script, tasks and drawing pause while the web browser is shown.
    if (gameState.mode != GAMEMODE_MOVIE && !(displayDevice && displayDevice->m_bBrowser)) {
        if (FrameScript()) {
            if (quitFlag)
                return true;
            if (!FrameTasks())
                return false;
            FrameDraw();
            // Without a transition or a playing voice: the voice channel stops and the characters'
            // eyes blink again with their mouths closed.
            if (gameState.transition == 0 && !voicebuf_IsPlaying()) {
                voicebuf_Stop();
                charbuf_StartEyeAnim();
                charbuf_StopMouthAnim();
            }
        }
    }
    if (quitFlag)
        return true;
    if (inputManager)
        inputManager->ClearAll();
    frameTimer.Wait();
    return true;
}

void FrameLoopInstall()
{
    tcbList.SetHost(PumpForTasks, ReloadedForTasks);
}
