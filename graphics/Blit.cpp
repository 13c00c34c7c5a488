// Software pixel operations over plain pixel buffers (see Blit.h).
#include "graphics/Blit.h"

#include <string.h>

#if defined(__MMX__)
#include <mmintrin.h>
#define ML_HAVE_MMX 1
#endif
// With 128-bit packed integers the same arithmetic runs four pixels at a time. The game's 32-bit
// build needs only MMX, so there the SSE2 code is compiled for that unit alone and chosen at
// start-up when the processor has it.
#if defined(ML_HAVE_MMX) && (defined(__i386__) || defined(__x86_64__))
#include <emmintrin.h>
#define ML_HAVE_SSE2 1
#endif
// The Windows C library's fill is several times slower under Wine than the processor's own
// string store, which every x86 has.
#if defined(_WIN32) && (defined(__i386__) || defined(__x86_64__))
#define ML_FILL_STRING 1
#endif

namespace {

// Both tables are built by the compiler, so they exist before any constructor runs.
struct AlphaTableData {
    uint8_t v[ALPHA_TABLE_SIZE];
    constexpr AlphaTableData() : v()
    {
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
                v[a * 256 + b] = (uint8_t)(a * b / 255);
    }
};

// kWeight[c * 256 + n] = n * 255 / c, the two weights of alpha composition without a division
// per pixel. Only n <= c is ever asked for, so every entry fits a byte.
struct WeightTableData {
    uint8_t v[ALPHA_TABLE_SIZE];
    constexpr WeightTableData() : v()
    {
        for (int c = 1; c < 256; ++c)
            for (int n = 0; n <= c; ++n)
                v[c * 256 + n] = (uint8_t)(n * 255 / c);
    }
};

constexpr AlphaTableData kAlphaTable;
constexpr WeightTableData kWeightTable;

const uint32_t kColourMask = 0x00FFFFFFu;
const uint64_t kAlphaPair = 0xFF000000FF000000ull;

}  // namespace

const uint8_t* const alphaTable = kAlphaTable.v;

void blt_InitAlphaTable() {}

bool rect_Intersect(RECT* out, const RECT& a, const RECT& b)
{
    out->left = a.left > b.left ? a.left : b.left;
    out->top = a.top > b.top ? a.top : b.top;
    out->right = a.right < b.right ? a.right : b.right;
    out->bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    return !rect_IsEmpty(*out);
}

RECT rect_Union(const RECT& a, const RECT& b)
{
    return rect_Make(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                     a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
}

namespace {

// Adds r minus every piece already in out[0..count) to out; returns the new count. Pieces past
// maxOut are counted but not stored.
int AddUncovered(const RECT& r, int from, RECT* out, int count, int maxOut)
{
    // Find the first stored piece that overlaps r and cut r around it.
    int stored = count < maxOut ? count : maxOut;
    for (int i = from; i < stored; ++i) {
        RECT cut;
        if (!rect_Intersect(&cut, r, out[i]))
            continue;
        RECT parts[4];
        int n = 0;
        if (r.top < cut.top)
            parts[n++] = rect_Make(r.left, r.top, r.right, cut.top);
        if (cut.bottom < r.bottom)
            parts[n++] = rect_Make(r.left, cut.bottom, r.right, r.bottom);
        if (r.left < cut.left)
            parts[n++] = rect_Make(r.left, cut.top, cut.left, cut.bottom);
        if (cut.right < r.right)
            parts[n++] = rect_Make(cut.right, cut.top, r.right, cut.bottom);
        for (int k = 0; k < n; ++k)
            count = AddUncovered(parts[k], i + 1, out, count, maxOut);
        return count;
    }
    if (count < maxOut)
        out[count] = r;
    return count + 1;
}

}  // namespace

int rect_Disjoint(const RECT* in, int n, RECT* out, int maxOut)
{
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (!rect_IsEmpty(in[i]))
            count = AddUncovered(in[i], 0, out, count, maxOut);
    }
    return count;
}

