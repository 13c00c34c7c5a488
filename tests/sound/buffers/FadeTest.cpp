// Music fades and cross-fades on a hand-driven clock, and the lifetime of buffers and fades in
// the task tree.
#include "sound/buffers/BufferFixture.h"

#include "core/GameState.h"
#include "core/Settings.h"
#include "core/Task.h"
#include "sound/SoundBuffers.h"

namespace {

// VolumeBGM 127 and channel volume 127 give a full volume of 126.
const int kFull = 126;

class FadeTest : public SoundBufferTest {
protected:
    void SetUp() override
    {
        SoundBufferTest::SetUp();
        CreateAll();
        for (int ch : {0, 1, 2, 3}) {
            ASSERT_EQ(1, bgmbuf_Load(ch, "song"));
            ASSERT_EQ(1, bgmbuf_Play(ch, 0));
        }
        fakeDriver.calls.clear();
    }
    // Moves the clock on and runs one frame.
    void FrameAt(uint32_t ms)
    {
        fakeNow = 1000 + ms;
        ASSERT_TRUE(Frame());
    }
    int Volume(int ch) const { return fakeDriver.streamVolume[ch]; }
};

} // namespace

TEST_F(FadeTest, FadeInRisesOnTheClockAndEndsAtFullVolume)
{
    ASSERT_EQ(1, bgmbuf_SetFadeMode(0, 1));
    ASSERT_EQ(1, bgmbuf_Play(0, 1));
    ASSERT_EQ(1, bgmbuf_FadeIn(0, 2000));
    EXPECT_EQ(3041, bgmbuf_GetFadeTaskId(0));
    struct Step {
        uint32_t at;
        int volume;
    };
    const Step steps[] = {{0, 0}, {500, 31}, {1000, 63}, {1999, 125}};
    for (const Step& s : steps) {
        FrameAt(s.at);
        EXPECT_EQ(s.volume, Volume(0)) << s.at;
        EXPECT_EQ(3041, bgmbuf_GetFadeTaskId(0));
    }
    FrameAt(2000);
    EXPECT_EQ(kFull, Volume(0));
    EXPECT_EQ(-1, bgmbuf_GetFadeTaskId(0));
    EXPECT_EQ(0, bgmbuf_GetFadeMode(0));      // the fade-in's end clears the mode
    EXPECT_EQ(1, bgmbuf_IsPlaying(0));
}

TEST_F(FadeTest, FadeOutFallsThenStopsTheStream)
{
    ASSERT_EQ(1, bgmbuf_SetFadeMode(1, 2));
    ASSERT_EQ(1, bgmbuf_FadeOut(1, 1000));
    FrameAt(0);
    EXPECT_EQ(kFull, Volume(1));
    FrameAt(250);
    EXPECT_EQ(kFull - 31, Volume(1));
    EXPECT_TRUE(fakeDriver.Matching("StreamStop").empty());
    FrameAt(1000);
    EXPECT_EQ(0, Volume(1));
    EXPECT_TRUE(fakeDriver.Has("StreamStop 1"));
    EXPECT_FALSE(bgmBuffers[1]->IsMarkedPlaying());
    EXPECT_EQ(-1, bgmbuf_GetFadeTaskId(1));
    EXPECT_EQ(2, bgmbuf_GetFadeMode(1));      // left as the caller set it
}

TEST_F(FadeTest, ZeroTimeSkipAndSilentChannelsEndOnTheFirstFrame)
{
    ASSERT_EQ(1, bgmbuf_Play(0, 1));
    ASSERT_EQ(1, bgmbuf_FadeIn(0, 0));
    FrameAt(0);
    EXPECT_EQ(kFull, Volume(0));
    EXPECT_EQ(-1, bgmbuf_GetFadeTaskId(0));

    gameState.skip = 1;
    ASSERT_EQ(1, bgmbuf_Play(1, 1));
    ASSERT_EQ(1, bgmbuf_FadeIn(1, 5000));
    FrameAt(1);
    EXPECT_EQ(kFull, Volume(1));
    EXPECT_EQ(-1, bgmbuf_GetFadeTaskId(1));
    gameState.skip = 0;

    // A stream that has ended by itself fades out at once.
    fakeDriver.streamState[2] = 3;
    ASSERT_EQ(1, bgmbuf_FadeOut(2, 5000));
    FrameAt(2);
    EXPECT_EQ(0, Volume(2));
    EXPECT_EQ(-1, bgmbuf_GetFadeTaskId(2));
}

