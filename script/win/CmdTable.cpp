// The game's command table and the platform side of the script commands.
#include "script/win/CmdTable.h"

#include <windows.h>

#include "script/win/CmdEffect.h"
#include "script/win/CmdPicture.h"
#include "script/win/CmdSound.h"
#include "script/CmdSystem.h"
#ifdef ML_HAVE_CMDMSG
#include "script/win/CmdMessage.h"
// Each MSG_ and MLOG_ name stands for a handler in the table below, so the table needs no
// conditional rows: an opcode such as 0x36 keeps its row in both builds and only the function
// behind it changes.
#define MSG_CLEAR cmdMsgClear
#define MLOG_CLEAR cmdMlogClear
#define MSG_PUT cmdMsgPut
#define MSG_PUTNAME cmdMsgPutName
#define MSG_PUTVOICE cmdMsgPutVoice
#define MSG_INPUT cmdInput
#else
// A new message command needs its name in both branches, or the table stops compiling in one of
// the two builds.
#define MSG_CLEAR scriptNotBuilt
#define MLOG_CLEAR scriptNotBuilt
#define MSG_PUT scriptNotBuilt
#define MSG_PUTNAME scriptNotBuilt
#define MSG_PUTVOICE scriptNotBuilt
#define MSG_INPUT scriptNotBuilt
#endif
#ifdef ML_HAVE_CMDUI
#include "script/win/CmdMedia.h"
#include "script/win/CmdUi.h"
// The same scheme under its own switch, which also decides the movie and web commands, so the
// message and screen commands can be built independently of each other.
#define UI_OPEN cmdUiOpen
#define UI_CLOSE cmdUiClose
#define UI_ADDCHILD cmdUiAddChild
#define UI_SHOW cmdUiShow
#define UI_LOADWINDOW cmdUiLoadWindow
#define UI_CONFIGWINDOW cmdUiConfigWindow
#define UI_OPENBYNAME cmdUiOpenByName
#define UI_SETBUTTON cmdUiSetButton
#define UI_REMOVECHILD cmdUiRemoveChild
#define UI_MOVECHILD cmdUiMoveChild
#define MOVIE_PLAY cmdMoviePlay
#define WEB_OPEN cmdWebOpen
#else
#define UI_OPEN scriptNotBuilt
#define UI_CLOSE scriptNotBuilt
#define UI_ADDCHILD scriptNotBuilt
#define UI_SHOW scriptNotBuilt
#define UI_LOADWINDOW scriptNotBuilt
#define UI_CONFIGWINDOW scriptNotBuilt
#define UI_OPENBYNAME scriptNotBuilt
#define UI_SETBUTTON scriptNotBuilt
#define UI_REMOVECHILD scriptNotBuilt
#define UI_MOVECHILD scriptNotBuilt
#define MOVIE_PLAY scriptNotBuilt
#define WEB_OPEN scriptNotBuilt
#endif
#include "script/win/TextSceneGame.h"
#include "core/win/AppGlobals.h"
#include "core/GameArchives.h"
#include "core/FrameFlags.h"
#include "core/win/InputManager.h"
#include "graphics/win/ButtonSprite.h"
#include "ui/win/ObjWnd.h"

