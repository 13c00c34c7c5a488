// The pop-up window that holds the movie's video window and the web browser over the game picture.
// Under Wine a Direct3D or DirectDraw window shows its picture in an X window of its own above
// the window's GDI children, so a child video window or browser would stay hidden under the last
// game frame. An owned pop-up laid exactly over the main window's client area is above that
// picture everywhere; its client coordinates are the main window's. It never takes activation, so
// the keyboard stays with the main window, and clicks on its bare background go to the main
// window as if made there.
#pragma once
#include <windows.h>

// The curtain over `owner`'s client area, shown, made on the first call; null when it cannot be made.
HWND MediaCurtainOpen(HWND owner);
// Lays the open curtain over its owner's client area again (after a move or a screen-mode switch).
void MediaCurtainPlace();
// Destroys the curtain and whatever it still holds.
void MediaCurtainClose();
HWND MediaCurtainWindow();

extern const char kMediaCurtainClass[];
