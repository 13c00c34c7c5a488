// The MPEG audio source: MPEG-1 and MPEG-2 audio, Layers I to III, raw, behind an ID3 version 2
// tag, with an ID3 version 1 trailer, or in the "data" chunk of a RIFF file. The inner source
// decodes whole frames into the stream's own PCM (mpadec); when that differs from the output
// format the outer source converts it through a codec stage. The driver uses the outer source.
// The decoder holds one stream, so only one MPEG source decodes at a time. Makes no platform call.
#pragma once

#include "mpadec/mpadec.h"
#include "sound/PcmSource.h"
#include "sound/SoundCodec.h"

struct MpaSource {
    SoundSource outer;             // the driver's view: the inner PCM in the output format
    SoundSource inner;             // decodes frames; reads the outer's embedded input
    MpaFrameHeader header;         // of the first frame
    MpaOutputFormat streamFormat;
    uint32_t dataSize;             // bytes of MPEG data (tags left out)
    uint32_t dataStart;            // input position of the first frame
    const SndCodec* codec;         // null: only 44100 Hz stereo streams can be read
    SndCodecStream stage;          // inner PCM to the output format; 0 when none
    // The bases' operations that the MPEG operations call.
    int (*innerOpen)(SoundSource*, const void*, uint32_t);
    int (*innerRelease)(SoundSource*);
    int (*outerClose)(SoundSource*);
    int (*outerOpen)(SoundSource*, const void*, uint32_t);
    int (*outerRelease)(SoundSource*);
    int (*outerRead)(SoundSource*, void*, uint32_t, uint32_t*, uint32_t*);
};

// Initialises both sources and installs the MPEG operations; codec may be null. 1, or 0.
int mp3srcInit(MpaSource* src, const SndCodec* codec);

// Finds the first frame on the input: its header, the data start and the data size. 1 found.
int mp3srcFindFrame(SoundSourceIO* io, MpaFrameHeader* header, uint32_t* dataStart, uint32_t* dataSize);

