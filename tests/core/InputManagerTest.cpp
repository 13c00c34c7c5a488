/*
 * Checks the key table of an input manager that has no window, then IsKeyHeld against a keyboard
 * state set by the test, then the cursor calls against a real popup window. The first test drives
 * one manager through a run of presses and releases, so each check depends on the calls made
 * before it. The other two change live state, the thread's keyboard state and the system cursor.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "core/win/InputManager.h"

TEST(InputManager, KeyTable)
{
    CInputManager input(nullptr);
    for (int k = 0; k < 256; ++k)
        ASSERT_FALSE(input.CheckKey(k));
    input.KeyDown(VK_RETURN);
    EXPECT_TRUE(input.CheckKey(VK_RETURN));
    EXPECT_TRUE(input.CheckKey(256 + 13));   // keys are taken modulo 256
    input.ClearKey(256 + 13);
    EXPECT_FALSE(input.CheckKey(VK_RETURN));

    // A click whose button-up comes in the same batch is gone before the frame looks.
    input.LButtonDown();
    input.LButtonUp();
    EXPECT_FALSE(input.CheckKey(VK_LBUTTON));
    input.LButtonDown();
    EXPECT_TRUE(input.CheckKey(VK_LBUTTON));
    input.RButtonDown();   // no up handling: stays until the frame ends
    input.KeyDown(VK_NEXT);
    input.KeyUp(VK_NEXT);
    EXPECT_FALSE(input.CheckKey(VK_NEXT));
    EXPECT_TRUE(input.CheckKey(VK_RBUTTON));
    input.ClearAll();
    EXPECT_FALSE(input.CheckKey(VK_LBUTTON));
    EXPECT_FALSE(input.CheckKey(VK_RBUTTON));

    int x = 5, y = 6;
    EXPECT_FALSE(input.GetMousePos(&x, &y));   // no window: nothing written
    EXPECT_EQ(5, x);
    EXPECT_EQ(6, y);
    EXPECT_FALSE(input.SetMousePos(1, 1));
}

TEST(InputManager, HeldKeysComeFromTheKeyboardState)
{
    BYTE state[256] = {};
    ASSERT_TRUE(SetKeyboardState(state));
    EXPECT_FALSE(IsKeyHeld(VK_CONTROL));
    // The high bit of a key's state byte means down and the low bit means toggled, so 0x80 must
    // read as held and the 0x01 further down must not.
    state[VK_CONTROL] = 0x80;
    ASSERT_TRUE(SetKeyboardState(state));
    EXPECT_TRUE(IsKeyHeld(VK_CONTROL));
    EXPECT_TRUE(IsKeyHeld(256 + VK_CONTROL));
    state[VK_CONTROL] = 0x01;   // toggled, not held
    ASSERT_TRUE(SetKeyboardState(state));
    EXPECT_FALSE(IsKeyHeld(VK_CONTROL));
}

TEST(InputManager, MousePositionRoundTripsThroughClientCoordinates)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "InputManagerTestWindow";
    RegisterClassA(&wc);
    HWND wnd = CreateWindowExA(0, wc.lpszClassName, "input", WS_POPUP | WS_VISIBLE, 100, 80, 300, 200,
                               nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, wnd);
    CInputManager input(wnd);
    ASSERT_TRUE(input.SetMousePos(40, 30));
    int x = -1, y = -1;
    ASSERT_TRUE(input.GetMousePos(&x, &y));
    EXPECT_EQ(40, x);
    EXPECT_EQ(30, y);
    POINT screen;
    GetCursorPos(&screen);
    // A plain WS_POPUP window has no border or caption, so client (0, 0) is the window's corner at
    // (100, 80), and client (40, 30) is screen (140, 110).
    EXPECT_EQ(140, screen.x);
    EXPECT_EQ(110, screen.y);
    DestroyWindow(wnd);
}
