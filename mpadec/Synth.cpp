// Polyphase synthesis filter bank: a 32-point DCT into a ring per channel and a 16-tap window
// per output sample, then truncation to 16 bits.
#include "mpadec/MpaState.h"

#include <string.h>
// The SSE build of the 32-bit game's float code (SsePaths.cpp) has SSE without SSE2.
#ifndef MPA_PATH_SSE1
#define MPA_PATH_SSE1 0
#endif
#if !MPA_PATH_X87 && defined(__SSE2__)
#include <emmintrin.h>
#elif MPA_PATH_SSE1
#include <xmmintrin.h>
#endif

MPA_PATH_BEGIN

void mpaSynthReset()
{
    memset(mpaState.ring, 0, sizeof mpaState.ring);
    mpaState.offset[0] = mpaState.offset[1] = 0;
}

#include "mpadec/MpaShuffle.h"

// The window's taps are 16-byte aligned, so SSE multiplies take them from memory directly.
typedef float MpaV4Aligned __attribute__((vector_size(16)));
#define mpaLoadAligned4(p) (*reinterpret_cast<const MpaV4Aligned*>(p))

#if !MPA_PATH_X87
// One splitting stage on a block of 4n values held in n vectors: the sums x[i] + x[4n - 1 - i]
// become its first half and the differences, weighted by k, its second.
static inline void mpaDctSplitRegs(const MpaV4* x, MpaV4* y, int n, const float* k)
{
#pragma GCC unroll 8
    for (int j = 0; j < n / 2; j++) {
        MpaV4 lo = x[j], hi = mpaReverse4(x[n - 1 - j]);
        y[j] = lo + hi;
        y[n / 2 + j] = (lo - hi) * mpaLoadAligned4(k + 4 * j);
    }
}

// Recombination of a block of 8n values from halves a and b of n vectors each:
// y[2k] = a[k], y[2k + 1] = b[k] + b[k + 1] (b beyond its block is 0).
// {b1, b2, b3, n0} in two steps that SSE without SSE2 does in one shuffle each.
static const MpaV4i mpaShiftStep1 = {3, 3, 4, 4}, mpaShiftStep2 = {1, 2, 4, 6};

static inline void mpaDctJoinRegs(const MpaV4* a, const MpaV4* b, MpaV4* y, int n)
{
    const MpaV4 zero = {0, 0, 0, 0};
#pragma GCC unroll 8
    for (int v = 0; v < n; v++) {
        MpaV4 high = __builtin_shuffle(b[v], v + 1 < n ? b[v + 1] : zero, mpaShiftStep1);
        MpaV4 sum = b[v] + __builtin_shuffle(b[v], high, mpaShiftStep2);
        y[2 * v] = __builtin_shuffle(a[v], sum, mpaLowPairs);
        y[2 * v + 1] = __builtin_shuffle(a[v], sum, mpaHighPairs);
    }
}

