// Layer III reconstruction: dequantisation with short-block reordering, mid/side and intensity
// stereo, alias reduction, the hybrid filter bank, frequency inversion and synthesis.
#include "mpadec/MpaState.h"

#include <string.h>

MPA_PATH_BEGIN

#include "mpadec/MpaShuffle.h"

static inline int mpaMin(int a, int b) { return a < b ? a : b; }
static inline int mpaMax(int a, int b) { return a > b ? a : b; }

// a^(1/3) for the quantised magnitudes from 32 up (at most 8206) without a library call: the
// exponent's third gives a reciprocal cube root a few per cent off, two Newton steps take it to
// about 1e-5, and one step on the root itself to the float rounding (as close as the library's).
static inline float mpaCbrt(float a)
{
    uint32_t bits;
    memcpy(&bits, &a, 4);
    bits = 0x54A2FA8Cu - bits / 3;
    float r;
    memcpy(&r, &bits, 4);
    for (int k = 0; k < 2; k++) r = r * (4.0f - a * r * r * r) * (1.0f / 3.0f);
    float y = a * r * r;
    return y + (a - y * y * y) * (r * r) * (1.0f / 3.0f);
}

#if MPA_PATH_SSE1
// The 32-bit SSE build has no move between its float and integer registers: the root's exponent
// step goes through memory there, twice. It takes the magnitudes below this from a table that
// the same code fills once, so with the same values.
static const int kPow43Lines = 15 + 8191 + 1;   // 13 linbits on 15: every magnitude a stream can code
static float mpaPow43Big[kPow43Lines];
static bool mpaPow43BigReady;

static void mpaL3FillPow43()
{
    for (int m = 0; m < kPow43Lines; m++) mpaPow43Big[m] = m < 32 ? mpaTab.pow43[m + 32] : float(m) * mpaCbrt(float(m));
    mpaPow43BigReady = true;
}
#endif

static inline float mpaPow43(int32_t v)
{
    if (uint32_t(v + 32) < 64u) return mpaTab.pow43[v + 32];
    int m = v < 0 ? -v : v;
#if MPA_PATH_SSE1
    if (m < kPow43Lines) return v < 0 ? -mpaPow43Big[m] : mpaPow43Big[m];
#endif
    return float(v) * mpaCbrt(float(m));
}

// Zeroes n floats: on the vector paths 16 at a time in whole vectors, four times fewer stores
// than the shared word loop, which matters for the lines above the last non-zero band that
// every granule clears. Kept a loop (not memset), which under Wine is a call into msvcrt.
__attribute__((optimize("no-tree-loop-distribute-patterns")))
static inline void mpaL3Zero(float* p, int n)
{
#if !MPA_PATH_X87
    const MpaV4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    for (; n >= 16; n -= 16, p += 16) {
        mpaStore4(p, zero);
        mpaStore4(p + 4, zero);
        mpaStore4(p + 8, zero);
        mpaStore4(p + 12, zero);
    }
    for (; n >= 4; n -= 4, p += 4) mpaStore4(p, zero);
#endif
    for (; n > 0; n--, p++) *p = 0.0f;
}

// Lines [from, to) of one band, all with the factor f.
static inline void mpaL3DequantizeBand(const int32_t* q, float* xr, int from, int to, float f)
{
    int i = from;
#if !MPA_PATH_X87
    // Four at a time while all four come from the table (v + 32 in 0 to 63), as most do; the
    // rest of the band from the first four that do not, line by line. Counted up to 0 from
    // below the band's end, so that one index serves both arrays: the loop then fits the
    // 32-bit build's registers.
    const MpaV4 fv = {f, f, f, f};
    const float* table = mpaTab.pow43;
    const int32_t* qEnd = q + to;
    float* xEnd = xr + to;
    int k = from - to;
    for (; k <= -4; k += 4) {
        uint32_t a = uint32_t(qEnd[k] + 32), b = uint32_t(qEnd[k + 1] + 32);
        uint32_t c = uint32_t(qEnd[k + 2] + 32), d = uint32_t(qEnd[k + 3] + 32);
        if ((a | b | c | d) >= 64u) break;
        MpaV4 p = {table[a], table[b], table[c], table[d]};
        mpaStore4(xEnd + k, p * fv);
    }
    i = to + k;
#endif
    for (; i < to; i++) xr[i] = mpaPow43(q[i]) * f;
}

