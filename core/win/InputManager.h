// Per-frame input for the tasks, which poll instead of receiving messages: a table of keys pressed
// in this frame (the VK_LBUTTON and VK_RBUTTON slots hold clicks) and the cursor in client
// coordinates. The window procedure records into it; every frame ends with ClearAll.
#pragma once

#include <windows.h>
#include <stdint.h>

class CInputManager {
public:
    explicit CInputManager(HWND window);

    bool GetMousePos(int* x, int* y);
    bool SetMousePos(int x, int y);

    bool CheckKey(int key) const { return m_byKeys[key & 0xFF] != 0; }
    void ClearKey(int key) { m_byKeys[key & 0xFF] = 0; }
    void ClearAll();

    void LButtonDown() { m_byKeys[VK_LBUTTON] = 1; }
    void LButtonUp() { m_byKeys[VK_LBUTTON] = 0; }
    void RButtonDown() { m_byKeys[VK_RBUTTON] = 1; }
    void KeyDown(int key) { m_byKeys[key & 0xFF] = 1; }
    void KeyUp(int key) { m_byKeys[key & 0xFF] = 0; }

    HWND GetWindow() const { return m_hWnd; }

private:
    HWND m_hWnd;
    uint8_t m_byKeys[256];
};

extern CInputManager* inputManager;

// Whether the key is held down right now (GetKeyboardState); false when that fails.
bool IsKeyHeld(int key);
