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

// The SSE code spills vectors to 16-byte slots. Windows promises a caller's stack only 4-byte
// alignment, so each such function would align its own frame and give up a register to it. This
// file is built to expect the alignment instead (decoder.cmake), and the rest of the decoder
// enters it only through these, which align the stack once per call.
namespace mpaSseEntry {

#define MPA_SSE_ENTRY __attribute__((force_align_arg_pointer, noinline))
MPA_SSE_ENTRY uint64_t l1Frame(const uint8_t* frame, uint8_t* pcm) { return mpaSse::mpaL1DecodeFrame(frame, pcm); }
MPA_SSE_ENTRY uint64_t l2Frame(const uint8_t* frame, uint8_t* pcm) { return mpaSse::mpaL2DecodeFrame(frame, pcm); }
MPA_SSE_ENTRY void synthMono(const float* in, int16_t* pcm, int blocks) { mpaSse::mpaSynthMono(in, pcm, blocks); }
MPA_SSE_ENTRY void synthDual(const float* in, int16_t* pcm, int blocks) { mpaSse::mpaSynthDual(in, pcm, blocks); }
MPA_SSE_ENTRY void l3OutputMono(int16_t* pcm, int slot) { mpaSse::mpaL3OutputMono(pcm, slot); }
MPA_SSE_ENTRY void l3OutputStereo(int16_t* pcm, int slot) { mpaSse::mpaL3OutputStereo(pcm, slot); }
MPA_SSE_ENTRY int l3Dequantize(const int32_t* quant, float* spectrum, int* nonzero, const int32_t* scalefac,
                               const MpaL3SideInfo* si, MpaL3BandInfo* info, int mixedLongBands)
{
    return mpaSse::mpaL3Dequantize(quant, spectrum, nonzero, scalefac, si, info, mixedLongBands);
}
MPA_SSE_ENTRY void l3Stereo(int slot, int granuleSideIndex) { mpaSse::mpaL3Stereo(slot, granuleSideIndex); }

}  // namespace mpaSseEntry

const MpaPaths mpaPathsSse = {
    "SSE",
    mpaSseEntry::l1Frame, mpaSseEntry::l2Frame, mpaSseEntry::synthMono, mpaSseEntry::synthDual,
    mpaSseEntry::l3OutputMono, mpaSseEntry::l3OutputStereo, mpaSseEntry::l3Dequantize, mpaSseEntry::l3Stereo,
};

#endif
