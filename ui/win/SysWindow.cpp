/*
 * Freezes the game while a system window is open and restores it afterwards. syswinBegin and
 * syswinResume pair up around the paused tasks, syswinEnter and syswinLeave around the mode word
 * and the run flag.
 */
#include "ui/win/SysWindow.h"

#include "script/ScriptDriver.h"
#include "core/GameState.h"
#include "core/Log.h"

bool syswinTransitionBlocked()
{
    return gameState.transition != 0;
}

bool syswinBegin(SysWindowState* state, TCBPROC proc, const char* failureLine)
{
    state->snapshot.clear();
    // Taken before Regist, so the window's own new task is not in the snapshot and is not paused
    // with the others.
    tcbList.GetActiveList(&state->snapshot);
    tcbPause(&tcbList, &state->snapshot);
    if (tcbList.Regist(proc, nullptr, TCB_RUNNING, 0) == -1) {
        syswinResume(state);
        ErrorLog("%s", failureLine);
        return false;
    }
    return true;
}

void syswinEnter(SysWindowState* state, int mode)
{
    state->prevMode = gameState.mode;
    gameState.mode = mode;
    state->runWasSet = scriptDriver.m_bRun ? 1 : 0;
    scriptDriver.m_bRun = 0;
}

void syswinResume(SysWindowState* state)
{
    tcbResume(&tcbList, &state->snapshot);
    state->snapshot.clear();
}

void syswinLeave(SysWindowState* state)
{
    gameState.mode = state->prevMode;
    if (state->runWasSet)
        scriptDriver.m_bRun = 1;
    state->runWasSet = 0;
}
