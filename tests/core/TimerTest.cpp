#include <gtest/gtest.h>

#include <vector>

#include "core/Timer.h"

namespace {

uint32_t fakeNow;
std::vector<uint32_t> sleeps;

uint32_t fakeClock() { return fakeNow; }
void fakeSleep(uint32_t ms)
{
    sleeps.push_back(ms);
    fakeNow += ms;
}

class FakeTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeNow = 1000;
        sleeps.clear();
        timerSetClock(fakeClock);
        timerSetSleep(fakeSleep);
    }
    void TearDown() override
    {
        timerSetClock(nullptr);
        timerSetSleep(nullptr);
    }
    // One frame: work for the given milliseconds, then the pacer's wait.
    static void frame(CFrameTimer& ft, uint32_t work)
    {
        fakeNow += work;
        ft.Wait();
    }
};

} // namespace

TEST_F(FakeTime, TimerPausesNest)
{
    CTimer t;
    fakeNow += 50;
    EXPECT_EQ(50u, t.GetTime());
    t.Pause();
    t.Pause();
    fakeNow += 30;
    EXPECT_EQ(50u, t.GetTime());
    EXPECT_EQ(50u, t.GetTime());
    t.Resume();
    EXPECT_TRUE(t.IsPaused());
    fakeNow += 20;
    EXPECT_EQ(50u, t.GetTime());
    t.Resume();
    EXPECT_FALSE(t.IsPaused());
    fakeNow += 5;
    EXPECT_EQ(55u, t.GetTime());
    t.Resume();   // unmatched: ignored
    EXPECT_FALSE(t.IsPaused());
    EXPECT_EQ(55u, t.GetTime());
}

TEST_F(FakeTime, SetTimeWhilePausedAndReset)
{
    CTimer t;
    fakeNow += 40;
    t.Pause();
    t.SetTime(0);
    fakeNow += 100;
    EXPECT_EQ(0u, t.GetTime());
    t.Resume();
    fakeNow += 7;
    EXPECT_EQ(7u, t.GetTime());
    t.SetTime(500);
    EXPECT_EQ(500u, t.GetTime());
    t.Pause();
    EXPECT_EQ(fakeNow, t.Reset());
    EXPECT_FALSE(t.IsPaused());
    EXPECT_EQ(0u, t.GetTime());
}

TEST_F(FakeTime, TimerSurvivesClockWrap)
{
    fakeNow = 0xFFFFFF00u;
    CTimer t;
    fakeNow += 0x200;   // wraps past 0
    EXPECT_EQ(0x200u, t.GetTime());
    t.Pause();
    fakeNow += 0x100;
    t.Resume();
    EXPECT_EQ(0x200u, t.GetTime());
}

TEST_F(FakeTime, FrameLengthsCarryTheFraction)
{
    CFrameTimer ft;
    ft.SetFps(60);
    EXPECT_EQ(1092266u, ft.GetPeriod());
    for (int i = 0; i < 600; ++i)
        frame(ft, 0);
    ASSERT_EQ(600u, sleeps.size());
    const uint32_t first[] = {16, 17, 16, 17, 17, 16};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(first[i], sleeps[i]) << "frame " << i;
    for (size_t start = 0; start + 60 <= sleeps.size(); ++start) {
        uint32_t sum = 0;
        for (size_t i = start; i < start + 60; ++i)
            sum += sleeps[i];
        EXPECT_TRUE(sum == 999 || sum == 1000) << "from frame " << start << ": " << sum;
    }
    EXPECT_EQ(600u, ft.GetFrameCount());
    EXPECT_EQ(0u, ft.GetWorkTime());
}

