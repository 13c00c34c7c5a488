// The screen the script tests draw on, set up and released as the game does: a window of the
// test's own, the display device of the mode (0 Direct3D with a back buffer the test can read,
// 1 the 2D emulation), the surface cache, the layers and the picture slots.
#pragma once

#include <gtest/gtest.h>

#include "graphics/win/Direct3D.h"
#include "graphics/win/DirectDraw.h"
#include "graphics/win/Screen.h"
#include "graphics/win/SlotBuffers.h"
#include "graphics/win/SurfaceManager.h"
#include "script/driver/ScreenWindow.h"

// Fills wnd and device; call it through ASSERT_NO_FATAL_FAILURE.
inline void OpenScriptScreen(HWND& wnd, CDisplayDevice*& device, const char* className,
                             const char* title, int w, int h, int mode)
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

inline void CloseScriptScreen(HWND& wnd, CDisplayDevice*& device, const char* className)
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
