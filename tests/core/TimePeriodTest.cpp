#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include "core/Timer.h"

TEST(TimePeriod, PeriodOnlyBelowTenMilliseconds)
{
    EXPECT_TRUE(CTimePeriod::WantPeriod(true, 1));
    EXPECT_TRUE(CTimePeriod::WantPeriod(true, 9));
    EXPECT_FALSE(CTimePeriod::WantPeriod(true, 10));
    EXPECT_FALSE(CTimePeriod::WantPeriod(false, 1));
}

TEST(TimePeriod, StopwatchesReadTheMultimediaClockOnceThePeriodIsSet)
{
    ASSERT_TRUE(timePeriod.IsSet());   // Wine offers a 1 ms period
    EXPECT_EQ(1u, timePeriod.GetPeriod());
    uint32_t before = (uint32_t)timeGetTime();
    uint32_t now = timerNow();
    uint32_t after = (uint32_t)timeGetTime();
    EXPECT_LE(now - before, after - before);
    EXPECT_EQ(60u, frameTimer.GetFps());
    // A real frame sleeps for about a frame length.
    frameTimer.SetFps(60);
    uint32_t start = timerNow();
    frameTimer.Wait();
    frameTimer.Wait();
    uint32_t took = timerNow() - start;
    EXPECT_GE(took, 25u);   // 16 + 17 ms less the clock's granularity
}
