// mlprobe: looks at the running game program from outside, the way a player's desktop sees it,
// for the GUI test scripts. Prints UTF-8 lines; exits 0 on success, 1 on a time-out or failure.
//   mlprobe wait MS             the main window exists and is visible
//   mlprobe ready MS            the set-up is over: the window is visible, no box is shown and
//                               the message loop answers
//   mlprobe gone MS             the main window no longer exists
//   mlprobe info                caption, client size, menu, menu items, iconic
//   mlprobe box MS              a message box or dialog is shown: its title and texts
//   mlprobe nobox               no box or dialog is shown
//   mlprobe post MSG WPARAM LPARAM   posts a message to the main window
//   mlprobe minimize            minimises the main window
//   mlprobe menustate POS ITEM  "enabled" or "grayed" for item ITEM of submenu POS
//   mlprobe desktop             the desktop's size and colour depth as the game measures them
//   mlprobe arc PATH [NAME=FILE ...]  writes an archive with the game's own writer
//   mlprobe png W H RRGGBB FILE       writes an opaque one-colour PNG picture
//   mlprobe mask W H FILE             writes a 1-bit button mask, every pixel hit
//   mlprobe wav MS FILE               writes a PCM WAV (44100 Hz, 16 bits, stereo) of a square wave
// Copied under the name sysconfig.exe it stands in for the settings program: it appends its
// command line and current folder to sysconfig-ran.txt beside itself and ends.
#include "graphics/ImageFixtures.h"
#include "graphics/scene/MaskWriter.h"
#include "core/ArcWriter.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

const char kGameClass[] = "Marrowlight";
const char kGameCaption[] = "Marrowlight";

std::string Utf8(const char* sjis)
{
    wchar_t wide[1024];
    int n = MultiByteToWideChar(932, 0, sjis, -1, wide, 1024);
    if (n <= 0)
        return sjis;
    char out[4096];
    int m = WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, sizeof out, nullptr, nullptr);
    if (m <= 0)
        return sjis;
    std::string s(out);
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}

HWND GameWindow()
{
    return FindWindowA(kGameClass, kGameCaption);
}

struct BoxSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindBox(HWND hwnd, LPARAM lp)
{
    BoxSearch* s = (BoxSearch*)lp;
    char cls[64];
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (GetClassNameA(hwnd, cls, sizeof cls) && !strcmp(cls, "#32770") && IsWindowVisible(hwnd)
        && (s->pid == 0 || pid == s->pid)) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND ShownBox()
{
    BoxSearch s = { 0, nullptr };
    if (HWND game = GameWindow())
        GetWindowThreadProcessId(game, &s.pid);
    EnumWindows(FindBox, (LPARAM)&s);
    return s.found;
}

BOOL CALLBACK PrintChild(HWND hwnd, LPARAM)
{
    char cls[64], text[1024];
    GetClassNameA(hwnd, cls, sizeof cls);
    GetWindowTextA(hwnd, text, sizeof text);
    if (text[0]) {
        if (!_stricmp(cls, "Button"))
            printf("button=%s\n", Utf8(text).c_str());
        else
            printf("text=%s\n", Utf8(text).c_str());
    }
    return TRUE;
}

template <class F> bool WaitFor(int ms, F ready)
{
    for (int t = 0; t <= ms; t += 50) {
        if (ready())
            return true;
        Sleep(50);
    }
    return false;
}

int Info()
{
    HWND w = GameWindow();
    if (!w)
        return 1;
    char text[256];
    GetWindowTextA(w, text, sizeof text);
    RECT rc;
    GetClientRect(w, &rc);
    RECT wr;
    GetWindowRect(w, &wr);
    HMENU menu = GetMenu(w);
    printf("caption=%s\n", Utf8(text).c_str());
    printf("client=%ldx%ld\n", rc.right - rc.left, rc.bottom - rc.top);
    POINT origin = { 0, 0 };
    ClientToScreen(w, &origin);
    printf("origin=%ld,%ld\n", origin.x, origin.y);
    printf("window=%ld,%ld,%ldx%ld\n", wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top);
    printf("screen=%dx%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    printf("menu=%d\n", menu ? 1 : 0);
    printf("iconic=%d\n", IsIconic(w) ? 1 : 0);
    printf("style=%08lX\n", (unsigned long)GetWindowLongA(w, GWL_STYLE));
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        printf("menu%d=%s\n", i, Utf8(text).c_str());
        HMENU sub = GetSubMenu(menu, i);
        for (int j = 0; sub && j < GetMenuItemCount(sub); ++j) {
            UINT id = GetMenuItemID(sub, j);
            GetMenuStringA(sub, j, text, sizeof text, MF_BYPOSITION);
            printf("menu%d.%d=%u %s\n", i, j, id, Utf8(text).c_str());
        }
    }
    return 0;
}

} // namespace

