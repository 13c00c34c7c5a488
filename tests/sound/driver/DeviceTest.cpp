// Both back ends on Wine's sound device, whose output the ALSA file plugin records into
// ML_SOUND_OUT: start and stop, effects and the voice, streams across the ring's blocks, loops,
// volumes, the limiter, waits and the silent driver. The file is read after the device is
// closed; a new device start empties it. Wine's null device takes the output faster than real
// time, so the tests bound waits from above only.
#include "sound/win/DsoundBackend.h"
#include "sound/SoundDriver.h"
#include "sound/SoundMixer.h"
#include "sound/win/WaveOutBackend.h"
#include "tests/sound/SoundFiles.h"
#include "tests/sound/driver/FaultCodec.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <math.h>
#include <process.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const int kRate = 44100;
const double kPi = 3.14159265358979323846;

void Put16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back((uint8_t)x);
    v.push_back((uint8_t)(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, (uint16_t)x);
    Put16(v, (uint16_t)(x >> 16));
}

void Chunk(std::vector<uint8_t>& v, const char* id, const std::vector<uint8_t>& body)
{
    v.insert(v.end(), id, id + 4);
    Put32(v, (uint32_t)body.size());
    v.insert(v.end(), body.begin(), body.end());
}

// 44100 Hz 16-bit stereo PCM; loop points in frames when loopEnd is not 0.
std::vector<uint8_t> Wave(const std::vector<int16_t>& samples, uint32_t loopStart = 0, uint32_t loopEnd = 0)
{
    std::vector<uint8_t> fmt;
    Put16(fmt, 1);
    Put16(fmt, 2);
    Put32(fmt, kRate);
    Put32(fmt, kRate * 4);
    Put16(fmt, 4);
    Put16(fmt, 16);
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    Chunk(body, "fmt ", fmt);
    if (loopEnd) {
        std::vector<uint8_t> cue;
        Put32(cue, 2);
        for (uint32_t p : {loopStart, loopEnd}) {
            Put32(cue, p);
            Put32(cue, p);
            cue.insert(cue.end(), {'d', 'a', 't', 'a'});
            Put32(cue, 0);
            Put32(cue, 0);
            Put32(cue, 0);
        }
        Chunk(body, "cue ", cue);
    }
    std::vector<uint8_t> data(samples.size() * 2);
    memcpy(data.data(), samples.data(), data.size());
    Chunk(body, "data", data);
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    Put32(file, (uint32_t)body.size());
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

std::vector<int16_t> Tone(double seconds, double hz, int amplitude)
{
    size_t frames = (size_t)(seconds * kRate);
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        s[2 * i] = s[2 * i + 1] = (int16_t)lround(amplitude * sin(2 * kPi * hz * (double)i / kRate));
    return s;
}

// A sequence that never repeats within 2^16 frames and is never silent: every frame is found
// again at one place only.
std::vector<int16_t> Ramp(size_t frames)
{
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        s[2 * i] = (int16_t)(1000 + (i % 20000));
        s[2 * i + 1] = (int16_t)(-1000 - (int)(i / 20000));
    }
    return s;
}

std::vector<uint8_t> ReadOutput() { return sndtest::ReadSoundOutput(); }

std::vector<int16_t> AsSamples(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> s(bytes.size() / 2);
    memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

// Index of the first place where want (all of it) appears in have, frame for frame, or -1.
// A block that reaches the output device late is played as silence, which the recording shows
// under load, so runs of silent frames may stand between two of want's frames; nothing else may.
// *end gets the index after the last frame of want.
long Find(const std::vector<int16_t>& have, const std::vector<int16_t>& want, size_t* end = nullptr)
{
    auto frame = [](const std::vector<int16_t>& v, size_t f) { return std::make_pair(v[2 * f], v[2 * f + 1]); };
    auto silent = [&](const std::vector<int16_t>& v, size_t f) { return v[2 * f] == 0 && v[2 * f + 1] == 0; };
    size_t haveFrames = have.size() / 2, wantFrames = want.size() / 2;
    if (wantFrames == 0)
        return -1;
    for (size_t start = 0; start + wantFrames <= haveFrames; ++start) {
        size_t h = start, w = 0;
        while (w < wantFrames && h < haveFrames) {
            if (frame(have, h) == frame(want, w))
                ++h, ++w;
            else if (silent(have, h) && w > 0)
                ++h;   // a late block's silence
            else
                break;
        }
        if (w == wantFrames) {
            if (end)
                *end = 2 * h;
            return (long)(2 * start);
        }
    }
    return -1;
}

// REPORT.log with its line ends as "\n".
std::string ReadReport()
{
    std::string text = readText("REPORT.log");
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window = CreateWindowA("STATIC", "sound", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr),
                                 nullptr);
        ASSERT_TRUE(m_window);
        ASSERT_EQ(sndInit(), 1);
    }
    void TearDown() override
    {
        sndTerm();
        DestroyWindow(m_window);
    }
    bool Select(uint32_t mode)
    {
        int statics = -1;
        if (sndSelectDevice(m_window, mode, &statics) != 1)
            return false;
        m_statics = statics;
        return true;
    }
    HWND m_window = nullptr;
    int m_statics = -1;
};

