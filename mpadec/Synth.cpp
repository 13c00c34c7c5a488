// Polyphase synthesis filter bank: a 32-point DCT into a ring per channel and a 16-tap window
// per output sample, then truncation to 16 bits.
#include "mpadec/MpaState.h"

#include <string.h>

void mpaSynthReset()
{
    memset(mpaState.ring, 0, sizeof mpaState.ring);
    mpaState.offset[0] = mpaState.offset[1] = 0;
}

// Fast DCT-II by even/odd splitting: y[k] = sum x[i] cos((2i + 1) k pi / 2N).
template <int N, int L>
static inline void mpaDctStep(const float* x, float* y)
{
    float a[N / 2], b[N / 2], ya[N / 2], yb[N / 2];
    const float* c = mpaTab.dct[L];
    for (int i = 0; i < N / 2; i++) {
        a[i] = x[i] + x[N - 1 - i];
        b[i] = (x[i] - x[N - 1 - i]) * c[i];
    }
    mpaDctStep<N / 2, L + 1>(a, ya);
    mpaDctStep<N / 2, L + 1>(b, yb);
    for (int k = 0; k < N / 2; k++) {
        y[2 * k] = ya[k];
        y[2 * k + 1] = yb[k] + (k + 1 < N / 2 ? yb[k + 1] : 0.0f);
    }
}
template <>
inline void mpaDctStep<1, 5>(const float* x, float* y) { y[0] = x[0]; }

void mpaDct32(const float* in, int stride, float* out)
{
    float x[32];
    for (int i = 0; i < 32; i++) x[i] = in[i * stride];
    mpaDctStep<32, 0>(x, out);
}

static inline int16_t mpaToPcm(float v)
{
    // Truncation toward zero, then clipping.
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return int16_t(int(v));
}

// `ring` points at the current offset of a doubled ring.
void mpaWindow(const float* ring, int16_t* pcm, int pcmStride)
{
    float acc[32];
    for (int j = 0; j < 32; j++) acc[j] = 0.0f;
    for (int k = 0; k < 8; k++) {
        const float* up = ring + 16 + 64 * k;
        const float* down = ring + 48 + 64 * k;
        for (int j = 0; j < 32; j++)
            acc[j] += mpaTab.synthWindow[j][k] * up[j] + mpaTab.synthWindow[j][8 + k] * down[-j];
    }
    for (int j = 0; j < 32; j++) pcm[j * pcmStride] = mpaToPcm(acc[j]);
}

// One block of one channel: DCT into the ring at its offset, window, step the offset.
static inline void mpaSynthBlock(const float* in, int stride, int ch, int16_t* pcm, int pcmStride)
{
    MpaDecoder& s = mpaState;
    int o = s.offset[ch];
    float* ring = s.ring[ch];
    float y[32];
    mpaDct32(in, stride, y);
    memcpy(ring + o, y, sizeof y);
    memcpy(ring + MPA_RING + o, y, sizeof y);
    mpaWindow(ring + o, pcm, pcmStride);
    s.offset[ch] = (o - 32) & (MPA_RING - 1);
}

void mpaSynthMono(const float* input, int16_t* pcm, int blocks)
{
    for (int b = 0; b < blocks; b++) mpaSynthBlock(input + 64 * b, 1, 0, pcm + 32 * b, 1);
}

void mpaSynthDual(const float* input, int16_t* pcm, int blocks)
{
    // Both rings move together, so each keeps its own (equal) offset.
    for (int b = 0; b < blocks; b++) {
        mpaSynthBlock(input + 64 * b, 2, 0, pcm + 64 * b, 2);
        mpaSynthBlock(input + 64 * b + 1, 2, 1, pcm + 64 * b + 1, 2);
    }
}

void mpaL3SynthMono(const float* input, int16_t* pcm)
{
    for (int b = 0; b < 18; b++) mpaSynthBlock(input + 32 * b, 1, 0, pcm + 32 * b, 1);
}

void mpaL3SynthDual(const float* input, int16_t* pcm, int channel)
{
    for (int b = 0; b < 18; b++) mpaSynthBlock(input + 32 * b, 1, channel, pcm + 64 * b + channel, 2);
}
