// The WAV source: RIFF WAVE files holding PCM, or any format that a conversion stage (on
// Windows the Audio Compression Manager, Ogg Vorbis through vorbis.acm) turns into PCM, with
// optionally scrambled sample data (sound/Descrambler.h). With no codec only PCM in the output
// format is read. Makes no platform call.
#pragma once

#include "sound/PcmSource.h"
#include "sound/SoundCodec.h"

enum { WAVSRC_CODEC_ORDINARY = 1, WAVSRC_CODEC_OGG = 2 };

struct WavSource {
    SoundSource base;
    const SndCodec* codec;         // null: no conversion possible
    SndCodecStream firstStage;     // set only when two stages convert
    SndCodecStream lastStage;      // produces the output format; the only stage when one converts
    uint32_t dataSize;             // bytes of "data" that the input holds
    uint32_t dataStart;            // input position of the first data byte
    int32_t scrambled;             // 1: descramble what is read
    uint32_t scrambleSeed;         // "xhdr" word 3
    uint32_t scrambleState;
    uint32_t loopStepState;        // state at the start of the step that holds the loop start
    uint32_t stepState;            // state at the start of the current step
    int32_t codecKind;             // WAVSRC_CODEC_*
};

// pcmsrcInit, no stages, no data, the WAV operations; codec may be null. 1, or 0.
int wavsrcInit(WavSource* src, const SndCodec* codec);

// True for the six Ogg Vorbis format tags.
bool wavsrcIsOggTag(uint16_t formatTag);
