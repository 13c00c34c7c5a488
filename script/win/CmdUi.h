// The script's own screens (a title menu, a gallery, a music room): object windows loaded from
// the graphics archive by window id or by definition file, shown on layer 5 (the message window,
// id 100, on layer 3), with buttons the script adds, moves, locks and removes. The player's
// choice on such a screen is read by the Input command of the message commands.
#pragma once

#include <stdint.h>

#include "script/ScriptDriver.h"

enum {
    UI_MESSAGE_WINDOW = 100,     // drawn on layer 3
    UI_KEYLOCK_FIRST = 1901,     // the gallery, album and music pages: no Up and Down keys
    UI_KEYLOCK_LAST = 1926,
    UI_NAME_SIZE = 1024,         // window definition and picture names from the script
};

// Set while one of the windows 1901 to 1926 is open (cleared by closing any of them).
extern uint8_t uiKeyLock;

// Loads window id, moves it to (x, y) and shows it on layer 5 (game mode 10). Nothing when it
// cannot be loaded. A window of that id that was open already is replaced.
void uiOpen(int id, int x, int y);
// The same from the definition file of that name (relative, without ".."): the window id or -1.
int uiOpenByName(const char* name, int x, int y);
// Hides and destroys the window (game mode 0); false when there is none.
bool uiClose(int id);
// A button (hit id partId) with the picture at (x, y) inside the window; false when the window
// is missing or the picture cannot be loaded. It is shown with the window: at once when the
// window is shown, with its next uiShow otherwise.
bool uiAddChild(int id, int partId, int x, int y, const char* picture);
// Shows (flag non-zero) or hides the window; nothing when there is none.
void uiShow(int id, int flag);
// CButtonSprite::SetLock (locked, state) of a button part, raised to the top of its layer;
// false when the part is not a button.
bool uiSetButton(int windowId, int partId, int state, int locked);
// The load and configuration windows; one that does not open shows its failure box.
void uiLoadWindow();
void uiConfigWindow();
// Removes and deletes a direct child of the window.
bool uiRemoveChild(int windowId, int partId);
// Moves a part anywhere in the window's tree.
bool uiMoveChild(int windowId, int partId, int x, int y);

int cmdUiOpen(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdUiClose(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdUiAddChild(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdUiShow(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdUiOpenByName(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdUiLoadWindow(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdUiConfigWindow(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdUiSetButton(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdUiRemoveChild(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdUiMoveChild(YxContext* machine, int command, int count, CScriptDriver* driver);