// The long band holding the last non-zero value below line `end` (-1: none).
static int mpaL3LastLongBand(const int32_t* q, int end)
{
    const MpaDecoder& s = mpaState;
    int i = end - 1;
    while (i >= 0 && !q[i]) i--;
    if (i < 0) return -1;
    int b = 0;
    while (s.longEnd[b] <= i) b++;
    return b;
}

int mpaL3Dequantize(const int32_t* q, float* xr, int* nonzero, const int32_t* sf, const MpaL3SideInfo* si,
                    MpaL3BandInfo* info, int mixedLongBands)
{
    const MpaDecoder& s = mpaState;
#if MPA_PATH_SSE1
    if (!mpaPow43BigReady) mpaL3FillPow43();
#endif
    int bound = *nonzero;
    int gainIndex = si->globalGain + 2;
    gainIndex = gainIndex < 0 ? 0 : gainIndex > 257 ? 257 : gainIndex;
    float gain = mpaTab.gain[gainIndex];
    int ss = si->scalefacScale & 1;
    int shortBlock = si->windowSwitching && si->blockType == 2;
    int longBands = !shortBlock ? 22 : si->mixedBlock ? mixedLongBands : 0;

    info->shortBands = shortBlock;
    info->blockType = si->windowSwitching ? si->blockType : 0;
    info->firstShortBand = shortBlock ? (si->mixedBlock ? 3 : 0) : 12;
    info->longBands = longBands;
    info->lastBand = -1;
    info->lastShort[0] = info->lastShort[1] = info->lastShort[2] = -1;
    int end = 0;
    int b = 0;
    for (; b < longBands && s.longStart[b] < bound; b++) {
        int p = si->preflag ? mpaL3Pretab[b] : 0;
        float f = gain * mpaTab.scalefac[ss][p][sf[b] & 31];
        int stop = s.longEnd[b];
        mpaL3DequantizeBand(q, xr, s.longStart[b], stop, f);
        end = stop;
    }
    int lastLong = mpaL3LastLongBand(q, mpaMin(end, bound));   // lines from the bound up are 0
    if (shortBlock) {
        for (b = info->firstShortBand; b < 13 && 3 * s.shortStart[b] < bound; b++) {
            int start3 = 3 * s.shortStart[b], width = s.shortWidth[b];
            for (int w = 0; w < 3; w++) {
                float f = gain * mpaTab.subblock[si->subblockGain[w] & 7] *
                          mpaTab.scalefac[ss][0][sf[MPA_SCF_SHORT + 13 * w + b] & 31];
                const int32_t* src = q + start3 + w * width;
                int32_t any = 0;
                for (int k = 0; k < width; k++) {
                    any |= src[k];
                    xr[start3 + 3 * k + w] = mpaPow43(src[k]) * f;
                }
                if (any) info->lastShort[w] = b;
            }
            end = 3 * s.shortStart[b + 1];
        }
    }
    int lastShort = mpaMax(info->lastShort[0], mpaMax(info->lastShort[1], info->lastShort[2]));
    info->lastBand = lastShort >= 0 ? lastShort : lastLong;
    int ch = int(info - mpaState.bandInfo);
    if (ch == 0 || ch == 1) mpaState.l3LastLong[ch] = lastLong;
    // The bands processed cover the lines below `end` without a gap.
    mpaL3Zero(xr + end, MPA_L3_LINES - end);
    *nonzero = end;
    return info->lastBand;
}

