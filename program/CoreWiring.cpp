// The program's side of the core's interfaces: the game actions and the display device's boxes.
#include "program/App.h"
#include "program/BrowserWindow.h"
#include "program/MainWindow.h"
#include "program/MovieManager.h"

#include "core/win/GameActions.h"
#include "core/win/MsgBox.h"
#include "graphics/win/DisplayDevice.h"

namespace {

// The return value tells only whether a device was there to show the box; the user's choice goes
// out through answer, which stays untouched on false.
bool DeviceBox(const char* text, const char* title, UINT type, int* answer)
{
    if (!displayDevice)
        return false;
    *answer = displayDevice->MessageBox(text, title, type);
    return true;
}

bool DeviceDialog(int templateId, DLGPROC proc, INT_PTR* result)
{
    if (!displayDevice)
        return false;
    *result = displayDevice->DialogBox(templateId, proc);
    return true;
}

// Filled by position, so the order must follow the members of GameActions. The five button
// functions share one signature: swapping two of them would still compile and lock the wrong
// buttons.
const GameActions kActions = {
    wndMsgButtonsNormal, wndMsgButtonsLock, wndMsgButtonsRestore, wndMsgButtonsSkip, wndMsgButtonsAuto,
    wndRequestLoad,      wndCommentDlgProc, appInitGameBuffers,   appGameCleanup,    movieStart,
    browserBuildUrl,
};

const MsgBoxDevice kDevice = { DeviceBox, DeviceDialog };

} // namespace

void appWireCore()
{
    gameactionsWire(kActions);
    msgboxWireDevice(kDevice);
}
