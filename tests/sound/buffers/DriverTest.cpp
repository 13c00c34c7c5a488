// The channel buffers over the real sound driver under Wine: a sound effect from the loose
// folder, a voice from SND.ARC and a music stream from .\bgm, played, faded and stopped.
#include <gtest/gtest.h>

#include <windows.h>

#include "core/Task.h"
#include "sound/SoundBuffers.h"
#include "tests/sound/buffers/RealDriver.h"

namespace {

const double kAmplitude = 8000.0;

// Waits up to ms for done() while running frames of the task tree.
template <typename Done>
bool RunFramesUntil(Done done, DWORD ms)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        taskRoot.Update();
        Sleep(16);
    }
    return true;
}

class SoundBufferDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartRealSoundDriver({{"Data\\SND\\se1.wav", sndtest::ToneWave(300, 880.0, kAmplitude)},
                              {"bgm\\song.bgm", sndtest::ToneWave(3000, 440.0, kAmplitude)}},
                             sndtest::ToneWave(400, 660.0, kAmplitude), 100, &m_archive, &m_window);
    }
    void TearDown() override { StopRealSoundDriver(m_window); }

    CArcFile m_archive;
    HWND m_window = nullptr;
};

} // namespace

TEST_F(SoundBufferDriverTest, EffectAndVoicePlayToTheirEnd)
{
    ASSERT_EQ(1, sebuf_Load(0, "se1.wav"));
    ASSERT_EQ(1, sebuf_Play(0, 0));
    EXPECT_EQ(1, sebuf_IsPlaying(0));
    EXPECT_TRUE(RunFramesUntil([] { return sebuf_IsPlaying(0) == 0; }, 3000));

    ASSERT_EQ(1, voicebuf_Load("line1"));
    ASSERT_EQ(1, voicebuf_Play(0));
    EXPECT_EQ(1, voicebuf_IsPlaying());
    EXPECT_TRUE(RunFramesUntil([] { return voicebuf_IsPlaying() == 0; }, 3000));
    // What the frame step does once no voice plays.
    voicebuf_Stop();
    EXPECT_EQ(0, voicebuf_IsPlaying());

    // A missing effect loads nothing and does not play.
    EXPECT_EQ(0, sebuf_Load(1, "missing.wav"));
}

TEST_F(SoundBufferDriverTest, MusicFadesOutAndStops)
{
    ASSERT_EQ(1, bgmbuf_Load(0, "song"));
    ASSERT_EQ(1, bgmbuf_Play(0, 0));
    EXPECT_EQ(1, bgmbuf_IsPlaying(0));
    ASSERT_EQ(1, bgmbuf_SetFadeMode(0, 2));
    ASSERT_EQ(1, bgmbuf_FadeOut(0, 400));
    EXPECT_EQ(3041, bgmbuf_GetFadeTaskId(0));
    EXPECT_TRUE(RunFramesUntil([] { return bgmbuf_GetFadeTaskId(0) == -1; }, 3000));
    EXPECT_EQ(0, bgmbuf_IsPlaying(0));

    // Music channels 4 to 7 load but have no stream to sound on.
    ASSERT_EQ(1, bgmbuf_Load(4, "song"));
    EXPECT_EQ(0, bgmbuf_Play(4, 0));
}

TEST_F(SoundBufferDriverTest, MusicFadesInFromMuted)
{
    ASSERT_EQ(1, bgmbuf_Load(1, "song"));
    ASSERT_EQ(1, bgmbuf_Play(1, 1));
    ASSERT_EQ(1, bgmbuf_FadeIn(1, 300));
    EXPECT_TRUE(RunFramesUntil([] { return bgmbuf_GetFadeTaskId(1) == -1; }, 3000));
    EXPECT_EQ(1, bgmbuf_IsPlaying(1));
    EXPECT_EQ(1, bgmbuf_Stop(1));
    EXPECT_EQ(0, bgmbuf_IsPlaying(1));
}