// ---- stereo -------------------------------------------------------------------------------
static inline void mpaMidSideLines(float* l, float* r, int from, int to)
{
    int i = from;
#if !MPA_PATH_X87
    for (; i + 4 <= to; i += 4) {
        MpaV4 m = mpaLoad4(l + i), d = mpaLoad4(r + i);
        mpaStore4(l + i, m + d);
        mpaStore4(r + i, m - d);
    }
#endif
    for (; i < to; i++) {
        float m = l[i], d = r[i];
        l[i] = m + d;
        r[i] = m - d;
    }
}

void mpaL3MidSide(float* l, float* r, int lines) { mpaMidSideLines(l, r, 0, lines); }

// Intensity ratio of one band; 0 when the position is illegal.
static int mpaL3IsRatio(int pos, int illegal, float* kl, float* kr)
{
    const MpaDecoder& s = mpaState;
    if (s.header.id) {
        if (pos < 0 || pos >= 7) return 0;
        *kl = mpaTab.isRatio[pos][0];
        *kr = mpaTab.isRatio[pos][1];
    } else {
        if (pos < 0 || pos >= 32 || pos == illegal) return 0;
        *kl = mpaTab.isRatioLsf[s.isScale][pos][0];
        *kr = mpaTab.isRatioLsf[s.isScale][pos][1];
    }
    if (s.msOn) {
        *kl *= 1.41421356f;
        *kr *= 1.41421356f;
    }
    return 1;
}

// One band (or one window of a short band) of an intensity region: intensity when the
// position is legal, else mid/side when that is on, else unchanged.
static void mpaL3IsBand(float* l, float* r, int first, int count, int step, int pos, int illegal)
{
    float kl, kr;
    if (mpaL3IsRatio(pos, illegal, &kl, &kr)) {
        for (int k = 0, i = first; k < count; k++, i += step) {
            float v = l[i];
            l[i] = v * kl;
            r[i] = v * kr;
        }
    } else if (mpaState.msOn) {
        for (int k = 0, i = first; k < count; k++, i += step) {
            float m = l[i], d = r[i];
            l[i] = m + d;
            r[i] = m - d;
        }
    }
}

static void mpaL3IntensityLong(float* l, float* r, int firstBand, int lastBand, int msTopBand)
{
    const MpaDecoder& s = mpaState;
    const int32_t* sf = s.scalefac[s.l3Granule][1];
    const int* illegal = s.isIllegal[1];
    if (s.msOn) mpaMidSideLines(l, r, 0, s.longStart[mpaMin(msTopBand, 22)]);
    for (int b = firstBand; b <= lastBand; b++) {
        // The top band has no position of its own: it takes the one below.
        int pb = b == 21 ? 20 : b;
        int from = s.longStart[b], to = mpaMin(s.longEnd[b], s.lineLimit);
        if (from >= to) break;
        mpaL3IsBand(l, r, from, to - from, 1, sf[pb], illegal[pb]);
    }
}

static void mpaL3IntensityShort(float* l, float* r, int firstBand, const MpaL3BandInfo& info)
{
    const MpaDecoder& s = mpaState;
    const int32_t* sf = s.scalefac[s.l3Granule][1];
    const int* illegal = s.isIllegal[1];
    for (int w = 0; w < 3; w++) {
        int isStart = mpaMax(info.lastShort[w] + 1, firstBand);
        for (int b = firstBand; b < 13; b++) {
            int start3 = 3 * s.shortStart[b], width = s.shortWidth[b];
            if (start3 >= s.lineLimit) break;
            int count = mpaMin(width, (s.lineLimit - start3 - w + 2) / 3);
            if (b < isStart) {
                if (s.msOn)
                    for (int k = 0; k < count; k++) {
                        int i = start3 + 3 * k + w;
                        float m = l[i], d = r[i];
                        l[i] = m + d;
                        r[i] = m - d;
                    }
                continue;
            }
            int pb = b == 12 ? 11 : b;
            mpaL3IsBand(l, r, start3 + w, count, 3, sf[MPA_SCF_SHORT + 13 * w + pb],
                        illegal[MPA_SCF_SHORT + 13 * w + pb]);
        }
    }
}

