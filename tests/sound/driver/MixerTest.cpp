// The driver's arithmetic without a device: option records, volume clamp, limiter, end fade, the
// waveOut sum and stream volume, loop offsets and the refill target, and the loop and length
// limit read from a file.
#include "sound/PcmSource.h"
#include "sound/SoundDriver.h"
#include "sound/SoundMixer.h"
#include "sound/WavSource.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

TEST(SoundOptions, RecordLayoutAndContents)
{
    SndOptionRecord start = sndStartupOptions(1);
    const int32_t* w = reinterpret_cast<const int32_t*>(&start);
    EXPECT_EQ(w[0], 7);
    EXPECT_EQ(w[1], 1);
    EXPECT_EQ(w[2], 50);
    EXPECT_EQ(w[3], 200);
    for (int i = 4; i < SND_OPTION_WORDS; ++i)
        EXPECT_EQ(w[i], 0) << i;
    EXPECT_EQ(sndStartupOptions(0).limitter, 0);

    SndOptionRecord config = sndLimitterOptions(5);
    w = reinterpret_cast<const int32_t*>(&config);
    EXPECT_EQ(w[0], 1);
    EXPECT_EQ(w[1], 1);
    for (int i = 2; i < SND_OPTION_WORDS; ++i)
        EXPECT_EQ(w[i], 0) << i;
}