// Fast DCT-II by even/odd splitting, y[k] = sum x[i] cos((2i + 1) k pi / 64): two splitting
// stages (a block becomes its sums and weighted differences) on four values at a time, then
// the four 8-point blocks side by side, lane b holding block b (two transposes there and back):
// a third split, the 4-point transforms and the first recombination with no shuffle at all;
// then the last two recombination stages. All in registers; the result is stored to both
// copies of the ring.
static void mpaDct32Core(const MpaV4* x, float* out, float* out2)
{
    MpaV4 s1[8], s2[8], t8[8], t16[8], y[8];
    mpaDctSplitRegs(x, s1, 8, mpaTab.dct[0]);
    mpaDctSplitRegs(s1, s2, 4, mpaTab.dct[1]);
    mpaDctSplitRegs(s1 + 4, s2 + 4, 4, mpaTab.dct[1]);
    // e[i]: value i of each 8-point block (block b is s2[2b], s2[2b + 1]).
    MpaV4 e0 = s2[0], e1 = s2[2], e2 = s2[4], e3 = s2[6], e4 = s2[1], e5 = s2[3], e6 = s2[5], e7 = s2[7];
    mpaTranspose4(e0, e1, e2, e3);
    mpaTranspose4(e4, e5, e6, e7);
    const float* k2 = mpaTab.dct[2];
    const float k30 = mpaTab.dct[3][0], k31 = mpaTab.dct[3][1], k4 = mpaTab.dct[4][0];
    MpaV4 u0 = e0 + e7, u1 = e1 + e6, u2 = e2 + e5, u3 = e3 + e4;
    MpaV4 u4 = (e0 - e7) * k2[0], u5 = (e1 - e6) * k2[1], u6 = (e2 - e5) * k2[2], u7 = (e3 - e4) * k2[3];
    // The 4-point transforms of both halves.
    MpaV4 a0 = u0 + u3, a1 = u1 + u2, b0 = (u0 - u3) * k30, b1 = (u1 - u2) * k31;
    MpaV4 o0 = a0 + a1, o4 = (a0 - a1) * k4, o6 = (b0 - b1) * k4;
    MpaV4 o2 = b0 + b1 + o6;
    MpaV4 c0 = u4 + u7, c1 = u5 + u6, d0 = (u4 - u7) * k30, d1 = (u5 - u6) * k31;
    MpaV4 z0 = c0 + c1, z2 = (c0 - c1) * k4, z3 = (d0 - d1) * k4;
    MpaV4 z1 = d0 + d1 + z3;
    // Recombination of each block: outputs 2k from the first half, 2k + 1 from the second.
    MpaV4 o1 = z0 + z1, o3 = z1 + z2, o5 = z2 + z3, o7 = z3;
    mpaTranspose4(o0, o1, o2, o3);
    mpaTranspose4(o4, o5, o6, o7);
    t8[0] = o0, t8[1] = o4, t8[2] = o1, t8[3] = o5, t8[4] = o2, t8[5] = o6, t8[6] = o3, t8[7] = o7;
#pragma GCC unroll 8
    for (int b = 0; b < 8; b += 4) mpaDctJoinRegs(t8 + b, t8 + b + 2, t16 + b, 2);
    mpaDctJoinRegs(t16, t16 + 4, y, 4);
#pragma GCC unroll 8
    for (int v = 0; v < 8; v++) mpaStore4(out + 4 * v, y[v]);
    if (out2) {
#pragma GCC unroll 8
        for (int v = 0; v < 8; v++) mpaStore4(out2 + 4 * v, y[v]);
    }
}
#endif

#if MPA_PATH_X87
// The same factorisation one value at a time: a block of n becomes its sums and its weighted
// differences, and a recombination interleaves two halves as mpaDctJoin does.
static inline void mpaDctSplit(const float* in, float* out, int n, const float* k)
{
#pragma GCC unroll 16
    for (int i = 0; i < n / 2; i++) {
        float lo = in[i], hi = in[n - 1 - i];
        out[i] = lo + hi;
        out[n / 2 + i] = (lo - hi) * k[i];
    }
}