bool pix_Clip(const RECT* srcRect, const PixelBuffer& dst, RECT* s, const PixelBuffer& src,
              int x, int y, RECT* d)
{
    *s = srcRect ? *srcRect : rect_Make(0, 0, src.width, src.height);
    *d = rect_Make(x, y, x + (s->right - s->left), y + (s->bottom - s->top));

    // A frame cell may lie partly outside its picture: never read past the source.
    if (s->left < 0) { d->left -= s->left; s->left = 0; }
    if (s->top < 0) { d->top -= s->top; s->top = 0; }
    if (s->right > src.width) { d->right -= s->right - src.width; s->right = src.width; }
    if (s->bottom > src.height) { d->bottom -= s->bottom - src.height; s->bottom = src.height; }

    if (d->left < 0) { s->left -= d->left; d->left = 0; }
    if (d->top < 0) { s->top -= d->top; d->top = 0; }
    if (d->right > dst.width) { s->right -= d->right - dst.width; d->right = dst.width; }
    if (d->bottom > dst.height) { s->bottom -= d->bottom - dst.height; d->bottom = dst.height; }

    return s->left < s->right && s->top < s->bottom && src.bits && dst.bits;
}

namespace {

// The one row walk of the blits: clip, then row(sp, dp, n) for every visible row, n pixels each.
template <class Row>
bool WalkRows(const PixelBuffer& dst, const PixelBuffer& src, int x, int y, const RECT* srcRect, Row row)
{
    RECT s, d;
    if (!pix_Clip(srcRect, dst, &s, src, x, y, &d))
        return true;
    const int n = d.right - d.left;
    for (int r = 0; r < d.bottom - d.top; ++r)
        row(pix_Row(src, s.top + r) + s.left, pix_Row(dst, d.top + r) + d.left, n);
    return true;
}

}  // namespace

bool pix_Copy(const PixelBuffer& dst, const PixelBuffer& src, int x, int y, const RECT* srcRect)
{
    return WalkRows(dst, src, x, y, srcRect, [](const uint32_t* sp, uint32_t* dp, int n) {
        memmove(dp, sp, (size_t)n * 4);
    });
}

// ---- blend paths --------------------------------------------------------------------------------

namespace {

int g_path = -1;   // PIX_PATH_*; -1 until the processor was asked

int BestPath()
{
#if defined(ML_HAVE_SSE2)
    return pix_HasPath(PIX_PATH_SSE2) ? PIX_PATH_SSE2 : PIX_PATH_MMX;
#elif defined(ML_HAVE_MMX)
    return PIX_PATH_MMX;
#else
    return PIX_PATH_SCALAR;
#endif
}

int ActivePath()
{
    if (g_path < 0)
        g_path = BestPath();
    return g_path;
}

}  // namespace

bool pix_HasPath(int path)
{
    switch (path) {
    case PIX_PATH_SCALAR:
        return true;
#ifdef ML_HAVE_MMX
    case PIX_PATH_MMX:
        return true;
#endif
#ifdef ML_HAVE_SSE2
    case PIX_PATH_SSE2:
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse2");
#endif
    default:
        return false;
    }
}

int pix_UsePath(int path)
{
    int previous = ActivePath();
    if (pix_HasPath(path))
        g_path = path;
    return previous;
}

const char* pix_PathName()
{
    static const char* const names[] = {"scalar", "MMX", "SSE2"};
    return names[ActivePath()];
}

namespace {

// Alpha composition of one pixel through the tables (the rule of blt_BlendPixel).
inline void BlendPixel(uint32_t s, uint32_t* d)
{
    const uint8_t* t = kAlphaTable.v;
    uint32_t sa = s >> 24;
    if (sa == 0)
        return;   // m = dst alpha, so nothing changes
    uint32_t dv = *d;
    uint32_t da = dv >> 24;
    if (sa == 255 || da == 0) {   // the weights become (255, 0): the source exactly
        *d = s;
        return;
    }
    uint32_t m = t[da * 256 + 255 - sa];
    uint32_t c = sa + m;
    const uint8_t* wrow = kWeightTable.v + c * 256;
    uint32_t ws = wrow[sa], wd = wrow[m];
    uint32_t out = c << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t sc = (s >> shift) & 0xFF, dc = (dv >> shift) & 0xFF;
        out |= (uint32_t)(t[sc * 256 + ws] + t[dc * 256 + wd]) << shift;
    }
    *d = out;
}