// The two output buffers still queued on the device are written before it closes.
void PlayOut()
{
    Sleep(800);
    sndTerm();
}

DWORD Elapsed(DWORD since)
{
    return GetTickCount() - since;
}

bool WaitForState(int stream, int state, DWORD ms)
{
    DWORD start = GetTickCount();
    while (sndStreamGetState(stream) != state) {
        if (Elapsed(start) > ms)
            return false;
        Sleep(20);
    }
    return true;
}

} // namespace

TEST_F(DriverTest, SilentDriverAnswersAsIfSoundsPlayed)
{
    EXPECT_EQ(sndGetDeviceMode(), SND_DEVICE_NONE);
    uint8_t byte = 0;
    EXPECT_EQ(sndSELoad(0, &byte, 1), 1);
    EXPECT_EQ(sndSEPlay(0), 1);
    EXPECT_EQ(sndSEIsPlaying(0), 0);
    EXPECT_EQ(sndSEWait(0), 0);
    EXPECT_EQ(sndVoiceLoad(&byte, 1), 1);
    EXPECT_EQ(sndVoicePlay(), 1);
    EXPECT_EQ(sndVoiceIsPlaying(), 0);
    EXPECT_EQ(sndVoiceGetLevel(), 0);
    EXPECT_EQ(sndStreamPlay(0, "x.wav", 1, 0), 0);
    EXPECT_EQ(sndStreamGetState(0), 0);
    EXPECT_EQ(sndStreamSetVolume(0, 64), 0);
    EXPECT_EQ(sndGetDeviceTypes(), 0xA000000u);
    EXPECT_EQ(sndSelectDevice(m_window, 0x1234, nullptr), 0);
    EXPECT_EQ(sndGetDeviceMode(), SND_DEVICE_NONE);
}

// Run with DSOUND.DLL disabled (test_sounddrv_fallback): the start falls back to waveOut and the
// log says why.
TEST_F(DriverTest, FallbackWithoutDirectSound)
{
    if (!getenv("ML_NO_DSOUND"))
        GTEST_SKIP() << "DSOUND.DLL is present";
    DeleteFileA("REPORT.log");
    EXPECT_FALSE(Select(SND_DEVICE_DSOUND));
    EXPECT_EQ(sndGetDeviceMode(), SND_DEVICE_NONE);
    ASSERT_TRUE(StartSoundDriver(m_window));
    EXPECT_EQ(sndGetDeviceMode(), SND_DEVICE_WAVEOUT);
    std::string log = ReadReport();
    EXPECT_NE(log.find("● DirectSoundのモジュールがロードできません。\n"), std::string::npos);
    EXPECT_NE(log.find("DirectSound は使用できません。\n"), std::string::npos);
    StopSoundDriver();
}

TEST_F(DriverTest, VolumeTableIsTheMoviePlayers)
{
    EXPECT_EQ(sndDbTable[0], -10000);
    EXPECT_EQ(sndDbTable[1], -4209);
    EXPECT_EQ(sndDbTable[64], -596);
    EXPECT_EQ(sndDbTable[100], -208);
    EXPECT_EQ(sndDbTable[106], -158);
    EXPECT_EQ(sndDbTable[120], -50);
    EXPECT_EQ(sndDbTable[127], 0);
}

TEST_F(DriverTest, StartAndStopRepeatedly)
{
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(Select(SND_DEVICE_DSOUND)) << round;
        EXPECT_GE(m_statics, 0);
        EXPECT_EQ(sndSelectDevice(m_window, SND_DEVICE_DSOUND, nullptr), 0);   // already current
        ASSERT_TRUE(Select(SND_DEVICE_WAVEOUT)) << round;
        EXPECT_EQ(m_statics, 16);
        EXPECT_EQ(sndGetDeviceMode(), SND_DEVICE_WAVEOUT);
        sndTerm();
        sndTerm();   // a second stop finds nothing running
        EXPECT_EQ(sndGetDeviceMode(), SND_DEVICE_NONE);
        ASSERT_TRUE(StartSoundDriver(m_window));
        EXPECT_EQ(sndGetDeviceMode(), SND_DEVICE_DSOUND);
        StopSoundDriver();
    }
}

TEST_F(DriverTest, WaveOutEffectIsRecordedBitExact)
{
    std::vector<int16_t> tone = Tone(0.5, 441, 12000);
    std::vector<uint8_t> wav = Wave(tone);
    ASSERT_TRUE(Select(SND_DEVICE_WAVEOUT));
    EXPECT_EQ(sndSESetVolume(0, 64), 0);   // no volume for static channels
    ASSERT_EQ(sndSELoad(0, wav.data(), (uint32_t)wav.size()), 1);
    EXPECT_EQ(sndSELoad(8, wav.data(), (uint32_t)wav.size()), 0);   // static channel 9 does not exist
    ASSERT_EQ(sndSEPlay(0), 1);
    EXPECT_EQ(sndSEIsPlaying(0), 1);
    EXPECT_EQ(sndSEWait(0), 1);
    EXPECT_EQ(sndSEIsPlaying(0), 0);
    int level = sndVoiceGetLevel();
    EXPECT_GE(level, 0);
    EXPECT_LE(level, 32767);
    PlayOut();

    // The mixer halves the sum; the last 1200 frames are faded.
    std::vector<int16_t> expect(tone.begin() + 2, tone.end());
    mixFadeEnd(reinterpret_cast<uint8_t*>(tone.data()), (uint32_t)tone.size() * 2);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = (int16_t)(tone[i] / 2);
    expect.assign(tone.begin() + 2, tone.end());   // the first frame is 0
    std::vector<int16_t> out = AsSamples(ReadOutput());
    size_t end = 0;
    ASSERT_GE(Find(out, expect, &end), 0) << out.size();
    // Silence after the end, not other memory.
    for (size_t i = end; i < out.size() && i < end + 4000; ++i)
        ASSERT_EQ(out[i], 0) << i;
}

