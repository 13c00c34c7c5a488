// The readers of the fuzz run, kept in more than one file: a name, seeds made by the repo's own
// writers, and the reader that takes one (mutated) input.
#pragma once

#include <stdint.h>
#include <vector>

typedef std::vector<uint8_t> Bytes;

struct FuzzReader {
    const char* name;
    std::vector<Bytes> (*seeds)();
    void (*read)(const Bytes& input);
};

// The WAV and MPEG sound sources read whole with loops and limits, the Ogg stream decoder and
// the oggwav tool's input.
void fuzzSoundReaders(std::vector<FuzzReader>* out);
// The script machine over compiled scripts, the text scene script with its resume blocks, and
// the settings values.
void fuzzScriptReaders(std::vector<FuzzReader>* out);