// Sprite composition of a row on every path: two pixels at a time while both are transparent or
// both opaque, else the table rule.
void AlphaOverPixels(const uint32_t* sp, uint32_t* dp, int n)
{
    for (; n >= 2; n -= 2, sp += 2, dp += 2) {
        uint64_t s2;
        memcpy(&s2, sp, 8);
        uint64_t a2 = s2 & kAlphaPair;
        if (a2 == 0)
            continue;                 // both transparent: nothing changes
        if (a2 == kAlphaPair) {
            memcpy(dp, &s2, 8);       // both opaque: the source
            continue;
        }
        BlendPixel(sp[0], dp);
        BlendPixel(sp[1], dp + 1);
    }
    if (n > 0)
        BlendPixel(*sp, dp);
}

// The rules one byte at a time: the path of a build without a packed-integer unit, and a
// reference the others are checked against.
void BlendConstScalar(const uint32_t* sp, uint32_t* dp, int n, uint32_t srcWeights, uint32_t dstWeights)
{
    const uint8_t* s = (const uint8_t*)sp;
    uint8_t* d = (uint8_t*)dp;
    for (int i = 0; i < n * 4; ++i) {
        unsigned ws = (srcWeights >> (8 * (i & 3))) & 0xFF, wd = (dstWeights >> (8 * (i & 3))) & 0xFF;
        unsigned v = s[i] * ws / 256 + d[i] * wd / 256;
        d[i] = (uint8_t)(v > 255 ? 255 : v);
    }
}

void BlendAlphaScalar(const uint32_t* sp, uint32_t* dp, int n)
{
    const uint8_t* s = (const uint8_t*)sp;
    uint8_t* d = (uint8_t*)dp;
    for (int i = 0; i < n; ++i, s += 4, d += 4) {
        unsigned w = s[3] == 255 ? 256 : s[3];
        for (int c = 0; c < 3; ++c)
            d[c] = (uint8_t)(s[c] * w / 256 + d[c] * (256 - w) / 256);
        d[3] = 0;
    }
}

}  // namespace

#ifdef ML_HAVE_MMX