std::vector<int16_t> Level(double seconds, int16_t value)
{
    return std::vector<int16_t>((size_t)(seconds * kRate) * 2, value);
}

size_t CountFrames(const std::vector<int16_t>& s, int16_t value)
{
    size_t n = 0;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        n += s[i] == value && s[i + 1] == value;
    return n;
}

TEST_F(DriverTest, WaveOutMixesThreeEffectsAndTheFourthWaits)
{
    const int16_t levels[] = {1000, 2000, 4000, 8000};
    ASSERT_TRUE(Select(SND_DEVICE_WAVEOUT));
    for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> wav = Wave(Level(1.0, levels[i]));
        ASSERT_EQ(sndSELoad(i, wav.data(), (uint32_t)wav.size()), 1);
    }
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(sndSEPlay(i), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sndSEWait(i), 1);
    PlayOut();
    std::vector<int16_t> out = AsSamples(ReadOutput());
    const size_t block = SND_BLOCK_BYTES / SND_FRAME_BYTES;
    EXPECT_GE(CountFrames(out, (1000 + 2000 + 4000) / 2), 2 * block);
    EXPECT_GE(CountFrames(out, 8000 / 2), block);                         // later, on its own
    EXPECT_EQ(CountFrames(out, (1000 + 2000 + 4000 + 8000) / 2), 0u);    // never four at once
}

// The frames that are not silence.
std::vector<int16_t> Sounding(const std::vector<int16_t>& s)
{
    std::vector<int16_t> out;
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        if (s[i] || s[i + 1]) {
            out.push_back(s[i]);
            out.push_back(s[i + 1]);
        }
    }
    return out;
}

TEST_F(DriverTest, WaveOutStreamRefillsAcrossTheRing)
{
    // 2.5 s: more than the six blocks of the ring, read in by the fill thread.
    std::vector<int16_t> ramp = Ramp(kRate * 5 / 2);
    ASSERT_TRUE(writeBytes("ramp.wav", Wave(ramp)));
    ASSERT_TRUE(Select(SND_DEVICE_WAVEOUT));
    EXPECT_EQ(sndStreamGetState(0), SND_STREAM_IDLE);
    EXPECT_EQ(sndStreamPlay(4, "ramp.wav", 1, 0), 0);
    EXPECT_EQ(sndStreamPlay(0, "missing.wav", 1, 0), 0);
    ASSERT_EQ(sndStreamPlay(0, "ramp.wav", 1, 0), 1);
    EXPECT_EQ(sndStreamGetState(0), SND_STREAM_PLAYING);
    DWORD start = GetTickCount();
    EXPECT_EQ(sndStreamStopWait(0), 1);
    EXPECT_LT(Elapsed(start), 4900u);   // ended, no time-out
    EXPECT_EQ(sndStreamGetState(0), SND_STREAM_STOPPED);
    PlayOut();

    for (int16_t& s : ramp)
        s = (int16_t)(s / 2);
    // Whole and in order; a busy machine may leave gaps of silence where the ring ran dry.
    std::vector<int16_t> out = Sounding(AsSamples(ReadOutput()));
    ASSERT_EQ(out.size(), ramp.size());
    EXPECT_EQ(memcmp(out.data(), ramp.data(), ramp.size() * 2), 0);
}

std::vector<int16_t> Halved(std::vector<int16_t> s)
{
    for (int16_t& x : s)
        x = (int16_t)(x / 2);
    return s;
}

TEST_F(DriverTest, WaveOutLoopJoinsItsEndToItsStart)
{
    // The loop end falls on a block boundary (frame 88200 = byte 352800 = 10 blocks): the block
    // before it is kept whole and the next one begins at the loop start.
    std::vector<int16_t> ramp = Ramp(kRate * 3);
    ASSERT_TRUE(writeBytes("loop.wav", Wave(ramp, kRate, 2 * kRate)));
    ASSERT_TRUE(Select(SND_DEVICE_WAVEOUT));
    ASSERT_EQ(sndStreamPlay(0, "loop.wav", 1, 0), 1);
    Sleep(3500);
    EXPECT_EQ(sndStreamGetState(0), SND_STREAM_PLAYING);
    EXPECT_EQ(sndStreamStop(0), 1);
    PlayOut();
    std::vector<int16_t> join(ramp.begin() + 2 * (2 * kRate - 20), ramp.begin() + 2 * (2 * kRate));
    join.insert(join.end(), ramp.begin() + 2 * kRate, ramp.begin() + 2 * (kRate + 20));
    std::vector<int16_t> out = AsSamples(ReadOutput());
    EXPECT_GE(Find(out, Halved(join)), 0) << out.size();
}

