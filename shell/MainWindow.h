// The game's one window: the window procedure with its menu commands, the quit question, the
// activation handling and the player's input, which it routes by game mode (shell/InputRoute.h)
// to the game's own actions or into the input manager. Also the message window's button helpers
// and the two dialogs.
#pragma once
#include <windows.h>

extern DWORD createTick;     // GetTickCount at WM_CREATE and after each screen-mode switch
extern int modeSwitching;    // 1 while a screen-mode switch runs
extern int wheelDelta;       // list scroll request for the save, load and message-log windows

// Commands the menu, the accelerator and other subsystems post to the main window.
enum {
    CMD_OPEN_BROWSER = 1025,
    CMD_CLOSE_BROWSER = 1026,
    WM_APP_LOAD = WM_USER + 3,
    WM_APP_MOVIE = 0x8001,
};

// Registers the window class and creates the window without a menu (the display device
// attaches it).
HWND CreateMainWindow(const RECT& rect, HINSTANCE instance, DWORD style);
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

int OnLButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int OnRButtonDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int OnMouseWheel(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int OnKeyDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int OnKeyUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int OnActivate(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool OnAppActivate(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool ChangeScreenMode();
bool ReturnToTitle();
// The load window's request to load slot 0-19 of the folder: kept here and posted as
// WM_APP_LOAD with only the slot; false when it cannot be made.
bool RequestLoad(const char* folderPath, int slot);

void MsgButtonsNormal();
void MsgButtonsLock();
void MsgButtonsRestore();
void SkipModeOn();
void SkipModeOff();
void AutoModeOn();
void AutoModeOff();

enum { kCommentBytes = 40 };   // 20 full-width characters
// The text the comment dialog edits: the save window points it at a buffer of at least
// kCommentBytes + 1 bytes before it opens the dialog; OK writes the text back.
extern char* commentBuffer;
INT_PTR CALLBACK VersionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CommentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
bool CenterDialog(HWND parent, HWND dialog);

// Starts the settings program from the program's folder with the given parameters.
bool StartSettingsProgram(HWND owner, const char* parameters);
