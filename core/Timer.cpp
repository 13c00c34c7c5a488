#include "core/Timer.h"

#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Until the timer-period object installs its clock, Windows reads GetTickCount, which counts
// from the same moment as timeGetTime, so a stopwatch started early stays roughly right.
uint32_t portableClock()
{
#ifdef _WIN32
    return (uint32_t)GetTickCount();
#else
    using namespace std::chrono;
    return (uint32_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
#endif
}

void portableSleep(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Constant-initialised, so they hold before any global object is built.
TimerClockProc defaultClock = portableClock;
TimerSleepProc defaultSleep = portableSleep;
TimerClockProc activeClock = nullptr;
TimerSleepProc activeSleep = nullptr;

} // namespace

void timerSetClock(TimerClockProc clock) { activeClock = clock; }
void timerSetSleep(TimerSleepProc sleep) { activeSleep = sleep; }

void timerSetDefaults(TimerClockProc clock, TimerSleepProc sleep)
{
    defaultClock = clock ? clock : portableClock;
    defaultSleep = sleep ? sleep : portableSleep;
}

uint32_t timerNow()
{
    return activeClock ? activeClock() : defaultClock();
}

void timerSleep(uint32_t ms)
{
    if (activeSleep)
        activeSleep(ms);
    else
        defaultSleep(ms);
}

CTimer::CTimer()
    : m_dwStart(timerNow()), m_dwPauseStart(0), m_nPauseCount(0)
{
}

uint32_t CTimer::Reset()
{
    uint32_t now = timerNow();
    m_dwStart = now;
    m_nPauseCount = 0;
    return now;
}

uint32_t CTimer::GetTime()
{
    if (m_nPauseCount > 0)
        return m_dwPauseStart - m_dwStart;
    return timerNow() - m_dwStart;
}

uint32_t CTimer::SetTime(uint32_t ms)
{
    uint32_t base = m_nPauseCount > 0 ? m_dwPauseStart : timerNow();
    m_dwStart = base - ms;
    return m_dwStart;
}

void CTimer::Pause()
{
    if (m_nPauseCount++ == 0)
        m_dwPauseStart = timerNow();
}

void CTimer::Resume()
{
    // An unmatched resume is ignored rather than driving the count negative.
    if (m_nPauseCount <= 0)
        return;
    if (--m_nPauseCount == 0)
        m_dwStart += timerNow() - m_dwPauseStart;
}
