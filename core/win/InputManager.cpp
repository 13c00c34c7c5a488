/*
 * Moves cursor positions between screen and client coordinates of one window, and keeps a 256-byte
 * table of keys that is emptied as a whole.
 */
#include "core/win/InputManager.h"

#include <string.h>

CInputManager* inputManager = nullptr;

CInputManager::CInputManager(HWND window) : m_hWnd(window)
{
    ClearAll();
}

bool CInputManager::GetMousePos(int* x, int* y)
{
    if (!m_hWnd)
        return false;
    POINT pt;
    if (!GetCursorPos(&pt) || !ScreenToClient(m_hWnd, &pt))
        return false;
    // Written only after both calls succeed; a null pointer skips that coordinate.
    if (x)
        *x = pt.x;
    if (y)
        *y = pt.y;
    return true;
}

bool CInputManager::SetMousePos(int x, int y)
{
    if (!m_hWnd)
        return false;
    POINT pt = {x, y};
    if (!ClientToScreen(m_hWnd, &pt))
        return false;
    return SetCursorPos(pt.x, pt.y) != 0;
}

void CInputManager::ClearAll()
{
    memset(m_byKeys, 0, sizeof(m_byKeys));
}

bool IsKeyHeld(int key)
{
    BYTE state[256];
    if (!GetKeyboardState(state))
        return false;
    // The top bit means held; the low bit is the toggle state.
    return (state[key & 0xFF] & 0x80) != 0;
}
