// Scalar reference of the compositor's arithmetic, written from the rules and not from the fast
// code: the tests and the benchmark compare the real blits with it.
#pragma once

#include <stdint.h>

inline uint32_t ref_Byte(uint32_t v, int i) { return (v >> (8 * i)) & 0xFF; }

inline uint32_t ref_BlendConst(uint32_t s, uint32_t d, uint32_t ws, uint32_t wd)
{
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t v = ref_Byte(s, i) * ref_Byte(ws, i) / 256 + ref_Byte(d, i) * ref_Byte(wd, i) / 256;
        out |= (v > 255 ? 255 : v) << (8 * i);
    }
    return out;
}

inline uint32_t ref_BlendAlpha(uint32_t s, uint32_t d)
{
    uint32_t a = s >> 24, w = a == 255 ? 256 : a, out = 0;
    for (int i = 0; i < 3; ++i)
        out |= (ref_Byte(s, i) * w / 256 + ref_Byte(d, i) * (256 - w) / 256) << (8 * i);
    return out;
}

inline uint32_t ref_Mul255(uint32_t a, uint32_t b) { return a * b / 255; }

inline uint32_t ref_BlendPixel(uint32_t s, uint32_t d)
{
    uint32_t sa = s >> 24, da = d >> 24;
    uint32_t m = ref_Mul255(da, 255 - sa), c = sa + m;
    if (c == 0)
        return d;
    uint32_t ws = sa * 255 / c, wd = m * 255 / c, out = c << 24;
    for (int i = 0; i < 3; ++i)
        out |= (ref_Mul255(ref_Byte(s, i), ws) + ref_Mul255(ref_Byte(d, i), wd)) << (8 * i);
    return out;
}
