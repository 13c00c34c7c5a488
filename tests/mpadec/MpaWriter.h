// A small MPEG audio bitstream writer for the tests: Layer I frames and the Layer III features
// that no installed encoder produces (intensity stereo, mixed blocks).  The streams are made of
// seeded pseudo-random (but band-limited and well-scaled) quantised values; their reference
// decode comes from the float reference decoder, not from this writer.
#pragma once
#include <stdint.h>
#include <vector>

enum MpaWriterKind {
    MPAWR_LAYER1_STEREO,
    MPAWR_LAYER1_JOINT,
    MPAWR_LAYER1_MONO,
    MPAWR_L3_INTENSITY,        // MPEG-1 joint stereo with intensity (and alternately mid/side)
    MPAWR_L3_MIXED,            // MPEG-1 stereo with start, mixed, short and stop blocks
    MPAWR_L3_LSF_INTENSITY,    // MPEG-2 joint stereo with intensity
};

// A stream of `frames` frames.
std::vector<uint8_t> mpawrStream(MpaWriterKind kind, int frames, uint32_t seed);

// The bit writer itself, for tests that build single frames.
struct MpaBitWriter {
    std::vector<uint8_t> bytes;
    int bitCount = 0;
    void Put(uint32_t value, int bits);
    void PadTo(int totalBytes);   // zero bits up to the given size
};