namespace {

// Four 16-bit lanes of one pixel.
inline __m64 Unpack(uint32_t p) { return _mm_unpacklo_pi8(_mm_cvtsi32_si64((int)p), _mm_setzero_si64()); }

// min(255, s * ws / 256 + d * wd / 256) per lane: the high bytes of the two products, added with
// saturation.
inline __m64 WeightedSum(__m64 s, __m64 ws, __m64 d, __m64 wd)
{
    __m64 a = _mm_srli_pi16(_mm_mullo_pi16(s, ws), 8);
    __m64 b = _mm_srli_pi16(_mm_mullo_pi16(d, wd), 8);
    return _mm_adds_pu16(a, b);
}

inline uint32_t BlendConstPixelMMX(uint32_t s, uint32_t d, __m64 ws, __m64 wd)
{
    return (uint32_t)_mm_cvtsi64_si32(_mm_packs_pu16(WeightedSum(Unpack(s), ws, Unpack(d), wd), _mm_setzero_si64()));
}

void BlendConstMMX(const uint32_t* sp, uint32_t* dp, int n, uint32_t srcWeights, uint32_t dstWeights)
{
    const __m64 ws = Unpack(srcWeights);
    const __m64 wd = Unpack(dstWeights);
    const __m64 zero = _mm_setzero_si64();
    if (((uintptr_t)dp & 7) && n > 0) {   // an odd first pixel, then pairs on 8-byte steps
        *dp = BlendConstPixelMMX(*sp, *dp, ws, wd);
        ++sp, ++dp, --n;
    }
    for (; n >= 2; n -= 2, sp += 2, dp += 2) {
        __m64 s2, d2;
        memcpy(&s2, sp, 8);
        memcpy(&d2, dp, 8);
        __m64 lo = WeightedSum(_mm_unpacklo_pi8(s2, zero), ws, _mm_unpacklo_pi8(d2, zero), wd);
        __m64 hi = WeightedSum(_mm_unpackhi_pi8(s2, zero), ws, _mm_unpackhi_pi8(d2, zero), wd);
        __m64 r = _mm_packs_pu16(lo, hi);
        memcpy(dp, &r, 8);
    }
    if (n > 0)
        *dp = BlendConstPixelMMX(*sp, *dp, ws, wd);
}

// One pixel of the layer blend.
inline void BlendAlphaPixelMMX(uint32_t sv, uint32_t* dp)
{
    uint32_t a = sv >> 24;
    if (a == 0) {
        *dp &= kColourMask;
        return;
    }
    if (a == 255) {
        *dp = sv & kColourMask;
        return;
    }
    // Weights a and 256 - a in the colour lanes, 0 in the alpha lane.
    __m64 w = _mm_set_pi16(0, (short)a, (short)a, (short)a);
    __m64 full = _mm_set_pi16(0, 256, 256, 256);
    __m64 r = WeightedSum(Unpack(sv), w, Unpack(*dp), _mm_sub_pi16(full, w));
    *dp = (uint32_t)_mm_cvtsi64_si32(_mm_packs_pu16(r, _mm_setzero_si64()));
}

// Two pixels at a time while both are transparent or both opaque (most of a layer).
void BlendAlphaMMX(const uint32_t* sp, uint32_t* dp, int n)
{
    for (; n >= 2; n -= 2, sp += 2, dp += 2) {
        uint64_t s2, d2;
        memcpy(&s2, sp, 8);
        uint64_t a2 = s2 & kAlphaPair;
        if (a2 == 0) {
            memcpy(&d2, dp, 8);
            if (d2 & kAlphaPair) {
                d2 &= ~kAlphaPair;
                memcpy(dp, &d2, 8);
            }
            continue;
        }
        if (a2 == kAlphaPair) {
            s2 &= ~kAlphaPair;
            memcpy(dp, &s2, 8);
            continue;
        }
        BlendAlphaPixelMMX(sp[0], dp);
        BlendAlphaPixelMMX(sp[1], dp + 1);
    }
    if (n > 0)
        BlendAlphaPixelMMX(*sp, dp);
}

}  // namespace

#endif  // ML_HAVE_MMX

#ifdef ML_HAVE_SSE2

#pragma GCC push_options
#pragma GCC target("sse2")

namespace {

inline __m128i Load4(const uint32_t* p) { return _mm_loadu_si128((const __m128i*)p); }
inline void Store4(uint32_t* p, __m128i v) { _mm_storeu_si128((__m128i*)p, v); }

// floor(byte * w / 256) per 16-bit lane for the low or the high eight bytes of v: each byte
// moved to the top of its lane, so the high half of the product drops the remainder.
inline __m128i MulLow(__m128i v, __m128i w) { return _mm_mulhi_epu16(_mm_unpacklo_epi8(_mm_setzero_si128(), v), w); }
inline __m128i MulHigh(__m128i v, __m128i w) { return _mm_mulhi_epu16(_mm_unpackhi_epi8(_mm_setzero_si128(), v), w); }

// The cross-fade rule for whole groups of four pixels; exactly the per-pixel rule. Returns the pixels done.
int BlendConstRow4(const uint32_t* sp, uint32_t* dp, int n, uint32_t srcWeights, uint32_t dstWeights)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ws = _mm_unpacklo_epi8(_mm_set1_epi32((int)srcWeights), zero);
    const __m128i wd = _mm_unpacklo_epi8(_mm_set1_epi32((int)dstWeights), zero);
    int done = 0;
    for (; n - done >= 4; done += 4) {
        __m128i s = Load4(sp + done), d = Load4(dp + done);
        __m128i lo = _mm_adds_epu16(MulLow(s, ws), MulLow(d, wd));
        __m128i hi = _mm_adds_epu16(MulHigh(s, ws), MulHigh(d, wd));
        Store4(dp + done, _mm_packus_epi16(lo, hi));
    }
    return done;
}

