// Millisecond clocks: the pausable stopwatch CTimer, and (through the headers included at the end)
// the frame pacer CFrameTimer with its global frameTimer and the timer-period object timePeriod.
//
// All times are 32-bit unsigned milliseconds; differences survive the clock's wrap-around.
// The clock and the sleep are replaceable so that tests can drive time by hand.
#pragma once

#include <stdint.h>

typedef uint32_t (*TimerClockProc)();
typedef void (*TimerSleepProc)(uint32_t ms);

// The clock every CTimer reads and the sleep the frame pacer uses. Null restores the default
// (the platform clock: timeGetTime while a timer period is set, else GetTickCount).
void timerSetClock(TimerClockProc clock);
void timerSetSleep(TimerSleepProc sleep);
// Installs the platform's clock and sleep as the defaults (the timer-period object does it).
void timerSetDefaults(TimerClockProc clock, TimerSleepProc sleep);
uint32_t timerNow();
void timerSleep(uint32_t ms);

class CTimerBase {
public:
    virtual ~CTimerBase() {}
    virtual uint32_t Reset() = 0;
    virtual uint32_t GetTime() = 0;
    virtual uint32_t SetTime(uint32_t ms) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool IsPaused() = 0;
};

class CTimer : public CTimerBase {
public:
    CTimer();
    ~CTimer() override {}

    // Elapsed time 0, running; returns now.
    uint32_t Reset() override;
    // Elapsed milliseconds; frozen while paused.
    uint32_t GetTime() override;
    // Makes the elapsed time ms; returns the new start.
    uint32_t SetTime(uint32_t ms) override;
    // Pauses nest: each Resume answers one earlier Pause.
    void Pause() override;
    void Resume() override;
    bool IsPaused() override { return m_nPauseCount != 0; }

private:
    uint32_t m_dwStart;
    uint32_t m_dwPauseStart;
    int m_nPauseCount;
};

#include "core/FrameTimer.h"
#include "core/TimePeriod.h"
