// Raises the multimedia timer's resolution for the life of the process and installs the clock
// the stopwatches read: timeGetTime while the period is set, else GetTickCount.
#pragma once

class CTimePeriod {
public:
    CTimePeriod();
    ~CTimePeriod();

    bool IsSet() const { return m_bSet != 0; }
    unsigned GetPeriod() const { return m_nPeriod; }

    // The decision of the constructor: set a period when the device's smallest one is below 10 ms.
    static bool WantPeriod(bool capsOk, unsigned minPeriod) { return capsOk && minPeriod < 10; }

private:
    int m_bSet;
    unsigned m_nPeriod;
};

// Windows tree only: built before WinMain, before any global CTimer.
extern CTimePeriod timePeriod;
