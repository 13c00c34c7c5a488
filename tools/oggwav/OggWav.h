// Wraps an Ogg Vorbis stream into the RIFF WAVE layout that the codec driver reads
// (tools/vorbisacm/OggWave.h): a "fmt " chunk with the stream's figures, then the stream itself
// as the "data" chunk. Makes no platform call.
#pragma once

#include "tools/vorbisacm/OggWave.h"

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

struct OggWavInfo {
    OggWaveFormat format;
    OggWaveExtra extra;
};

// Reads the figures of the stream's first Vorbis stream. False with a message in *error when
// the bytes hold no usable one (not Ogg, no Vorbis stream, damaged headers, over 2 channels).
bool OggWavDescribe(const uint8_t* data, size_t size, uint16_t tag, OggWavInfo* info, std::string* error);

// The whole file: "RIFF", "WAVE", the 30-byte "fmt " chunk, the "data" chunk (with a pad byte
// after an odd size).
std::vector<uint8_t> OggWavBuild(const OggWavInfo& info, const uint8_t* data, size_t size);
