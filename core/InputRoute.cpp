/*
 * Turns one input event, together with the mode and the skip and auto flags, into action bits; it
 * keeps no state and carries nothing out. RouteInput picks a handler by event. The handlers share
 * EndSkipOrAuto and PlainClick, so Enter, Page Down and a wheel turn towards the user end skip or
 * auto in modes 0 and 1 just as a mouse click does.
 */
#include "core/InputRoute.h"

namespace {

// Virtual keys, as WM_KEYDOWN delivers them.
enum {
    KEY_RETURN  = 0x0D,
    KEY_CONTROL = 0x11,
    KEY_ESCAPE  = 0x1B,
    KEY_SPACE   = 0x20,
    KEY_PRIOR   = 0x21,
    KEY_NEXT    = 0x22,
};

enum { MODE_NONE = 0, MODE_MESSAGE = 1, MODE_HIDDEN = 2, MODE_CHOICE = 3,
       MODE_SAVE = 5, MODE_LOAD = 6, MODE_LOG = 8, MODE_MOVIE = 9 };

bool In01(int mode) { return mode == MODE_NONE || mode == MODE_MESSAGE; }
bool In13(int mode) { return mode == MODE_MESSAGE || mode == MODE_CHOICE; }

// An input first ends a running skip, or else auto, mode; it is then used up (0 otherwise).
int EndSkipOrAuto(const InputSituation& s)
{
    // With both flags on, one input gives ACT_SKIP_OFF alone; auto is left for the next input.
    if (s.skip)
        return ACT_SKIP_OFF;
    if (s.autoMode)
        return ACT_AUTO_OFF;
    return 0;
}

// A left click from its step 3 on: what Enter, Page Down and the wheel also give.
int PlainClick(const InputSituation& s)
{
    if (In01(s.mode))
        if (int used = EndSkipOrAuto(s))
            return used;
    return ACT_CLICK;
}

// real is false for Enter, which must not press a button that happens to lie under the mouse.
int LeftButton(const InputSituation& s, bool real, int hit)
{
    if (s.mode == MODE_MOVIE)
        return ACT_STOP_MOVIE;
    // The range test relies on the four button ids being consecutive. In choice mode a button
    // still ends skip or auto, while a click elsewhere does not: mode 3 with skip on gives
    // ACT_SKIP_OFF for hit 1102, but ACT_CLICK for hit 0.
    if (real && (In01(s.mode) || s.mode == MODE_CHOICE) && hit >= BUTTON_POPUP && hit <= BUTTON_AUTO) {
        if (int used = EndSkipOrAuto(s))
            return used;
        switch (hit) {
        // In mode 0 this button and the log button use the click up without effect, so it does not
        // reach the input manager as ACT_CLICK.
        case BUTTON_POPUP: return s.mode != MODE_NONE ? ACT_POPUP_BUTTON : ACT_NONE;
        case BUTTON_LOG:   return s.mode != MODE_NONE ? ACT_MESSAGE_LOG : ACT_NONE;
        case BUTTON_SKIP:  return ACT_SKIP_ON;
        default:           return ACT_AUTO_ON;
        }
    }
    return PlainClick(s);
}

int RightButton(const InputSituation& s)
{
    if (In01(s.mode))
        if (int used = EndSkipOrAuto(s))
            return used;
    return In13(s.mode) ? ACT_POPUP : ACT_RCLICK;
}

InputRoute Wheel(const InputSituation& s, int delta)
{
    InputRoute r = { ACT_NONE, 0 };
    if (s.mode >= MODE_NONE && s.mode <= MODE_CHOICE) {
        if (delta > 0) {
            if (In01(s.mode))
                if ((r.actions = EndSkipOrAuto(s)) != 0)
                    return r;
            if (In13(s.mode))
                r.actions = ACT_MESSAGE_LOG;
        } else if (delta < 0 && s.mode != MODE_CHOICE) {
            // Choice mode is kept out above, so turning the wheel down there cannot act as a
            // click.
            r.actions = PlainClick(s);
        }
    } else if ((s.mode == MODE_SAVE || s.mode == MODE_LOAD || s.mode == MODE_LOG) && delta != 0) {
        // These windows get the delta unchanged, whereas Page Up and Page Down send 1 and -1.
        r.actions = ACT_SET_WHEEL;
        r.wheel = delta;
    }
    return r;
}

InputRoute KeyDown(const InputSituation& s, int key)
{
    InputRoute r = { ACT_NONE, 0 };
    switch (key) {
    case KEY_RETURN:
        r.actions = LeftButton(s, false, 0);
        break;
    case KEY_CONTROL:
        // Two bits may be set here: starting skip also ends auto, in whatever mode.
        r.actions = (s.autoMode ? ACT_AUTO_OFF : 0) | ACT_SKIP_ON;
        break;
    case KEY_ESCAPE:
        r.actions = s.mode == MODE_MOVIE ? ACT_STOP_MOVIE : ACT_QUIT_QUESTION;
        break;
    case KEY_SPACE:
        // A zero from EndSkipOrAuto means nothing was running, and the key goes on to its own
        // meaning below.
        if (In01(s.mode) && (r.actions = EndSkipOrAuto(s)) != 0)
            break;
        r.actions = In13(s.mode) ? ACT_HIDE_WINDOW : ACT_KEY;
        break;
    case KEY_PRIOR:
        if (In01(s.mode) && (r.actions = EndSkipOrAuto(s)) != 0)
            break;
        r.actions = (In13(s.mode) ? ACT_MESSAGE_LOG : 0) | ACT_SET_WHEEL;
        r.wheel = 1;
        break;
    case KEY_NEXT:
        r.actions = (s.mode <= MODE_HIDDEN && s.mode >= MODE_NONE ? PlainClick(s) : 0) | ACT_SET_WHEEL;
        r.wheel = -1;
        break;
    default:
        r.actions = ACT_KEY;
        break;
    }
    return r;
}

} // namespace

InputRoute RouteInput(const InputSituation& s, InputEvent ev, int arg)
{
    InputRoute r = { ACT_NONE, 0 };
    switch (ev) {
    case INPUT_LBUTTON:
        r.actions = LeftButton(s, true, arg);
        break;
    case INPUT_RBUTTON:
        r.actions = RightButton(s);
        break;
    case INPUT_WHEEL:
        r = Wheel(s, arg);
        break;
    case INPUT_KEYDOWN:
        r = KeyDown(s, arg);
        break;
    case INPUT_KEYUP:
        // Releasing Control ends skip however it was started, by the button too, and is not passed
        // on as ACT_KEYUP.
        if (arg == KEY_CONTROL)
            r.actions = s.skip ? ACT_SKIP_OFF : ACT_NONE;
        else
            r.actions = ACT_KEYUP;
        break;
    }
    return r;
}
