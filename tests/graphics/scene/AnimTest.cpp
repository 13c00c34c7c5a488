// Frame animation: blinking with its random waits, stops and holds, and the lip-sync thresholds.
#include <gtest/gtest.h>

#include "graphics/FrameAnimator.h"
#include "graphics/scene/FakeClock.h"

// The fakes' static members need exactly one definition in the test program; a second file
// defining them would break the link.
uint32_t FakeClock::now = 0;
std::vector<int> ScriptedRand::values;
size_t ScriptedRand::next = 0;

namespace {

// Builds one 10 x 10 cell per duration, laid side by side: the third frame spans x = 20 to 30.
// Only the durations and the number of frames matter to these tests.
std::vector<AnimFrame> Frames(std::initializer_list<uint32_t> durations)
{
    std::vector<AnimFrame> f;
    int i = 0;
    for (uint32_t d : durations) {
        AnimFrame a = {i * 10, 0, i * 10 + 10, 10, d};
        f.push_back(a);
        ++i;
    }
    return f;
}

// Replaces the animator's random source with a fixed list for the life of the object. It has to
// exist before Start, which already draws from the list, and the destructor unhooks it so that
// later tests do not read a used-up script.
struct RandScope {
    RandScope(std::vector<int> v)
    {
        ScriptedRand::values = v;
        ScriptedRand::next = 0;
        anim_SetRandom(ScriptedRand::Next);
    }
    ~RandScope() { anim_SetRandom(nullptr); }
};

// A voice whose state the test sets directly between updates. The animator is given only its
// address, so it must be unhooked before it goes out of scope.
struct FakeVoice : CVoiceLevelSource {
    bool playing = true;
    int32_t level = 0;
    bool IsPlaying() override { return playing; }
    int32_t GetLevel() override { return level; }
};

}  // namespace

TEST(Blink, WaitThenBlinksThenANewWait)
{
    FakeClock clock;
    // blinksLeft = 1 % 2 + 1 = 2, then the wait 1234 % 5000 + 5000.
    RandScope rnd({1, 1234, 0, 2000});
    CFrameAnimator a;
    ASSERT_TRUE(a.SetFrames(Frames({100, 40, 40})));
    a.SetBlinkMode(true);
    a.Start();
    EXPECT_EQ(2, a.m_nBlinksLeft);
    EXPECT_EQ(6234u, a.m_dwBlinkWait);
    EXPECT_EQ(2u, ScriptedRand::next);   // blinksLeft before the wait

    // One millisecond short of the 6234 ms wait, so nothing may move yet.
    clock.Advance(6233);
    EXPECT_FALSE(a.UpdateFrames());
    clock.Advance(1);
    EXPECT_TRUE(a.UpdateFrames());   // the wait is over and frame 0's 100 ms long past
    EXPECT_EQ(1, a.m_nFrame);
    // Frame 1 has only just appeared; the long wait before it does not count towards its own 40
    // ms.
    EXPECT_FALSE(a.UpdateFrames());
    clock.Advance(40);
    EXPECT_TRUE(a.UpdateFrames());
    clock.Advance(40);
    EXPECT_TRUE(a.UpdateFrames());   // wraps: the first of two blinks done
    EXPECT_EQ(0, a.m_nFrame);
    EXPECT_EQ(1, a.m_nBlinksLeft);
    // The wait applies once per series, so no new one is drawn between the two blinks.
    EXPECT_EQ(0u, a.m_dwBlinkWait);
    clock.Advance(99);
    EXPECT_FALSE(a.UpdateFrames());   // rests on frame 0 for its duration between blinks
    clock.Advance(1);
    EXPECT_TRUE(a.UpdateFrames());
    clock.Advance(40);
    a.UpdateFrames();
    clock.Advance(40);
    a.UpdateFrames();                 // second blink done: a new wait and count
    EXPECT_EQ(0, a.m_nFrame);
    EXPECT_EQ(1, a.m_nBlinksLeft);    // 0 % 2 + 1
    EXPECT_EQ(7000u, a.m_dwBlinkWait);
    EXPECT_EQ(1, a.m_nPlaying);
}

TEST(Blink, StopDuringTheWaitIsImmediate)
{
    FakeClock clock;
    RandScope rnd({0, 0});
    CFrameAnimator a;
    a.SetFrames(Frames({10, 10}));
    a.SetBlinkMode(true);
    a.Start();
    // Neither the wait nor a frame's time has passed, yet the next update ends the playing.
    a.StopAt(0);
    EXPECT_FALSE(a.UpdateFrames());
    EXPECT_EQ(0, a.m_nPlaying);
    a.Start();                         // starting again cancels nothing left and restarts
    EXPECT_EQ(1, a.m_nPlaying);
    a.StopAt(1);
    a.Start();                         // a start on a playing sprite only cancels the stop
    EXPECT_EQ(0, a.m_nStopPending);
}

