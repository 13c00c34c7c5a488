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

static const MpaV4i mpaReverseOrder = {3, 2, 1, 0};
#define mpaReverse4(v) __builtin_shuffle((v), mpaReverseOrder)

// y[2k] = A[k], y[2k + 1] = B[k] + B[k + 1], for blocks of 2 x half values.
static inline void mpaDctJoin(const float* a, const float* b, float* y, int half)
{
    for (int k = 0; k < half - 1; k++) {
        y[2 * k] = a[k];
        y[2 * k + 1] = b[k] + b[k + 1];
    }
    y[2 * half - 2] = a[half - 1];
    y[2 * half - 1] = b[half - 1];
}

// The three widest splitting stages four values at a time, then 4-point transforms and the
// recombination stages.
void mpaDct32(const float* in, int stride, float* out)
{
    float x[32], s1[32], s2[32], s3[32];
    for (int i = 0; i < 32; i++) x[i] = in[i * stride];
    for (int j = 0; j < 4; j++) {
        MpaV4 lo = mpaLoad4(x + 4 * j), hi = mpaReverse4(mpaLoad4(x + 28 - 4 * j));
        mpaStore4(s1 + 4 * j, lo + hi);
        mpaStore4(s1 + 16 + 4 * j, (lo - hi) * mpaLoad4(mpaTab.dct[0] + 4 * j));
    }
    for (int base = 0; base < 32; base += 16)
        for (int j = 0; j < 2; j++) {
            MpaV4 lo = mpaLoad4(s1 + base + 4 * j), hi = mpaReverse4(mpaLoad4(s1 + base + 12 - 4 * j));
            mpaStore4(s2 + base + 4 * j, lo + hi);
            mpaStore4(s2 + base + 8 + 4 * j, (lo - hi) * mpaLoad4(mpaTab.dct[1] + 4 * j));
        }
    for (int base = 0; base < 32; base += 8) {
        MpaV4 lo = mpaLoad4(s2 + base), hi = mpaReverse4(mpaLoad4(s2 + base + 4));
        mpaStore4(s3 + base, lo + hi);
        mpaStore4(s3 + base + 4, (lo - hi) * mpaLoad4(mpaTab.dct[2]));
    }
    float t4[32], t8[32], t16[32];
    for (int base = 0; base < 32; base += 4) mpaDctStep<4, 3>(s3 + base, t4 + base);
    for (int base = 0; base < 32; base += 8) mpaDctJoin(t4 + base, t4 + base + 4, t8 + base, 4);
    for (int base = 0; base < 32; base += 16) mpaDctJoin(t8 + base, t8 + base + 8, t16 + base, 8);
    mpaDctJoin(t16, t16 + 16, out, 16);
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
    // Sum, clip and truncate four outputs at a time.
    const MpaV4 top = {32767.0f, 32767.0f, 32767.0f, 32767.0f};
    const MpaV4 bottom = {-32768.0f, -32768.0f, -32768.0f, -32768.0f};
    for (int m = 0; m < 8; m++) {
        MpaV4 v = mpaLoad4(up + 4 * m) + mpaReverse4(mpaLoad4(down + 28 - 4 * m));
        v = v > top ? top : v;
        v = v < bottom ? bottom : v;
        MpaV4i q = __builtin_convertvector(v, MpaV4i);
        for (int i = 0; i < 4; i++) pcm[(4 * m + i) * pcmStride] = int16_t(q[i]);
    }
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
