// Polyphase synthesis filter bank: a 32-point DCT into a ring per channel and a 16-tap window
// per output sample, then truncation to 16 bits.
#include "mpadec/MpaState.h"

#include <string.h>

MPA_PATH_BEGIN

void mpaSynthReset()
{
    memset(mpaState.ring, 0, sizeof mpaState.ring);
    mpaState.offset[0] = mpaState.offset[1] = 0;
}

#include "mpadec/MpaShuffle.h"

#if !MPA_PATH_X87
// Recombination y[2k] = A[k], y[2k + 1] = B[k] + B[k + 1] (B beyond its block is 0), for
// blocks of 2 x 4n values.
static inline void mpaDctJoin(const float* a, const float* b, float* y, int n)
{
    const MpaV4 zero = {0, 0, 0, 0};
    for (int v = 0; v < n; v++) {
        MpaV4 bv = mpaLoad4(b + 4 * v);
        MpaV4 next = v + 1 < n ? mpaLoad4(b + 4 * v + 4) : zero;
        MpaV4 sum = bv + __builtin_shuffle(bv, next, mpaShiftLanes);
        MpaV4 av = mpaLoad4(a + 4 * v);
        mpaStore4(y + 8 * v, __builtin_shuffle(av, sum, mpaLowPairs));
        mpaStore4(y + 8 * v + 4, __builtin_shuffle(av, sum, mpaHighPairs));
    }
}

