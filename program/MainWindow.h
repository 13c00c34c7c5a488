// The game's one window: the window procedure with its menu commands, the quit question, the
// activation handling and the player's input, which it routes by game mode (shell/InputRoute.h)
// to the game's own actions or into the input manager. Also the message window's button helpers
// and the two dialogs.
#pragma once
#include <windows.h>

#include "core/win/GameActions.h"

extern DWORD createTick;     // GetTickCount at WM_CREATE and after each screen-mode switch
extern int modeSwitching;    // 1 while a screen-mode switch runs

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
// The program's side of the game actions (core/win/GameActions.h).
void wndMsgButtonsNormal();
void wndMsgButtonsLock();
void wndMsgButtonsRestore();
void wndMsgButtonsSkip();
void wndMsgButtonsAuto();
bool wndRequestLoad(const char* folderPath, int slot);
INT_PTR CALLBACK wndCommentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK VersionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
bool CenterDialog(HWND parent, HWND dialog);

// Starts the settings program from the program's folder with the given parameters.
bool StartSettingsProgram(HWND owner, const char* parameters);