// The layer blend for four pixels; exactly the per-pixel rule.
inline __m128i BlendAlpha4(__m128i s, __m128i d)
{
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i full = _mm_set_epi16(0, 256, 256, 256, 0, 256, 256, 256);
    __m128i a = _mm_srli_epi32(s, 24);
    __m128i w = _mm_sub_epi32(a, _mm_cmpeq_epi32(a, _mm_set1_epi32(255)));   // 255 -> 256
    __m128i w2 = _mm_or_si128(w, _mm_slli_epi32(w, 16));
    __m128i wsLo = _mm_and_si128(_mm_unpacklo_epi32(w2, w2), colourLanes);
    __m128i wsHi = _mm_and_si128(_mm_unpackhi_epi32(w2, w2), colourLanes);
    __m128i wdLo = _mm_sub_epi16(full, wsLo), wdHi = _mm_sub_epi16(full, wsHi);
    __m128i lo = _mm_add_epi16(MulLow(s, wsLo), MulLow(d, wdLo));   // at most 255: no carry
    __m128i hi = _mm_add_epi16(MulHigh(s, wsHi), MulHigh(d, wdHi));
    return _mm_packus_epi16(lo, hi);
}

// One group of four pixels of the layer blend.
inline void BlendAlphaGroup(const uint32_t* sp, uint32_t* dp)
{
    const __m128i alpha = _mm_set1_epi32((int)0xFF000000u);
    const __m128i zero = _mm_setzero_si128();
    __m128i s = Load4(sp);
    __m128i sa = _mm_and_si128(s, alpha);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, alpha)) == 0xFFFF) {
        Store4(dp, _mm_andnot_si128(alpha, s));
        return;
    }
    __m128i d = Load4(dp);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) {
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, alpha), zero)) != 0xFFFF)
            Store4(dp, _mm_andnot_si128(alpha, d));
        return;
    }
    Store4(dp, BlendAlpha4(s, d));
}

// True when the alpha bytes of the four pixels all equal the byte of value (0 or 0xFF in every
// byte), through the top bit of each byte's compare.
inline bool AlphasAre(__m128i v, __m128i value)
{
    return (_mm_movemask_epi8(_mm_cmpeq_epi8(v, value)) & 0x8888) == 0x8888;
}

inline __m128i Or4(__m128i a, __m128i b, __m128i c, __m128i d) { return _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)); }
inline __m128i And4(__m128i a, __m128i b, __m128i c, __m128i d) { return _mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, d)); }

// Blends whole groups: sixteen pixels (a cache line) at a time, with short ways while they are all
// transparent or all opaque (most of a layer); the rest of the row four at a time. Returns the
// pixels done.
int BlendAlphaRow4(const uint32_t* sp, uint32_t* dp, int n)
{
    const __m128i alpha = _mm_set1_epi32((int)0xFF000000u);
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi32(-1);
    int done = 0;
    for (; n - done >= 16; done += 16) {
        const uint32_t* s = sp + done;
        uint32_t* d = dp + done;
        __m128i s0 = Load4(s), s1 = Load4(s + 4), s2 = Load4(s + 8), s3 = Load4(s + 12);
        if (AlphasAre(Or4(s0, s1, s2, s3), zero)) {
            __m128i d0 = Load4(d), d1 = Load4(d + 4), d2 = Load4(d + 8), d3 = Load4(d + 12);
            if (!AlphasAre(Or4(d0, d1, d2, d3), zero)) {
                Store4(d, _mm_andnot_si128(alpha, d0));
                Store4(d + 4, _mm_andnot_si128(alpha, d1));
                Store4(d + 8, _mm_andnot_si128(alpha, d2));
                Store4(d + 12, _mm_andnot_si128(alpha, d3));
            }
            continue;
        }
        if (AlphasAre(And4(s0, s1, s2, s3), ones)) {
            Store4(d, _mm_andnot_si128(alpha, s0));
            Store4(d + 4, _mm_andnot_si128(alpha, s1));
            Store4(d + 8, _mm_andnot_si128(alpha, s2));
            Store4(d + 12, _mm_andnot_si128(alpha, s3));
            continue;
        }
        // Mixed: the arithmetic alone, exact for every alpha, costs less than checks per group.
        Store4(d, BlendAlpha4(s0, Load4(d)));
        Store4(d + 4, BlendAlpha4(s1, Load4(d + 4)));
        Store4(d + 8, BlendAlpha4(s2, Load4(d + 8)));
        Store4(d + 12, BlendAlpha4(s3, Load4(d + 12)));
    }
    for (; n - done >= 4; done += 4)
        BlendAlphaGroup(sp + done, dp + done);
    return done;
}