void mpaL3IntensityMpeg1(float* l, float* r, const MpaL3BandInfo& info)
{
    const MpaDecoder& s = mpaState;
    if (!info.shortBands) {
        int first = info.lastBand + 1;
        mpaL3IntensityLong(l, r, first, 21, first);
        return;
    }
    if (info.longBands > 0) {
        // Mixed block: the long part takes intensity only when the short part is all zero.
        int shortNonzero = info.lastShort[0] >= 0 || info.lastShort[1] >= 0 || info.lastShort[2] >= 0;
        if (shortNonzero) {
            if (s.msOn) mpaMidSideLines(l, r, 0, s.longStart[info.longBands]);
        } else {
            int first = s.l3LastLong[1] + 1;
            mpaL3IntensityLong(l, r, first, info.longBands - 1, first);
        }
    }
    mpaL3IntensityShort(l, r, info.firstShortBand, info);
}

void mpaL3IntensityMpeg2(float* l, float* r, const MpaL3BandInfo& info)
{
    mpaL3IntensityMpeg1(l, r, info);   // the ratios differ, chosen in mpaL3IsRatio
}

void mpaL3Stereo(int slot, int gr)
{
    MpaDecoder& s = mpaState;
    if (s.mode != 1 || (!s.msOn && !s.isOn)) return;
    float* l = s.spectrum[0][slot];
    float* r = s.spectrum[1][slot];
    int bound = mpaMax(s.nonzero[0][slot], s.nonzero[1][slot]);
    if (s.isOn) {
        if (s.header.id) mpaL3IntensityMpeg1(l, r, s.bandInfo[1]);
        else mpaL3IntensityMpeg2(l, r, s.bandInfo[1]);
    } else {
        mpaL3MidSide(l, r, bound);
    }
    s.nonzero[0][slot] = s.nonzero[1][slot] = bound;
    (void)gr;
}

// ---- alias reduction, hybrid filter, inversion ------------------------------------------------
void mpaL3Antialias(float* x, int boundaries)
{
#if !MPA_PATH_X87
    // Four butterflies at once: the lower lines run downwards from the boundary, so their
    // vectors meet the upper ones reversed (and take the coefficients reversed).
    const MpaV4 cs0 = mpaLoad4(mpaTab.aliasCs), cs1 = mpaLoad4(mpaTab.aliasCs + 4);
    const MpaV4 ca0 = mpaLoad4(mpaTab.aliasCa), ca1 = mpaLoad4(mpaTab.aliasCa + 4);
    const MpaV4 csR0 = mpaReverse4(cs0), csR1 = mpaReverse4(cs1);
    const MpaV4 caR0 = mpaReverse4(ca0), caR1 = mpaReverse4(ca1);
    for (int b = 1; b <= boundaries; b++) {
        float* p = x + 18 * b;
        MpaV4 l0 = mpaLoad4(p - 4), l1 = mpaLoad4(p - 8), h0 = mpaLoad4(p), h1 = mpaLoad4(p + 4);
        mpaStore4(p - 4, l0 * csR0 - mpaReverse4(h0) * caR0);
        mpaStore4(p - 8, l1 * csR1 - mpaReverse4(h1) * caR1);
        mpaStore4(p, h0 * cs0 + mpaReverse4(l0) * ca0);
        mpaStore4(p + 4, h1 * cs1 + mpaReverse4(l1) * ca1);
    }
#else
    for (int b = 1; b <= boundaries; b++) {
        float* lo = x + 18 * b - 1;
        float* hi = x + 18 * b;
        for (int i = 0; i < 8; i++) {
            float l = lo[-i], h = hi[i];
            lo[-i] = l * mpaTab.aliasCs[i] - h * mpaTab.aliasCa[i];
            hi[i] = h * mpaTab.aliasCs[i] + l * mpaTab.aliasCa[i];
        }
    }
#endif
}

