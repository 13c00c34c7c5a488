/*
 * Forwards each request to the function pointer the program stored in one shared table, testing it
 * for null first. The skip and auto switches also set or clear their flag in gameState, whether or
 * not a pointer is wired. Requests that return bool give false when their entry is null.
 */
#include "core/win/GameActions.h"

#include "core/GameState.h"

namespace {

GameActions wired = {};

} // namespace

char* commentBuffer = nullptr;

void gameactionsWire(const GameActions& actions)
{
    // The whole table is copied, so the caller's struct may be temporary; a second call replaces
    // every entry.
    wired = actions;
}

void MsgButtonsNormal()
{
    if (wired.msgButtonsNormal)
        wired.msgButtonsNormal();
}

void MsgButtonsLock()
{
    if (wired.msgButtonsLock)
        wired.msgButtonsLock();
}

void MsgButtonsRestore()
{
    if (wired.msgButtonsRestore)
        wired.msgButtonsRestore();
}

void SkipModeOn()
{
    if (wired.msgButtonsSkip)
        wired.msgButtonsSkip();
    gameState.skip = 1;
}

void SkipModeOff()
{
    // Cleared before the restore call, so the wired function already sees skip at 0.
    gameState.skip = 0;
    MsgButtonsRestore();
}

void AutoModeOn()
{
    if (wired.msgButtonsAuto)
        wired.msgButtonsAuto();
    gameState.autoMode = 1;
}

void AutoModeOff()
{
    gameState.autoMode = 0;
    MsgButtonsRestore();
}

bool RequestLoad(const char* folderPath, int slot)
{
    return wired.requestLoad && wired.requestLoad(folderPath, slot);
}

INT_PTR CALLBACK CommentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (wired.commentDlgProc)
        return wired.commentDlgProc(dialog, message, wParam, lParam);
    // Nothing to edit the comment with: the dialog closes as if cancelled, never stays open.
    if (message == WM_INITDIALOG) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

bool InitGameBuffers()
{
    return wired.initGameBuffers && wired.initGameBuffers();
}

void GameCleanup()
{
    if (wired.gameCleanup)
        wired.gameCleanup();
}

bool PlayMovie(const char* path)
{
    return wired.playMovie && wired.playMovie(path);
}

bool BrowserSetUrl(int kind, const char* address, const char* folder)
{
    return wired.browserSetUrl && wired.browserSetUrl(kind, address, folder);
}
