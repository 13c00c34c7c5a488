/*
 * Defines the shared window values, each null, zero or empty until start-up.
 */
#include "core/win/AppGlobals.h"

HINSTANCE appInstance = nullptr;
char className[kResourceTextSize];
char caption[kResourceTextSize];
HWND mainWnd = nullptr;
HMENU mainMenu = nullptr;
HACCEL accelTable = nullptr;
char appDir[MAX_PATH];
int wheelDelta = 0;