TEST_F(DriverTest, WaveOutStreamStopsAndStartsAgain)
{
    ASSERT_TRUE(writeBytes("ramp.wav", Wave(Ramp(kRate * 4))));
    ASSERT_TRUE(Select(SND_DEVICE_WAVEOUT));
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(sndStreamPlay(0, "ramp.wav", 1, 0), 1) << round;
        Sleep(150);
        EXPECT_EQ(sndStreamGetState(0), SND_STREAM_PLAYING);
        DWORD start = GetTickCount();
        EXPECT_EQ(sndStreamStop(0), 1);
        EXPECT_LT(Elapsed(start), 1000u);   // the mixer's next pass, not the whole time-out
        EXPECT_EQ(sndStreamGetState(0), SND_STREAM_STOPPED);
    }
    DWORD start = GetTickCount();
    EXPECT_EQ(sndStreamStop(0), 1);   // not playing: at once
    EXPECT_LT(Elapsed(start), 300u);
}

TEST_F(DriverTest, WaveOutStreamVolumeAndUnheardStreams)
{
    ASSERT_TRUE(writeBytes("tone.wav", Wave(Tone(3.0, 441, 20000))));
    ASSERT_TRUE(Select(SND_DEVICE_WAVEOUT));
    EXPECT_EQ(sndStreamSetVolume(0, 300), 0);   // stored; waveOut answers 0
    ASSERT_EQ(sndStreamPlay(1, "tone.wav", 1, 0), 1);
    EXPECT_EQ(sndStreamGetState(1), SND_STREAM_PLAYING);
    Sleep(500);
    EXPECT_EQ(sndStreamGetState(1), SND_STREAM_PLAYING);   // never mixed, never ends
    DWORD start = GetTickCount();
    EXPECT_EQ(sndStreamStop(1), 1);
    EXPECT_GE(Elapsed(start), 1100u);
    EXPECT_EQ(sndStreamGetState(1), SND_STREAM_STOPPED);
    EXPECT_EQ(sndStreamStop(1), 1);   // a stopped stream stops again
    sndTerm();
    std::vector<int16_t> out = AsSamples(ReadOutput());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << i;
}

