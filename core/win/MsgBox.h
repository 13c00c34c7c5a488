// Every message box and modal dialog of the game passes through here. Before a display device
// exists a box is a plain MessageBoxA; afterwards it goes through the device, which keeps it
// visible over a full-screen picture. The title is always the caption (string resource 2).
// Every subsystem may include this header. The display device belongs to the program, which wires
// it here (msgboxWireDevice).
#pragma once
#include <windows.h>

// A box with an explicit owner (null for the start-up checks), always a plain MessageBoxA.
int AppMessageBox(HWND owner, const char* text, UINT type);

// A box of the running game: through the display device once it exists, else MessageBoxA
// owned by the main window.
int DeviceMessageBox(const char* text, UINT type);
// The same with a title of its own (the few boxes that do not carry the caption).
int DeviceMessageBoxTitled(const char* text, const char* title, UINT type);

// A modal dialog of the program's resources, through the display device once it exists.
INT_PTR DeviceDialogBox(int templateId, DLGPROC proc);

// The display device's boxes: each gives false while no device exists.
struct MsgBoxDevice {
    bool (*box)(const char* text, const char* title, UINT type, int* answer);
    bool (*dialog)(int templateId, DLGPROC proc, INT_PTR* result);
};
void msgboxWireDevice(const MsgBoxDevice& device);

// Test seam: while answers are queued, boxes return them in order without showing anything,
// and the text of each box is kept for the test to read.
void msgboxQueueAnswer(int answer);
void msgboxClearAnswers();
int msgboxShownCount();
const char* msgboxLastText();