// floor(x / 255) per 16-bit lane, exact for x up to 255 * 255.
inline __m128i Div255(__m128i x)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), _mm_set1_epi16(1)), 8);
}

// Alpha composition of four sources over opaque destinations: the weights become (A, 255 - A)
// and the result is opaque, exactly as the table rule gives.
inline __m128i OverOpaque4(__m128i s, __m128i d)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i full = _mm_set_epi16(0, 255, 255, 255, 0, 255, 255, 255);
    __m128i a = _mm_srli_epi32(s, 24);
    __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    __m128i wsLo = _mm_and_si128(_mm_unpacklo_epi32(a2, a2), colourLanes);
    __m128i wsHi = _mm_and_si128(_mm_unpackhi_epi32(a2, a2), colourLanes);
    __m128i wdLo = _mm_sub_epi16(full, wsLo), wdHi = _mm_sub_epi16(full, wsHi);
    __m128i lo = _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), wsLo)),
                               Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), wdLo)));
    __m128i hi = _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), wsHi)),
                               Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), wdHi)));
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32((int)0xFF000000u));
}

inline __m128i Select(__m128i mask, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }

// Alpha composition of one group of four. Lanes whose source is transparent keep the destination,
// lanes whose source is opaque or whose destination is transparent take the source, lanes over an
// opaque destination blend in place; a group with two translucent pixels of both kinds goes
// through the table rule one pixel at a time.
// Kept inline in the row loop: the call cost more than a simple group's work.
__attribute__((always_inline)) inline void AlphaOverGroup(const uint32_t* sp, uint32_t* dp)
{
    const __m128i alpha = _mm_set1_epi32((int)0xFF000000u);
    const __m128i zero = _mm_setzero_si128();
    __m128i s = Load4(sp);
    __m128i sa = _mm_and_si128(s, alpha);
    __m128i keep = _mm_cmpeq_epi32(sa, zero);
    if (_mm_movemask_epi8(keep) == 0xFFFF)
        return;
    __m128i opaque = _mm_cmpeq_epi32(sa, alpha);
    if (_mm_movemask_epi8(opaque) == 0xFFFF) {
        Store4(dp, s);
        return;
    }
    __m128i d = Load4(dp);
    __m128i da = _mm_and_si128(d, alpha);
    __m128i take = _mm_andnot_si128(keep, _mm_or_si128(opaque, _mm_cmpeq_epi32(da, zero)));
    __m128i simple = _mm_or_si128(keep, take);
    int simpleMask = _mm_movemask_epi8(simple);
    if (simpleMask == 0xFFFF) {
        Store4(dp, Select(take, s, d));
        return;
    }
    __m128i overOpaque = _mm_andnot_si128(simple, _mm_cmpeq_epi32(da, alpha));
    if ((simpleMask | _mm_movemask_epi8(overOpaque)) == 0xFFFF) {
        Store4(dp, Select(take, s, Select(keep, d, OverOpaque4(s, d))));
        return;
    }
    for (int k = 0; k < 4; ++k)
        BlendPixel(sp[k], dp + k);
}