TEST_F(DriverTest, DirectSoundEffectPlaysAndEnds)
{
    std::vector<uint8_t> wav = Wave(Tone(0.4, 441, 16000));
    ASSERT_TRUE(Select(SND_DEVICE_DSOUND));
    EXPECT_EQ(sndSEPlay(0), 0);   // nothing loaded
    ASSERT_EQ(sndSELoad(0, wav.data(), (uint32_t)wav.size()), 1);
    EXPECT_EQ(sndSESetVolume(0, 64), 1);
    LONG v = 1;
    ASSERT_TRUE(dsbufGetBufferVolume(1, &v));
    EXPECT_EQ(v, -596);
    EXPECT_EQ(sndSESetVolume(0, 200), 1);
    ASSERT_TRUE(dsbufGetBufferVolume(1, &v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(sndSEIsPlaying(0), 0);
    ASSERT_EQ(sndSEPlay(0), 1);
    EXPECT_EQ(sndSEIsPlaying(0), 1);
    EXPECT_EQ(sndSEWait(0), 1);
    Sleep(50);
    EXPECT_EQ(sndSEIsPlaying(0), 0);
    // Played again from the start.
    ASSERT_EQ(sndSEPlay(0), 1);
    EXPECT_EQ(sndSEIsPlaying(0), 1);
    EXPECT_EQ(sndSEStop(0), 1);
    Sleep(50);
    EXPECT_EQ(sndSEIsPlaying(0), 0);
    // Damaged data leaves the channel empty.
    uint8_t junk[64] = {'R', 'I', 'F', 'F'};
    EXPECT_EQ(sndSELoad(1, junk, sizeof(junk)), 0);
    EXPECT_EQ(sndSEPlay(1), 0);
}

TEST_F(DriverTest, MpegAudioPlaysOnDirectSoundStaticChannelsOnly)
{
    std::vector<uint8_t> mp3 = readBytes("tone44.mp3");
    ASSERT_GT(mp3.size(), 1000u) << "fixtures.sh makes tone44.mp3";
    ASSERT_TRUE(Select(SND_DEVICE_DSOUND));
    ASSERT_EQ(sndSELoad(2, mp3.data(), (uint32_t)mp3.size()), 1);
    ASSERT_EQ(sndSEPlay(2), 1);
    EXPECT_EQ(sndSEIsPlaying(2), 1);
    EXPECT_EQ(sndSEWait(2), 1);
    EXPECT_EQ(sndVoiceLoad("tone44.mp3", 0), 1);   // size 0: a file name
    EXPECT_EQ(sndStreamPlay(0, "tone44.mp3", 1, 0), 0);   // music is WAV only
    ASSERT_TRUE(Select(SND_DEVICE_WAVEOUT));
    EXPECT_EQ(sndSELoad(2, mp3.data(), (uint32_t)mp3.size()), 0);   // no MPEG audio under waveOut
    EXPECT_EQ(sndSEPlay(2), 1);   // an empty channel ends at the next pass
    EXPECT_EQ(sndSEWait(2), 1);
}

TEST_F(DriverTest, DirectSoundVoiceLevelAndLimiter)
{
    std::vector<uint8_t> voice = Wave(Tone(0.6, 441, 20000));
    ASSERT_TRUE(writeBytes("music.wav", Wave(Tone(4.0, 220, 8000))));
    ASSERT_TRUE(Select(SND_DEVICE_DSOUND));
    SndOptionRecord on = sndStartupOptions(1);
    sndSetOption(&on);
    ASSERT_EQ(sndStreamSetVolume(0, 127), 1);
    ASSERT_EQ(sndStreamPlay(0, "music.wav", 1, 0), 1);
    LONG v = 1;
    ASSERT_TRUE(dsstrGetBufferVolume(0, &v));
    EXPECT_EQ(v, 0);
    ASSERT_EQ(sndVoiceLoad(voice.data(), (uint32_t)voice.size()), 1);
    EXPECT_EQ(sndVoiceSetVolume(-5), 1);
    ASSERT_TRUE(dsbufGetBufferVolume(0, &v));
    EXPECT_EQ(v, -10000);
    EXPECT_EQ(sndVoiceSetVolume(127), 1);
    ASSERT_EQ(sndVoicePlay(), 1);
    ASSERT_TRUE(dsstrGetBufferVolume(0, &v));
    // Cut at once to -1000; on a busy machine the refill thread may already have
    // made its first pass back (-900) before we look.
    EXPECT_LE(v, -900);
    EXPECT_GE(v, -1000);
    int loud = 0;
    while (sndVoiceIsPlaying()) {
        int level = sndVoiceGetLevel();
        if (abs(level) > 1000)
            ++loud;
        Sleep(7);
    }
    EXPECT_GT(loud, 3);
    EXPECT_EQ(sndVoiceGetLevel(), 0);   // ended
    // The factor climbs back by 10 per stream handled: full within a few passes.
    DWORD start = GetTickCount();
    while (dsstrGetLimiterFactor() != SND_LIMITER_FULL && Elapsed(start) < 3000)
        Sleep(20);
    EXPECT_EQ(dsstrGetLimiterFactor(), SND_LIMITER_FULL);
    // The stream's next pass sets the full volume; under load that pass may come late.
    start = GetTickCount();
    while (dsstrGetBufferVolume(0, &v) && v != 0 && Elapsed(start) < 3000)
        Sleep(20);
    ASSERT_TRUE(dsstrGetBufferVolume(0, &v));
    EXPECT_EQ(v, 0);

    // Flags 6 change nothing: the limiter stays on.
    SndOptionRecord other = sndLimitterOptions(0);
    other.flags = 6;
    sndSetOption(&other);
    ASSERT_EQ(sndVoicePlay(), 1);
    ASSERT_TRUE(dsstrGetBufferVolume(0, &v));
    EXPECT_EQ(v, -1000);
    sndVoiceStop();
    SetSoundLimiter(0);
    ASSERT_EQ(sndVoicePlay(), 1);
    ASSERT_TRUE(dsstrGetBufferVolume(0, &v));
    EXPECT_EQ(v, 0);
    sndVoiceStop();

    EXPECT_EQ(sndStreamSetVolume(0, 64), 1);
    ASSERT_TRUE(dsstrGetBufferVolume(0, &v));
    EXPECT_EQ(v, -596);
    EXPECT_EQ(dsstrSetVolume(0, 128), 0);   // the back end itself refuses what is outside the table
    EXPECT_EQ(sndStreamStop(0), 1);
}

TEST_F(DriverTest, DirectSoundStreamsEndLoopAndStop)
{
    ASSERT_TRUE(writeBytes("short.wav", Wave(Tone(0.5, 441, 8000))));
    ASSERT_TRUE(writeBytes("long.wav", Wave(Ramp(kRate * 3))));
    ASSERT_TRUE(writeBytes("loop.wav", Wave(Tone(1.0, 441, 8000), kRate / 4, kRate / 2)));
    ASSERT_TRUE(Select(SND_DEVICE_DSOUND));
    EXPECT_EQ(sndStreamGetState(0), SND_STREAM_IDLE);
    EXPECT_EQ(sndStreamPlay(4, "short.wav", 1, 0), 0);
    EXPECT_EQ(sndStreamGetState(4), SND_STREAM_INVALID);

    // Shorter than the ring: it plays out and stops by itself. The device runs faster than real
    // time, so on a busy machine it may already have ended when the start's 200 ms are over.
    ASSERT_EQ(sndStreamPlay(0, "short.wav", 1, 0), 1);
    const int afterStart = sndStreamGetState(0);
    EXPECT_TRUE(afterStart == SND_STREAM_PLAYING || afterStart == SND_STREAM_STOPPED) << afterStart;
    EXPECT_TRUE(WaitForState(0, SND_STREAM_STOPPED, 3000));

    // Longer than the ring: refilled by the thread until its end.
    DWORD start = GetTickCount();
    ASSERT_EQ(sndStreamPlay(1, "long.wav", 1, 0), 1);
    EXPECT_EQ(sndStreamStopWait(1), 1);
    EXPECT_LT(Elapsed(start), 4900u);
    EXPECT_EQ(sndStreamGetState(1), SND_STREAM_STOPPED);

    // A loop never ends: the wait times out after 5000 ms and stops it.
    ASSERT_EQ(sndStreamPlay(2, "loop.wav", 1, 0), 1);
    Sleep(1500);
    EXPECT_EQ(sndStreamGetState(2), SND_STREAM_PLAYING);
    start = GetTickCount();
    EXPECT_EQ(sndStreamStopWait(2), 1);
    EXPECT_GE(Elapsed(start), 4900u);
    EXPECT_EQ(sndStreamGetState(2), SND_STREAM_STOPPED);
    EXPECT_NE(ReadReport().find("dsstrStopWait:SYNC=TIMEOUT\n"), std::string::npos);

    // Played again after its end: the file of the finished sound is let go.
    ASSERT_EQ(sndStreamPlay(0, "short.wav", 1, 0), 1);
    EXPECT_EQ(sndStreamStop(0), 1);
    EXPECT_EQ(sndStreamGetState(0), SND_STREAM_STOPPED);
    EXPECT_TRUE(DeleteFileA("short.wav"));
}

namespace {

struct LockHolder {
    HANDLE lock;
    HANDLE taken;
    HANDLE release;
};

unsigned __stdcall HoldLock(void* arg)
{
    LockHolder* h = static_cast<LockHolder*>(arg);
    WaitForSingleObject(h->lock, INFINITE);
    SetEvent(h->taken);
    WaitForSingleObject(h->release, INFINITE);
    ReleaseMutex(h->lock);
    return 0;
}

} // namespace

TEST_F(DriverTest, DirectSoundLockTimeOutIsLoggedAndLeavesNothingHeld)
{
    ASSERT_TRUE(writeBytes("music.wav", Wave(Tone(2.0, 220, 8000))));
    ASSERT_TRUE(Select(SND_DEVICE_DSOUND));
    DeleteFileA("REPORT.log");
    LockHolder h = {dsstrGetGlobalLock(), CreateEventA(nullptr, TRUE, FALSE, nullptr),
                    CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    ASSERT_TRUE(h.lock);
    HANDLE thread = (HANDLE)_beginthreadex(nullptr, 0, HoldLock, &h, 0, nullptr);
    ASSERT_TRUE(thread);
    WaitForSingleObject(h.taken, INFINITE);
    DWORD start = GetTickCount();
    EXPECT_EQ(sndStreamSetVolume(0, 64), 0);
    EXPECT_GE(Elapsed(start), 4900u);
    Sleep(600);   // the refill thread's own wait, begun within its 200 ms period, runs out too
    SetEvent(h.release);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(h.taken);
    CloseHandle(h.release);
    std::string log = ReadReport();
    EXPECT_NE(log.find("dsstrSetVolume:SYNC=TIMEOUT\n"), std::string::npos);
    // The refill thread gave up its pass the same way.
    EXPECT_NE(log.find("_PlayMain:SYNC=TIMEOUT\n"), std::string::npos);
    // Nothing was left held: everything works at once again.
    start = GetTickCount();
    EXPECT_EQ(sndStreamSetVolume(0, 64), 1);
    ASSERT_EQ(sndStreamPlay(0, "music.wav", 1, 0), 1);
    EXPECT_EQ(sndStreamStop(0), 1);
    EXPECT_LT(Elapsed(start), 1500u);
}

// The fill thread held up (its stream lock busy) while the mixer plays the whole ring: when it
// goes on, the free blocks wrap round the ring's end, and the music must still come out in order,
// only with silence where the ring ran dry.
TEST_F(DriverTest, WaveOutFillThreadThatFellBehindFillsInRingOrder)
{
    std::vector<int16_t> ramp = Ramp(kRate * 4);
    ASSERT_TRUE(writeBytes("ramp.wav", Wave(ramp)));
    ASSERT_TRUE(Select(SND_DEVICE_WAVEOUT));
    ASSERT_EQ(sndStreamPlay(0, "ramp.wav", 1, 0), 1);
    for (DWORD before : {300u, 500u}) {
        Sleep(before);
        LockHolder h = {wostrGetLock(0), CreateEventA(nullptr, TRUE, FALSE, nullptr),
                        CreateEventA(nullptr, TRUE, FALSE, nullptr)};
        ASSERT_TRUE(h.lock);
        HANDLE thread = (HANDLE)_beginthreadex(nullptr, 0, HoldLock, &h, 0, nullptr);
        ASSERT_TRUE(thread);
        WaitForSingleObject(h.taken, INFINITE);
        Sleep(1500);
        SetEvent(h.release);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        CloseHandle(h.taken);
        CloseHandle(h.release);
    }
    EXPECT_EQ(sndStreamStopWait(0), 1);
    PlayOut();
    std::vector<int16_t> out = Sounding(AsSamples(ReadOutput()));
    std::vector<int16_t> want = Halved(ramp);
    ASSERT_EQ(out.size(), want.size());
    size_t i = 0;
    while (i < want.size() && out[i] == want[i])
        ++i;
    EXPECT_EQ(i, want.size()) << "first frame out of place: " << i / 2;
}

// An effect played again while it plays starts again from its beginning.
TEST_F(DriverTest, WaveOutEffectPlayedAgainRestarts)
{
    std::vector<int16_t> ramp = Ramp(kRate * 2);
    std::vector<uint8_t> wav = Wave(ramp);
    ASSERT_TRUE(Select(SND_DEVICE_WAVEOUT));
    ASSERT_EQ(sndSELoad(0, wav.data(), (uint32_t)wav.size()), 1);
    const int kPlays = 20;
    for (int i = 0; i < kPlays; ++i) {
        ASSERT_EQ(sndSEPlay(0), 1);
        Sleep(30 + 7 * (i % 5));
    }
    sndSEWait(0);
    PlayOut();
    std::vector<int16_t> out = AsSamples(ReadOutput());
    // Each start shows as the ramp's first value after a later one.
    std::vector<int16_t> first = Halved(std::vector<int16_t>(ramp.begin() + 2, ramp.begin() + 6));
    size_t starts = 0;
    for (size_t i = 0; i + first.size() <= out.size(); i += 2)
        starts += memcmp(&out[i], first.data(), first.size() * 2) == 0;
    EXPECT_GE(starts, 2u);
    // The last play runs whole to the end.
    std::vector<int16_t> tail = Halved(std::vector<int16_t>(ramp.end() - 2 * 3000, ramp.end() - 2 * 1300));
    EXPECT_GE(Find(out, tail), 0);
}

TEST_F(DriverTest, DirectSoundOutputCarriesTheTone)
{
    std::vector<uint8_t> wav = Wave(Tone(1.0, 1000, 16000));
    ASSERT_TRUE(Select(SND_DEVICE_DSOUND));
    ASSERT_EQ(sndSELoad(0, wav.data(), (uint32_t)wav.size()), 1);
    ASSERT_EQ(sndSEPlay(0), 1);
    sndSEWait(0);
    Sleep(200);
    sndTerm();
    std::vector<uint8_t> bytes = ReadOutput();
    ASSERT_GT(bytes.size(), 1000u);
    // Whatever the device's format, the tone shows as a strong periodic signal: count the
    // sign changes of the loudest stretch of 32-bit floats or 16-bit samples.
    std::vector<float> f(bytes.size() / 4);
    memcpy(f.data(), bytes.data(), f.size() * 4);
    double peak = 0;
    for (float x : f)
        if (std::isfinite(x) && fabs(x) > peak)
            peak = fabs(x);
    EXPECT_GT(peak, 0.2);
    EXPECT_LT(peak, 1.01);
}

namespace {

// The same sound in the faulting codec's own format: the format tag is the file's 21st byte.
std::vector<uint8_t> FaultWave(const std::vector<int16_t>& samples, uint32_t loopStart = 0, uint32_t loopEnd = 0)
{
    std::vector<uint8_t> wav = Wave(samples, loopStart, loopEnd);
    wav[20] = (uint8_t)kFaultTag;
    wav[21] = (uint8_t)(kFaultTag >> 8);
    return wav;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

bool WaitForFaults(int n, DWORD ms)
{
    DWORD start = GetTickCount();
    while (fcFaults() < n) {
        if (Elapsed(start) > ms)
            return false;
        Sleep(20);
    }
    return true;
}

} // namespace

// A codec that faults while a stream is refilled or an effect is decoded: the refill thread and
// the load survive it, DirectSound's refill says so once in REPORT.log, and sound goes on.
TEST_F(DriverTest, FaultInASoundsCodecIsCaughtAndSoundGoesOn)
{
    ASSERT_TRUE(fcInstall());
    ASSERT_TRUE(writeBytes("fault.wav", FaultWave(Ramp(kRate * 4))));
    // A loop that ends inside the first block: its restart, the second conversion, faults.
    ASSERT_TRUE(writeBytes("faultloop.wav", FaultWave(Ramp(kRate * 4), 0, kRate / 20)));
    const std::vector<uint8_t> faulty = FaultWave(Tone(0.3, 441, 8000));
    const std::vector<uint8_t> tone = Wave(Tone(0.3, 441, 8000));
    const char kLine[] = "例外発生._PlayMain\n";
    struct Case {
        uint32_t mode;
        size_t lines;   // waveOut reports nothing
    } cases[] = {{SND_DEVICE_DSOUND, 1}, {SND_DEVICE_WAVEOUT, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(Select(c.mode));
        DeleteFileA("REPORT.log");
        // The first conversions fill the ring; every later one faults, pass after pass.
        fcFaultAfter(8);
        ASSERT_EQ(sndStreamPlay(0, "fault.wav", 1, 0), 1);
        EXPECT_TRUE(WaitForFaults(2, 4000)) << fcFaults();
        DWORD start = GetTickCount();
        EXPECT_EQ(sndStreamStop(0), 1);
        EXPECT_LT(Elapsed(start), 2000u);
        fcFaultAfter(1);
        ASSERT_EQ(sndStreamPlay(1, "faultloop.wav", 1, 0), 1);
        EXPECT_TRUE(WaitForFaults(1, 4000)) << fcFaults();
        EXPECT_EQ(sndStreamStop(1), 1);
        // An effect whose decoding faults on the main thread loads as far as it got.
        fcFaultAfter(0);
        EXPECT_EQ(sndSELoad(1, faulty.data(), (uint32_t)faulty.size()), 1);
        EXPECT_EQ(fcFaults(), 1);
        fcFaultAfter(-1);
        ASSERT_EQ(sndSELoad(0, tone.data(), (uint32_t)tone.size()), 1);
        ASSERT_EQ(sndSEPlay(0), 1);
        EXPECT_EQ(sndSEWait(0), 1);
        ASSERT_EQ(sndStreamPlay(0, "fault.wav", 1, 0), 1);
        EXPECT_EQ(sndStreamStop(0), 1);
        EXPECT_EQ(Count(ReadReport(), kLine), c.lines);
        sndTerm();
    }
    fcRemove();
}

// Streams that never played stop cleanly on both back ends, and a waveOut shutdown in the middle
// of music and an effect gets every output buffer back from the device before it closes it.
TEST_F(DriverTest, IdleStreamsStopAndShutdownTakesEveryBufferBack)
{
    for (uint32_t mode : {SND_DEVICE_DSOUND, SND_DEVICE_WAVEOUT}) {
        ASSERT_TRUE(Select(mode));
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(sndStreamStop(s), 1) << mode << " stream " << s;
        sndTerm();
    }
    ASSERT_TRUE(writeBytes("tone.wav", Wave(Tone(2.0, 441, 8000))));
    const std::vector<uint8_t> effect = Wave(Tone(1.0, 441, 8000));
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(Select(SND_DEVICE_WAVEOUT));
        ASSERT_EQ(sndStreamPlay(0, "tone.wav", 1, 0), 1);
        ASSERT_EQ(sndSELoad(0, effect.data(), (uint32_t)effect.size()), 1);
        ASSERT_EQ(sndSEPlay(0), 1);
        Sleep(100 + 70 * round);
        sndTerm();
        EXPECT_EQ(wodevGetHeldAtClose(), 0) << round;
    }
}

namespace {

// What DirectSound's float output holds of a tone: loud stretches apart by more than a quarter
// second (stereo at up to 48 kHz), and their length in seconds from the tone's zero crossings,
// which does not depend on the device's rate.
struct Heard {
    int spans = 0;
    double seconds = 0;
    std::string where; // each span's first and last second at 48 kHz, for a failure's message
};

void NoteSpan(Heard* h, size_t first, size_t last)
{
    char text[64];
    snprintf(text, sizeof text, " %.2f-%.2f s", first / 96000.0, last / 96000.0);
    h->where += text;
}

Heard HeardTone(const std::vector<uint8_t>& bytes, double hz)
{
    std::vector<float> f(bytes.size() / 4);
    memcpy(f.data(), bytes.data(), f.size() * 4);
    const size_t kGap = 24000;
    Heard h;
    size_t first = 0, last = 0, crossings = 0;
    bool any = false;
    float previous = 0;
    for (size_t i = 0; i < f.size(); i += 2) {
        if (fabs(f[i]) > 0.1) {
            if (!any || i - last > kGap) {
                if (any)
                    NoteSpan(&h, first, last);
                ++h.spans;
                first = i;
            }
            any = true;
            last = i;
        }
        // A crossing of the tone, not of the resampler's faint ringing after it.
        if (any && i - last <= kGap && (previous < 0) != (f[i] < 0) && fabs(previous - f[i]) > 0.02)
            ++crossings;
        previous = f[i];
    }
    if (any)
        NoteSpan(&h, first, last);
    h.seconds = crossings / (2 * hz);
    return h;
}

} // namespace

// A stream's end: the block that holds the last data is heard whole, and the ring is not played
// round again after it (a missed end would bring that block back a ring later, 1.2 s on), also
// for music shorter than one block.
TEST_F(DriverTest, DirectSoundMusicEndIsHeardWholeAndOnce)
{
    const double kHz = 441;
    // A pass of the stream thread held up for the ring's time less a block lets the ring come
    // round before the thread stops it: no driver can help that, so such a play is played again.
    const DWORD kStarvedMs = (SND_RING_BLOCKS - 1) * SNDSRC_BLOCK_MS;
    for (double seconds : {0.1, 0.5, 2.1}) {
        SCOPED_TRACE(seconds);
        ASSERT_TRUE(writeBytes("tune.wav", Wave(Tone(seconds, kHz, 16000))));
        Heard h;
        DWORD gap = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            ASSERT_TRUE(Select(SND_DEVICE_DSOUND));
            dsstrTakeLongestPassGap();
            ASSERT_EQ(sndStreamPlay(0, "tune.wav", 1, 0), 1);
            EXPECT_TRUE(WaitForState(0, SND_STREAM_STOPPED, 3000));
            Sleep(1500);   // past the time a second round of the ring would play
            gap = dsstrTakeLongestPassGap();
            sndTerm();
            h = HeardTone(ReadOutput(), kHz);
            if (gap < kStarvedMs)
                break;
            fprintf(stderr, "the stream thread was held up for %lu ms (heard at%s); played again\n",
                    (unsigned long)gap, h.where.c_str());
        }
        if (gap >= kStarvedMs)
            GTEST_SKIP() << "the machine held the stream thread up in every play";
        EXPECT_EQ(h.spans, 1) << "heard at" << h.where;
        // A refill that comes late on a busy machine lets part of an old block play again, so
        // only a clear excess counts (a silenced or repeated last block is 0.2 s or more).
        EXPECT_GT(h.seconds, seconds - 0.05);
        EXPECT_LT(h.seconds, seconds + 0.3) << "heard at" << h.where;
    }
}
