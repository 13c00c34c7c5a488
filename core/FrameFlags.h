// The frame loop's flags that the subsystems read; the program's message loop sets them.
#pragma once

extern int appActive;            // wParam of the last WM_ACTIVATEAPP; frames run while it is not 0
extern unsigned char quitFlag;   // set once a pump has taken WM_QUIT
extern unsigned char stateReloaded;  // cleared every frame; set by a load