TEST_F(FakeTime, WorkIsSubtractedFromTheSleep)
{
    CFrameTimer ft;
    ft.SetFps(60);
    frame(ft, 10);
    ASSERT_EQ(1u, sleeps.size());
    EXPECT_EQ(6u, sleeps[0]);
    EXPECT_EQ(10u, ft.GetWorkTime());
    // Sleep that overshoots does not shift the schedule.
    timerSetSleep([](uint32_t ms) { sleeps.push_back(ms); fakeNow += ms + 3; });
    frame(ft, 0);   // due at 16 + 17 = 33 from start; now 16
    frame(ft, 0);   // now 36 after the overshoot; due at 49
    ASSERT_EQ(3u, sleeps.size());
    EXPECT_EQ(17u, sleeps[1]);
    EXPECT_EQ(13u, sleeps[2]);
}

TEST_F(FakeTime, LateFrameCatchesUp)
{
    CFrameTimer ft;
    ft.SetFps(60);
    for (int i = 0; i < 10; ++i)
        frame(ft, 0);
    sleeps.clear();
    frame(ft, 116);   // 100 ms behind the schedule after this frame
    EXPECT_TRUE(ft.IsLate());
    EXPECT_TRUE(sleeps.empty());
    int skipped = 0;
    while (sleeps.empty() && skipped < 20) {
        frame(ft, 0);
        ++skipped;
    }
    // 100 ms are six frames: five run without sleeping, the sixth meets the schedule.
    EXPECT_EQ(6, skipped);
    EXPECT_FALSE(ft.IsLate());
}

TEST_F(FakeTime, StallIsForgotten)
{
    CFrameTimer ft;
    ft.SetFps(60);
    for (int i = 0; i < 10; ++i)
        frame(ft, 0);
    sleeps.clear();
    frame(ft, 316);   // 300 ms late: dropped
    EXPECT_FALSE(ft.IsLate());
    EXPECT_TRUE(sleeps.empty());
    frame(ft, 0);     // the schedule starts again from the stall
    ASSERT_EQ(1u, sleeps.size());
    EXPECT_GE(sleeps[0], 16u);
}

TEST_F(FakeTime, LateCountPerSecond)
{
    CFrameTimer ft;
    ft.SetFps(60);
    frame(ft, 63);    // 47 ms late: below three frame lengths (3 x 16)
    EXPECT_FALSE(ft.IsLate());
    ft.Reset();
    frame(ft, 65);    // 48 ms late (this frame is 17 ms: 3 x 17 = 51)
    EXPECT_FALSE(ft.IsLate());
    ft.Reset();
    frame(ft, 64);    // 48 ms late against a 16 ms frame
    EXPECT_TRUE(ft.IsLate());
    EXPECT_EQ(0u, ft.GetLateCount());
    while (ft.GetFrameCount() < 60)
        frame(ft, 0);
    frame(ft, 0);     // frame 61: the late frames of the last 60 move over
    EXPECT_EQ(1u, ft.GetLateCount());
}

TEST_F(FakeTime, RealFpsAndStampRing)
{
    CFrameTimer ft;
    ft.SetFps(60);
    for (int i = 0; i < 15; ++i) {
        frame(ft, 0);
        EXPECT_EQ(0u, ft.GetRealFps());
    }
    frame(ft, 0);   // 16 stamps: 15 intervals
    EXPECT_EQ(60u, ft.GetRealFps());
    while (ft.GetStampIndex() < 32)
        frame(ft, 0);
    EXPECT_EQ(60u, ft.GetRealFps());
    for (int i = 0; i < 31; ++i)
        frame(ft, 0);
    EXPECT_EQ(63u, ft.GetStampIndex());
    frame(ft, 0);
    EXPECT_EQ(32u, ft.GetStampIndex());   // 64 continues at 32
    EXPECT_EQ(60u, ft.GetRealFps());
    // Frames of 33 ms halve the rate.
    timerSetSleep([](uint32_t ms) { sleeps.push_back(ms); fakeNow += ms; });
    for (int i = 0; i < 32; ++i)
        frame(ft, 33);
    EXPECT_EQ(30u, ft.GetRealFps());
    ft.SetFps(60);
    EXPECT_EQ(0u, ft.GetRealFps());
    ft.SetFps(0);   // keeps the old period
    EXPECT_EQ(1092266u, ft.GetPeriod());
    EXPECT_EQ(0u, ft.GetFps());
}
