// The start-up and shutdown steps of the display device and the surface cache: choosing and
// creating the device from the DrawMode setting (with the offer to fall back from the 3D mode to
// the 2D emulation mode), and the surface cache of the matching kind.
#pragma once

#include <windows.h>

struct SysConfigValues;
class CDisplayDevice;
class CSurfaceManager;

// The device cleared to black, or null (each failure has asked or told the player). May set
// settings->ScreenMode (800x600 desktop) and settings->DrawMode (the 2D fallback).
CDisplayDevice* InitDisplay(SysConfigValues* settings, HWND window, HMENU menu, const char* caption);
// The surface cache for the DrawMode in force; null (after "メモリが足りません。") without memory.
CSurfaceManager* InitSurfaceManager(SysConfigValues* settings, const char* caption, CDisplayDevice* display);

// Parts of InitDisplay.
bool CheckWindowModeSize(SysConfigValues* settings, HWND window, const char* caption);
CDisplayDevice* NewDisplayDevice(int drawMode);
bool SetupDisplayDevice(CDisplayDevice* display, HWND window, HMENU menu);
CDisplayDevice* InitDisplay3D(SysConfigValues* settings, HWND window, HMENU menu, const char* caption);
CDisplayDevice* InitDisplay2D(SysConfigValues* settings, HWND window, HMENU menu, const char* caption);

// CleanupApp's steps 18 and 19: delete surfaceManager, then displayDevice (pointers cleared).
void CleanupSurfaceManager();
void CleanupDisplay();

// Texture memory below or at this many megabytes asks before the 3D mode goes on.
enum { MIN_TEXTURE_MEMORY_MB = 16 };