// All ones in the lanes whose alpha is 0.
inline __m128i AlphaIsZero(__m128i v) { return _mm_cmpeq_epi32(_mm_and_si128(v, _mm_set1_epi32((int)0xFF000000u)), _mm_setzero_si128()); }

// Alpha composition for whole groups of four; returns the pixels done.
int AlphaOverRow4(const uint32_t* sp, uint32_t* dp, int n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi32(-1);
    int done = 0;
    for (; n - done >= 16; done += 16) {   // runs of sixteen transparent or opaque sources first
        const uint32_t* s = sp + done;
        uint32_t* d = dp + done;
        __m128i s0 = Load4(s), s1 = Load4(s + 4), s2 = Load4(s + 8), s3 = Load4(s + 12);
        if (AlphasAre(Or4(s0, s1, s2, s3), zero))
            continue;
        if (AlphasAre(And4(s0, s1, s2, s3), ones)) {
            Store4(d, s0);
            Store4(d + 4, s1);
            Store4(d + 8, s2);
            Store4(d + 12, s3);
            continue;
        }
        __m128i d0 = Load4(d), d1 = Load4(d + 4), d2 = Load4(d + 8), d3 = Load4(d + 12);
        if (AlphasAre(Or4(d0, d1, d2, d3), zero)) {   // onto a cleared area: the source where not transparent
            Store4(d, Select(AlphaIsZero(s0), d0, s0));
            Store4(d + 4, Select(AlphaIsZero(s1), d1, s1));
            Store4(d + 8, Select(AlphaIsZero(s2), d2, s2));
            Store4(d + 12, Select(AlphaIsZero(s3), d3, s3));
            continue;
        }
        for (int k = 0; k < 16; k += 4)
            AlphaOverGroup(s + k, d + k);
    }
    for (; n - done >= 4; done += 4)
        AlphaOverGroup(sp + done, dp + done);
    return done;
}

}  // namespace

#pragma GCC pop_options

#endif  // ML_HAVE_SSE2

namespace {

// Leaves the packed-integer unit clean for the x87 arithmetic of the callers.
inline void LeavePackedUnit()
{
#ifdef ML_HAVE_MMX
    _mm_empty();
#endif
}

// A blend over the clipped rows on the chosen path: K names its rows on each path; on SSE2 the
// whole groups of four take Sse2 and the rest of the row the MMX rows.
template <class K>
bool BlendRows(const PixelBuffer& dst, const PixelBuffer& src, int x, int y, const RECT* srcRect, const K& k)
{
    switch (ActivePath()) {
#ifdef ML_HAVE_SSE2
    case PIX_PATH_SSE2:
        WalkRows(dst, src, x, y, srcRect, [&k](const uint32_t* sp, uint32_t* dp, int n) {
            int done = k.Sse2(sp, dp, n);
            k.Mmx(sp + done, dp + done, n - done);
        });
        break;
#endif
#ifdef ML_HAVE_MMX
    case PIX_PATH_MMX:
        WalkRows(dst, src, x, y, srcRect, [&k](const uint32_t* sp, uint32_t* dp, int n) { k.Mmx(sp, dp, n); });
        break;
#endif
    default:
        WalkRows(dst, src, x, y, srcRect, [&k](const uint32_t* sp, uint32_t* dp, int n) { k.Scalar(sp, dp, n); });
        break;
    }
    LeavePackedUnit();   // always: a row of short ways only may still have touched the unit
    return true;
}

struct BlendConstRows {
    uint32_t srcWeights, dstWeights;
    void Scalar(const uint32_t* sp, uint32_t* dp, int n) const { BlendConstScalar(sp, dp, n, srcWeights, dstWeights); }
#ifdef ML_HAVE_MMX
    void Mmx(const uint32_t* sp, uint32_t* dp, int n) const { BlendConstMMX(sp, dp, n, srcWeights, dstWeights); }
#endif
#ifdef ML_HAVE_SSE2
    int Sse2(const uint32_t* sp, uint32_t* dp, int n) const { return BlendConstRow4(sp, dp, n, srcWeights, dstWeights); }
#endif
};

struct BlendAlphaRows {
    void Scalar(const uint32_t* sp, uint32_t* dp, int n) const { BlendAlphaScalar(sp, dp, n); }
#ifdef ML_HAVE_MMX
    void Mmx(const uint32_t* sp, uint32_t* dp, int n) const { BlendAlphaMMX(sp, dp, n); }
#endif
#ifdef ML_HAVE_SSE2
    int Sse2(const uint32_t* sp, uint32_t* dp, int n) const { return BlendAlphaRow4(sp, dp, n); }
#endif
};

// Sprite composition is the table rule on the scalar and MMX paths alike.
struct AlphaOverRows {
    void Scalar(const uint32_t* sp, uint32_t* dp, int n) const { AlphaOverPixels(sp, dp, n); }
    void Mmx(const uint32_t* sp, uint32_t* dp, int n) const { AlphaOverPixels(sp, dp, n); }
#ifdef ML_HAVE_SSE2
    int Sse2(const uint32_t* sp, uint32_t* dp, int n) const { return AlphaOverRow4(sp, dp, n); }
#endif
};

}  // namespace

