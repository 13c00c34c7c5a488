/*
 * Does the sample and volume arithmetic of the sound drivers and reads loop and length data from
 * an opened source. The functions keep no state between calls: the caller carries the limiter
 * factor, the block positions and the ring index from one call to the next. The two readers at the
 * end move the source's input while they search for chunks, so they put it back at the samples
 * before they return, whatever they found.
 */
#include "sound/SoundMixer.h"

#include "sound/PcmSource.h"
#include "sound/SoundDriver.h"

#include <string.h>

namespace {

const int32_t kSampleMin = -32768;
const int32_t kSampleMax = 32767;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// Copying the bytes instead of casting the pointer means p needs no 16-bit alignment.
int16_t ReadSample(const uint8_t* p)
{
    int16_t s;
    memcpy(&s, p, sizeof(s));
    return s;
}

void WriteSample(uint8_t* p, int32_t v)
{
    int16_t s = (int16_t)Clamp(v, kSampleMin, kSampleMax);
    memcpy(p, &s, sizeof(s));
}

} // namespace

SndOptionRecord sndStartupOptions(int limitterOn)
{
    SndOptionRecord r = {};
    r.flags = SND_OPTION_STARTUP_FLAGS;
    r.limitter = limitterOn ? 1 : 0;
    r.word2 = SND_OPTION_STARTUP_WORD2;
    r.word3 = SND_OPTION_STARTUP_WORD3;
    return r;
}

SndOptionRecord sndLimitterOptions(int limitterOn)
{
    SndOptionRecord r = {};
    r.flags = SND_OPTION_LIMITTER_VALID;
    r.limitter = limitterOn ? 1 : 0;
    return r;
}

int sndClampVolume(int index)
{
    return Clamp(index, SND_VOLUME_MIN, SND_VOLUME_MAX);
}

int32_t mixApplyLimitter(int32_t volume, int32_t factor)
{
    // Scales the distance above silence, not the decibel value itself: -2000 at factor 900 gives
    // 8000 * 900 / 1000 - 10000 = -2800. The 64-bit product cannot overflow.
    int64_t v = ((int64_t)volume - SND_DB_SILENCE) * factor / SND_LIMITER_FULL + SND_DB_SILENCE;
    if (v < SND_DB_SILENCE)
        return SND_DB_SILENCE;
    return v > 0 ? 0 : (int32_t)v;
}

int32_t mixLimiterStep(int32_t factor, int limitterOn, int voicePlaying)
{
    // Just the value 1 counts as on. Switching off jumps straight to full, without the gradual
    // rise.
    if (limitterOn != 1)
        return SND_LIMITER_FULL;
    if (voicePlaying)
        return SND_LIMITER_VOICE;
    if (factor < SND_LIMITER_FULL)
        factor += SND_LIMITER_RISE;
    return factor > SND_LIMITER_FULL ? SND_LIMITER_FULL : factor;
}

void mixFadeEnd(uint8_t* data, uint32_t bytes)
{
    uint32_t frames = bytes / SND_FRAME_BYTES;
    uint32_t faded = frames < (uint32_t)SND_FADE_FRAMES ? frames : (uint32_t)SND_FADE_FRAMES;
    // j counts back from the end: the last frame keeps 1/1200 of its level, the 1200th from the
    // end all of it, so a long sound enters the fade without a step. A sound of 300 frames already
    // starts at a quarter.
    for (uint32_t j = 1; j <= faded; ++j) {
        uint8_t* frame = data + (frames - j) * SND_FRAME_BYTES;
        for (int c = 0; c < 2; ++c) {
            int32_t s = ReadSample(frame + 2 * c);
            WriteSample(frame + 2 * c, s * (int32_t)(4 * j) / (4 * SND_FADE_FRAMES));
        }
    }
}

void mixSum4(int16_t* out, const int16_t* stream, const int16_t* a, const int16_t* b, const int16_t* c,
             uint32_t samples)
{
    for (uint32_t i = 0; i < samples; ++i) {
        // Halving comes before the clamp: four samples of 20000 give 40000, stored as 32767.
        int32_t sum = ((int32_t)stream[i] + a[i] + b[i] + c[i]) / 2;
        out[i] = (int16_t)Clamp(sum, kSampleMin, kSampleMax);
    }
}

void mixScaleVolume(int16_t* samples, uint32_t count, int volume)
{
    if (volume >= SND_VOLUME_MAX)
        return;
    if (volume < 0)
        volume = 0;
    for (uint32_t i = 0; i < count; ++i)
        samples[i] = (int16_t)((int32_t)samples[i] * volume / SND_VOLUME_MAX);
}

uint32_t mixLoopOffset(int32_t blockStart, uint32_t readOffset, int32_t loopEnd)
{
    int64_t valid = (int64_t)loopEnd - blockStart;
    if (valid < 0)
        valid = 0;
    // With blockStart 90000, loopEnd 100000 and readOffset 280, the loop start follows at 10280. A
    // block that began past the loop end has no valid bytes, which leaves readOffset.
    int64_t offset = readOffset + valid;
    const int64_t block = SND_BLOCK_BYTES;
    return (uint32_t)(offset >= block ? block : offset);
}

int mixRefillTarget(uint32_t playCursor, int fillBlock)
{
    int cursorBlock = (int)((playCursor % SND_RING_BYTES) / SND_BLOCK_BYTES);
    // Cursor 40000 lies in block 1; with fillBlock 5 the target is 7, so a caller can count
    // upwards across the ring's end. Equal blocks add no lap.
    return cursorBlock < fillBlock ? cursorBlock + SND_RING_BLOCKS : cursorBlock;
}

int mixReadCueLoop(SoundSource* src, int32_t* loopStart, int32_t* loopEnd)
{
    *loopStart = *loopEnd = -1;
    uint32_t first = 0, second = 0;
    uint32_t rate = src->sourceFormat.samplesPerSec;
    int found = riffReadCue(src->input, &first, &second) && rate != 0;
    // Must come before the early return, so that a file without a loop is also left at its
    // samples.
    riffFindData(src->input, nullptr);
    if (!found)
        return 0;
    uint32_t a = riffCueToOutput(first, rate, &src->outputFormat);
    uint32_t b = riffCueToOutput(second, rate, &src->outputFormat);
    // The cue points may come in either order; two equal ones make an empty loop, rejected below.
    uint32_t start = a < b ? a : b, end = a < b ? b : a;
    if (end > 0x7FFFFFFFu || start >= end)
        return 0;
    *loopStart = (int32_t)start;
    *loopEnd = (int32_t)end;
    return 1;
}

int mixReadXhdrLimit(SoundSource* src, int strict)
{
    RiffXhdr x;
    int found = riffReadXhdr(src->input, &x);
    riffFindData(src->input, nullptr);
    if (!found)
        return 0;
    if (strict && (x.contentSize != sizeof(RiffXhdr) || src->sourceFormat.channels == 0))
        return 0;
    src->lengthLimit = riffXhdrLengthLimit(&x, src->sourceFormat.channels);
    return 1;
}
