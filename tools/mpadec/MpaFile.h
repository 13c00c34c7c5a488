// Decoding a whole file of MPEG audio frames in memory, the way the sound source feeds the
// decoder: find the first frame (ID3 tags and RIFF "data" chunk skipped), describe the stream,
// then hand over frame after frame with a zero tail behind the data.
#pragma once
#include "mpadec/mpadec.h"

#include <stddef.h>
#include <stdint.h>
#include <vector>

struct MpaFileInfo {
    MpaFrameHeader header;
    MpaOutputFormat format;
    size_t dataStart;   // first frame
    size_t dataEnd;     // end of the MPEG data (before an ID3 version 1 tag)
    int framesDecoded;
    int framesSkipped;  // positions without a sync that were passed over
    // What the Layer III frames used (for the tests' coverage report).
    int silentFrames;     // main data not yet held
    int midSideFrames, intensityFrames;
    int blockTypes[4];    // granule-channels by block type
    int mixedBlocks;
};

// 1 when a usable first frame header is found.
int mpafileFindFrame(const uint8_t* data, size_t size, MpaFileInfo* info);

// Decodes everything into interleaved 16-bit PCM; 1 on success, 0 when no stream is found or
// the decoder refuses it.
int mpafileDecode(const uint8_t* data, size_t size, std::vector<int16_t>& pcm, MpaFileInfo* info);

// A 16-bit PCM RIFF WAVE file image.
std::vector<uint8_t> mpafileWav(const std::vector<int16_t>& pcm, int channels, int rate);
