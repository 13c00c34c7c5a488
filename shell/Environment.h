// The game program's process-wide values, the start-up checks that decide whether the game may
// run at all, and the small platform helpers the subsystems share.
#pragma once
#include <windows.h>

enum { kResourceTextSize = 100 };

extern HINSTANCE appInstance;
extern char className[kResourceTextSize];   // string resource 1
extern char caption[kResourceTextSize];     // string resource 2; the title of every box
extern HWND mainWnd;
extern HACCEL accelTable;
// The program's own folder with its trailing backslash, from GetModuleFileNameA; every file the
// game writes lies below it. Empty until CheckPathLength has passed.
extern char appDir[MAX_PATH];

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
unsigned GetDisplayWidth();
unsigned GetDisplayHeight();
unsigned GetDisplayBpp();
void CenterRectOnScreen(RECT& rect);
bool MoveRect(RECT* rect, int x, int y);
bool HasMMX();
void EnableIME(HWND window, bool on);
bool FileExists(const char* path);
bool DirExists(const char* path);
bool CreateDir(const char* path);
ATOM RegisterWndClass(HINSTANCE instance, WNDPROC proc, const char* name);

// Full path of a file in the program's folder, cut to size; false when it does not fit.
bool AppPath(char* out, size_t size, const char* relative);
