// The screen the Windows-tree tests draw on, set up and released as the game does: a window of
// the test's own, the display device of the mode (0 Direct3D with a back buffer the test can
// read, 1 the 2D emulation), the surface cache, the layers and the picture slots, or the 2D
// screen alone without a device; and the read-back of what was composed, as 0xAARRGGBB words
// row after row.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/win/DIB32.h"
#include "graphics/win/Direct3D.h"
#include "graphics/win/DirectDraw.h"
#include "graphics/win/Screen.h"
#include "graphics/win/SlotBuffers.h"
#include "graphics/win/SurfaceManager.h"
#include "graphics/ImageFixtures.h"
#include "graphics/scene/SceneFiles.h"
#include "core/GameState.h"
#include "core/Settings.h"

inline LRESULT CALLBACK SceneWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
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
    wc.lpfnWndProc = SceneWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE;
    RECT r = {0, 0, w, h};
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

// Fills wnd and device; call it through ASSERT_NO_FATAL_FAILURE.
inline void OpenSceneScreen(HWND& wnd, CDisplayDevice*& device, const char* className, const char* title,
                            int w, int h, int mode)
{
    wnd = CreateScreenWindow(className, title, w, h);
    ASSERT_NE(nullptr, wnd);
    if (mode == 0) {
        CDirect3D* d3d = new CDirect3D;
        d3d->m_dwPresentFlags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        device = d3d;
    } else {
        device = new CDirectDraw;
    }
    displayDevice = device;
    device->SetSize(w, h, 32);
    ASSERT_TRUE(device->Init(wnd, GetModuleHandleA(nullptr), nullptr));
    ASSERT_TRUE(device->InitWindowed());
    surfaceManager = new CSurfaceManager(1 - mode);
    ASSERT_TRUE(InitLayerStructure());
    ASSERT_EQ(1, bgbuf_Create());
    ASSERT_EQ(1, charbuf_Create());
}

inline void CloseSceneScreen(HWND& wnd, CDisplayDevice*& device, const char* className)
{
    bgbuf_Cleanup();
    charbuf_Cleanup();
    CleanupLayerStructure();
    delete surfaceManager;
    surfaceManager = nullptr;
    delete device;
    device = displayDevice = nullptr;
    DestroyScreenWindow(wnd, className);
    wnd = nullptr;
}

// The 2D emulation mode's screen and five layers without a display device: the pages are read
// directly. Call it through ASSERT_NO_FATAL_FAILURE.
inline void OpenDibScreen()
{
    DrawMode = 1;
    gameStateReset(&gameState);
    displayDevice = nullptr;
    surfaceManager = new CSurfaceManager(0);
    ASSERT_TRUE(InitLayerStructure());
}

inline void CloseDibScreen()
{
    CleanupLayerStructure();
    delete surfaceManager;
    surfaceManager = nullptr;
}

// A character as the game loads it by name: its definition at Data\<name>\<name>.cdd.
inline void WriteCharacter(const char* name, const CddDefinition& definition)
{
    std::string dir = std::string("Data\\") + name;
    CreateDirectoryA("Data", nullptr);
    CreateDirectoryA(dir.c_str(), nullptr);
    ASSERT_TRUE(fxWriteFile(dir + "\\" + name + ".cdd", BuildCdd(definition).v));
}

inline uint32_t DibPixel(const CDIB32* dib, int x, int y)
{
    return reinterpret_cast<const uint32_t*>(dib->m_pBits + (size_t)y * dib->m_nPitch)[x];
}

// Every pixel of a 2D page or layer surface.
inline std::vector<uint32_t> ReadDibPixels(const CDIB32* dib)
{
    int w = dib->m_rcBounds.right, h = dib->m_rcBounds.bottom;
    std::vector<uint32_t> px((size_t)w * h);
    for (int y = 0; y < h; ++y)
        memcpy(&px[(size_t)y * w], dib->m_pBits + (size_t)y * dib->m_nPitch, (size_t)w * 4);
    return px;
}

// The w x h top-left of the 3D device's back buffer in its 32-bit format; empty when it cannot
// be read.
inline std::vector<uint32_t> ReadBackBuffer(CDisplayDevice* device, int w, int h)
{
    std::vector<uint32_t> px;
    CDirect3D* d3d = static_cast<CDirect3D*>(device);
    IDirect3DSurface8* back = nullptr;
    if (!d3d->m_pDevice || FAILED(d3d->m_pDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return px;
    D3DLOCKED_RECT lr;
    if (SUCCEEDED(back->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
        px.resize((size_t)w * h);
        for (int y = 0; y < h; ++y)
            memcpy(&px[(size_t)y * w], (uint8_t*)lr.pBits + (size_t)y * lr.Pitch, (size_t)w * 4);
        back->UnlockRect();
    }
    back->Release();
    return px;
}