// The settings program's stand-in: records how it was started.
bool RunAsSettingsProgram()
{
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    if (n == 0 || n >= sizeof self)
        return false;
    char* name = strrchr(self, '\\');
    if (!name || _stricmp(name + 1, "sysconfig.exe"))
        return false;
    strcpy(name + 1, "sysconfig-ran.txt");
    FILE* fp = fopen(self, "a");
    if (fp) {
        char cwd[MAX_PATH] = "";
        GetCurrentDirectoryA(sizeof cwd, cwd);
        fprintf(fp, "cmdline=%s\ncwd=%s\n", GetCommandLineA(), cwd);
        fclose(fp);
    }
    return true;
}

int WriteArchive(int argc, char** argv)
{
    CArcWriter writer;
    for (int i = 3; i < argc; ++i) {
        char* eq = strchr(argv[i], '=');
        if (!eq)
            return 2;
        *eq = '\0';
        if (!writer.AddFile(argv[i], eq + 1))
            return 1;
    }
    return writer.Write(argv[2]) ? 0 : 1;
}

void Put(std::string* out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out->push_back((char)(v >> (8 * i)));
}

// A loud square wave of 441 Hz, so that a test can find it in the recorded output.
int WriteWav(int ms, const char* path)
{
    enum { kRate = 44100, kChannels = 2, kBytesPerFrame = 4, kHalfPeriod = 50, kLevel = 8000 };
    if (ms <= 0)
        return 2;
    uint32_t frames = (uint32_t)((uint64_t)kRate * ms / 1000);
    std::string w = "RIFF";
    Put(&w, 36 + frames * kBytesPerFrame, 4);
    w += "WAVEfmt ";
    Put(&w, 16, 4);
    Put(&w, 1, 2);
    Put(&w, kChannels, 2);
    Put(&w, kRate, 4);
    Put(&w, kRate * kBytesPerFrame, 4);
    Put(&w, kBytesPerFrame, 2);
    Put(&w, 16, 2);
    w += "data";
    Put(&w, frames * kBytesPerFrame, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        int16_t v = (i / kHalfPeriod) % 2 ? kLevel : -kLevel;
        Put(&w, (uint16_t)v, 2);
        Put(&w, (uint16_t)v, 2);
    }
    FILE* fp = fopen(path, "wb");
    if (!fp)
        return 1;
    bool ok = fwrite(w.data(), 1, w.size(), fp) == w.size();
    return fclose(fp) == 0 && ok ? 0 : 1;
}

// Pictures and button masks for the GUI tests' window definitions.
int WriteFixture(int argc, char** argv)
{
    int w = atoi(argv[2]), h = atoi(argv[3]);
    if (w <= 0 || h <= 0)
        return 2;
    if (!strcmp(argv[1], "mask") && argc == 5)
        return fxWriteFile(argv[4], mask_Build(w, h, [](int, int) { return true; })) ? 0 : 1;
    if (!strcmp(argv[1], "png") && argc == 6) {
        uint32_t rgb = (uint32_t)strtoul(argv[4], nullptr, 16);
        std::vector<uint32_t> pixels((size_t)w * h, 0xFF000000u | rgb);
        return fxWriteFile(argv[5], fxMakePNG(w, h, pixels, FX_PNG_RGBA)) ? 0 : 1;
    }
    return 2;
}

