// The decoder's float code built a second time for SSE, in a namespace of its own, for the
// 32-bit build whose baseline is the x87 unit. Only functions defined after the target pragma
// use SSE: the headers' inline functions stay on the baseline, so no shared copy of them
// can carry SSE instructions onto a processor without it.
#include "mpadec/MpaState.h"

#include <math.h>
#include <string.h>

#if defined(__i386__) && !defined(__SSE_MATH__)

#pragma GCC target("sse,fpmath=sse")
#undef MPA_PATH_BEGIN
#undef MPA_PATH_END
#define MPA_PATH_BEGIN namespace mpaSse {
#define MPA_PATH_END }
#undef MPA_PATH_X87
#define MPA_PATH_X87 0
// (The pragma does not reach the C++ preprocessor's __SSE__, so the sources are told here.)
#define MPA_PATH_SSE1 1

#include "mpadec/Layer12.cpp"
#include "mpadec/Synth.cpp"
#include "mpadec/Layer3Recon.cpp"

const MpaPaths mpaPathsSse = {
    "SSE",
    mpaSse::mpaL1DecodeFrame, mpaSse::mpaL2DecodeFrame, mpaSse::mpaSynthMono, mpaSse::mpaSynthDual, mpaSse::mpaL3OutputMono, mpaSse::mpaL3OutputStereo,
    mpaSse::mpaL3Dequantize, mpaSse::mpaL3Stereo,
};

#endif
