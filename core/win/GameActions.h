// What the game program does when a subsystem asks: the main window's commands, the message
// window's buttons and the skip and auto switches, a load request, the comment dialog, the
// rebuild of the game's buffers, a movie and a browser page. Declared in the core so that no
// subsystem includes a header of the program or needs it to link: each call goes to the program's
// own function that the program wires at start-up (gameactionsWire). Until then a call does
// nothing and reports failure.
#pragma once
#include <windows.h>

// Commands the menu, the accelerator and other subsystems post to the main window.
enum {
    CMD_OPEN_BROWSER = 1025,
    CMD_CLOSE_BROWSER = 1026,
    WM_APP_LOAD = WM_USER + 3,
    WM_APP_MOVIE = 0x8001,
};

void MsgButtonsNormal();
void MsgButtonsLock();
void MsgButtonsRestore();
void SkipModeOn();
void SkipModeOff();
void AutoModeOn();
void AutoModeOff();

// The load window's request to load slot 0-19 of the folder: kept by the main window and posted
// as WM_APP_LOAD with only the slot; false when it cannot be made.
bool RequestLoad(const char* folderPath, int slot);

enum { kCommentBytes = 40 };   // 20 full-width characters
// The text the comment dialog edits: the save window points it at a buffer of at least
// kCommentBytes + 1 bytes before it opens the dialog; OK writes the text back.
extern char* commentBuffer;
INT_PTR CALLBACK CommentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The picture and sound channel buffers; a load and a return to title rebuild them too.
bool InitGameBuffers();
void GameCleanup();

// Plays a movie file in the main window (game mode 9): the sound driver stops, the 2D emulation
// mode gives up its DirectDraw surfaces, and the script and frames wait until the movie ends.
// False when it could not start; everything is then restored already.
bool PlayMovie(const char* path);

// Builds the address of a page into the browser's address: kind 0 a file of the Html folder
// below `folder` ("file:///%s/Html/%s"), any other kind a page of the web ("http://%s"). An
// address that does not fit is refused with a line in ERRORLOG.TXT, the address is left as it was
// and false comes back.
bool BrowserSetUrl(int kind, const char* address, const char* folder);

// The program's side of every action above; a null entry does nothing. The skip and auto switches
// set the game state's flags here and ask the program only for the buttons' looks.
struct GameActions {
    void (*msgButtonsNormal)();
    void (*msgButtonsLock)();
    void (*msgButtonsRestore)();
    void (*msgButtonsSkip)();
    void (*msgButtonsAuto)();
    bool (*requestLoad)(const char* folderPath, int slot);
    DLGPROC commentDlgProc;
    bool (*initGameBuffers)();
    void (*gameCleanup)();
    bool (*playMovie)(const char* path);
    bool (*browserSetUrl)(int kind, const char* address, const char* folder);
};
void gameactionsWire(const GameActions& actions);
