// The game process's window values that subsystems read: the instance, the main window with its
// menu, the caption every box carries and the program's folder. The program fills them at start-up.
#pragma once
#include <windows.h>

enum { kResourceTextSize = 100 };

extern HINSTANCE appInstance;
extern char className[kResourceTextSize];   // string resource 1
extern char caption[kResourceTextSize];     // string resource 2; the title of every box
extern HWND mainWnd;
extern HMENU mainMenu;                      // menu 102; attached to the window by the display device
extern HACCEL accelTable;
// The program's own folder with its trailing backslash, from GetModuleFileNameA; every file the
// game writes lies below it. Empty until the start-up check of its length has passed.
extern char appDir[MAX_PATH];
// List scroll request of the mouse wheel for the save, load and message-log windows.
extern int wheelDelta;