TEST_F(FadeTest, VolumeChangeDuringFadeOutStopsTheMusicThenStoresTheVolume)
{
    ASSERT_EQ(1, bgmbuf_FadeOut(0, 2000));
    FrameAt(1000);
    fakeDriver.calls.clear();
    ASSERT_EQ(1, bgmbuf_SetVolume(0, 64));
    EXPECT_EQ(std::vector<std::string>({"StreamSetVolume 0 0", "StreamStop 0", "StreamSetVolume 0 63"}),
              fakeDriver.calls);
    EXPECT_EQ(-1, bgmbuf_GetFadeTaskId(0));
    EXPECT_EQ(64, bgmbuf_GetVolume(0));
    EXPECT_EQ(0, bgmbuf_IsPlaying(0));
}

TEST_F(FadeTest, FadeInReplacesARunningFadeOut)
{
    ASSERT_EQ(1, bgmbuf_FadeOut(0, 2000));
    FrameAt(500);
    fakeDriver.calls.clear();
    ASSERT_EQ(1, bgmbuf_FadeIn(0, 1000));
    // The cancelled fade-out ended as a finished one: silent and stopped.
    EXPECT_EQ(std::vector<std::string>({"StreamSetVolume 0 0", "StreamStop 0"}), fakeDriver.calls);
    EXPECT_EQ(3041, bgmbuf_GetFadeTaskId(0));
    EXPECT_EQ(1, taskRoot.FindChild(3040)->GetChildCount());
    FrameAt(1000);   // the new fade's clock started at 500
    EXPECT_EQ(kFull / 2, Volume(0));
    FrameAt(1500);
    EXPECT_EQ(kFull, Volume(0));
    EXPECT_EQ(-1, bgmbuf_GetFadeTaskId(0));
}

TEST_F(FadeTest, ANewFadeRestartsTheSharedClock)
{
    ASSERT_EQ(1, bgmbuf_Play(0, 1));
    ASSERT_EQ(1, bgmbuf_FadeIn(0, 2000));
    FrameAt(500);
    EXPECT_EQ(31, Volume(0));
    ASSERT_EQ(1, bgmbuf_Play(1, 1));
    ASSERT_EQ(1, bgmbuf_FadeIn(1, 2000));
    FrameAt(500);
    EXPECT_EQ(0, Volume(0));        // channel 0's curve starts again
    EXPECT_EQ(0, Volume(1));
    FrameAt(1500);
    EXPECT_EQ(63, Volume(0));
    EXPECT_EQ(63, Volume(1));
    FrameAt(2499);
    EXPECT_EQ(3041, bgmbuf_GetFadeTaskId(0));
    FrameAt(2500);
    EXPECT_EQ(-1, bgmbuf_GetFadeTaskId(0));
    EXPECT_EQ(-1, bgmbuf_GetFadeTaskId(1));
    EXPECT_EQ(kFull, Volume(0));
    EXPECT_EQ(kFull, Volume(1));
}

TEST_F(FadeTest, CrossFadeStartedInOneFrameSharesTheClock)
{
    // The script's cross-fade: the incoming channel muted and faded in, the outgoing faded out.
    ASSERT_EQ(1, bgmbuf_Play(1, 1));
    ASSERT_EQ(1, bgmbuf_FadeIn(1, 1000));
    ASSERT_EQ(1, bgmbuf_FadeOut(0, 1000));
    for (uint32_t at = 0; at <= 1000; at += 100) {
        FrameAt(at);
        EXPECT_EQ(kFull, Volume(0) + Volume(1)) << at;   // the two curves mirror each other
    }
    EXPECT_EQ(0, Volume(0));
    EXPECT_EQ(kFull, Volume(1));
    EXPECT_EQ(0, bgmbuf_IsPlaying(0));
    EXPECT_EQ(1, bgmbuf_IsPlaying(1));
    EXPECT_EQ(17, taskRoot.GetChildCount());
}

