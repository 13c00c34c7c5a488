// The layout of Ogg Vorbis data in a RIFF WAVE file, as the oggwav tool writes it and the codec
// driver reads it. The "data" chunk holds one complete Ogg Vorbis stream, byte for byte. The
// "fmt " chunk holds a wave format record followed by OggWaveExtra (extra size 12).
#pragma once

#include <stddef.h>
#include <stdint.h>

// The six format tags that name Ogg Vorbis data; the decoder treats them all alike.
enum : uint16_t {
    OGGWAVE_TAG_1 = 0x674F,
    OGGWAVE_TAG_2 = 0x6750,
    OGGWAVE_TAG_3 = 0x6751,
    OGGWAVE_TAG_1P = 0x676F,
    OGGWAVE_TAG_2P = 0x6770,
    OGGWAVE_TAG_3P = 0x6771,
};

inline bool OggWaveIsTag(unsigned tag)
{
    return tag == OGGWAVE_TAG_1 || tag == OGGWAVE_TAG_2 || tag == OGGWAVE_TAG_3 ||
           tag == OGGWAVE_TAG_1P || tag == OGGWAVE_TAG_2P || tag == OGGWAVE_TAG_3P;
}

// The wave format record as stored in the file (little-endian, packed).
#pragma pack(push, 1)
struct OggWaveFormat {
    uint16_t wFormatTag;      // one of the six tags
    uint16_t nChannels;       // the stream's channels (1 or 2)
    uint32_t nSamplesPerSec;  // the stream's rate
    uint32_t nAvgBytesPerSec; // stream bytes per second of sound, rounded up
    uint16_t nBlockAlign;     // 1: the data is a byte stream
    uint16_t wBitsPerSample;  // 16: the bits of the PCM it decodes to
    uint16_t cbSize;          // sizeof(OggWaveExtra)
};

// Hints that let the codec size its blocks before it has seen the stream; all may be 0 (unknown).
struct OggWaveExtra {
    uint32_t dwHeaderBytes; // bytes up to the end of the page that ends the third header packet
    uint32_t dwFrames;      // sample frames of the decoded sound (the last granule position)
    uint32_t dwDataBytes;   // bytes of the Ogg stream (the "data" chunk's size)
};
#pragma pack(pop)

static_assert(sizeof(OggWaveFormat) == 18, "wave format record");
static_assert(offsetof(OggWaveFormat, nAvgBytesPerSec) == 8, "wave format record");
static_assert(offsetof(OggWaveFormat, cbSize) == 16, "wave format record");
static_assert(sizeof(OggWaveExtra) == 12, "Ogg extra bytes");
static_assert(offsetof(OggWaveExtra, dwDataBytes) == 8, "Ogg extra bytes");
