// The pop-up menu (window 102 on layer 5), from which the player hides the message window or
// opens the save, load and configuration windows, and the hidden-message-window mode.
#pragma once

#include <windows.h>

enum {
    POPUP_BUTTON_HIDE = 1105,
    POPUP_BUTTON_SAVE = 1106,
    POPUP_BUTTON_LOAD = 1107,
    POPUP_BUTTON_CONFIG = 1108,
    SYSWIN_SCREEN_W = 800,
    SYSWIN_SCREEN_H = 600,
};

// Opens the menu with its top-left corner at the position, or at the mouse (PopupPlace) without
// one. True also when a screen transition keeps it from opening.
bool PopupInitialize(const POINT* position);
void PopupTerminate();
int PopupProc(int id, int* state, void* param);
void PopupPlace();

bool NoWindowInitialize();
void NoWindowTerminate();
int NoWindowProc(int id, int* state, void* param);

// Draws the message window's texts again at once (the closing of the save, load,
// configuration and log windows): the shown choices, the speaker's name and the message so far.
void MsgWindowRedraw();

// The windows the menu opens; each is installed by its window's module. One not installed
// counts as a failed opener.
typedef bool (*PopupOpener)();
extern PopupOpener popupOpenSave;
extern PopupOpener popupOpenLoad;
extern PopupOpener popupOpenConfig;
// The load and configuration windows through their openers; one that does not open shows the
// menu's failure box. The script's commands open them the same way.
void PopupOpenLoadWindow();
void PopupOpenConfigWindow();
