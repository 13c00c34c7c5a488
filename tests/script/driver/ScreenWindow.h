// The pieces of the tests that run scripts over a real screen: a clock the test moves by hand,
// and an 800x600 client window of a class of the test's own, with its message pump.
#pragma once

#include <windows.h>
#include <stdint.h>

struct FakeClock {
    static inline uint32_t now = 1000;
    static uint32_t Read() { return now; }
};

inline LRESULT CALLBACK ScreenWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return DefWindowProcA(wnd, msg, wp, lp);
}

inline void PumpMessages()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// A visible window with a client area of w x h; null when it cannot be had.
inline HWND CreateScreenWindow(const char* className, const char* title, int w, int h)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ScreenWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE;
    RECT r = { 0, 0, w, h };
    AdjustWindowRect(&r, style, FALSE);
    HWND wnd = CreateWindowA(className, title, style, 10, 10, r.right - r.left, r.bottom - r.top, nullptr,
                             nullptr, wc.hInstance, nullptr);
    PumpMessages();
    return wnd;
}

inline void DestroyScreenWindow(HWND wnd, const char* className)
{
    if (wnd)
        DestroyWindow(wnd);
    PumpMessages();
    UnregisterClassA(className, GetModuleHandleA(nullptr));
}
