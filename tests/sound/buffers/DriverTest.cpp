// The channel buffers over the real sound driver under Wine: a sound effect from the loose
// folder, a voice from SND.ARC and a music stream from .\bgm, played, faded and stopped.
#include <gtest/gtest.h>

#include <windows.h>

#include <math.h>
#include <stdint.h>
#include <string>
#include <vector>

#include "core/ArcFile.h"
#include "core/ArcWriter.h"
#include "core/Settings.h"
#include "core/Task.h"
#include "sound/SoundBuffers.h"
#include "sound/SoundDriver.h"

namespace {

enum { kRate = 44100, kChannels = 2, kBits = 16 };
const double kTwoPi = 6.283185307179586;

void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back((uint8_t)(value >> (8 * i)));
}

// A RIFF WAVE file of PCM at the driver's own format: a tone of ms milliseconds.
std::vector<uint8_t> ToneWave(int ms, double hz)
{
    const uint32_t frames = (uint32_t)((uint64_t)kRate * ms / 1000);
    const uint32_t dataSize = frames * kChannels * kBits / 8;
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutLE(out, 36 + dataSize, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);                                   // PCM
    PutLE(out, kChannels, 2);
    PutLE(out, kRate, 4);
    PutLE(out, kRate * kChannels * kBits / 8, 4);
    PutLE(out, kChannels * kBits / 8, 2);
    PutLE(out, kBits, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLE(out, dataSize, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        int16_t sample = (int16_t)(8000.0 * sin(kTwoPi * hz * i / kRate));
        for (int c = 0; c < kChannels; ++c)
            PutLE(out, (uint16_t)sample, 2);
    }
    return out;
}

bool WriteFile(const char* path, const std::vector<uint8_t>& bytes)
{
    FILE* fp = fopen(path, "wb");
    if (!fp)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    return fclose(fp) == 0 && ok;
}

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
        CreateDirectoryA("Data", nullptr);
        CreateDirectoryA("Data\\SND", nullptr);
        CreateDirectoryA("bgm", nullptr);
        ASSERT_TRUE(WriteFile("Data\\SND\\se1.wav", ToneWave(300, 880.0)));
        ASSERT_TRUE(WriteFile("bgm\\song.bgm", ToneWave(3000, 440.0)));
        CArcWriter writer;
        std::vector<uint8_t> voice = ToneWave(400, 660.0);
        ASSERT_TRUE(writer.Add("line1.wav", voice.data(), voice.size()));
        ASSERT_TRUE(writer.Write("Data\\SND.ARC"));
        ASSERT_TRUE(m_archive.Open(".\\Data\\SND.ARC"));

        m_window = CreateWindowA("STATIC", "sndbuf", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, m_window);
        ASSERT_TRUE(StartSoundDriver(m_window));
        ASSERT_NE(0u, sndGetDeviceMode());
        VolumeBGM = VolumeSE = VolumeVOICE = 100;
        ASSERT_EQ(1, voicebuf_Create(&m_archive));
        ASSERT_EQ(1, sebuf_Create(&m_archive));
        ASSERT_EQ(1, bgmbuf_Create(".\\bgm"));
    }
    void TearDown() override
    {
        voicebuf_Cleanup();
        sebuf_Cleanup();
        bgmbuf_Cleanup();
        StopSoundDriver();
        if (m_window)
            DestroyWindow(m_window);
    }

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
