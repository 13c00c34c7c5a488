// The message loop drives the game: whenever the queue is empty while the application is active
// and no movie plays, it runs one frame. Waiting tasks pump this same loop from inside a frame.
#pragma once

#include "core/FrameFlags.h"

// Runs until WM_QUIT; returns its wParam.
int MessageLoop();
// Empties the queue, then runs at most one frame; false when WM_QUIT was taken.
bool PumpPeek(int* wparam);
// Waits for and dispatches one message; false when it was WM_QUIT.
bool PumpWait(int* wparam);
// One step of the loop, chosen as MessageLoop does; the callback task list waits through it.
bool PumpMessage();

// One frame; false only when the player chose to quit after a task error.
bool FrameStep();
bool FrameScript();
bool FrameTasks();
void FrameDraw();

// Connects the callback task list's waits to this loop.
void FrameLoopInstall();

// The line a pump writes when it takes WM_QUIT, once for every loop that takes it.
extern const char kTextSystemEnded[];
