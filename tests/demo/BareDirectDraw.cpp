// bench_bare_ddraw: the calls the 2D mode makes each frame, bare, and the process's private bytes
// they leave behind: a windowed DirectDraw primary with a clipper and an 800x600 offscreen
// surface, a 32-bit DIB section in a memory DC as the page. Each round makes CALLS of one kind
// and prints the private bytes grown per call, measured after a warm-up round of the same calls:
//   getdc   the offscreen surface's GetDC and ReleaseDC
//   bitblt  the same with the page copied in by BitBlt between them (the game's frame copy)
//   blt     the offscreen surface blitted to the primary (the game's present)
//   gdi     BitBlt from the page to a second DIB section's DC (plain GDI, the control)
//   remake  the primary, clipper and offscreen surface released and made again (the game does
//           this around each movie), CALLS / 50 times
// Usage: bench_bare_ddraw.exe [CALLS]   (default 6000; a console program, prints to stdout)
#define PSAPI_VERSION 2   // the counters from kernel32, no psapi.dll
#include <windows.h>
#include <ddraw.h>
#include <psapi.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

const int kWidth = 800, kHeight = 600;

struct Page {
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    HDC dc = nullptr;
    uint32_t* bits = nullptr;

    bool Create()
    {
        BITMAPINFOHEADER h = {};
        h.biSize = sizeof(h);
        h.biWidth = kWidth;
        h.biHeight = -kHeight;
        h.biPlanes = 1;
        h.biBitCount = 32;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, &p, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        if (!bitmap || !dc)
            return false;
        old = SelectObject(dc, bitmap);
        bits = static_cast<uint32_t*>(p);
        return true;
    }
    ~Page()
    {
        if (dc) {
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bitmap)
            DeleteObject(bitmap);
    }
};

struct Device {
    IDirectDraw7* dd = nullptr;
    IDirectDrawSurface7* primary = nullptr;
    IDirectDrawSurface7* offscreen = nullptr;
    IDirectDrawClipper* clipper = nullptr;
    RECT dest = {};

    bool Create(HWND wnd)
    {
        if (DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr) != DD_OK ||
            dd->SetCooperativeLevel(wnd, DDSCL_NORMAL) != DD_OK)
            return false;
        return CreateSurfaces(wnd);
    }
    bool CreateSurfaces(HWND wnd)
    {
        DDSURFACEDESC2 d = {};
        d.dwSize = sizeof(d);
        d.dwFlags = DDSD_CAPS;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        if (dd->CreateSurface(&d, &primary, nullptr) != DD_OK || dd->CreateClipper(0, &clipper, nullptr) != DD_OK ||
            clipper->SetHWnd(0, wnd) != DD_OK || primary->SetClipper(clipper) != DD_OK)
            return false;
        d = DDSURFACEDESC2();
        d.dwSize = sizeof(d);
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = kWidth;
        d.dwHeight = kHeight;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        if (dd->CreateSurface(&d, &offscreen, nullptr) != DD_OK)
            return false;
        POINT origin = {0, 0};
        ClientToScreen(wnd, &origin);
        SetRect(&dest, origin.x, origin.y, origin.x + kWidth, origin.y + kHeight);
        return true;
    }
    void ReleaseSurfaces()
    {
        if (clipper)
            clipper->Release();
        if (offscreen)
            offscreen->Release();
        if (primary)
            primary->Release();
        clipper = nullptr;
        offscreen = primary = nullptr;
    }
    ~Device()
    {
        ReleaseSurfaces();
        if (dd)
            dd->Release();
    }
};

enum Kind { GETDC, BITBLT, BLT, GDI, REMAKE };
const char* const kNames[] = {"getdc", "bitblt", "blt", "gdi", "remake"};
const int kCallsPerRemake = 50;

struct Bench {
    Device device;
    Page page, other;
    HWND wnd = nullptr;

    void Call(Kind kind, int i)
    {
        page.bits[i % (kWidth * kHeight)] = (uint32_t)i;   // a frame that differs from the last
        if (kind == GETDC || kind == BITBLT) {
            HDC dc = nullptr;
            if (device.offscreen->GetDC(&dc) != DD_OK)
                return;
            if (kind == BITBLT)
                BitBlt(dc, 0, 0, kWidth, kHeight, page.dc, 0, 0, SRCCOPY);
            device.offscreen->ReleaseDC(dc);
        } else if (kind == REMAKE) {
            device.ReleaseSurfaces();
            device.CreateSurfaces(wnd);
        } else if (kind == BLT) {
            device.primary->Blt(&device.dest, device.offscreen, nullptr, DDBLT_WAIT, nullptr);
        } else {
            BitBlt(other.dc, 0, 0, kWidth, kHeight, page.dc, 0, 0, SRCCOPY);
        }
    }
};

SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof(pmc);
    return GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc)) ? pmc.PagefileUsage : 0;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

}  // namespace

int main(int argc, char** argv)
{
    int calls = argc > 1 ? atoi(argv[1]) : 6000;
    if (calls < 1)
        calls = 6000;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "BareDirectDraw";
    RegisterClassA(&wc);
    RECT r = {0, 0, kWidth, kHeight};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND wnd = CreateWindowA("BareDirectDraw", "BareDirectDraw", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                             r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    Pump();
    Bench bench;
    bench.wnd = wnd;
    if (!wnd || !bench.device.Create(wnd) || !bench.page.Create() || !bench.other.Create()) {
        printf("bare_ddraw: the device or the pages could not be made\n");
        return 1;
    }
    for (int k = GETDC; k <= REMAKE; ++k) {
        Kind kind = static_cast<Kind>(k);
        int n = kind == REMAKE ? (calls + kCallsPerRemake - 1) / kCallsPerRemake : calls;
        for (int i = 0; i < n / 4; ++i)   // warm-up: caches and first-touch pages
            bench.Call(kind, i);
        Pump();
        SIZE_T before = PrivateBytes();
        for (int i = 0; i < n; ++i) {
            bench.Call(kind, i);
            if (i % 64 == 0)
                Pump();
        }
        SIZE_T after = PrivateBytes();
        double perCall = ((double)after - (double)before) / n;
        printf("bare_ddraw: %-6s %d calls: private bytes %+ld kB, %.1f bytes per call\n", kNames[k], n,
               (long)(((double)after - (double)before) / 1024), perCall);
        fflush(stdout);
    }
    DestroyWindow(wnd);
    return 0;
}
