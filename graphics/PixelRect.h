// RECT for the portable drawing code, and the few rectangle operations the compositor needs.
// On Windows this is the platform's own RECT, so the portable modules and the GDI code share it.
#pragma once

#include <stdint.h>

#ifdef _WIN32
#include <windef.h>
#else
struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
#endif

inline RECT rect_Make(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    RECT r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

inline bool rect_IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

inline int32_t rect_Area(const RECT& r)
{
    return (int32_t)((r.right - r.left) * (r.bottom - r.top));
}

// True when the intersection is not empty; out receives it either way.
bool rect_Intersect(RECT* out, const RECT& a, const RECT& b);
RECT rect_Union(const RECT& a, const RECT& b);

// Splits n rectangles into pieces that cover the same area without overlapping, so that a blend
// over the pieces touches every pixel once. Writes at most maxOut pieces and returns how many it
// needed (more than maxOut means out was too small). Empty inputs are dropped.
int rect_Disjoint(const RECT* in, int n, RECT* out, int maxOut);
