// The script's sound commands over the real sound driver under Wine (DirectSound), with what was
// played recorded by ALSA's file plugin into ML_SOUND_OUT: fades ramp and end in silence, a
// cross-fade hands one effect over to another, and the sync commands hold the script until the
// sound has ended. The recording is resampled float, so it is judged by tone power per window.
#include <gtest/gtest.h>

#include <windows.h>

#include <math.h>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

#include "script/win/CmdSound.h"
#include "script/ScriptDriver.h"
#include "core/TCBList.h"
#include "core/Task.h"
#include "sound/SoundBuffers.h"
#include "tests/sound/buffers/RealDriver.h"

namespace {

const double kTwoPi = 6.283185307179586;
const double kLowHz = 500.0;
const double kHighHz = 2000.0;
const int kToneMs = 20000;     // long enough that no fade meets the effect's own end
const int kRecordedRate = 48000;   // Wine's mixer resamples to the device's rate
const double kAmplitude = 12000.0;

// The recording: float samples, stereo.
std::vector<float> ReadOutput()
{
    Bytes bytes = sndtest::ReadSoundOutput();
    std::vector<float> samples(bytes.size() / sizeof(float));
    memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    for (float& x : samples)
        if (!std::isfinite(x))
            x = 0;
    return samples;
}

// Power of one frequency in each window of the left channel (Goertzel over a Hann window, so the
// other tone does not leak in), windows of 20 ms.
std::vector<double> TonePower(const std::vector<float>& stereo, double hz)
{
    const size_t window = kRecordedRate / 50;
    std::vector<double> power;
    const double k = 2.0 * cos(kTwoPi * hz / kRecordedRate);
    for (size_t start = 0; (start + window) * 2 <= stereo.size(); start += window) {
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < window; ++i) {
            const double hann = 0.5 - 0.5 * cos(kTwoPi * (double)i / (double)window);
            double s0 = hann * stereo[2 * (start + i)] + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        power.push_back(sqrt(s1 * s1 + s2 * s2 - k * s1 * s2) / window);
    }
    return power;
}

double Peak(const std::vector<double>& v)
{
    double peak = 0;
    for (double x : v)
        peak = x > peak ? x : peak;
    return peak;
}

// Windows from the first to the last one above a tenth of the peak.
struct Span {
    size_t first = 0, last = 0;
    size_t Length() const { return last - first + 1; }
};
Span Sounding(const std::vector<double>& power)
{
    Span span;
    const double floor = Peak(power) / 10;
    bool found = false;
    for (size_t i = 0; i < power.size(); ++i) {
        if (power[i] > floor) {
            if (!found)
                span.first = i;
            span.last = i;
            found = true;
        }
    }
    return span;
}

double Mean(const std::vector<double>& v, size_t first, size_t last)
{
    double sum = 0;
    for (size_t i = first; i <= last; ++i)
        sum += v[i];
    return sum / (double)(last - first + 1);
}

// Frames of the game until done(), at most ms.
template <typename Done>
bool RunFramesUntil(Done done, DWORD ms)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        taskRoot.Update();
        tcbList.Exec();
        Sleep(10);
    }
    return true;
}

bool Running(int id) { return id > 0 && tcbList.GetState(id) == TCB_RUNNING; }

class CmdSoundDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using sndtest::ToneWave;
        StartRealSoundDriver({{"Data\\SND\\low.wav", ToneWave(kToneMs, kLowHz, kAmplitude)},
                              {"Data\\SND\\high.wav", ToneWave(kToneMs, kHighHz, kAmplitude)},
                              {"Data\\SND\\short.wav", ToneWave(700, kLowHz, kAmplitude)},
                              {"bgm\\song.bgm", ToneWave(900, kHighHz, kAmplitude)}},
                             ToneWave(400, kLowHz, kAmplitude), 127, &m_archive, &m_window);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ((uint32_t)SND_DEVICE_DSOUND, sndGetDeviceMode());
        scriptDriver.m_bRun = 1;
    }
    void TearDown() override
    {
        tcbList.Clear();
        StopRealSoundDriver(m_window);
    }

    CArcFile m_archive;
    HWND m_window = nullptr;
};

} // namespace

