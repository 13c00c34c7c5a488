#include "core/TimePeriod.h"

#include <windows.h>
#include <mmsystem.h>

#include "core/FrameTimer.h"

namespace {

uint32_t mmClock() { return (uint32_t)timeGetTime(); }
uint32_t tickClock() { return (uint32_t)GetTickCount(); }
void winSleep(uint32_t ms) { Sleep(ms); }

} // namespace

CTimePeriod::CTimePeriod() : m_bSet(0), m_nPeriod(1)
{
    TIMECAPS caps;
    bool capsOk = timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR;
    if (WantPeriod(capsOk, capsOk ? caps.wPeriodMin : 0)) {
        m_nPeriod = caps.wPeriodMin;
        m_bSet = timeBeginPeriod(m_nPeriod) == TIMERR_NOERROR;
        if (!m_bSet)
            m_nPeriod = 1;
    }
    timerSetDefaults(m_bSet ? mmClock : tickClock, winSleep);
}

CTimePeriod::~CTimePeriod()
{
    if (m_bSet)
        timeEndPeriod(m_nPeriod);
}

// In this order in one unit: the period is set before the frame pacer's clock starts.
CTimePeriod timePeriod;
CFrameTimer frameTimer;
