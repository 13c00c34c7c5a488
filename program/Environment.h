// The game program's start-up checks that decide whether the game may run at all, and its
// platform helpers; the values and helpers subsystems share are in the core headers below.
#pragma once
#include <windows.h>

#include "core/win/AppGlobals.h"
#include "core/win/SystemInfo.h"

// The refusal of a desktop of 256 colours or fewer, at start-up and on re-activation.
extern const char kText256Colours[];

// Start-up checks; each true when the game may go on. CheckEnvironment runs them in order:
// single instance, program folder (made current), the logs cleared, colour depth, fixed disk,
// MMX, desktop size, Save folder.
bool CheckEnvironment();
bool CheckSingleInstance();     // true when another instance runs (it has been raised)
bool CheckPathLength();
bool CheckScreenSize();
bool CheckSaveFolder();
bool CheckSaveWrite();

// Platform helpers.
bool IsAlreadyRunning(const char* mutexName);
bool ActivateOtherInstance(const char* wndClass, const char* wndCaption);
void CenterRectOnScreen(RECT& rect);
bool MoveRect(RECT* rect, int x, int y);
bool HasMMX();
void EnableIME(HWND window, bool on);
ATOM RegisterWndClass(HINSTANCE instance, WNDPROC proc, const char* name);

// Full path of a file in the program's folder, cut to size; false when it does not fit.
bool AppPath(char* out, size_t size, const char* relative);
