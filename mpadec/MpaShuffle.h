// Lane shuffles of the decoder's four-float vectors. Included inside a file's MPA_PATH_BEGIN, so
// that each arithmetic path gets its own copy built for its own unit (see SsePaths.cpp); the
// guard keeps it to one copy where one file holds several sources of a path.
#ifndef MPADEC_MPASHUFFLE_H
#define MPADEC_MPASHUFFLE_H

static const MpaV4i mpaReverseOrder = {3, 2, 1, 0};
static const MpaV4i mpaEvenLanes = {0, 2, 4, 6}, mpaOddLanes = {1, 3, 5, 7};
static const MpaV4i mpaShiftLanes = {1, 2, 3, 4};   // {v1, v2, v3, w0}
static const MpaV4i mpaLowPairs = {0, 4, 1, 5}, mpaHighPairs = {2, 6, 3, 7};
static const MpaV4i mpaLowHalves = {0, 1, 4, 5}, mpaHighHalves = {2, 3, 6, 7};
#define mpaReverse4(v) __builtin_shuffle((v), mpaReverseOrder)

static inline void mpaTranspose4(MpaV4& r0, MpaV4& r1, MpaV4& r2, MpaV4& r3)
{
    MpaV4 t0 = __builtin_shuffle(r0, r1, mpaLowPairs), t1 = __builtin_shuffle(r0, r1, mpaHighPairs);
    MpaV4 t2 = __builtin_shuffle(r2, r3, mpaLowPairs), t3 = __builtin_shuffle(r2, r3, mpaHighPairs);
    r0 = __builtin_shuffle(t0, t2, mpaLowHalves);
    r1 = __builtin_shuffle(t0, t2, mpaHighHalves);
    r2 = __builtin_shuffle(t1, t3, mpaLowHalves);
    r3 = __builtin_shuffle(t1, t3, mpaHighHalves);
}

#endif
