// Pictures, button masks and definition files for the window tests, written under Data\ at run
// time, and the 2D emulation mode's screen and layers without a display device. The windows run
// inside the program, wired as the game wires it.
#pragma once

#include <windows.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/ImageFixtures.h"
#include "graphics/win/Layer.h"
#include "graphics/win/Screen.h"
#include "graphics/win/SurfaceManager.h"
#include "graphics/win/DisplayDevice.h"
#include "graphics/scene/MaskWriter.h"
#include "graphics/scene/SceneScreen.h"
#include "program/App.h"
#include "program/Environment.h"
#include "core/win/InputManager.h"
#include "core/GameState.h"
#include "core/Settings.h"
#include "ui/win/ObjWnd.h"
#include "ui/WddFile.h"

// The program's side of the core's interfaces, wired as the game wires it first.
static const bool uiCoreWired = (appWireCore(), true);

inline void uiPicture(const std::string& name, int w, int h)
{
    CreateDirectoryA("Data", nullptr);
    ASSERT_TRUE(fxWriteFile("Data\\" + name, fxMakePNG(w, h, std::vector<uint32_t>((size_t)w * h, 0xFF336699u), FX_PNG_RGBA)));
}

// A button image of four stacked cells of w x h and its mask.
inline void uiButton(const std::string& stem, int w, int h)
{
    uiPicture(stem + ".png", w, h * 4);
    ASSERT_TRUE(fxWriteFile("Data\\" + stem + "_i.bmp", mask_Build(w, h, [](int, int) { return true; })));
}

inline WddRecord uiPart(int id, int type, int parent, int x, int y, const char* name = "", int ox = 0, int oy = 0)
{
    WddRecord r;
    memset(&r, 0, sizeof r);
    r.id = id;
    r.type = type;
    r.x = x;
    r.y = y;
    r.w = 120;
    r.h = 90;
    r.originX = ox;
    r.originY = oy;
    r.parentId = parent;
    strncpy(r.name, name, sizeof r.name - 1);
    return r;
}

inline void uiWriteWdd(const std::string& path, const std::vector<WddRecord>& parts, int version = 2)
{
    CreateDirectoryA("Data", nullptr);
    size_t slash = path.rfind('\\');
    if (slash != std::string::npos)
        CreateDirectoryA(("Data\\" + path.substr(0, slash)).c_str(), nullptr);
    ASSERT_TRUE(fxWriteFile("Data\\" + path, wddBuild(version, parts)));
}

inline void uiWriteSbd(const std::string& name, int vertical, int a, int b)
{
    SbdDef def;
    memset(&def, 0, sizeof def);
    def.vertical = vertical;
    def.buttonA = a;
    def.buttonB = b;
    strcpy(def.buttonAImage, "sb_a.png");
    strcpy(def.trackImage, vertical ? "sb_vtrack.png" : "sb_track.png");
    strcpy(def.buttonBImage, "sb_b.png");
    strcpy(def.thumbImage, "sb_thumb.png");
    ASSERT_TRUE(fxWriteFile("Data\\" + name, sbdBuild(def)));
}

// A stand-in for the game's main window, with the input manager the windows under test poll;
// null when the window cannot be made.
inline HWND uiOpenMainWindow(const char* title)
{
    HWND window = CreateWindowA("STATIC", title, WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                nullptr, nullptr);
    if (window == nullptr)
        return nullptr;
    mainWnd = window;
    inputManager = new CInputManager(window);
    return window;
}

inline void uiCloseMainWindow(HWND window)
{
    delete inputManager;
    inputManager = nullptr;
    DestroyWindow(window);
    mainWnd = nullptr;
}

// The screen and five layers of the 2D emulation mode, read without a device.
class UiScene : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenDibScreen());
    }
    void TearDown() override
    {
        objwndDestroyAll();
        CloseDibScreen();
    }
    static int IndexIn(CLayer* layer, const CSprite* sprite)
    {
        int i = 0;
        for (CSprite* s : layer->GetSprites()) {
            if (s == sprite)
                return i;
            ++i;
        }
        return -1;
    }
};
