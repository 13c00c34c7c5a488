// Where the player's input goes, by game mode. The window procedure asks RouteInput what an
// input means in the current situation and carries the answer out; this module decides only,
// so the whole table can be checked without a window.
#pragma once

enum InputEvent {
    INPUT_LBUTTON,      // WM_LBUTTONDOWN; arg = hit id of layer 3 under the mouse (0 none)
    INPUT_RBUTTON,      // WM_RBUTTONDOWN
    INPUT_WHEEL,        // WM_MOUSEWHEEL; arg = signed delta
    INPUT_KEYDOWN,      // WM_KEYDOWN; arg = virtual key
    INPUT_KEYUP,        // WM_KEYUP; arg = virtual key
};

// Actions, combined as bits; at most one of the opening actions is set.
enum InputAction {
    ACT_NONE          = 0,
    ACT_STOP_MOVIE    = 1 << 0,
    ACT_SKIP_OFF      = 1 << 1,
    ACT_AUTO_OFF      = 1 << 2,
    ACT_SKIP_ON       = 1 << 3,
    ACT_AUTO_ON       = 1 << 4,
    ACT_POPUP         = 1 << 5,   // pop-up menu at its default position
    ACT_POPUP_BUTTON  = 1 << 6,   // pop-up menu at (550, 390), from the message window's button
    ACT_MESSAGE_LOG   = 1 << 7,
    ACT_HIDE_WINDOW   = 1 << 8,
    ACT_QUIT_QUESTION = 1 << 9,
    ACT_CLICK         = 1 << 10,  // input manager: left click
    ACT_RCLICK        = 1 << 11,  // input manager: right click
    ACT_KEY           = 1 << 12,  // input manager: key down (the event's key)
    ACT_KEYUP         = 1 << 13,  // input manager: key up
    ACT_SET_WHEEL     = 1 << 14,  // wheelDelta = InputRoute::wheel
};

// Ids of the message window's buttons (window 100) in layer 3's hit map.
enum {
    BUTTON_POPUP = 1100,
    BUTTON_LOG   = 1101,
    BUTTON_SKIP  = 1102,
    BUTTON_AUTO  = 1103,
};

struct InputSituation {
    int mode;        // game mode word of gameState
    bool skip;       // skip flag
    bool autoMode;   // auto flag
};

struct InputRoute {
    int actions;     // InputAction bits
    int wheel;       // value for wheelDelta when ACT_SET_WHEEL is set
};

InputRoute RouteInput(const InputSituation& s, InputEvent ev, int arg);
