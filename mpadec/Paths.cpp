// The choice of the decoder's arithmetic path (see MpaPaths in MpaState.h).
#include "mpadec/MpaState.h"

// Offers the decoder's float routines as tables of function pointers, one built with the program's
// baseline flags and one for SSE. Every lookup goes through mpaChosenPaths, which takes a forced
// path if there is one and otherwise prefers SSE where mpaHasPath finds it.
const MpaPaths mpaPathsBuild = {
#if defined(__SSE_MATH__)
    "SSE",
#elif defined(__i386__)
    "x87",
#else
    "build",
#endif
    mpaL1DecodeFrame, mpaL2DecodeFrame, mpaSynthMono, mpaSynthDual, mpaL3OutputMono, mpaL3OutputStereo, mpaL3Dequantize, mpaL3Stereo,
};

namespace {

int g_forced = -1;   // MPA_PATH_*, or -1: the best the processor has

}  // namespace

int mpaHasPath(int path)
{
    if (path == MPA_PATH_BUILD) return 1;
#if defined(__i386__) && !defined(__SSE_MATH__)
    __builtin_cpu_init();
    return path == MPA_PATH_SSE && __builtin_cpu_supports("sse");
#else
    return 0;
#endif
}

int mpaUsePath(int path)
{
    int previous = mpaChosenPaths() == &mpaPathsBuild ? MPA_PATH_BUILD : MPA_PATH_SSE;
    // A path that is not available leaves the choice as it was; the return value is the path in
    // use before the call either way.
    if (mpaHasPath(path)) g_forced = path;
    return previous;
}

const MpaPaths* mpaPathsOf(int path)
{
    if (!mpaHasPath(path)) return nullptr;
#if defined(__i386__) && !defined(__SSE_MATH__)
    if (path == MPA_PATH_SSE) return &mpaPathsSse;
#endif
    return &mpaPathsBuild;
}

const MpaPaths* mpaChosenPaths()
{
    int path = g_forced >= 0 ? g_forced : mpaHasPath(MPA_PATH_SSE) ? MPA_PATH_SSE : MPA_PATH_BUILD;
    return mpaPathsOf(path);
}

const char* mpaPathName() { return mpaChosenPaths()->name; }