bool pix_BlendConst(const PixelBuffer& dst, const PixelBuffer& src, int x, int y, const RECT* srcRect,
                    uint32_t dstWeights, uint32_t srcWeights)
{
    return BlendRows(dst, src, x, y, srcRect, BlendConstRows{srcWeights, dstWeights});
}

bool pix_BlendAlpha(const PixelBuffer& dst, const PixelBuffer& src, int x, int y, const RECT* srcRect)
{
    return BlendRows(dst, src, x, y, srcRect, BlendAlphaRows{});
}

void blt_BlendPixel(uint32_t s, uint32_t* d) { BlendPixel(s, d); }

bool pix_AlphaOver(const PixelBuffer& dst, const PixelBuffer& src, int x, int y, const RECT* srcRect)
{
    return BlendRows(dst, src, x, y, srcRect, AlphaOverRows{});
}

namespace {

void FillRow(uint32_t* p, int n, uint32_t value)
{
#ifdef ML_FILL_STRING
    size_t count = (size_t)n;
    __asm__ volatile("rep stosl" : "+D"(p), "+c"(count) : "a"(value) : "memory");
#else
    if ((value & 0xFF) * 0x01010101u == value) {
        memset(p, (int)(value & 0xFF), (size_t)n * 4);
        return;
    }
    for (; n > 0; --n)
        *p++ = value;
#endif
}

}  // namespace

void pix_Fill(const PixelBuffer& dst, const RECT& r, uint32_t value)
{
    RECT c;
    if (!dst.bits || !rect_Intersect(&c, r, rect_Make(0, 0, dst.width, dst.height)))
        return;
    for (int y = c.top; y < c.bottom; ++y)
        FillRow(pix_Row(dst, y) + c.left, c.right - c.left, value);
}

void blt_BlendGlyphPixel(uint32_t* p, int index, int textR, int textG, int textB,
                         int edgeR, int edgeG, int edgeB)
{
    index &= 0xFF;
    if (index == 0)
        return;
    uint32_t s;
    if (index < 128) {
        s = ((uint32_t)(2 * index) << 24) | ((uint32_t)(edgeR & 0xFF) << 16) |
            ((uint32_t)(edgeG & 0xFF) << 8) | (uint32_t)(edgeB & 0xFF);
    } else {
        int l = index - 128;
        s = 0xFF000000u | ((uint32_t)(((textR & 0xFF) * l) >> 7) << 16) |
            ((uint32_t)(((textG & 0xFF) * l) >> 7) << 8) | (uint32_t)(((textB & 0xFF) * l) >> 7);
    }
    blt_BlendPixel(s, p);
}