static inline void mpaDctJoinScalar(const float* a, const float* b, float* y, int half)
{
#pragma GCC unroll 16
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
#pragma GCC unroll 32
    for (int i = 0; i < 32; i++) x[i] = in[stride * i];
    mpaDctSplit(x, s1, 32, mpaTab.dct[0]);
#pragma GCC unroll 8
    for (int base = 0; base < 32; base += 16) mpaDctSplit(s1 + base, s2 + base, 16, mpaTab.dct[1]);
#pragma GCC unroll 8
    for (int base = 0; base < 32; base += 8) mpaDctSplit(s2 + base, s3 + base, 8, mpaTab.dct[2]);
    const float k30 = mpaTab.dct[3][0], k31 = mpaTab.dct[3][1], k4 = mpaTab.dct[4][0];
#pragma GCC unroll 8
    for (int base = 0; base < 32; base += 4) {
        const float* c = s3 + base;
        float a0 = c[0] + c[3], a1 = c[1] + c[2], b0 = (c[0] - c[3]) * k30, b1 = (c[1] - c[2]) * k31;
        float* y = t4 + base;
        y[0] = a0 + a1;
        y[2] = (a0 - a1) * k4;
        y[3] = (b0 - b1) * k4;
        y[1] = b0 + b1 + y[3];
    }
#pragma GCC unroll 8
    for (int base = 0; base < 32; base += 8) mpaDctJoinScalar(t4 + base, t4 + base + 4, t8 + base, 4);
#pragma GCC unroll 8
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

// The 32 window sums of one channel. Each ring value at 16 + i + 64k feeds output i (its
// ascending tap) and output 32 - i (its descending tap), so it is loaded once for both; the
// descending sums are kept by position and added in reverse at the end.
// Each ring value is used twice; the 32-bit build's compiler would load it again for the second
// use, which leaves the window bound by its loads. An empty statement that claims to change the
// register makes it keep the value instead.
#if defined(__i386__) || defined(__x86_64__)
#define mpaKeepInRegister(v) __asm__("" : "+x"(v))
#else
#define mpaKeepInRegister(v) ((void)0)
#endif

// {x0, y3, y2, y1} in two shuffles of the form SSE has: {x0, x0, y3, y3}, then {t0, t2, y2, y1}.
static const MpaV4i mpaDescStep1 = {0, 0, 7, 7}, mpaDescStep2 = {0, 2, 6, 5};

// The ascending sums to `out`, the descending ones to `desc` (desc[i]: output 32 - i; desc[32]
// of output 0).
static inline void mpaWindowParts(const float* ring, float* out, float* desc)
{
#if MPA_PATH_X87
    // Two positions at a time: four sums in flight within the unit's eight registers.
    for (int i = 0; i < 32; i += 2) {
        const float* r = ring + 16 + i;
        const float* t = mpaTab.synthTaps[i >> 3][0] + (i & 7);
        float a0 = 0.0f, a1 = 0.0f, d0 = 0.0f, d1 = 0.0f;
        for (int k = 0; k < 8; k++, r += 64, t += 16) {
            float r0 = r[0], r1 = r[1];
            a0 += r0 * t[0];
            a1 += r1 * t[1];
            d0 += r0 * t[8];
            d1 += r1 * t[9];
        }
        out[i] = a0, out[i + 1] = a1, desc[i] = d0, desc[i + 1] = d1;
    }
#else
    // Two vectors of positions at a time: four sums, two ring values and a product fit the
    // eight vector registers of the 32-bit build.
    const MpaV4 zero = {0, 0, 0, 0};
    for (int g = 0; g < 4; g++) {
        const float* r = ring + 16 + 8 * g;
        const float* t = mpaTab.synthTaps[g][0];
        MpaV4 a0 = zero, a1 = zero, d0 = zero, d1 = zero;
#pragma GCC unroll 8
        for (int k = 0; k < 8; k++, r += 64, t += 16) {
            MpaV4 r0 = mpaLoad4(r), r1 = mpaLoad4(r + 4);
            mpaKeepInRegister(r0);
            mpaKeepInRegister(r1);
            a0 += r0 * mpaLoadAligned4(t);
            a1 += r1 * mpaLoadAligned4(t + 4);
            d0 += r0 * mpaLoadAligned4(t + 8);
            d1 += r1 * mpaLoadAligned4(t + 12);
        }
        mpaStore4(out + 8 * g, a0);
        mpaStore4(out + 8 * g + 4, a1);
        mpaStore4(desc + 8 * g, d0);
        mpaStore4(desc + 8 * g + 4, d1);
    }
#endif
    float end = 0.0f;
#pragma GCC unroll 8
    for (int k = 0; k < 8; k++) end += ring[48 + 64 * k] * mpaTab.synthTapEnd[k];
#if MPA_PATH_X87
    desc[32] = end;
#else
    const MpaV4 last = {end, 0, 0, 0};
    mpaStore4(desc + 32, last);
#endif
}

#if !MPA_PATH_X87
// Outputs j..j + 3: the descending sums are read back as the vectors they were stored as (a
// load across two stores waits for both to retire), and the lanes put in order by shuffles.
static inline MpaV4 mpaWindowOutput(const float* out, const float* desc, int j)
{
    MpaV4 x = mpaLoad4(desc + 32 - j), y = mpaLoad4(desc + 28 - j);
    MpaV4 t = __builtin_shuffle(x, y, mpaDescStep1);
    return mpaLoad4(out + j) + __builtin_shuffle(t, y, mpaDescStep2);
}
#endif

static inline void mpaWindowSums(const float* ring, float* out)
{
    alignas(16) float desc[36];
    mpaWindowParts(ring, out, desc);
#if MPA_PATH_X87
    for (int j = 0; j < 32; j++) out[j] += desc[32 - j];
#else
#pragma GCC unroll 8
    for (int j = 0; j < 32; j += 4) mpaStore4(out + j, mpaWindowOutput(out, desc, j));
#endif
}

// ---- the output step: clip to 16 bits and truncate toward zero ----------------------------
// The vector forms clip only the top before converting: a value below the range converts to
// itself or to the conversion's out-of-range result (the most negative integer), and the
// saturating pack turns either into -32768.
#if MPA_PATH_X87
// The unit's rounding mode is set to truncation for a run of 32 conversions and restored after
// it, instead of the compiler's switch around every conversion. A function of its own, so
// that its values come from memory and no other arithmetic falls inside the run.
__attribute__((noinline)) static void mpaPcmX87(const float* v, int16_t* pcm, int stride)
{
    uint16_t saved, truncating;
    __asm__ volatile("fnstcw %0" : "=m"(saved));
    truncating = uint16_t(saved | 0x0C00);
    __asm__ volatile("fldcw %0" : : "m"(truncating) : "memory");
    for (int i = 0; i < 32; i++) {
        float x = v[i];
        long n;
        if (x >= 32767.0f) n = 32767;
        else if (x <= -32768.0f) n = -32768;
        else __asm__ volatile("fistpl %0" : "=m"(n) : "t"(x) : "st");
        pcm[i * stride] = int16_t(n);
    }
    __asm__ volatile("fldcw %0" : : "m"(saved) : "memory");
}

static inline void mpaPcmMono(const float* v, int16_t* pcm) { mpaPcmX87(v, pcm, 1); }

static inline void mpaPcmPairs(const float* l, const float* r, int16_t* pcm)
{
    mpaPcmX87(l, pcm, 2);
    mpaPcmX87(r, pcm + 1, 2);
}
#elif defined(__SSE2__)
static inline __m128i mpaPcm8(const float* v)
{
    const __m128 top = _mm_set1_ps(32767.0f);
    __m128i lo = _mm_cvttps_epi32(_mm_min_ps(_mm_loadu_ps(v), top));
    __m128i hi = _mm_cvttps_epi32(_mm_min_ps(_mm_loadu_ps(v + 4), top));
    return _mm_packs_epi32(lo, hi);
}

static inline void mpaPcmMono(const float* v, int16_t* pcm)
{
    for (int i = 0; i < 32; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(pcm + i), mpaPcm8(v + i));
}

static inline void mpaPcmPairs(const float* l, const float* r, int16_t* pcm)
{
    for (int i = 0; i < 32; i += 8) {
        __m128i a = mpaPcm8(l + i), b = mpaPcm8(r + i);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pcm + 2 * i), _mm_unpacklo_epi16(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pcm + 2 * i + 8), _mm_unpackhi_epi16(a, b));
    }
}
#elif MPA_PATH_SSE1
// SSE alone converts and packs through the MMX registers; the unit is left empty for the x87
// code of the caller.
static inline __m64 mpaPcm4(MpaV4 v)
{
    __m128 x = _mm_min_ps(__m128(v), _mm_set1_ps(32767.0f));
    return _mm_packs_pi32(_mm_cvttps_pi32(x), _mm_cvttps_pi32(_mm_movehl_ps(x, x)));
}