// The IMDCTs run on a DCT-IV of half their length, computed through a complex DFT of a quarter of
// it: the inputs paired as x[2k] + i x[N-1-2k] and turned by pi (4k+1) / 4N, the DFT, and the
// outputs turned by pi m / N. Written once for a float and for four subbands side by side.
static const float kHalfSqrt3 = 0.866025403784438647f;

template <typename T>
static inline void mpaDft3(T& r0, T& i0, T& r1, T& i1, T& r2, T& i2)
{
    T sr = r1 + r2, si = i1 + i2;
    T dr = (r1 - r2) * kHalfSqrt3, di = (i1 - i2) * kHalfSqrt3;
    T mr = r0 - sr * 0.5f, mi = i0 - si * 0.5f;
    r0 = r0 + sr;
    i0 = i0 + si;
    r1 = mr + di;
    i1 = mi - dr;
    r2 = mr - di;
    i2 = mi + dr;
}

// (re + i im) times e^(-i theta), given cos theta and sin theta each four times (one lane or
// four lanes at once).
template <typename T>
static inline void mpaTurn(T& re, T& im, const float* cs)
{
    T c, s;
    if constexpr (sizeof(T) == sizeof(float)) {
        c = cs[0];
        s = cs[4];
    } else {
        c = mpaLoad4(cs);
        s = mpaLoad4(cs + 4);
    }
    T r = re * c + im * s;
    im = im * c - re * s;
    re = r;
}

template <typename T>
static inline void mpaDctIvPre(const T* x, int n, const float (*pre)[MpaDerived::MPA_TURN], T* re, T* im)
{
    for (int k = 0; k < n / 2; k++) {
        re[k] = x[2 * k];
        im[k] = x[n - 1 - 2 * k];
        mpaTurn(re[k], im[k], pre[k]);
    }
}

// re[m], im[m] of the DFT, turned, into X[2m] and X[N-1-2m]; order[m] is where DFT output m lies.
template <typename T>
static inline void mpaDctIvPost(T* re, T* im, int n, const float (*post)[MpaDerived::MPA_TURN], const int* order, T* X)
{
    for (int m = 0; m < n / 2; m++) {
        T r = re[order[m]], i = im[order[m]];
        mpaTurn(r, i, post[m]);
        X[2 * m] = r;
        X[n - 1 - 2 * m] = -i;
    }
}

// X[n] = sum over k of x[k] cos(pi (2n+1)(2k+1) / 72), n, k = 0 to 17.
template <typename T>
static inline void mpaDctIv18(const T* x, T* X)
{
    T re[9], im[9];
    mpaDctIvPre(x, 18, mpaTab.dct4Pre18, re, im);
    // 9-point DFT as 3 x 3: input k1 + 3 k2; after the first DFTs slot k1 + 3 m2 is turned by
    // 2 pi k1 m2 / 9; the second DFTs leave output 3 m1 + m2 in slot 3 m2 + m1.
    for (int k1 = 0; k1 < 3; k1++) mpaDft3(re[k1], im[k1], re[k1 + 3], im[k1 + 3], re[k1 + 6], im[k1 + 6]);
    mpaTurn(re[4], im[4], mpaTab.dft9Twiddle[0]);
    mpaTurn(re[7], im[7], mpaTab.dft9Twiddle[1]);
    mpaTurn(re[5], im[5], mpaTab.dft9Twiddle[1]);
    mpaTurn(re[8], im[8], mpaTab.dft9Twiddle[2]);
    for (int m2 = 0; m2 < 9; m2 += 3) mpaDft3(re[m2], im[m2], re[m2 + 1], im[m2 + 1], re[m2 + 2], im[m2 + 2]);
    static const int order[9] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
    mpaDctIvPost(re, im, 18, mpaTab.dct4Post18, order, X);
}