// Fast DCT-II by even/odd splitting, y[k] = sum x[i] cos((2i + 1) k pi / 64): three splitting
// stages (sums and weighted differences: a block becomes its even and odd halves), eight 4-point
// transforms side by side, then three recombination stages; all four values at a time.
static void mpaDct32Core(const MpaV4* x, float* out, float* out2)
{
    float s1[32], s2[32], s3[32], t4[32], t8[32];
    for (int j = 0; j < 4; j++) {
        MpaV4 lo = x[j], hi = mpaReverse4(x[7 - j]);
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
    const float k30 = mpaTab.dct[3][0], k31 = mpaTab.dct[3][1], k4 = mpaTab.dct[4][0];
    for (int g = 0; g < 32; g += 16) {
        // Four 4-point transforms at once: lane b holds block b's values.
        MpaV4 c0 = mpaLoad4(s3 + g), c1 = mpaLoad4(s3 + g + 4), c2 = mpaLoad4(s3 + g + 8), c3 = mpaLoad4(s3 + g + 12);
        mpaTranspose4(c0, c1, c2, c3);
        MpaV4 a0 = c0 + c3, a1 = c1 + c2, b0 = (c0 - c3) * k30, b1 = (c1 - c2) * k31;
        MpaV4 y0 = a0 + a1, y2 = (a0 - a1) * k4, y3 = (b0 - b1) * k4;
        MpaV4 y1 = b0 + b1 + y3;
        mpaTranspose4(y0, y1, y2, y3);
        mpaStore4(t4 + g, y0);
        mpaStore4(t4 + g + 4, y1);
        mpaStore4(t4 + g + 8, y2);
        mpaStore4(t4 + g + 12, y3);
    }
    for (int base = 0; base < 32; base += 8) mpaDctJoin(t4 + base, t4 + base + 4, t8 + base, 1);
    float t16[32];
    for (int base = 0; base < 32; base += 16) mpaDctJoin(t8 + base, t8 + base + 8, t16 + base, 2);
    mpaDctJoin(t16, t16 + 16, out, 4);
    if (out2)
        for (int i = 0; i < 32; i += 4) mpaStore4(out2 + i, mpaLoad4(out + i));
}
#endif

#if MPA_PATH_X87
// The same factorisation one value at a time: a block of n becomes its sums and its weighted
// differences, and a recombination interleaves two halves as mpaDctJoin does.
static inline void mpaDctSplit(const float* in, float* out, int n, const float* k)
{
    for (int i = 0; i < n / 2; i++) {
        float lo = in[i], hi = in[n - 1 - i];
        out[i] = lo + hi;
        out[n / 2 + i] = (lo - hi) * k[i];
    }
}

static inline void mpaDctJoinScalar(const float* a, const float* b, float* y, int half)
{
    for (int k = 0; k < half - 1; k++) {
        y[2 * k] = a[k];
        y[2 * k + 1] = b[k] + b[k + 1];
    }
    y[2 * half - 2] = a[half - 1];
    y[2 * half - 1] = b[half - 1];
}

static void mpaDct32Scalar(const float* in, int stride, float* out, float* out2)
{
    float x[32], s1[32], s2[32], s3[32], t4[32], t8[32], t16[32];
    for (int i = 0; i < 32; i++) x[i] = in[stride * i];
    mpaDctSplit(x, s1, 32, mpaTab.dct[0]);
    for (int base = 0; base < 32; base += 16) mpaDctSplit(s1 + base, s2 + base, 16, mpaTab.dct[1]);
    for (int base = 0; base < 32; base += 8) mpaDctSplit(s2 + base, s3 + base, 8, mpaTab.dct[2]);
    const float k30 = mpaTab.dct[3][0], k31 = mpaTab.dct[3][1], k4 = mpaTab.dct[4][0];
    for (int base = 0; base < 32; base += 4) {
        const float* c = s3 + base;
        float a0 = c[0] + c[3], a1 = c[1] + c[2], b0 = (c[0] - c[3]) * k30, b1 = (c[1] - c[2]) * k31;
        float* y = t4 + base;
        y[0] = a0 + a1;
        y[2] = (a0 - a1) * k4;
        y[3] = (b0 - b1) * k4;
        y[1] = b0 + b1 + y[3];
    }
    for (int base = 0; base < 32; base += 8) mpaDctJoinScalar(t4 + base, t4 + base + 4, t8 + base, 4);
    for (int base = 0; base < 32; base += 16) mpaDctJoinScalar(t8 + base, t8 + base + 8, t16 + base, 8);
    mpaDctJoinScalar(t16, t16 + 16, out, 16);
    if (out2) memcpy(out2, out, 32 * sizeof(float));
}

void mpaDct32(const float* in, float* out, float* out2) { mpaDct32Scalar(in, 1, out, out2); }

void mpaDct32Dual(const float* block, int channel, float* out, float* out2)
{
    mpaDct32Scalar(block + channel, 2, out, out2);
}
#else
void mpaDct32(const float* in, float* out, float* out2)
{
    MpaV4 x[8];
    for (int j = 0; j < 8; j++) x[j] = mpaLoad4(in + 4 * j);
    mpaDct32Core(x, out, out2);
}

void mpaDct32Dual(const float* block, int channel, float* out, float* out2)
{
    MpaV4 x[8];
    for (int j = 0; j < 8; j++) {
        MpaV4 lo = mpaLoad4(block + 8 * j), hi = mpaLoad4(block + 8 * j + 4);
        x[j] = channel ? __builtin_shuffle(lo, hi, mpaOddLanes) : __builtin_shuffle(lo, hi, mpaEvenLanes);
    }
    mpaDct32Core(x, out, out2);
}
#endif

// Sixteen window sums: out[i] = sum over k of taps[32k + i] * ring[64k + i]. Four independent
// sums keep the adder busy, and with the loads they fit the eight vector registers of the 32-bit
// build without spilling.
static inline void mpaWindowSums(const float* ring, const float* taps, float* out)
{
#if MPA_PATH_X87
    // Four outputs at a time, so that four sums are in flight instead of one chain of additions.
    for (int i = 0; i < 16; i += 4) {
        float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
        for (int k = 0; k < 8; k++) {
            const float* w = taps + 32 * k + i;
            const float* r = ring + 64 * k + i;
            a0 += w[0] * r[0];
            a1 += w[1] * r[1];
            a2 += w[2] * r[2];
            a3 += w[3] * r[3];
        }
        out[i] = a0, out[i + 1] = a1, out[i + 2] = a2, out[i + 3] = a3;
    }
#else
    MpaV4 s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0;
    for (int k = 0; k < 8; k++) {
        const float* a = ring + 64 * k;
        const float* w = taps + 32 * k;
        s0 += mpaLoad4(w) * mpaLoad4(a);
        s1 += mpaLoad4(w + 4) * mpaLoad4(a + 4);
        s2 += mpaLoad4(w + 8) * mpaLoad4(a + 8);
        s3 += mpaLoad4(w + 12) * mpaLoad4(a + 12);
    }
    mpaStore4(out, s0);
    mpaStore4(out + 4, s1);
    mpaStore4(out + 8, s2);
    mpaStore4(out + 12, s3);
#endif
}

#if MPA_PATH_X87
// Clip and truncate toward zero without the compiler's switch of the x87 rounding mode around
// every conversion: round to nearest in the unit's own mode, then step back toward zero.
static inline int16_t mpaPcmX87(float v)
{
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    long n;
    __asm__("fistpl %0" : "=m"(n) : "t"(v) : "st");
    if (v >= 0.0f ? float(n) > v : float(n) < v) n += v >= 0.0f ? -1 : 1;
    return int16_t(n);
}
#endif

// `ring` points at the current offset of a doubled ring.  Output j takes the ring values at
// 16 + j + 64k (ascending) and 48 - j + 64k (descending); the descending taps are summed in
// reverse order so that every loop runs forward over contiguous values.
void mpaWindow(const float* ring, int16_t* pcm, int pcmStride)
{
    float up[32], down[32];
    for (int half = 0; half < 32; half += 16) {
        mpaWindowSums(ring + 16 + half, mpaTab.synthUp[0] + half, up + half);
        mpaWindowSums(ring + 17 + half, mpaTab.synthDown[0] + half, down + half);
    }
#if MPA_PATH_X87
    for (int i = 0; i < 32; i++) pcm[i * pcmStride] = mpaPcmX87(up[i] + down[31 - i]);
#else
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
#endif
}

// One block of one channel (`stride` 2: channel `ch` of an interleaved block): DCT into the
// ring at its offset, window, step the offset.
static inline void mpaSynthBlock(const float* in, int stride, int ch, int16_t* pcm, int pcmStride)
{
    MpaDecoder& s = mpaState;
    int o = s.offset[ch];
    float* ring = s.ring[ch];
    if (stride == 1) mpaDct32(in, ring + o, ring + MPA_RING + o);
    else mpaDct32Dual(in, ch, ring + o, ring + MPA_RING + o);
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
        mpaSynthBlock(input + 64 * b, 2, 1, pcm + 64 * b + 1, 2);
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

MPA_PATH_END
