// The control-host window: a child window whose window text names a COM control (a ProgID such
// as "Shell.Explorer.2", or a CLSID in braces). Creating a window of the host class creates that
// control and activates it in place over the window's client area; the control follows the
// window's size and is released with the window. The classes are registered once for the
// process, inside its COM scope.
#pragma once
#include <windows.h>
#include <unknwn.h>

// Window classes of the host ("AtlAxWin71", and its licensed-creation twin "AtlAxWinLic71",
// which here behaves the same).
extern const char kAxHostClass[];
extern const char kAxHostLicClass[];

// Registers and unregisters both classes; registering twice is harmless.
bool axhostRegister(HINSTANCE instance);
void axhostUnregister(HINSTANCE instance);

// The hosted control's IUnknown, with a reference for the caller. E_FAIL when the window is not
// a host or its control could not be created (the creation's result is kept by the window).
HRESULT axhostGetControl(HWND host, IUnknown** control);
// The result of creating the control when the window was made (S_OK when it exists).
HRESULT axhostGetCreateResult(HWND host);

// Connects a sink to the connection point `iid` of an object (IConnectionPointContainer);
// the cookie is 0 when the connection failed.
HRESULT axhostAdvise(IUnknown* source, IUnknown* sink, REFIID iid, DWORD* cookie);
HRESULT axhostUnadvise(IUnknown* source, REFIID iid, DWORD cookie);