// X[n] = sum over k of x[k] cos(pi (2n+1)(2k+1) / 24), n, k = 0 to 5.
template <typename T>
static inline void mpaDctIv6(const T* x, T* X)
{
    T re[3], im[3];
    mpaDctIvPre(x, 6, mpaTab.dct4Pre6, re, im);
    mpaDft3(re[0], im[0], re[1], im[1], re[2], im[2]);
    static const int order[3] = {0, 1, 2};
    mpaDctIvPost(re, im, 6, mpaTab.dct4Post6, order, X);
}

// The 36-point IMDCT's output i from the DCT-IV: X[i + 9], then -X[26 - i], then -X[i - 27].
template <typename T>
static inline T mpaImdct36Out(const T* X, int i)
{
    return i < 9 ? X[i + 9] : i < 27 ? -X[26 - i] : -X[i - 27];
}

void mpaImdct36(const float* in, float* out)
{
    float X[18];
    mpaDctIv18(in, X);
    for (int i = 0; i < 36; i++) out[i] = mpaImdct36Out(X, i);
}

// One window of the short lines: every third input.
void mpaImdct12(const float* in, float* out)
{
    float x[6], X[6];
    for (int k = 0; k < 6; k++) x[k] = in[3 * k];
    mpaDctIv6(x, X);
    for (int i = 0; i < 12; i++) out[i] = i < 3 ? X[i + 3] : i < 9 ? -X[8 - i] : -X[i - 9];
}

#if !MPA_PATH_X87
// The 18 values of four subbands in a row (p: the first one's) as 18 vectors, lane j holding
// subband j's.
static inline void mpaGather18(const float* p, MpaV4* x)
{
    for (int b = 0; b < 16; b += 4) {
        MpaV4 r0 = mpaLoad4(p + b), r1 = mpaLoad4(p + 18 + b), r2 = mpaLoad4(p + 36 + b), r3 = mpaLoad4(p + 54 + b);
        mpaTranspose4(r0, r1, r2, r3);
        x[b] = r0, x[b + 1] = r1, x[b + 2] = r2, x[b + 3] = r3;
    }
    for (int k = 16; k < 18; k++) x[k] = MpaV4{p[k], p[18 + k], p[36 + k], p[54 + k]};
}
#endif

// The windowed 36-point IMDCT of one subband (or four side by side) from its DCT-IV X, by halves
// without a test per output: y = the first half (the caller adds the overlap), z = the second
// half (the next overlap). The outputs are X[9..17], then -X[17..0], then -X[0..8].
template <typename T>
static inline void mpaImdct36Window(const T* X, const float* win, T* y, T* z)
{
    for (int t = 0; t < 9; t++) {
        y[t] = X[t + 9] * win[t];
        y[t + 9] = -(X[17 - t] * win[t + 9]);
        z[t] = -(X[8 - t] * win[t + 18]);
        z[t + 9] = -(X[t] * win[t + 27]);
    }
}

// One float, or four lanes at once, from or to a row of the output or overlap.
template <typename T>
static inline T mpaLoadRow(const float* p)
{
    if constexpr (sizeof(T) == sizeof(float)) return *p;
    else return mpaLoad4(p);
}

template <typename T>
static inline void mpaStoreRow(float* p, T v)
{
    if constexpr (sizeof(T) == sizeof(float)) *p = v;
    else mpaStore4(p, v);
}

// Long subbands from their DCT-IV X (one, or four side by side): the windowed first halves plus
// the overlap (rows of four) straight into out's rows, the second halves straight into `next`
// (rows of four) as the next overlap.
template <typename T>
static inline void mpaL3LongRows(const T* X, const float* win, const float* ov, float* out, float* next)
{
    for (int t = 0; t < 9; t++) {
        mpaStoreRow(out + 32 * t, X[t + 9] * win[t] + mpaLoadRow<T>(ov + 4 * t));
        mpaStoreRow(out + 32 * (t + 9), mpaLoadRow<T>(ov + 4 * (t + 9)) - X[17 - t] * win[t + 9]);
        mpaStoreRow(next + 4 * t, T(-(X[8 - t] * win[t + 18])));
        mpaStoreRow(next + 4 * (t + 9), T(-(X[t] * win[t + 27])));
    }
}

