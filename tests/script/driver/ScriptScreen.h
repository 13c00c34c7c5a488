// The pieces of the tests that run scripts over a real screen: the screen of the graphics tests
// (window, device, layers and slots) and a clock the test moves by hand.
#pragma once

#include <stdint.h>

#include "graphics/scene/SceneScreen.h"

struct FakeClock {
    static inline uint32_t now = 1000;
    static uint32_t Read() { return now; }
};