static inline void mpaPut4(int16_t* p, __m64 v) { memcpy(p, &v, sizeof v); }

static inline void mpaPut4Pairs(int16_t* p, __m64 a, __m64 b)
{
    mpaPut4(p, _mm_unpacklo_pi16(a, b));
    mpaPut4(p + 4, _mm_unpackhi_pi16(a, b));
}
#else
static inline void mpaPcmStrided(const float* v, int16_t* pcm, int stride)
{
    const MpaV4 top = {32767.0f, 32767.0f, 32767.0f, 32767.0f};
    const MpaV4 bottom = {-32768.0f, -32768.0f, -32768.0f, -32768.0f};
    for (int m = 0; m < 32; m += 4) {
        MpaV4 x = mpaLoad4(v + m);
        x = x > top ? top : x;
        x = x < bottom ? bottom : x;
        MpaV4i q = __builtin_convertvector(x, MpaV4i);
        for (int i = 0; i < 4; i++) pcm[(m + i) * stride] = int16_t(q[i]);
    }
}

static inline void mpaPcmMono(const float* v, int16_t* pcm) { mpaPcmStrided(v, pcm, 1); }

static inline void mpaPcmPairs(const float* l, const float* r, int16_t* pcm)
{
    mpaPcmStrided(l, pcm, 2);
    mpaPcmStrided(r, pcm + 1, 2);
}
#endif

