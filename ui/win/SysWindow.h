// The protocol every system window follows (pop-up menu, hidden message window, save, load,
// configuration and message log): opening freezes the running callback tasks and the script and
// takes over the game mode; closing gives back exactly what it found. Each window keeps its own
// SysWindowState, so one window may close and the next open within the same frame.
#pragma once

#include "core/TCBList.h"

struct SysWindowState {
    int prevMode;           // the game mode word before opening
    int runWasSet;          // scriptDriver.m_bRun was set and has been cleared
    TCBSnapshot snapshot;   // the tasks this window paused
};

// A screen transition is under way: no system window opens.
bool syswinTransitionBlocked();
// Snapshot and pause the live tasks, register the window's task. On failure the snapshot is
// resumed and emptied, the line goes to ERRORLOG.TXT and false comes back (the caller tears its
// window down).
bool syswinBegin(SysWindowState* state, TCBPROC proc, const char* failureLine);
// Remember the mode word and set the window's own; remember and clear the run flag.
void syswinEnter(SysWindowState* state, int mode);
// Resume and empty the snapshot.
void syswinResume(SysWindowState* state);
// Mode word back; the run flag set again only when it was set at opening.
void syswinLeave(SysWindowState* state);
