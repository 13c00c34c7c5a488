// The frame pacer of the main loop: every frame ends in Wait, which sleeps for the rest of the
// frame. Frame lengths carry a 1/65536 ms fraction, so 60 fps gives 16, 17, 16, 17, 17, ... ms.
// A late frame's lateness is carried (the next frames skip their sleep) unless it reaches 250 ms,
// after which the schedule starts again from now.
#pragma once

#include "core/Timer.h"

class CFrameTimerBase {
public:
    virtual ~CFrameTimerBase() {}
    virtual void SetFps(unsigned fps) = 0;
    virtual unsigned GetFps() = 0;
    virtual unsigned GetRealFps() = 0;
    virtual unsigned GetLateCount() = 0;
    virtual void Reset() = 0;
    virtual void Wait() = 0;
    virtual bool IsLate() = 0;
    virtual void ResetWorkTime() = 0;
    virtual uint32_t GetWorkTime() = 0;
    virtual void ResetFrameCount() = 0;
    virtual unsigned GetFrameCount() = 0;
};

class CFrameTimer : public CFrameTimerBase {
public:
    enum {
        STAMP_COUNT = 32,
        STALL_MS = 250,        // a lateness this long is dropped
        LATE_FRAMES = 3,       // late when this many frame lengths behind
    };

    CFrameTimer();
    ~CFrameTimer() override {}

    void SetFps(unsigned fps) override;
    unsigned GetFps() override { return m_nFps; }
    // Measured frames per second over the last 16 or 32 stamps; 0 before 16.
    unsigned GetRealFps() override;
    unsigned GetLateCount() override { return m_nLateLastSecond; }
    void Reset() override;
    void Wait() override;
    bool IsLate() override { return m_bLate != 0; }
    void ResetWorkTime() override { m_dwWorkTime = 0; }
    uint32_t GetWorkTime() override { return m_dwWorkTime; }
    void ResetFrameCount() override { m_nFrameCount = 0; }
    unsigned GetFrameCount() override { return m_nFrameCount; }

    // The frame length period in 1/65536 ms and the stamp index (for tests and diagnostics).
    unsigned GetPeriod() const { return m_nPeriod; }
    unsigned GetStampIndex() const { return m_nStampIndex; }

private:
    unsigned m_nFps;
    unsigned m_nPeriod;
    unsigned m_nFraction;
    uint32_t m_dwFrameBase;
    uint32_t m_dwWorkTime;
    uint32_t m_dwStamps[STAMP_COUNT];
    unsigned m_nStampIndex;
    unsigned m_nFrameCount;
    int m_bLate;
    unsigned m_nLateLastSecond;
    unsigned m_nLateRunning;
    CTimer m_clock;
};

// The game's frame pacer (set to 60 fps by the start-up). Defined beside timePeriod, after it,
// so that the timer period is in force before its clock starts.
extern CFrameTimer frameTimer;