// The window's outputs to 16-bit samples: 32 in a row, or 32 pairs with `first` (the other
// channel's sums) in the first half of each.
#if MPA_PATH_SSE1
// Each vector of outputs goes to the conversion in its register instead of through memory.
static inline void mpaWindowMono(const float* ring, int16_t* pcm)
{
    alignas(16) float out[32], desc[36];
    mpaWindowParts(ring, out, desc);
#pragma GCC unroll 8
    for (int j = 0; j < 32; j += 4) mpaPut4(pcm + j, mpaPcm4(mpaWindowOutput(out, desc, j)));
    _mm_empty();
}

static inline void mpaWindowPairs(const float* ring, const float* first, int16_t* pcm)
{
    alignas(16) float out[32], desc[36];
    mpaWindowParts(ring, out, desc);
#pragma GCC unroll 8
    for (int j = 0; j < 32; j += 4)
        mpaPut4Pairs(pcm + 2 * j, mpaPcm4(mpaLoad4(first + j)), mpaPcm4(mpaWindowOutput(out, desc, j)));
    _mm_empty();
}
#else
static inline void mpaWindowMono(const float* ring, int16_t* pcm)
{
    float out[32];
    mpaWindowSums(ring, out);
    mpaPcmMono(out, pcm);
}

static inline void mpaWindowPairs(const float* ring, const float* first, int16_t* pcm)
{
    float second[32];
    mpaWindowSums(ring, second);
    mpaPcmPairs(first, second, pcm);
}
#endif

// `ring` points at the current offset of a doubled ring.
void mpaWindow(const float* ring, int16_t* pcm) { mpaWindowMono(ring, pcm); }

// DCT of one block of one channel (`interleaved`: channel `ch` of a two-channel block) into the
// ring at its offset; steps the offset and returns the ring at the block's values.
static inline const float* mpaSynthDct(const float* in, int interleaved, int ch)
{
    MpaDecoder& s = mpaState;
    int o = s.offset[ch];
    float* ring = s.ring[ch] + o;
    if (interleaved) mpaDct32Dual(in, ch, ring, ring + MPA_RING);
    else mpaDct32(in, ring, ring + MPA_RING);
    s.offset[ch] = (o - 32) & (MPA_RING - 1);
    return ring;
}

void mpaSynthMono(const float* input, int16_t* pcm, int blocks)
{
    for (int b = 0; b < blocks; b++) mpaWindow(mpaSynthDct(input + 64 * b, 0, 0), pcm + 32 * b);
}

void mpaSynthDual(const float* input, int16_t* pcm, int blocks)
{
    // Both rings move together, so each keeps its own (equal) offset.
    for (int b = 0; b < blocks; b++) {
        float left[32];
        mpaWindowSums(mpaSynthDct(input + 64 * b, 1, 0), left);
        mpaWindowPairs(mpaSynthDct(input + 64 * b, 1, 1), left, pcm + 64 * b);
    }
}

void mpaL3SynthMono(const float* input, int16_t* pcm)
{
    for (int b = 0; b < 18; b++) mpaWindow(mpaSynthDct(input + 32 * b, 0, 0), pcm + 32 * b);
}

// Writing both channels of a pair at once costs less than merging each channel into the pairs.
void mpaL3SynthDual(const float* input, int16_t* pcm, int channel)
{
    float* first = mpaState.l3FirstSums;
    if (channel == 0) {
        for (int b = 0; b < 18; b++) mpaWindowSums(mpaSynthDct(input + 32 * b, 0, 0), first + 32 * b);
        return;
    }
    for (int b = 0; b < 18; b++) mpaWindowPairs(mpaSynthDct(input + 32 * b, 0, 1), first + 32 * b, pcm + 64 * b);
}

MPA_PATH_END
