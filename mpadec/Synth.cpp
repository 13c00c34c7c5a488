// Polyphase synthesis filter bank: a 32-point DCT into a ring per channel and a 16-tap window
// per output sample, then truncation to 16 bits.
#include "mpadec/MpaState.h"

#include <string.h>

void mpaSynthReset()
{
    memset(mpaState.ring, 0, sizeof mpaState.ring);
    mpaState.offset[0] = mpaState.offset[1] = 0;
}

// Fast DCT-II by even/odd splitting, y[k] = sum x[i] cos((2i + 1) k pi / 2N): sums and
// weighted differences split a block into its even and odd halves, down to single values;
// the halves recombine as y[2k] = A[k], y[2k + 1] = B[k] + B[k + 1].
template <int N, int L>
static inline __attribute__((always_inline)) void mpaDctStep(const float* x, float* y)
{
    float a[N / 2], b[N / 2], ya[N / 2], yb[N / 2];
    const float* c = mpaTab.dct[L];
    for (int i = 0; i < N / 2; i++) {
        a[i] = x[i] + x[N - 1 - i];
        b[i] = (x[i] - x[N - 1 - i]) * c[i];
    }
    mpaDctStep<N / 2, L + 1>(a, ya);
    mpaDctStep<N / 2, L + 1>(b, yb);
    for (int k = 0; k < N / 2 - 1; k++) {
        y[2 * k] = ya[k];
        y[2 * k + 1] = yb[k] + yb[k + 1];
    }
    y[N - 2] = ya[N / 2 - 1];
    y[N - 1] = yb[N / 2 - 1];
}
template <>
inline void mpaDctStep<2, 4>(const float* x, float* y)
{
    y[0] = x[0] + x[1];
    y[1] = (x[0] - x[1]) * mpaTab.dct[4][0];
}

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

// `ring` points at the current offset of a doubled ring.  Output j takes the ring values at
// 16 + j + 64k (ascending) and 48 - j + 64k (descending); the descending taps are summed in
// reverse order so that every loop runs forward over contiguous values.
void mpaWindow(const float* ring, int16_t* pcm, int pcmStride)
{
    float up[32], down[32];
    // Eight independent sums at a time keep the adder busy.
    for (int half = 0; half < 32; half += 16) {
        MpaV4 u0 = {0, 0, 0, 0}, u1 = u0, u2 = u0, u3 = u0, d0 = u0, d1 = u0, d2 = u0, d3 = u0;
        for (int k = 0; k < 8; k++) {
            const float* a = ring + 16 + 64 * k + half;
            const float* b = ring + 17 + 64 * k + half;
            const float* wa = mpaTab.synthUp[k] + half;
            const float* wb = mpaTab.synthDown[k] + half;
            u0 += mpaLoad4(wa) * mpaLoad4(a);
            u1 += mpaLoad4(wa + 4) * mpaLoad4(a + 4);
            u2 += mpaLoad4(wa + 8) * mpaLoad4(a + 8);
            u3 += mpaLoad4(wa + 12) * mpaLoad4(a + 12);
            d0 += mpaLoad4(wb) * mpaLoad4(b);
            d1 += mpaLoad4(wb + 4) * mpaLoad4(b + 4);
            d2 += mpaLoad4(wb + 8) * mpaLoad4(b + 8);
            d3 += mpaLoad4(wb + 12) * mpaLoad4(b + 12);
        }
        mpaStore4(up + half, u0);
        mpaStore4(up + half + 4, u1);
        mpaStore4(up + half + 8, u2);
        mpaStore4(up + half + 12, u3);
        mpaStore4(down + half, d0);
        mpaStore4(down + half + 4, d1);
        mpaStore4(down + half + 8, d2);
        mpaStore4(down + half + 12, d3);
    }
    for (int j = 0; j < 32; j++) pcm[j * pcmStride] = mpaToPcm(up[j] + down[31 - j]);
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
