// MPEG-1 / MPEG-2 (lower sampling frequencies) audio decoder, Layers I, II and III.
// All state lives in one static instance: one stream at a time, one thread at a time.
// Output is 16-bit signed PCM at the stream's own rate: one channel for single-channel
// streams, two interleaved channels (left first) for every other mode.
#pragma once
#include <stddef.h>
#include <stdint.h>

struct MpaFrameHeader {
    int32_t id;                // 1 MPEG-1, 0 MPEG-2 lower sampling frequencies
    int32_t layerCode;         // header bits as they stand: 1 Layer III, 2 Layer II, 3 Layer I
    int32_t protectionBit;     // 0: a 16-bit CRC follows the header
    int32_t bitrateIndex;
    int32_t samplingRateIndex;
    int32_t paddingBit;
    int32_t privateBit;
    int32_t mode;              // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int32_t modeExtension;
    int32_t copyright;
    int32_t original;
    int32_t emphasis;
    int32_t bitrate;           // kbit/s
    int32_t sampleRate;        // Hz
};
static_assert(sizeof(MpaFrameHeader) == 56, "MpaFrameHeader is 14 x int32");
static_assert(offsetof(MpaFrameHeader, bitrate) == 48, "MpaFrameHeader layout");

struct MpaOutputFormat {
    int32_t channels;
    int32_t bitsPerSample;
    int32_t sampleRate;
    int32_t frameBytes;        // without padding
    int32_t frameBytesPadded;  // plus one padding unit
    int32_t pcmBytesPerFrame;
};
static_assert(sizeof(MpaOutputFormat) == 24, "MpaOutputFormat is 6 x int32");
static_assert(offsetof(MpaOutputFormat, pcmBytesPerFrame) == 20, "MpaOutputFormat layout");

// bitrates[id][layerCode - 1][bitrateIndex] in kbit/s; rates[id][samplingRateIndex] in Hz.
typedef const int32_t (*MpaBitrateRows)[3][16];
typedef const int32_t (*MpaRateRows)[4];
void mpaGetRateTables(MpaBitrateRows* bitrates, MpaRateRows* rates);

// 1, or 0 for a layer code other than 1..3 (or a header without bitrate or rate).
int mpaGetOutputFormat(const MpaFrameHeader* header, MpaOutputFormat* format);

// Prepares the decoder for a new stream; 1 on success, 0 for a stream it cannot decode.
int mpaInit(const MpaFrameHeader* header);

// Decodes the frame at `frame` into `pcm` (room for pcmBytesPerFrame).  The caller provides
// at least one padding unit and two more bytes behind the frame.  Result: low 32 bits the
// bytes consumed, high 32 bits the PCM bytes written; both 0 when no sync starts there.
uint64_t mpaDecodeFrame(const uint8_t* frame, void* pcm);