// One subband on its own: the long transform, or the three short ones (every third line of `in`,
// each windowed output written where its sixth falls); y is the first half (the caller adds the
// overlap), z the second half, the next overlap.
static inline void mpaL3LongSubband(const float* in, const float* win, float* y, float* z)
{
    float X[18];
    mpaDctIv18(in, X);
    mpaImdct36Window(X, win, y, z);
}

static inline void mpaL3ShortSubband(const float* in, const float* sw, float* y, float* z)
{
    float w3[3][12];
    for (int w = 0; w < 3; w++) {
        mpaImdct12(in + w, w3[w]);
        for (int i = 0; i < 12; i++) w3[w][i] *= sw[i];
    }
    for (int t = 0; t < 6; t++) {
        y[t] = 0.0f;
        y[t + 6] = w3[0][t];
        y[t + 12] = w3[0][t + 6] + w3[1][t];
        z[t] = w3[1][t + 6] + w3[2][t];
        z[t + 6] = w3[2][t + 6];
        z[t + 12] = 0.0f;
    }
}

// Four subbands past this granule's lines: the overlap alone into out's rows (0 + overlap, as
// the transform's zero output plus it would give), and a zero next overlap.
static inline void mpaL3OverlapOnly(const float* ov, float* out, float* next)
{
#if !MPA_PATH_X87
    const MpaV4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int t = 0; t < 18; t++) {
        mpaStore4(out + 32 * t, zero + mpaLoad4(ov + 4 * t));
        mpaStore4(next + 4 * t, zero);
    }
#else
    for (int t = 0; t < 18; t++)
        for (int j = 0; j < 4; j++) {
            out[32 * t + j] = 0.0f + ov[4 * t + j];
            next[4 * t + j] = 0.0f;
        }
#endif
}

// The filter bank four subbands at a time: a group's 72 spectrum lines in, its 18 output rows of
// four and its next overlap (four subbands side by side, see mpaL3OverlapIndex) out. A group of
// long subbands takes the four-lane transform (the x87 path takes every subband on its own);
// a mixed group reads its lines from a copy, as its slot fills with the next overlap.
int mpaL3Hybrid(float* xr, float* overlap, float* out, int blockType, int longLines, int lines,
                int previous)
{
    const MpaDecoder& s = mpaState;
    int limit = s.hybridSubbands;
    int longSb = mpaMin((longLines + 17) / 18, limit);
    int allSb = mpaMax(mpaMin((lines + 17) / 18, limit), longSb);
    int prevSb = mpaMin((previous + 17) / 18, limit);
    int produced = mpaMax(allSb, prevSb);
    const float* lw = mpaTab.imdctWindow[blockType == 2 ? 0 : blockType];
    const float* sw = mpaTab.imdctWindow[2];
    int first = 0;
    for (; first < produced; first += 4) {
        float* slot = xr + 18 * first;
        const float* ov = overlap + 18 * first;
        if (first >= allSb && first + 4 <= produced) {
            mpaL3OverlapOnly(ov, out + first, slot);
            continue;
        }
        float in[72];
        int lane = 0;
#if !MPA_PATH_X87
        if (first < longSb) {
            MpaV4 x[18], X[18], y[18], z[18];
            mpaGather18(slot, x);
            mpaDctIv18(x, X);
            if (first + 4 <= longSb) {
                mpaL3LongRows(X, lw, ov, out + first, slot);
                continue;
            }
            memcpy(in, slot, sizeof in);
            mpaImdct36Window(X, lw, y, z);
            for (; lane < longSb - first; lane++)
                for (int t = 0; t < 18; t++) {
                    out[32 * t + first + lane] = y[t][lane] + ov[4 * t + lane];
                    slot[4 * t + lane] = z[t][lane];
                }
        } else {
            memcpy(in, slot, sizeof in);
        }
#else
        if (first + 4 <= longSb) {
            // Four long subbands one by one, their next overlap kept aside until all are read.
            float next[72];
            for (int j = 0; j < 4; j++) {
                float X[18];
                mpaDctIv18(slot + 18 * j, X);
                mpaL3LongRows(X, lw, ov + j, out + first + j, next + j);
            }
            memcpy(slot, next, sizeof next);
            continue;
        }
        memcpy(in, slot, sizeof in);
#endif
        for (; lane < 4; lane++) {
            int sb = first + lane;
            float y[18], z[18];
            if (sb < longSb) {
                mpaL3LongSubband(in + 18 * lane, lw, y, z);
            } else if (sb < allSb) {
                mpaL3ShortSubband(in + 18 * lane, sw, y, z);
            } else if (sb < produced) {
                // The overlap alone, where the previous granule left one.
                for (int t = 0; t < 18; t++) y[t] = z[t] = 0.0f;
            } else {
                for (int t = 0; t < 18; t++) out[32 * t + sb] = slot[4 * t + lane] = 0.0f;
                continue;
            }
            for (int t = 0; t < 18; t++) {
                out[32 * t + sb] = y[t] + ov[4 * t + lane];
                slot[4 * t + lane] = z[t];
            }
        }
    }
    for (int t = 0; t < 18; t++) mpaL3Zero(out + 32 * t + first, 32 - first);
    return produced * 18;
}