TEST(SoundVolume, ClampKeepsIndexesInTheTable)
{
    const int cases[][2] = {{-5, 0}, {0, 0}, {64, 64}, {127, 127}, {128, 127}, {200, 127}, {-2147483647 - 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(sndClampVolume(c[0]), c[1]) << c[0];
}

TEST(SoundLimiter, Arithmetic)
{
    const int32_t cases[][3] = {
        {0, 1000, 0},        {-2000, 1000, -2000}, {0, 900, -1000},     {-2000, 900, -2800},
        {-10000, 900, -10000}, {-596, 940, -1161}, {0, 2000, 0},        {-9999, 0, -10000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mixApplyLimitter(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(SoundLimiter, FactorRisesAfterTheVoice)
{
    // Four streams a pass: 900 while the voice plays, then +10 for each stream handled.
    int32_t f = SND_LIMITER_FULL;
    for (int i = 0; i < 4; ++i)
        f = mixLimiterStep(f, 1, 1);
    EXPECT_EQ(f, 900);
    const int32_t afterPass[] = {940, 980, 1000};
    for (int32_t expected : afterPass) {
        for (int i = 0; i < 4; ++i)
            f = mixLimiterStep(f, 1, 0);
        EXPECT_EQ(f, expected);
    }
    EXPECT_EQ(mixLimiterStep(900, 0, 1), 1000);   // switch off
    EXPECT_EQ(mixLimiterStep(900, 2, 1), 1000);   // only 1 turns it on
}

std::vector<int16_t> Frames(uint32_t frames, int16_t left, int16_t right)
{
    std::vector<int16_t> v(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        v[2 * i] = left;
        v[2 * i + 1] = right;
    }
    return v;
}

TEST(SoundFade, LastFramesFadeToSilence)
{
    std::vector<int16_t> v = Frames(2000, 12000, -32768);
    mixFadeEnd(reinterpret_cast<uint8_t*>(v.data()), (uint32_t)(v.size() * 2));
    EXPECT_EQ(v[2 * 799], 12000);                    // before the last 1200 frames
    EXPECT_EQ(v[2 * 800], 12000);                    // j = 1200: unchanged
    EXPECT_EQ(v[2 * 1999], 12000 * 4 / 4800);        // j = 1
    EXPECT_EQ(v[2 * 1999 + 1], -32768 * 4 / 4800);
    EXPECT_EQ(v[2 * 1400], 12000 * 4 * 600 / 4800);  // j = 600

    // Shorter than the fade: faded over the frames it has, by the same rule.
    std::vector<int16_t> s = Frames(10, 1000, 1000);
    mixFadeEnd(reinterpret_cast<uint8_t*>(s.data()), 10 * 4 + 2);   // a stray half frame is left
    EXPECT_EQ(s[0], 1000 * 40 / 4800);
    EXPECT_EQ(s[18], 1000 * 4 / 4800);
    mixFadeEnd(nullptr, 0);
}

TEST(SoundMix, SumHalvesAndSaturates)
{
    const int16_t stream[] = {100, -101, 32767, -32768, 30000};
    const int16_t a[] = {100, 0, 32767, -32768, 30000};
    const int16_t b[] = {1, 0, 32767, -32768, 30000};
    const int16_t c[] = {0, 0, 0, -32768, 0};
    int16_t out[5];
    mixSum4(out, stream, a, b, c, 5);
    EXPECT_EQ(out[0], 100);      // 201 / 2
    EXPECT_EQ(out[1], -50);      // toward zero
    EXPECT_EQ(out[2], 32767);    // three loud sources clip instead of wrapping
    EXPECT_EQ(out[3], -32768);
    EXPECT_EQ(out[4], 32767);
}

TEST(SoundMix, StreamVolume)
{
    int16_t s[] = {32767, -32768, 127, -1, 300};
    mixScaleVolume(s, 5, 64);
    EXPECT_EQ(s[0], 32767 * 64 / 127);
    EXPECT_EQ(s[1], -32768 * 64 / 127);
    EXPECT_EQ(s[2], 64);
    EXPECT_EQ(s[3], 0);
    int16_t t[] = {1234, -1234};
    mixScaleVolume(t, 2, 127);
    EXPECT_EQ(t[0], 1234);
    mixScaleVolume(t, 2, 0);
    EXPECT_EQ(t[1], 0);
}

TEST(SoundStreamRing, LoopOffsetsAndRefillTarget)
{
    // Loop end inside the block, on its end, before it, and after a partial read.
    EXPECT_EQ(mixLoopOffset(35280, 0, 50000), 14720u);
    EXPECT_EQ(mixLoopOffset(317520, 0, 352800), (uint32_t)SND_BLOCK_BYTES);  // the whole block stays
    EXPECT_EQ(mixLoopOffset(60000, 0, 50000), 0u);
    EXPECT_EQ(mixLoopOffset(100, 1000, 2000), 2900u);

    EXPECT_EQ(mixRefillTarget(0, 5), 6);
    EXPECT_EQ(mixRefillTarget(2 * 35280 + 7, 1), 2);
    EXPECT_EQ(mixRefillTarget(2 * 35280, 2), 2);
    EXPECT_EQ(mixRefillTarget(5 * 35280 + 35279, 0), 5);
}

namespace {

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back((uint8_t)(x >> (8 * i)));
}

void Chunk(std::vector<uint8_t>& v, const char* id, const std::vector<uint8_t>& body)
{
    v.insert(v.end(), id, id + 4);
    Put32(v, (uint32_t)body.size());
    v.insert(v.end(), body.begin(), body.end());
}

// A PCM file with an optional loop (two cue points, in frames) and an "xhdr" chunk.
std::vector<uint8_t> Wave(int channels, int cues, uint32_t cue0, uint32_t cue1, int xhdrWords, uint32_t word0,
                          uint32_t length)
{
    std::vector<uint8_t> fmt;
    const uint16_t f16[] = {1, (uint16_t)channels};
    for (uint16_t x : f16) {
        fmt.push_back((uint8_t)x);
        fmt.push_back((uint8_t)(x >> 8));
    }
    Put32(fmt, 44100);
    Put32(fmt, 44100 * 2 * channels);
    const uint16_t g16[] = {(uint16_t)(2 * channels), 16};
    for (uint16_t x : g16) {
        fmt.push_back((uint8_t)x);
        fmt.push_back((uint8_t)(x >> 8));
    }
    std::vector<uint8_t> body;
    body.insert(body.end(), {'W', 'A', 'V', 'E'});
    Chunk(body, "fmt ", fmt);
    if (cues) {
        std::vector<uint8_t> cue;
        Put32(cue, (uint32_t)cues);
        for (int i = 0; i < cues; ++i) {
            Put32(cue, (uint32_t)i);
            Put32(cue, i == 0 ? cue0 : cue1);
            cue.insert(cue.end(), {'d', 'a', 't', 'a'});
            Put32(cue, 0);
            Put32(cue, 0);
            Put32(cue, 0);
        }
        Chunk(body, "cue ", cue);
    }
    if (xhdrWords) {
        std::vector<uint8_t> x;
        Put32(x, word0);
        Put32(x, length);
        for (int i = 2; i < xhdrWords; ++i)
            Put32(x, 0);
        Chunk(body, "xhdr", x);
    }
    Chunk(body, "data", std::vector<uint8_t>(4000 * channels, 0));
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    Put32(file, (uint32_t)body.size());
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

struct OpenWave {
    WavSource wav;
    std::vector<uint8_t> bytes;
    explicit OpenWave(std::vector<uint8_t> b) : bytes(std::move(b))
    {
        EXPECT_EQ(wavsrcInit(&wav, nullptr), 1);
        EXPECT_EQ(wav.base.ops.Open(&wav.base, bytes.data(), (uint32_t)bytes.size()), SNDSRC_OK);
    }
    ~OpenWave() { wav.base.ops.Close(&wav.base); }
};

} // namespace

TEST(SoundStreamLoop, CuePointsBecomeOutputBytes)
{
    struct Case {
        int cues;
        uint32_t a, b;
        int found;
        int32_t start, end;
    } cases[] = {
        {2, 44100, 88200, 1, 176400, 352800},
        {2, 88200, 44100, 1, 176400, 352800},   // the smaller is the start
        {1, 100, 0, 0, -1, -1},                 // one point is no loop
        {2, 500, 500, 0, -1, -1},               // an empty loop is none
        {0, 0, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        OpenWave w(Wave(2, c.cues, c.a, c.b, 0, 0, 0));
        int32_t start = 7, end = 7;
        EXPECT_EQ(mixReadCueLoop(&w.wav.base, &start, &end), c.found) << c.a << " " << c.b;
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
        // The input is back at the samples: the whole data still reads.
        uint8_t buf[64];
        uint32_t used = 0, made = 0;
        EXPECT_EQ(w.wav.base.ops.Read(&w.wav.base, buf, sizeof(buf), &used, &made), SNDSRC_OK);
    }
}

TEST(SoundStreamLoop, LoopBeyond31BitsIsNoLoop)
{
    // An 11025 Hz source's cue point 0x0FFFFFFF lies at output byte 0xFFFFFFF0.
    OpenWave w(Wave(2, 2, 0, 0x0FFFFFFF, 0, 0, 0));
    w.wav.base.sourceFormat.samplesPerSec = 11025;
    int32_t start = 0, end = 0;
    EXPECT_EQ(mixReadCueLoop(&w.wav.base, &start, &end), 0);
    EXPECT_EQ(end, -1);
}

TEST(SoundStreamLoop, XhdrLengthLimit)
{
    struct Case {
        int channels, words;
        uint32_t word0, length;
        int strict, found;
        uint32_t limit;
    } cases[] = {
        {1, 4, 16, 1000000, 0, 1, 2000000},   // mono: doubled
        {2, 4, 16, 1000000, 1, 1, 1000000},
        {1, 4, 12, 1000000, 0, 1, 2000000},   // DirectSound does not look at word 0
        {1, 4, 12, 1000000, 1, 0, 0},         // waveOut ignores the chunk
        {1, 2, 16, 5000, 0, 1, 10000},        // a short chunk reads zeros after its end
        {2, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The source's channel count is what counts; the samples themselves stay stereo.
        OpenWave w(Wave(2, 0, 0, 0, c.words, c.word0, c.length));
        w.wav.base.sourceFormat.channels = (uint16_t)c.channels;
        EXPECT_EQ(mixReadXhdrLimit(&w.wav.base, c.strict), c.found) << c.word0 << " " << c.strict;
        EXPECT_EQ(w.wav.base.lengthLimit, c.limit);
    }
}
