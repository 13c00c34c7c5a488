// Test helpers of the sound sources: RIFF files built chunk by chunk (sizes may lie on purpose),
// generated PCM and tones, reading a whole source, and the recording of what the driver played.
#pragma once

#include "sound/PcmSource.h"
#include "sound/RiffWave.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/core/TestFiles.h"

namespace sndtest {

using ::Bytes;

const uint32_t kBlock = 35280;   // one 200 ms driver block

struct Chunk {
    std::string id;
    Bytes data;
    int64_t statedSize = -1;   // -1: the data's size
    bool pad = false;          // a pad byte after an odd size
};

inline void Put16(Bytes& b, uint32_t v) { leAppend16(b, (uint16_t)v); }
inline void Put32(Bytes& b, uint32_t v) { leAppend32(b, v); }

inline Bytes Riff(const std::vector<Chunk>& chunks, const char* form = "WAVE")
{
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, (uint8_t)form[0], (uint8_t)form[1], (uint8_t)form[2], (uint8_t)form[3]};
    for (const Chunk& c : chunks) {
        b.insert(b.end(), c.id.begin(), c.id.end());
        Put32(b, c.statedSize < 0 ? (uint32_t)c.data.size() : (uint32_t)c.statedSize);
        b.insert(b.end(), c.data.begin(), c.data.end());
        if (c.pad && (c.data.size() & 1))
            b.push_back(0);
    }
    leWrite32(&b[4], (uint32_t)b.size() - 8);
    return b;
}

inline Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t recordBytes = 16,
                 int extraSize = -1)
{
    Bytes b;
    uint16_t align = (uint16_t)(channels * bits / 8);
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * align);
    Put16(b, align);
    Put16(b, bits);
    if (recordBytes > 16)
        Put16(b, extraSize < 0 ? recordBytes - 18 : (uint32_t)extraSize);
    b.resize(recordBytes, 0);
    return b;
}

inline Bytes OutputFmt()
{
    return Fmt(1, 2, 44100, 16);
}

inline Bytes Cue(const std::vector<uint32_t>& positions, int64_t count = -1)
{
    Bytes b;
    Put32(b, count < 0 ? (uint32_t)positions.size() : (uint32_t)count);
    for (size_t i = 0; i < positions.size(); ++i) {
        Put32(b, (uint32_t)i + 1);
        Put32(b, positions[i]);
        b.insert(b.end(), {'d', 'a', 't', 'a'});
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, positions[i]);
    }
    return b;
}

inline Bytes Xhdr(uint32_t length, uint32_t scrambled, uint32_t seed, size_t size = 16)
{
    Bytes b;
    Put32(b, 16);
    Put32(b, length);
    Put32(b, scrambled);
    Put32(b, seed);
    b.resize(size);
    return b;
}

// 16-bit stereo frames, left and right different and no frame like another nearby.
inline Bytes Stereo16(uint32_t frames, uint32_t seed = 1)
{
    Bytes b;
    b.reserve(frames * 4);
    uint32_t x = seed;
    for (uint32_t i = 0; i < frames; ++i) {
        x = x * 1103515245u + 12345u;
        Put16(b, (i * 7 + (x >> 20)) & 0xFFFF);
        Put16(b, (0x8000 - i * 3) & 0xFFFF);
    }
    return b;
}

// What the test run's ALSA file plugin recorded of the sound played (ML_SOUND_OUT, a Unix path
// seen through Wine's Z: drive); empty when the run records nothing.
inline std::string SoundOutputPath()
{
    const char* unix = getenv("ML_SOUND_OUT");
    if (!unix || !*unix)
        return std::string();
    std::string path = std::string("Z:") + unix;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

inline Bytes ReadSoundOutput()
{
    std::string path = SoundOutputPath();
    return path.empty() ? Bytes() : readBytes(path);
}

// A RIFF WAVE of 44100 Hz 16-bit stereo PCM: a sine tone of ms milliseconds at amplitude.
inline Bytes ToneWave(int ms, double hz, double amplitude)
{
    const uint32_t rate = 44100;
    const uint32_t frames = (uint32_t)((uint64_t)rate * ms / 1000);
    Bytes data;
    data.reserve(frames * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        int16_t sample = (int16_t)(amplitude * sin(6.283185307179586 * hz * i / rate));
        Put16(data, (uint16_t)sample);
        Put16(data, (uint16_t)sample);
    }
    return Riff({{"fmt ", OutputFmt()}, {"data", data}});
}

// Reads blocks of `block` bytes until a result other than 0 (or a read that produces nothing):
// every byte produced, the silence after the end included. *last gets the final result.
inline Bytes ReadAll(SoundSource* s, uint32_t block = kBlock, int* last = nullptr, size_t maxBytes = 64u << 20)
{
    Bytes out;
    Bytes buf(block);
    int rc = 0;
    while (out.size() < maxBytes) {
        uint32_t c = 0, p = 0;
        rc = s->ops.Read(s, buf.data(), block, &c, &p);
        out.insert(out.end(), buf.begin(), buf.begin() + p);
        if (rc != SNDSRC_OK || p == 0)
            break;
    }
    if (last)
        *last = rc;
    return out;
}

// got is want followed by nothing but silence (zero bytes).
inline ::testing::AssertionResult SameThenSilence(const Bytes& got, const Bytes& want)
{
    if (got.size() < want.size())
        return ::testing::AssertionFailure() << "only " << got.size() << " of " << want.size() << " bytes";
    for (size_t i = 0; i < want.size(); ++i)
        if (got[i] != want[i])
            return ::testing::AssertionFailure() << "first difference at byte " << i << " of " << want.size();
    for (size_t i = want.size(); i < got.size(); ++i)
        if (got[i] != 0)
            return ::testing::AssertionFailure() << "byte " << i << " after the end is not silence";
    return ::testing::AssertionSuccess();
}

} // namespace sndtest
