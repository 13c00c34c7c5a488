// The arithmetic of the sound driver that makes no platform call: the limiter, the end fade of a
// decoded sound, the waveOut mixer's sum and stream volume, and the block bookkeeping of the
// DirectSound stream ring. Samples are signed 16-bit, interleaved stereo.
#pragma once

#include <stdint.h>

struct SoundSource;

enum {
    SND_BLOCK_BYTES = 35280,         // 200 ms of 44100 Hz 16-bit stereo
    SND_RING_BLOCKS = 6,             // blocks in a stream's ring
    SND_RING_BYTES = SND_BLOCK_BYTES * SND_RING_BLOCKS,
    SND_FRAME_BYTES = 4,
    SND_FADE_FRAMES = 1200,          // the end fade of a decoded sound
    SND_LIMITER_FULL = 1000,         // streams at their own volume
    SND_LIMITER_VOICE = 900,         // while the voice plays
    SND_LIMITER_RISE = 10,           // per stream handled after the voice
    SND_DB_SILENCE = -10000,         // hundredths of a decibel
};

// ((v + 10000) * factor) / 1000 - 10000, truncated toward zero, kept in -10000..0.
int32_t mixApplyLimitter(int32_t volume, int32_t factor);

// The factor after one stream of a refill pass: with the switch on, 900 while the voice plays,
// else 10 nearer to 1000; with it off, 1000.
int32_t mixLimiterStep(int32_t factor, int limitterOn, int voicePlaying);

// Fades the last 1200 frames (or all the frames there are) of bytes of 16-bit stereo: the frame
// j frames before the end times j / 1200.
void mixFadeEnd(uint8_t* data, uint32_t bytes);

// out = (stream + a + b + c) / 2 per sample, truncated toward zero and kept in 16 bits.
void mixSum4(int16_t* out, const int16_t* stream, const int16_t* a, const int16_t* b, const int16_t* c,
             uint32_t samples);

// Every sample times volume / 127 (truncated toward zero); nothing for 127 or more.
void mixScaleVolume(int16_t* samples, uint32_t count, int volume);

// The offset in a block at which the loop start must follow: the block began at output position
// blockStart (its bytes from readOffset on were read) and the loop ends at loopEnd. A result of
// SND_BLOCK_BYTES means the whole block belongs before the loop end and the next block starts
// with the loop.
uint32_t mixLoopOffset(int32_t blockStart, uint32_t readOffset, int32_t loopEnd);

// The block the refill must reach: the play cursor's block, one lap further when it lies below
// the next block to fill.
int mixRefillTarget(uint32_t playCursor, int fillBlock);

// The loop from a source's first two cue points as output byte positions, for an open source;
// a loop whose end is not after its start, or lies beyond 31 bits, is no loop. 1 with a loop
// (start and end set), else 0 with both -1. Leaves the input at the start of the samples.
int mixReadCueLoop(SoundSource* src, int32_t* loopStart, int32_t* loopEnd);

// The output length limit from "xhdr": word 1 times (2 div the source's channels). strict: only
// a chunk whose word 0 is 16 counts. 1 when the limit was taken. Leaves the input at the samples.
int mixReadXhdrLimit(SoundSource* src, int strict);