TEST_F(FadeTest, FadesEndingInOneWalkLeaveTheOthersRunning)
{
    // Channels 0 and 1 end in the same frame; channel 3 behind them must still be updated.
    ASSERT_EQ(1, bgmbuf_FadeOut(0, 100));
    ASSERT_EQ(1, bgmbuf_FadeIn(1, 100));
    ASSERT_EQ(1, bgmbuf_FadeOut(3, 1000));
    FrameAt(100);
    EXPECT_EQ(-1, bgmbuf_GetFadeTaskId(0));
    EXPECT_EQ(-1, bgmbuf_GetFadeTaskId(1));
    EXPECT_EQ(3047, bgmbuf_GetFadeTaskId(3));
    EXPECT_EQ(kFull - 12, Volume(3));
    FrameAt(1000);
    EXPECT_EQ(0, Volume(3));
    EXPECT_EQ(-1, bgmbuf_GetFadeTaskId(3));
}

TEST_F(FadeTest, BuffersLeaveTheirSlotsHoweverTheyAreDeleted)
{
    // Deleted directly while a fade runs: the fade ends first, the slot empties.
    ASSERT_EQ(1, bgmbuf_FadeOut(0, 1000));
    delete bgmBuffers[0];
    EXPECT_EQ(nullptr, bgmBuffers[0]);
    EXPECT_TRUE(fakeDriver.Has("StreamStop 0"));
    EXPECT_EQ(nullptr, taskRoot.FindChild(3040));
    EXPECT_EQ(0, bgmbuf_Play(0, 0));

    // Killed: the tree deletes it in its next update, and the slot does not keep it.
    ASSERT_EQ(1, bgmbuf_FadeIn(2, 1000));
    bgmBuffers[2]->Kill();
    seBuffers[5]->Kill();
    voiceBuffer->Kill();
    FrameAt(10);
    EXPECT_EQ(nullptr, bgmBuffers[2]);
    EXPECT_EQ(nullptr, seBuffers[5]);
    EXPECT_EQ(nullptr, voiceBuffer);
    EXPECT_EQ(13, taskRoot.GetChildCount());
    EXPECT_EQ(0, voicebuf_IsPlaying());

    // The next creation fills the emptied slots only.
    EXPECT_EQ(1, bgmbuf_Create(".\\bgm"));
    EXPECT_EQ(1, sebuf_Create(&m_archive));
    EXPECT_EQ(1, voicebuf_Create(&m_archive));
    EXPECT_EQ(17, taskRoot.GetChildCount());
    EXPECT_EQ(bgmBuffers[2], taskRoot.FindChild(3044));
}

TEST_F(FadeTest, AParentTakesItsBuffersAndTheirFadesWithIt)
{
    {
        CTask parent(1);
        CSoundBGMBuffer* buffer = new CSoundBGMBuffer(&parent, ".\\bgm", 50, 3);
        ASSERT_EQ(1, parent.GetChildCount());
        ASSERT_TRUE(buffer->FadeIn(1000));
        ASSERT_EQ(1, buffer->GetChildCount());
        ASSERT_TRUE(parent.Update());
        fakeDriver.calls.clear();
    }
    // The fade ended (full volume) before the stream was stopped.
    EXPECT_EQ(std::vector<std::string>({"StreamSetVolume 3 126", "StreamStop 3"}), fakeDriver.calls);
}

TEST_F(FadeTest, CleanupDuringFadesEndsThemFirst)
{
    ASSERT_EQ(1, bgmbuf_FadeIn(0, 1000));
    ASSERT_EQ(1, bgmbuf_FadeOut(1, 1000));
    FrameAt(500);
    bgmbuf_Cleanup();
    EXPECT_EQ(9, taskRoot.GetChildCount());   // voice and effects remain
    EXPECT_TRUE(Frame());
}
