/*
 * Paces frames against a fixed schedule instead of the moment each sleep ended. Wait advances
 * m_dwFrameBase by one frame length, so an overlong sleep shortens the next one, and stores the
 * time stamps that GetRealFps measures.
 */
#include "core/FrameTimer.h"

#include <string.h>

namespace {
const unsigned kMsFixed = 65536000;   // one second in 1/65536 ms
const unsigned kDefaultFps = 60;
}

CFrameTimer::CFrameTimer()
    : m_nFps(kDefaultFps), m_nPeriod(kMsFixed / kDefaultFps), m_nFraction(0), m_dwFrameBase(0),
      m_dwWorkTime(0), m_nStampIndex(0), m_nFrameCount(0), m_bLate(0), m_nLateLastSecond(0),
      m_nLateRunning(0)
{
    memset(m_dwStamps, 0, sizeof(m_dwStamps));
    Reset();
}

void CFrameTimer::SetFps(unsigned fps)
{
    Reset();
    ResetWorkTime();
    m_nFrameCount = 0;
    m_nStampIndex = 0;
    m_nFps = fps;
    if (fps != 0) {
        m_nFraction = 0;
        // 60 fps gives 1092266, about 16.67 ms.
        m_nPeriod = kMsFixed / fps;
    }
}

void CFrameTimer::Reset()
{
    m_dwFrameBase = m_clock.GetTime();
    m_bLate = 0;
    m_nLateLastSecond = 0;
    m_nLateRunning = 0;
}

unsigned CFrameTimer::GetRealFps()
{
    if (m_nStampIndex < 16)
        return 0;
    unsigned newest = (m_nStampIndex - 1) % STAMP_COUNT;
    uint32_t span;
    unsigned frames;
    if (m_nStampIndex < STAMP_COUNT) {
        // Sixteen stamps span 15 frames: with m_nStampIndex at 20 the newest is slot 19 and the
        // oldest used is slot 4.
        span = m_dwStamps[newest] - m_dwStamps[(newest + STAMP_COUNT - 15) % STAMP_COUNT];
        frames = 15;
    } else {
        // In a full ring the next slot to be overwritten holds the oldest stamp.
        span = m_dwStamps[newest] - m_dwStamps[m_nStampIndex % STAMP_COUNT];
        frames = 31;
    }
    if (span == 0)
        return 0;
    return (frames * 1000 + span / 2) / span;
}

void CFrameTimer::Wait()
{
    uint32_t now = m_clock.GetTime();
    if (m_nFps != 0 && m_nFrameCount % m_nFps == 0) {
        m_nLateLastSecond = m_nLateRunning;
        m_nLateRunning = 0;
    }
    m_dwStamps[m_nStampIndex % STAMP_COUNT] = now;
    // Going from 64 back to 32 keeps the slot at 0 and still marks the ring as full.
    if (++m_nStampIndex == 2 * STAMP_COUNT)
        m_nStampIndex = STAMP_COUNT;
    ++m_nFrameCount;

    // The remainder carries over: 1092266 gives 16 ms and leaves 43690, and the next sum, 1135956,
    // gives 17.
    m_nFraction = (m_nFraction % 65536) + m_nPeriod;
    uint32_t frameLength = m_nFraction / 65536;
    uint32_t elapsed = now - m_dwFrameBase;

    if (elapsed < frameLength) {
        m_dwWorkTime += elapsed;
        m_bLate = 0;
        timerSleep(frameLength - elapsed);
        m_dwFrameBase += frameLength;   // due one frame after this one, whatever Sleep took
        return;
    }
    uint32_t lateness = elapsed - frameLength;
    if (lateness >= (uint32_t)STALL_MS)
        lateness = 0;
    m_bLate = lateness >= LATE_FRAMES * frameLength;
    if (m_bLate)
        ++m_nLateRunning;
    // This is the old base plus one frame length, or now if a stall was dropped.
    m_dwFrameBase = now - lateness;
}
