/*
 * Runs the pop-up menu and the mode that hides the message window, each through a procedure that
 * polls for input. PopupInitialize loads the menu window, attaches it to layer5 and registers
 * PopupProc; on a left click PopupProc closes the menu first and only then starts what was chosen.
 * NoWindowInitialize cuts the layer chain after layer2 until NoWindowProc sees a key. Each mode
 * has its own SysWindowState, and syswinBegin and syswinEnter at its opening are matched by
 * syswinResume and syswinLeave at its end.
 */
#include "ui/win/Popup.h"

#include "graphics/win/ButtonSprite.h"
#include "graphics/win/Layer.h"
#include "graphics/win/Screen.h"
#include "core/GameArchives.h"
#include "core/win/AppGlobals.h"
#include "core/GameState.h"
#include "core/win/InputManager.h"
#include "core/win/GameActions.h"
#include "core/win/MsgBox.h"
#include "ui/win/ObjWnd.h"
#include "ui/win/ScreenShot.h"
#include "ui/win/SysWindow.h"

PopupOpener popupOpenSave = nullptr;
PopupOpener popupOpenLoad = nullptr;
PopupOpener popupOpenConfig = nullptr;

namespace {

enum { kDisabledState = 3 };

const char kLineRegistPopup[] = "ＴＣＢレジスト：PopupInitialize()\n";
const char kLineRegistNoWindow[] = "ＴＣＢレジスト：NoWindowInitialize()\n";
const char kTextHideFailed[] = "ウインドウの消去に失敗しました。";
const char kTextSaveFailed[] = "セーブウインドウの表示に失敗しました。";
const char kTextLoadFailed[] = "ロードウインドウの表示に失敗しました。";
const char kTextConfigFailed[] = "コンフィグウインドウの表示に失敗しました。";

SysWindowState popupState;
SysWindowState noWindowState;

// The root is detached before it is destroyed, so that layer5's list does not keep sprites whose
// owner is gone.
void DestroyPopup()
{
    if (CObjWnd* root = objwndGet(OBJWND_POPUP))
        root->Attach(layer5, 0);
    objwndDestroy(OBJWND_POPUP);
}

void CaptureThumbnail()
{
    HDC dc = GetDC(mainWnd);
    if (!dc)
        return;
    screenShot.Capture(dc, SYSWIN_SCREEN_W, SYSWIN_SCREEN_H);
    ReleaseDC(mainWnd, dc);
}

void DirtyWholeScreen()
{
    if (mainScreen)
        mainScreen->GetDirtyList()->Add(0, 0, SYSWIN_SCREEN_W, SYSWIN_SCREEN_H);
}

// Drops the pending input once a press has been used, so that the window or mode that runs next
// does not react to the same press.
void ClearInput()
{
    if (inputManager)
        inputManager->ClearAll();
}

bool Pressed(int key)
{
    return inputManager && inputManager->CheckKey(key);
}

void Open(PopupOpener opener, const char* failure)
{
    if (!opener || !opener())
        DeviceMessageBox(failure, MB_ICONSTOP);
}

} // namespace

// The menu's corner goes to the mouse and is pulled back when the menu would cross the right or
// bottom edge. With a menu 200 wide and the mouse at x 700, 700 + 200 exceeds 800, so x becomes
// 600.
void PopupPlace()
{
    CObjWnd* root = objwndGet(OBJWND_POPUP);
    if (!root)
        return;
    int x = 0, y = 0, w = 0, h = 0;
    if (inputManager)
        inputManager->GetMousePos(&x, &y);
    root->GetSize(&w, &h);
    if (x + w > SYSWIN_SCREEN_W)
        x = SYSWIN_SCREEN_W - w;
    if (y + h > SYSWIN_SCREEN_H)
        y = SYSWIN_SCREEN_H - h;
    root->Move(x, y);
}

