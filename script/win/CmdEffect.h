// Screen transitions and effects. A transition is scripted in three steps: PrepareScreen freezes
// the current picture into screen page 1, the script changes the scene unseen, efxRun starts the
// requested effect (fade or cross fade, quake, flash), which composes the pages itself frame by
// frame, and SyncDrawScreen holds the script until it has ended. Scrolls move the backgrounds
// and characters over time without a transition.
//
// Effect state (GameState): 0 idle, 1 prepared, 2 an effect runs, 3 the script waits for it.
// While it is not 0 the frame does not compose the layers; the message window (layers 3 and 4)
// is drawn over every effect frame.
#pragma once

#include <stdint.h>

#include "script/ScriptDriver.h"

enum {
    EFX_NONE = 0, EFX_FADE = 1, EFX_QUAKE = 2, EFX_FLASH = 3,
    EFX_FADE_IN_BLACK = 0, EFX_FADE_OUT_BLACK = 1, EFX_FADE_IN_WHITE = 2, EFX_FADE_OUT_WHITE = 3,
    EFX_CROSS_FADE = 4,
    EFX_STATE_IDLE = 0, EFX_STATE_PREPARED = 1, EFX_STATE_RUNNING = 2, EFX_STATE_SYNC = 3,
    EFX_QUAKE_STEP = 75,          // ms between two offsets of a quake
    EFX_SCROLL_NONE = 0, EFX_SCROLL_RUNNING = 1, EFX_SCROLL_STOP = 2,
};

// Time scaled by the effect speed in force (0 while skipping).
uint32_t efxScaleTime(uint32_t time);
// The left button is down in this frame, skip mode is on, or the effect speed in force is 0.
bool efxIsSkipped();
// min(value, value * elapsed / duration); value for a duration of 0.
uint32_t efxProgress(uint32_t value, uint32_t elapsed, uint32_t duration);

int PrepareScreen();
void efxFade(int kind, int time);
void efxQuake(int direction, int amplitude, int time);
void efxFlash(int colour, int count, int interval);
void efxSetTime(int time);
int efxRun();
int SyncDrawScreen(int argument);
int efxScroll(int direction, int distance, int time);
void efxScrollStop();
// -1: 1 full screen, 0 window; 0 and 1 switch when the mode differs. The result for -1.
int sysScreenMode(int mode);

// Renders the layer chain into the page (message window left out unless it is hidden).
void efxCapture(int page);
// 2D emulation mode: screen page 0 into the display device's off-screen surface.
void efxPresent2D();

int cmdPrepareScreen(YxContext* m, int command, int count, CScriptDriver* d);
int cmdEfxRun(YxContext* m, int command, int count, CScriptDriver* d);
int cmdSyncDrawScreen(YxContext* m, int command, int count, CScriptDriver* d);
int cmdEfxSetTime(YxContext* m, int command, int count, CScriptDriver* d);
int cmdSysScreenMode(YxContext* m, int command, int count, CScriptDriver* d);
int cmdEfxFade(YxContext* m, int command, int count, CScriptDriver* d);
int cmdEfxQuake(YxContext* m, int command, int count, CScriptDriver* d);
int cmdEfxFlash(YxContext* m, int command, int count, CScriptDriver* d);
int cmdEfxScroll(YxContext* m, int command, int count, CScriptDriver* d);
int cmdEfxScrollStop(YxContext* m, int command, int count, CScriptDriver* d);