// Wine's null device takes the output faster than real time, so the recording is judged by its
// shape, not by the clock: an effect faded out ends in silence long before its own end and falls
// over its fade, one faded in rises, and a cross-fade hands the high tone back to the low one.
TEST_F(CmdSoundDriverTest, FadesRampAndEndInSilence)
{
    ASSERT_EQ(1, seLoad(0, "low"));
    ASSERT_EQ(1, sePlay(0));
    Sleep(300);
    int out = seFadeOut(0, 600);
    ASSERT_TRUE(Running(out));
    EXPECT_TRUE(RunFramesUntil([out] { return !Running(out); }, 3000));
    EXPECT_EQ(0, sebuf_IsPlaying(0)) << "stopped at the end of its fade";
    Sleep(300);

    ASSERT_EQ(1, seLoad(1, "high"));
    int in = seFadeIn(1, 600);
    ASSERT_TRUE(Running(in));
    EXPECT_TRUE(RunFramesUntil([in] { return !Running(in); }, 3000));
    EXPECT_EQ(1, sebuf_IsPlaying(1));
    Sleep(300);
    ASSERT_EQ(1, seLoad(0, "low"));
    int x = seXFade(1, 0, 600);
    ASSERT_TRUE(Running(x));
    EXPECT_TRUE(RunFramesUntil([x] { return !Running(x); }, 3000));
    EXPECT_EQ(0, sebuf_IsPlaying(1));
    EXPECT_EQ(1, sebuf_IsPlaying(0));
    Sleep(300);
    seStop(0);
    Sleep(300);
    StopSoundDriver();

    std::vector<float> output = ReadOutput();
    std::vector<double> low = TonePower(output, kLowHz);
    std::vector<double> high = TonePower(output, kHighHz);
    ASSERT_GT(low.size(), 100u);
    // The low tone sounds twice: a full lead and its fade-out, then its rise in the cross-fade
    // and a full hold.
    const double lowFloor = Peak(low) / 10;
    Span lowSpan = Sounding(low);
    size_t firstEnd = lowSpan.first;
    while (firstEnd < low.size() && low[firstEnd] > lowFloor)
        ++firstEnd;
    Span first = {lowSpan.first, firstEnd - 1};
    ASSERT_GT(first.Length(), 20u);
    EXPECT_LT(first.Length(), (size_t)kToneMs / 20 / 2) << "ended long before the effect's own end";
    const size_t q = first.Length() / 4;
    EXPECT_LT(Mean(low, first.last - q + 1, first.last), 0.6 * Mean(low, first.first, first.first + q - 1))
        << "falls over the fade";
    Span second = {firstEnd, lowSpan.last};
    while (second.first < second.last && low[second.first] <= lowFloor)
        ++second.first;
    ASSERT_GT(second.Length(), 20u);
    const size_t q2 = second.Length() / 4;
    EXPECT_LT(Mean(low, second.first, second.first + q2 - 1), 0.8 * Mean(low, second.last - q2 + 1, second.last))
        << "rises over the cross-fade";

    // The high tone rises over its fade-in, holds, falls over the cross-fade while the low one
    // comes back.
    Span highSpan = Sounding(high);
    ASSERT_GT(highSpan.Length(), 20u);
    const size_t h = highSpan.Length() / 4;
    const double middle = Mean(high, highSpan.first + h, highSpan.last - h);
    EXPECT_LT(Mean(high, highSpan.first, highSpan.first + h - 1), 0.8 * middle) << "rises";
    EXPECT_LT(Mean(high, highSpan.last - h + 1, highSpan.last), 0.8 * middle) << "falls";
    EXPECT_GT(first.last, 0u);
    EXPECT_LT(first.last, highSpan.first) << "the first fade-out ended before the fade-in began";
    EXPECT_LT(second.first, highSpan.last) << "the cross-fade overlaps the two";
}

// The sync commands stop the script until the sound has ended: the music's stream and the effect
// play out, the voice is polled once a frame.
TEST_F(CmdSoundDriverTest, SyncsWaitForTheEnd)
{
    struct Case {
        const char* what;
        int (*start)();
        int (*sync)();
        bool (*playing)();
    };
    const Case cases[] = {
        {"music", []() -> int { return bgmLoad(0, "song.bgm") && bgmPlay(0); }, [] { return bgmSync(0); },
         [] { return sndStreamGetState(0) == SND_STREAM_PLAYING; }},
        {"effect", []() -> int { return seLoad(2, "short") && sePlay(2); }, [] { return seSync(2); },
         [] { return sebuf_IsPlaying(2) != 0; }},
        {"voice", [] { return voicePlay("line1"); }, [] { return voiceSync(); },
         [] { return voicebuf_IsPlaying() != 0; }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(1, c.start()) << c.what;
        ASSERT_TRUE(c.playing()) << c.what;
        int id = c.sync();
        ASSERT_TRUE(Running(id)) << c.what;
        EXPECT_EQ(0, scriptDriver.m_bRun) << c.what;
        EXPECT_TRUE(RunFramesUntil([] { return scriptDriver.m_bRun == 1; }, 6000)) << c.what;
        EXPECT_FALSE(c.playing()) << c.what << ": the wait ended with the sound";
        EXPECT_EQ(-1, c.sync()) << c.what << ": nothing plays now";
    }
}
