// Input routing by game mode: one table of (mode, skip, auto, input) -> actions.
#include <gtest/gtest.h>

#include "core/InputRoute.h"

namespace {

// Windows virtual-key codes, written out because this file includes no windows.h. K_PRIOR and
// K_NEXT are Page Up and Page Down.
enum { K_RETURN = 0x0D, K_CONTROL = 0x11, K_ESCAPE = 0x1B, K_SPACE = 0x20, K_PRIOR = 0x21,
       K_NEXT = 0x22, K_A = 0x41 };

// One row of the table: the first three fields make up the situation, the next two the input, and
// the last two the result RouteInput must give for them.
struct Case {
    int mode;
    bool skip;
    bool autoMode;
    InputEvent ev;
    // The meaning depends on ev: for a left click it is the button that was hit, or 0 for none;
    // for the wheel, the signed distance turned; for key events, the key code. Right clicks pass
    // 0.
    int arg;
    // A set of ACT_ bits compared as a whole, so a surplus action fails the row just as a missing
    // one does.
    int actions;
    // Counts only where actions contains ACT_SET_WHEEL; elsewhere the 0 is a filler. Wheel rows
    // expect the distance passed through as it came (-240 stays -240), while Page Up and Page Down
    // expect 1 and -1.
    int wheel;
};

// The rows do not depend on each other, so they can be added or moved freely. The pairs that
// differ in one flag are the ones to watch: in mode 1 Page Down gives ACT_CLICK | ACT_SET_WHEEL,
// and with skip on the click is replaced by ACT_SKIP_OFF but the wheel step stays. Page Up in auto
// mode, by contrast, loses its wheel step along with the log.
const Case kCases[] = {
    // Left click: movie, skip/auto end in modes 0 and 1, then a click for the tasks.
    { 9, false, false, INPUT_LBUTTON, 0, ACT_STOP_MOVIE, 0 },
    { 1, true, true, INPUT_LBUTTON, 0, ACT_SKIP_OFF, 0 },      // skip ends first; the click is used up
    { 1, false, true, INPUT_LBUTTON, 0, ACT_AUTO_OFF, 0 },
    { 1, false, false, INPUT_LBUTTON, 0, ACT_CLICK, 0 },
    { 0, true, false, INPUT_LBUTTON, 0, ACT_SKIP_OFF, 0 },
    { 3, true, false, INPUT_LBUTTON, 0, ACT_CLICK, 0 },        // choice mode: skip stays
    { 5, false, false, INPUT_LBUTTON, 0, ACT_CLICK, 0 },
    // The message window's buttons.
    { 1, false, false, INPUT_LBUTTON, BUTTON_POPUP, ACT_POPUP_BUTTON, 0 },
    { 0, false, false, INPUT_LBUTTON, BUTTON_POPUP, ACT_NONE, 0 },
    { 1, false, false, INPUT_LBUTTON, BUTTON_LOG, ACT_MESSAGE_LOG, 0 },
    { 0, false, false, INPUT_LBUTTON, BUTTON_LOG, ACT_NONE, 0 },
    { 1, false, false, INPUT_LBUTTON, BUTTON_SKIP, ACT_SKIP_ON, 0 },
    { 1, false, true, INPUT_LBUTTON, BUTTON_SKIP, ACT_AUTO_OFF, 0 },  // only ends auto mode
    { 3, false, false, INPUT_LBUTTON, BUTTON_AUTO, ACT_AUTO_ON, 0 },
    { 3, true, false, INPUT_LBUTTON, BUTTON_AUTO, ACT_SKIP_OFF, 0 },
    { 5, false, false, INPUT_LBUTTON, BUTTON_SKIP, ACT_CLICK, 0 },    // buttons only in 0, 1, 3
    { 2, false, false, INPUT_LBUTTON, BUTTON_POPUP, ACT_CLICK, 0 },
    // Right click.
    { 1, false, false, INPUT_RBUTTON, 0, ACT_POPUP, 0 },
    { 3, false, false, INPUT_RBUTTON, 0, ACT_POPUP, 0 },
    { 1, true, false, INPUT_RBUTTON, 0, ACT_SKIP_OFF, 0 },
    { 0, false, true, INPUT_RBUTTON, 0, ACT_AUTO_OFF, 0 },
    { 0, false, false, INPUT_RBUTTON, 0, ACT_RCLICK, 0 },
    { 3, true, false, INPUT_RBUTTON, 0, ACT_POPUP, 0 },
    { 6, false, false, INPUT_RBUTTON, 0, ACT_RCLICK, 0 },
    // Wheel away from the player opens the log; towards the player clicks.
    { 1, false, false, INPUT_WHEEL, 120, ACT_MESSAGE_LOG, 0 },
    { 1, true, false, INPUT_WHEEL, 120, ACT_SKIP_OFF, 0 },
    { 3, false, false, INPUT_WHEEL, 120, ACT_MESSAGE_LOG, 0 },
    { 0, false, false, INPUT_WHEEL, 120, ACT_NONE, 0 },
    { 2, false, false, INPUT_WHEEL, 120, ACT_NONE, 0 },
    { 1, false, false, INPUT_WHEEL, -120, ACT_CLICK, 0 },
    { 2, false, false, INPUT_WHEEL, -120, ACT_CLICK, 0 },
    { 2, true, false, INPUT_WHEEL, -120, ACT_CLICK, 0 },       // hidden window: skip stays
    { 1, false, true, INPUT_WHEEL, -120, ACT_AUTO_OFF, 0 },
    { 3, false, false, INPUT_WHEEL, -120, ACT_NONE, 0 },
    { 5, false, false, INPUT_WHEEL, -240, ACT_SET_WHEEL, -240 },
    { 6, false, false, INPUT_WHEEL, 120, ACT_SET_WHEEL, 120 },
    { 8, false, false, INPUT_WHEEL, 360, ACT_SET_WHEEL, 360 },
    { 8, false, false, INPUT_WHEEL, 0, ACT_NONE, 0 },
    { 7, false, false, INPUT_WHEEL, 120, ACT_NONE, 0 },
    { 9, false, false, INPUT_WHEEL, -120, ACT_NONE, 0 },
    // Keys.
    { 1, false, false, INPUT_KEYDOWN, K_RETURN, ACT_CLICK, 0 },
    { 1, true, false, INPUT_KEYDOWN, K_RETURN, ACT_SKIP_OFF, 0 },
    { 9, false, false, INPUT_KEYDOWN, K_RETURN, ACT_STOP_MOVIE, 0 },
    { 5, false, false, INPUT_KEYDOWN, K_CONTROL, ACT_SKIP_ON, 0 },     // in every mode
    { 1, false, true, INPUT_KEYDOWN, K_CONTROL, ACT_AUTO_OFF | ACT_SKIP_ON, 0 },
    { 1, false, false, INPUT_KEYDOWN, K_ESCAPE, ACT_QUIT_QUESTION, 0 },
    { 9, false, false, INPUT_KEYDOWN, K_ESCAPE, ACT_STOP_MOVIE, 0 },
    { 1, false, false, INPUT_KEYDOWN, K_SPACE, ACT_HIDE_WINDOW, 0 },
    { 3, false, false, INPUT_KEYDOWN, K_SPACE, ACT_HIDE_WINDOW, 0 },
    { 1, true, false, INPUT_KEYDOWN, K_SPACE, ACT_SKIP_OFF, 0 },
    { 0, false, false, INPUT_KEYDOWN, K_SPACE, ACT_KEY, 0 },
    { 2, false, false, INPUT_KEYDOWN, K_SPACE, ACT_KEY, 0 },
    { 1, false, false, INPUT_KEYDOWN, K_PRIOR, ACT_MESSAGE_LOG | ACT_SET_WHEEL, 1 },
    { 1, false, true, INPUT_KEYDOWN, K_PRIOR, ACT_AUTO_OFF, 0 },       // used up: nothing more
    { 0, false, false, INPUT_KEYDOWN, K_PRIOR, ACT_SET_WHEEL, 1 },
    { 8, false, false, INPUT_KEYDOWN, K_PRIOR, ACT_SET_WHEEL, 1 },
    { 1, false, false, INPUT_KEYDOWN, K_NEXT, ACT_CLICK | ACT_SET_WHEEL, -1 },
    { 1, true, false, INPUT_KEYDOWN, K_NEXT, ACT_SKIP_OFF | ACT_SET_WHEEL, -1 },
    { 2, false, false, INPUT_KEYDOWN, K_NEXT, ACT_CLICK | ACT_SET_WHEEL, -1 },
    { 8, false, false, INPUT_KEYDOWN, K_NEXT, ACT_SET_WHEEL, -1 },     // the log scrolls, no click
    { 1, false, false, INPUT_KEYDOWN, K_A, ACT_KEY, 0 },
    { 9, false, false, INPUT_KEYDOWN, K_A, ACT_KEY, 0 },
    { 1, true, false, INPUT_KEYUP, K_CONTROL, ACT_SKIP_OFF, 0 },
    { 1, false, false, INPUT_KEYUP, K_CONTROL, ACT_NONE, 0 },
    { 1, true, false, INPUT_KEYUP, K_A, ACT_KEYUP, 0 },
};

} // namespace

// Non-fatal EXPECT checks let the loop go on after a bad row, so one run lists all the
// combinations that a routing change has broken.
TEST(InputRoute, ByModeTable)
{
    for (const Case& c : kCases) {
        // Filled by position: mode, skip, auto. Swapping the two flags would still compile, and
        // the rows with just one of them set would show it.
        InputSituation s = { c.mode, c.skip, c.autoMode };
        InputRoute r = RouteInput(s, c.ev, c.arg);
        // The table has no row names, so the message prints the whole input; together these five
        // values identify the row.
        EXPECT_EQ(c.actions, r.actions) << "mode " << c.mode << " skip " << c.skip << " auto "
                                        << c.autoMode << " event " << c.ev << " arg " << c.arg;
        // A bit test and not an equality, because the wheel step often comes with another action,
        // as in ACT_MESSAGE_LOG | ACT_SET_WHEEL.
        if (c.actions & ACT_SET_WHEEL) {
            EXPECT_EQ(c.wheel, r.wheel) << "mode " << c.mode << " event " << c.ev;
        }
    }
}