void mpaL3InvertFrequencies(float* out, int lines)
{
    int subbands = (lines + 17) / 18;
    int sb = 1;
#if !MPA_PATH_X87
    // Whole groups of four subbands a row at a time (the odd lanes negated).
    const MpaV4 flip = {1.0f, -1.0f, 1.0f, -1.0f};
    int whole = subbands & ~3;
    for (int t = 1; t < 18; t += 2)
        for (int first = 0; first < whole; first += 4) mpaStore4(out + 32 * t + first, mpaLoad4(out + 32 * t + first) * flip);
    sb = whole + 1;
#endif
    for (; sb < subbands; sb += 2)
        for (int t = 1; t < 18; t += 2) out[32 * t + sb] = -out[32 * t + sb];
}

static void mpaL3Channel(int ch, int slot)
{
    MpaDecoder& s = mpaState;
    const MpaL3SideInfo& si = s.side[s.l3Granule][ch];
    int blockType = si.windowSwitching ? si.blockType : 0;
    int mixed = blockType == 2 && si.mixedBlock;
    float* xr = s.spectrum[ch][slot];
    int nz = s.nonzero[ch][slot];
    if (blockType != 2 || mixed) {
        int boundaries = mixed ? 1 : mpaMin(31, (nz + 7) / 18);
        mpaL3Antialias(xr, boundaries);
        nz = mpaMin(mpaMax(nz, boundaries * 18 + 8), MPA_L3_LINES);
    }
    int longLines = blockType != 2 ? nz : mixed ? s.longStart[s.mixedLongBands] : 0;
    longLines = mpaMin(longLines, s.lineLimit);
    int lines = mpaMin(nz, s.lineLimit);
    int produced = mpaL3Hybrid(xr, s.spectrum[ch][slot ^ 1], s.hybridOut, blockType, longLines, lines,
                               s.nonzero[ch][slot ^ 1]);
    s.nonzero[ch][slot] = produced;
    mpaL3InvertFrequencies(s.hybridOut, produced);
}

void mpaL3OutputMono(int16_t* pcm, int slot)
{
    mpaL3Channel(0, slot);
    mpaL3SynthMono(mpaState.hybridOut, pcm);
}

void mpaL3OutputStereo(int16_t* pcm, int slot)
{
    for (int ch = 0; ch < 2; ch++) {
        mpaL3Channel(ch, slot);
        mpaL3SynthDual(mpaState.hybridOut, pcm, ch);
    }
}

MPA_PATH_END