int main(int argc, char** argv)
{
    if (RunAsSettingsProgram())
        return 0;
    if (argc < 2)
        return 2;
    if (!strcmp(argv[1], "arc") && argc >= 3)
        return WriteArchive(argc, argv);
    if (!strcmp(argv[1], "wav") && argc == 4)
        return WriteWav(atoi(argv[2]), argv[3]);
    if ((!strcmp(argv[1], "png") || !strcmp(argv[1], "mask")) && argc >= 5)
        return WriteFixture(argc, argv);
    const char* cmd = argv[1];
    int ms = argc > 2 ? atoi(argv[2]) : 0;
    if (!strcmp(cmd, "wait"))
        return WaitFor(ms, [] { HWND w = GameWindow(); return w && IsWindowVisible(w); }) ? 0 : 1;
    if (!strcmp(cmd, "ready")) {
        // Twice in a row, a little apart: a set-up step between two boxes does not count.
        int calm = 0;
        bool ok = WaitFor(ms, [&] {
            HWND w = GameWindow();
            DWORD_PTR r;
            bool answers = w && IsWindowVisible(w) && !ShownBox()
                && SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 200, &r);
            calm = answers ? calm + 1 : 0;
            return calm >= 6;
        });
        return ok ? 0 : 1;
    }
    if (!strcmp(cmd, "gone"))
        return WaitFor(ms, [] { return GameWindow() == nullptr; }) ? 0 : 1;
    if (!strcmp(cmd, "info"))
        return Info();
    if (!strcmp(cmd, "box")) {
        HWND box = nullptr;
        if (!WaitFor(ms, [&] { return (box = ShownBox()) != nullptr; }))
            return 1;
        Sleep(200);   // let the box finish its layout
        char text[256];
        GetWindowTextA(box, text, sizeof text);
        printf("title=%s\n", Utf8(text).c_str());
        RECT r;
        GetWindowRect(box, &r);
        printf("rect=%ld,%ld,%ldx%ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
        EnumChildWindows(box, PrintChild, 0);
        return 0;
    }
    if (!strcmp(cmd, "desktop")) {
        HDC ic = CreateICA("Display", nullptr, nullptr, nullptr);
        if (!ic)
            return 1;
        printf("%dx%dx%d\n", GetDeviceCaps(ic, HORZRES), GetDeviceCaps(ic, VERTRES),
               GetDeviceCaps(ic, BITSPIXEL));
        DeleteDC(ic);
        return 0;
    }
    if (!strcmp(cmd, "nobox"))
        return ShownBox() ? 1 : 0;
    if (!strcmp(cmd, "post") && argc == 5) {
        HWND w = GameWindow();
        return w && PostMessageA(w, strtoul(argv[2], nullptr, 0), strtoul(argv[3], nullptr, 0),
                                 strtol(argv[4], nullptr, 0)) ? 0 : 1;
    }
    if (!strcmp(cmd, "minimize")) {
        HWND w = GameWindow();
        if (!w)
            return 1;
        ShowWindow(w, SW_MINIMIZE);
        return WaitFor(2000, [w] { return IsIconic(w) != 0; }) ? 0 : 1;
    }
    if (!strcmp(cmd, "menustate") && argc == 4) {
        HWND w = GameWindow();
        HMENU menu = w ? GetMenu(w) : nullptr;
        HMENU sub = menu ? GetSubMenu(menu, atoi(argv[2])) : nullptr;
        if (!sub)
            return 1;
        UINT state = GetMenuState(sub, atoi(argv[3]), MF_BYPOSITION);
        printf("%s\n", (state & MF_GRAYED) ? "grayed" : "enabled");
        return 0;
    }
    return 2;
}