TEST(Loop, StopAtZeroAfterTheLastFrameAndHoldTick)
{
    FakeClock clock;
    CFrameAnimator a;
    a.SetFrames(Frames({10, 10, 10}));
    a.Start();
    clock.Advance(10);
    EXPECT_TRUE(a.UpdateFrames());
    EXPECT_EQ(1, a.m_nFrame);
    a.StopAt(0);
    a.m_nHoldTick = 1;
    clock.Advance(10);
    EXPECT_FALSE(a.UpdateFrames());   // held once
    EXPECT_EQ(0, a.m_nHoldTick);
    // The clock has not moved since the held update: the hold used up one update but did not
    // restart the frame's time, so the frame changes at once.
    EXPECT_TRUE(a.UpdateFrames());
    EXPECT_EQ(2, a.m_nFrame);
    EXPECT_EQ(1, a.m_nPlaying);
    // With a stop at 0 pending, the cycle still shows frame 2 for its full time and ends only on
    // returning to frame 0.
    clock.Advance(10);
    EXPECT_TRUE(a.UpdateFrames());
    EXPECT_EQ(0, a.m_nFrame);
    EXPECT_EQ(0, a.m_nPlaying);
    clock.Advance(100);
    EXPECT_FALSE(a.UpdateFrames());

    CFrameAnimator b;
    b.SetFrames(Frames({10, 10, 10, 10}));
    b.Start();
    b.StopAt(2);                       // a hold frame
    clock.Advance(10);
    b.UpdateFrames();
    clock.Advance(10);
    b.UpdateFrames();
    EXPECT_EQ(2, b.m_nFrame);
    EXPECT_EQ(0, b.m_nPlaying);
    // An empty frame list is refused.
    EXPECT_FALSE(CFrameAnimator().SetFrames({}));
}

TEST(LipSync, ThresholdTable)
{
    FakeClock clock;
    FakeVoice voice;
    anim_SetVoiceSource(&voice);
    struct Step {
        const char* what;
        // Unsigned like the size of the level it is compared with: 500 - 20000 in 32 bits wraps to
        // 4294947796, far above 16384, which is why a falling voice opens the mouth fully.
        uint32_t previous;
        int32_t level;
        int frameBefore, closingBefore;
        int frameAfter, closingAfter;
        // The expected return value, which is not the same as a new frame: at level 64 the closed
        // mouth stays on frame 0 and the update still returns true.
        bool changed;
    };
    // Six frames: closed 0, opening 1-2, open 3 (= 6 / 2), closing 4-5.
    const Step steps[] = {
        {"closed and quiet below 64", 0, 63, 0, 0, 0, 0, false},
        {"closed, 64 and a small rise", 0, 64, 0, 0, 0, 0, true},
        {"rise above 420 opens one step", 0, 421, 0, 0, 1, 0, true},
        {"rise of exactly 420 does not", 1, 421, 1, 0, 1, 0, true},
        {"a jump above 16384 opens fully", 0, 16385, 1, 0, 3, 1, true},
        {"reaching half starts closing", 0, 1000, 2, 0, 3, 1, true},
        {"open and below 128 turns to closing", 0, 127, 2, 0, 2, 1, false},
        {"a fall counts as a huge rise", 20000, 500, 0, 0, 3, 1, true},
        {"closing past half, 512 reopens", 0, 512, 4, 1, 4, 0, false},
        {"closing at half, 20000 holds", 0, 20000, 3, 1, 3, 1, false},
        {"closing steps on a rise", 19000, 19999, 3, 1, 4, 1, true},
        {"closing wraps to closed", 0, 500, 5, 1, 0, 0, true},
        {"closing jumps shut", 100, 19000, 2, 1, 0, 0, true},
        {"negative levels count by size", 0, -1000, 0, 0, 1, 0, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        CFrameAnimator a;
        a.SetFrames(Frames({10, 10, 10, 10, 10, 10}));
        a.SetLipSync();
        a.Start();
        // Written after Start so that each step begins from exactly this state.
        a.m_nFrame = s.frameBefore;
        a.m_nMouthClosing = s.closingBefore;
        // The previous level lives outside the animator, so without this line a step would measure
        // its rise from the level the step before left behind.
        anim_SetPreviousVoiceLevel(s.previous);
        voice.level = s.level;
        // A full frame duration, so that only the levels decide the outcome.
        clock.Advance(10);
        EXPECT_EQ(s.changed, a.UpdateLipSync());
        EXPECT_EQ(s.frameAfter, a.m_nFrame);
        EXPECT_EQ(s.closingAfter, a.m_nMouthClosing);
        // The level is remembered by its size, -1000 as 1000, even by steps that change nothing.
        EXPECT_EQ((uint32_t)(s.level < 0 ? -s.level : s.level), anim_GetPreviousVoiceLevel());
    }
    // voice is a local object; leaving it hooked would hand the next test a dangling pointer, and
    // that test also relies on the default source.
    anim_SetVoiceSource(nullptr);
}

TEST(LipSync, SilenceKeepsTheFrameAndStopRunsOn)
{
    FakeClock clock;
    CFrameAnimator a;
    a.SetFrames(Frames({10, 10, 10, 10}));
    a.SetLipSync();
    a.Start();
    a.m_nFrame = 2;
    clock.Advance(50);
    EXPECT_FALSE(a.UpdateLipSync());   // the default source: no voice
    EXPECT_EQ(2, a.m_nFrame);
    // A pending stop makes the mouth advance even in silence, 2 to 3 and then 0, at the pace of
    // the frame durations, so it always ends up closed.
    a.StopAt(0);
    EXPECT_TRUE(a.UpdateLipSync());
    EXPECT_EQ(3, a.m_nFrame);
    EXPECT_FALSE(a.UpdateLipSync());   // the frame's time has not passed
    clock.Advance(10);
    EXPECT_TRUE(a.UpdateLipSync());
    EXPECT_EQ(0, a.m_nFrame);
    EXPECT_EQ(0, a.m_nPlaying);
}