namespace {

// Tests and consumes in one step: ClearAll runs only after the button was found, so an
// unsuccessful poll leaves the input as it was. With no input manager yet, the answer is false.
bool TakeLeftClick()
{
    if (!inputManager || !inputManager->CheckKey(VK_LBUTTON))
        return false;
    inputManager->ClearAll();
    return true;
}

// The same test without ClearAll; asking repeatedly takes nothing from other readers of the input.
bool LeftButtonDown() { return inputManager && inputManager->CheckKey(VK_LBUTTON); }

// Switches the first entry of the first submenu. MF_BYPOSITION makes the 0 an index; without it
// Windows would look for a command whose id is 0. Without a main menu or submenu, nothing happens.
void EnableMenu(int enable)
{
    HMENU file = mainMenu ? GetSubMenu(mainMenu, 0) : nullptr;
    if (file)
        EnableMenuItem(file, 0, MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
}

// Looks the button up in the message window on every call and keeps no pointer, so a missing
// button is simply passed over. The last lookup argument is 0 here, where uiSetButton passes 1.
void LockMessageButton(int buttonId, int locked, int state)
{
    if (CButtonSprite* button = objwndGetButton(MSGWND_ID, buttonId, 0))
        button->SetLock(locked, state);
}

// Handed over as a function, so the flag is read at the moment of asking and not when the hooks
// are installed.
bool Reloaded() { return stateReloaded != 0; }

// A slot whose command is not built yet fails the command with an error-log line.
#define NB scriptNotBuilt

// One row per opcode, in ascending order, closed by the SCRIPT_TABLE_END row with its null
// handler, which must stay last. Numbers such as 0x0B and 0x0D have no row at all, while 0x04 or
// 0x0C have one that leads to cmdNop. There are 98 rows before the end marker, the count
// CmdTable.h states, so a row added or dropped changes that comment too.
const ScriptCommand kGameCommands[] = {
    { 0x01, cmdWaitStart }, { 0x02, cmdExecWait }, { 0x03, cmdClick }, { 0x04, cmdNop },
    { 0x05, cmdVarCopy }, { 0x06, cmdVarFill }, { 0x07, cmdVarLoadFile }, { 0x08, cmdVarSaveFile },
    { 0x09, cmdVarSort }, { 0x0A, cmdSysSetSaveEnable }, { 0x0C, cmdNop }, { 0x0E, cmdSysEnableMenu },
    { 0x0F, cmdSysIs2D }, { 0x10, cmdCgmapAdd }, { 0x11, cmdCgmapFind }, { 0x12, cmdBgmGetLevel }, { 0x13, cmdBgmSetLevel },
    { 0x14, cmdAutoSkipOff }, { 0x15, cmdCgmapCount }, { 0x16, cmdNop },
    { 0x20, UI_OPEN }, { 0x21, UI_CLOSE }, { 0x22, MSG_INPUT }, { 0x23, UI_ADDCHILD }, { 0x24, UI_SHOW },
    { 0x25, UI_LOADWINDOW }, { 0x26, UI_CONFIGWINDOW }, { 0x27, UI_OPENBYNAME }, { 0x28, UI_SETBUTTON },
    { 0x29, UI_REMOVECHILD }, { 0x2A, UI_MOVECHILD },
    { 0x34, MSG_CLEAR }, { 0x36, MSG_PUT }, { 0x38, MSG_PUTNAME }, { 0x39, MSG_PUTVOICE }, { 0x3A, cmdNop },
    { 0x3B, MLOG_CLEAR },
    { 0x40, cmdPrepareScreen }, { 0x41, cmdEfxRun }, { 0x42, cmdSyncDrawScreen },
    { 0x43, cmdEfxSetTime }, { 0x44, cmdSysScreenMode },
    { 0x50, cmdEfxFade }, { 0x51, cmdEfxQuake }, { 0x52, cmdEfxFlash }, { 0x53, cmdNop },
    { 0x54, cmdEfxScroll }, { 0x55, cmdEfxScrollStop },
    { 0x60, cmdBgLoad }, { 0x61, cmdBgAnimStart }, { 0x62, cmdBgAnimStop }, { 0x63, cmdNop },
    { 0x64, cmdBgSetOption }, { 0x65, cmdBgSetPos }, { 0x66, cmdCgmapLoadList }, { 0x67, cmdCgmapSetFlags },
    { 0x70, cmdChLoad }, { 0x71, cmdNop }, { 0x72, cmdChSetPos }, { 0x73, cmdChSetOrder },
    { 0x74, cmdChSetOption }, { 0x75, cmdChSetEyeMode }, { 0x76, cmdChLoadAt },
    { 0x80, cmdVoicePlay }, { 0x81, cmdVoiceSync }, { 0x82, cmdVoiceStop }, { 0x83, cmdVoiceFadeOut }, { 0x84, cmdVoiceVolume },
    { 0x90, cmdBgmLoad }, { 0x91, cmdBgmPlay }, { 0x92, cmdBgmSync }, { 0x93, cmdBgmStop }, { 0x94, cmdBgmFadeIn },
    { 0x95, cmdBgmFadeOut }, { 0x96, cmdBgmXFade }, { 0x97, cmdBgmVolume },
    { 0xB0, cmdSeLoad }, { 0xB1, cmdSePlay }, { 0xB2, cmdSeSync }, { 0xB3, cmdSeStop }, { 0xB4, cmdSeFadeIn },
    { 0xB5, cmdSeFadeOut }, { 0xB6, cmdSeXFade }, { 0xB7, cmdSeVolume }, { 0xB8, cmdSeParam },
    { 0xC0, cmdNop }, { 0xC1, MOVIE_PLAY }, { 0xC2, cmdNop }, { 0xC3, cmdNop },
    { 0xD0, WEB_OPEN }, { 0xD1, cmdTextScriptRun },
    { 0xE0, cmdRegParticle }, { 0xE1, cmdParticleFadeIn }, { 0xE2, cmdParticleStop },
    { 0xF0, cmdVarPutFree }, { 0xF1, cmdVarCountSet }, { 0xF2, cmdVarLookupPair }, { 0xF3, cmdVarSetList },
    { SCRIPT_TABLE_END, nullptr },
};

#undef NB

// A relative path: Windows resolves it against the process's current directory, not the folder of
// the program file.
const char kScriptArchive[] = ".\\Data\\SCR.ARC";
const char kStartLabel[] = "main";

} // namespace

// The table itself is private to this file through the unnamed namespace; this pointer is how
// other files reach it.
const ScriptCommand* scriptGameCommands = kGameCommands;

// Only stores pointers, so a repeated call sets the same values again. It has to come before the
// driver's Open, which loads whatever table scriptOpcodeTable names at that time.
void scriptInstallGame()
{
    scriptOpcodeTable = kGameCommands;
    scriptReloadedProbe = Reloaded;
    scriptHost.takeLeftClick = TakeLeftClick;
    scriptHost.leftButtonDown = LeftButtonDown;
    scriptHost.enableMenu = EnableMenu;
    scriptHost.lockMessageButton = LockMessageButton;
#ifdef ML_HAVE_CMDMSG
    // Connected only when the message commands are built; otherwise this hook is left at the value
    // it already had.
    scriptHost.restoreSpeakers = msgRestoreSpeakers;
#endif
}

// The result is that of Open alone. The table and hooks stay installed even when it fails.
bool scriptOpenGame()
{
    scriptInstallGame();
    return scriptDriver.Open(kScriptArchive, kStartLabel, nullptr);
}
