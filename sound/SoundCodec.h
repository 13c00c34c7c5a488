// A conversion stage between two wave formats, as the sound sources drive one: the WAV source's
// codec and PCM stages and the MPEG source's PCM stage. On Windows the Audio Compression Manager
// provides it (sound/AcmSource.h); a source given no codec converts nothing. Every entry returns
// 0 or an error number n of the codec, which the sources report as result 10 + n. Formats are
// wave format records followed by their codec bytes. Makes no platform call.
#pragma once

#include "sound/RiffWave.h"

#include <stdint.h>

typedef uintptr_t SndCodecStream;   // 0 = none

enum {
    SNDCODEC_CONVERT_END = 1,         // the end of the input: hand out what the codec holds
    SNDCODEC_CONVERT_BLOCKALIGN = 2,  // convert whole blocks only
    SNDCODEC_ERR_NOTPOSSIBLE = 512,   // the conversion cannot be made (also what "no codec" gives)
};

struct SndCodec {
    // A PCM format (tag 1, 18 bytes) that source converts to, chosen by the codec.
    uint32_t (*Suggest)(const SndWaveFormat* source, SndWaveFormat* pcm);
    // A non-real-time stream from one format to another.
    uint32_t (*Open)(SndCodecStream* stream, const SndWaveFormat* from, const SndWaveFormat* to);
    uint32_t (*Close)(SndCodecStream stream);
    // Input bytes that yield outputBytes of output.
    uint32_t (*SourceFor)(SndCodecStream stream, uint32_t outputBytes, uint32_t* inputBytes);
    // Output bytes that inputBytes of input yield.
    uint32_t (*OutputFor)(SndCodecStream stream, uint32_t inputBytes, uint32_t* outputBytes);
    // One conversion; flags SNDCODEC_CONVERT_*; *used = output bytes written.
    uint32_t (*Convert)(SndCodecStream stream, const void* source, uint32_t sourceBytes, void* destination,
                        uint32_t destinationBytes, int flags, uint32_t* used);
};

// What a step's input reader gives back: the input bytes it took, the bytes to convert, the
// conversion flags, and whether the input has ended.
struct SndStepInput {
    uint32_t consumed;
    uint32_t length;
    int flags;
    bool ended;
};
// Fills input (bytes long) for one step; a SNDSRC_* result.
typedef int (*SndStepRead)(void* context, uint8_t* input, uint32_t bytes, SndStepInput* in);

// One conversion step of a source through stage: read fills the input that yields size output
// bytes, which is converted into destination (no conversion when read gives nothing and no end
// flag). *produced = output bytes (at most size). A SNDSRC_* result; codec errors as 10 + n.
int sndcodecStep(const SndCodec* codec, SndCodecStream stage, void* destination, uint32_t size, SndStepRead read,
                 void* context, SndStepInput* in, uint32_t* produced);