bool PopupInitialize(const POINT* position)
{
    if (syswinTransitionBlocked())
        return true;
    // Taken before the menu is attached, so that the picture does not show the menu itself.
    CaptureThumbnail();
    CObjWnd* root = objwndLoadAs(grpArchive, OBJWND_POPUP);
    if (!root)
        return false;
    if (position)
        root->Move(position->x, position->y);
    else
        PopupPlace();
    root->Attach(layer5, 1);
    // The input locks come after this call, so a failure here has only the window to undo.
    if (!syswinBegin(&popupState, PopupProc, kLineRegistPopup)) {
        DestroyPopup();
        return false;
    }
    if (layer3)
        layer3->EnableHitTest(0);
    if (!gameState.saveAllowed) {
        for (int id : { POPUP_BUTTON_SAVE, POPUP_BUTTON_LOAD })
            if (CButtonSprite* button = objwndGetButton(OBJWND_POPUP, id, 0))
                button->SetLock(1, kDisabledState);
    }
    MsgButtonsLock();
    syswinEnter(&popupState, GAMEMODE_POPUP);
    return true;
}

void PopupTerminate()
{
    DestroyPopup();
    MsgButtonsRestore();
    syswinResume(&popupState);
    if (layer3)
        layer3->EnableHitTest(1);
    if (gameState.skip)
        SkipModeOn();
    if (gameState.autoMode)
        AutoModeOn();
    syswinLeave(&popupState);
}

int PopupProc(int id, int* state, void* param)
{
    if (Pressed(VK_RBUTTON)) {
        // A right click moves the open menu to the mouse.
        ClearInput();
        CObjWnd* root = objwndGet(OBJWND_POPUP);
        if (root) {
            root->Attach(layer5, 0);
            PopupPlace();
            root->Attach(layer5, 1);
        }
        return 1;
    }
    if (!Pressed(VK_LBUTTON))
        return 1;
    ClearInput();
    // Read before PopupTerminate, which destroys the buttons. An id that matches no case below,
    // such as 0 without a layer, just closes the menu.
    int hit = layer5 ? layer5->GetHitId() : 0;
    PopupTerminate();
    *state = TCB_ENDED;   // before another window takes its snapshot
    switch (hit) {
    case POPUP_BUTTON_HIDE:
        if (!NoWindowInitialize())
            DeviceMessageBox(kTextHideFailed, MB_ICONSTOP);
        break;
    case POPUP_BUTTON_SAVE:
        if (gameState.saveAllowed)
            Open(popupOpenSave, kTextSaveFailed);
        break;
    case POPUP_BUTTON_LOAD:
        if (gameState.saveAllowed)
            PopupOpenLoadWindow();
        break;
    case POPUP_BUTTON_CONFIG:
        PopupOpenConfigWindow();
        break;
    }
    return 1;
}

void PopupOpenLoadWindow()
{
    Open(popupOpenLoad, kTextLoadFailed);
}

void PopupOpenConfigWindow()
{
    Open(popupOpenConfig, kTextConfigFailed);
}

// layer3 and what follows it leave the drawing chain but stay attached, so NoWindowTerminate only
// has to link layer3 again. True also when a transition blocks the mode.
bool NoWindowInitialize()
{
    if (syswinTransitionBlocked())
        return true;
    if (!syswinBegin(&noWindowState, NoWindowProc, kLineRegistNoWindow))
        return false;
    // Only the backgrounds and the characters are drawn while the window is hidden.
    if (layer2)
        layer2->SetNext(nullptr);
    DirtyWholeScreen();
    syswinEnter(&noWindowState, GAMEMODE_HIDDEN);
    return true;
}

void NoWindowTerminate()
{
    if (layer2)
        layer2->SetNext(layer3);
    DirtyWholeScreen();
    syswinResume(&noWindowState);
    syswinLeave(&noWindowState);
}

int NoWindowProc(int id, int* state, void* param)
{
    if (!Pressed(VK_LBUTTON) && !Pressed(VK_RBUTTON) && !Pressed(VK_SPACE))
        return 1;
    ClearInput();
    NoWindowTerminate();
    *state = TCB_ENDED;
    return 1;
}
