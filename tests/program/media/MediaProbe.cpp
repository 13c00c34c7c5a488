// mediaprobe: looks at the running game's child windows from outside, for gui_browser.sh.
//   mediaprobe children     one line per descendant of the main window and of the pop-up that
//                           holds the movie and the browser over it: class, control id,
//                           position and size in the main window's client area, visibility
//   mediaprobe click ID     clicks the button of that control id on the browser's bar
// Exits 0 on success, 1 when the game or the window is not there.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

HWND GameWindow()
{
    return FindWindowA("Marrowlight", "Marrowlight");
}

BOOL CALLBACK PrintChild(HWND window, LPARAM main)
{
    char name[64];
    GetClassNameA(window, name, sizeof(name));
    RECT rc;
    GetWindowRect(window, &rc);
    MapWindowPoints(nullptr, reinterpret_cast<HWND>(main), reinterpret_cast<POINT*>(&rc), 2);
    printf("%s id=%d at=%ld,%ld size=%ldx%ld visible=%d\n", name, GetDlgCtrlID(window), rc.left, rc.top,
           rc.right - rc.left, rc.bottom - rc.top, IsWindowVisible(window) ? 1 : 0);
    return TRUE;
}

// The game's pop-up over its picture (program/MediaCurtain.h), when open.
HWND Curtain(HWND game)
{
    HWND w = nullptr;
    while ((w = FindWindowExA(nullptr, w, "MediaCurtain", nullptr)))
        if (GetWindow(w, GW_OWNER) == game)
            return w;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    HWND game = GameWindow();
    if (!game || argc < 2)
        return 1;
    if (!strcmp(argv[1], "children")) {
        EnumChildWindows(game, PrintChild, reinterpret_cast<LPARAM>(game));
        HWND curtain = Curtain(game);
        if (curtain)
            EnumChildWindows(curtain, PrintChild, reinterpret_cast<LPARAM>(game));
        return 0;
    }
    if (!strcmp(argv[1], "click") && argc == 3) {
        HWND curtain = Curtain(game);
        HWND bar = curtain ? FindWindowExA(curtain, nullptr, "BrowserBtnWindow", nullptr) : nullptr;
        HWND button = bar ? GetDlgItem(bar, atoi(argv[2])) : nullptr;
        if (!button)
            return 1;
        PostMessageA(button, BM_CLICK, 0, 0);
        return 0;
    }
    return 2;
}
