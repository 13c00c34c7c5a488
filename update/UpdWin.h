#pragma once
// The updater's Windows calls: the registry value, the folder dialog and the message box.
#include <windows.h>

// Reads the string value under HKEY_CURRENT_USER\Software\<maker>\<product>. The text ends at its
// first NUL; a value that fills the buffer without one counts as missing. The type is not checked.
bool updReadInstallPath(const char* maker, const char* product, const char* valueName, char* buffer,
                        DWORD size);
// The shell's folder dialog (file-system folders only). False when the player cancels, when the
// choice has no file-system path, or when the path does not fit the buffer.
bool updBrowseForFolder(HWND owner, const char* initialSelection, const char* title, char* buffer,
                        size_t size);
// The dialog's callback: selects the folder given as data once the dialog is up. Always 0.
int CALLBACK updBrowseCallback(HWND wnd, UINT message, LPARAM lParam, LPARAM data);
// Every box of the updater: no owner, the updater's caption.
int updMessageBox(const char* text, UINT type);
