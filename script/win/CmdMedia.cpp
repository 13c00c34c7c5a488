/*
 * Checks what the script passes for movies and web pages and hands it on. Each handler copies its
 * string argument into a local buffer and returns the bool of moviePlay or webOpen as 1 or 0. A
 * movie name that is unsafe or too long is refused before the player is reached.
 */
#include "script/win/CmdMedia.h"

#include <windows.h>

#include <stdio.h>

#include "core/win/GameActions.h"
#include "core/win/AppGlobals.h"
#include "core/Log.h"
#include "core/PathUtil.h"

namespace {

const char kTextMovieFailed[] = "ムービー：%s の再生に失敗しました。\n";
const char kTextBadPage[] = "スクリプト：ファイル名が不正です\n";

} // namespace

bool moviePlay(const char* name)
{
    char path[MEDIA_NAME_SIZE];
    // snprintf returns the length it wanted to write, so n >= sizeof path means a cut path; -1
    // stands for a null or refused name.
    int n = name && pathNameSafe(name) ? snprintf(path, sizeof path, ".\\Movie\\%s.mpg", name) : -1;
    if (n < 0 || n >= (int)sizeof path || !PlayMovie(path)) {
        ErrorLog(kTextMovieFailed, name ? name : "");
        return false;
    }
    return true;
}

bool webOpen(int kind, const char* address)
{
    if (!address)
        return false;
    char folder[MAX_PATH] = "";
    if (kind == WEB_LOCAL_PAGE) {
        if (!pathNameSafe(address)) {
            ErrorLog(kTextBadPage);
            return false;
        }
        // Returns 0 on failure and the needed size when the buffer is too small; both are refused.
        DWORD n = GetCurrentDirectoryA(sizeof folder, folder);
        if (n == 0 || n >= sizeof folder)
            return false;
    }
    if (!BrowserSetUrl(kind, address, folder))
        return false;
    // SendMessageA returns only after the main window has handled the command, so the address has
    // to be set before it.
    SendMessageA(mainWnd, WM_COMMAND, CMD_OPEN_BROWSER, 0);
    return true;
}

int cmdMoviePlay(YxContext* machine, int, int count, CScriptDriver*)
{
    char name[MEDIA_NAME_SIZE];
    if (!scriptStringArg(machine, count, 0, name, sizeof name))
        return 0;
    return moviePlay(name);
}

int cmdWebOpen(YxContext* machine, int, int count, CScriptDriver*)
{
    char address[MEDIA_NAME_SIZE];
    if (!scriptStringArg(machine, count, 1, address, sizeof address))
        return 0;
    return webOpen((int)scriptArg(count, 0), address);
}
