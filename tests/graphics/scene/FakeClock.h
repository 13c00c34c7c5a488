// A hand-driven millisecond clock and a replayable random sequence for the timing tests.
#pragma once

#include <stdint.h>

#include <vector>

#include "core/Timer.h"

struct FakeClock {
    static uint32_t now;
    static uint32_t Read() { return now; }
    FakeClock(uint32_t start = 1000) { now = start; timerSetClock(Read); }
    ~FakeClock() { timerSetClock(nullptr); }
    void Advance(uint32_t ms) { now += ms; }
};

// rand() replacement handing out a fixed script of values, then zeros; counts the calls.
struct ScriptedRand {
    static std::vector<int> values;
    static size_t next;
    static int Next() { return next < values.size() ? values[next++] : (++next, 0); }
};
