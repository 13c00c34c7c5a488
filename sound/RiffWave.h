// RIFF WAVE chunks of the sound files, read through a sound input:
//   "fmt "  the wave format record (required);
//   "data"  the samples, PCM or codec data (required);
//   "cue "  a count, then 24-byte cue points; the positions of the first two are the loop's ends;
//   "orgh"  a wave format record that replaces the source format when a conversion is needed;
//   "xhdr"  four words: 16, the decoded length, the scramble switch, the per-file scramble value.
// Every finder walks the file again from its start, so the chunk order does not matter; a chunk's
// stated size is skipped exactly (no pad byte after an odd size). Makes no platform call.
#pragma once

#include "sound/SoundInput.h"

#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)
// The wave format record as files and the codecs hold it; codec bytes may follow extraSize.
struct SndWaveFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};
#pragma pack(pop)
static_assert(sizeof(SndWaveFormat) == 18, "wave format record is 18 bytes");
static_assert(offsetof(SndWaveFormat, samplesPerSec) == 4, "wave format record layout");
static_assert(offsetof(SndWaveFormat, blockAlign) == 12, "wave format record layout");
static_assert(offsetof(SndWaveFormat, extraSize) == 16, "wave format record layout");

enum {
    SND_WAVE_FORMAT_PCM = 1,
    SND_FORMAT_COMPARE_BYTES = 14,   // tag, channels, rate, byte rate, block alignment
    SND_FORMAT_RECORD_BYTES = 18,
    // A format chunk larger than a record with the largest extra size is damaged.
    SND_FORMAT_CHUNK_MAX = SND_FORMAT_RECORD_BYTES + 0xFFFF,
    SND_FORMAT_CHUNK_MIN = SND_FORMAT_COMPARE_BYTES,
};

struct RiffChunkHeader {
    char id[4];
    uint32_t size;
};
static_assert(sizeof(RiffChunkHeader) == 8, "chunk header is 8 bytes");

struct RiffCuePoint {
    uint32_t identifier;
    uint32_t position;       // in sample frames of the source
    char chunkId[4];
    uint32_t chunkStart;
    uint32_t blockStart;
    uint32_t sampleOffset;
};
static_assert(sizeof(RiffCuePoint) == 24, "cue point is 24 bytes");
static_assert(offsetof(RiffCuePoint, position) == 4, "cue point layout");

struct RiffXhdr {
    uint32_t contentSize;    // 16
    uint32_t decodedLength;  // bytes of 16-bit samples at the output rate, source channels
    uint32_t scrambled;      // 1: the sample data is scrambled
    uint32_t scrambleSeed;   // starts the descrambler
};
static_assert(sizeof(RiffXhdr) == 16, "xhdr content is 16 bytes");

// 1 when the input reads from its start as "RIFF" and 12 bytes could be read; header may be null.
int riffCheck(SoundSourceIO* io, uint8_t* header12);

// 1 found (header filled, input at the chunk's first data byte), 0 not; header may be null.
// A chunk whose stated size runs past the end of the input ends the walk.
int riffFindFmt(SoundSourceIO* io, RiffChunkHeader* header);
int riffFindOrgh(SoundSourceIO* io, RiffChunkHeader* header);
int riffFindData(SoundSourceIO* io, RiffChunkHeader* header);
int riffFindCue(SoundSourceIO* io, RiffChunkHeader* header);
int riffFindXhdr(SoundSourceIO* io, RiffChunkHeader* header);
int riffFindChunk(SoundSourceIO* io, const char id[4], RiffChunkHeader* header);

// Bytes to reserve for a wave format record read from a chunk of this size: at least 18.
uint32_t riffFmtAllocSize(uint32_t chunkSize);

// Bytes of the chunk just found that the input still holds (the chunk may claim more).
uint32_t riffChunkBytesHeld(SoundSourceIO* io, const RiffChunkHeader* header);

// Reads a found "fmt " or "orgh" chunk into a new zeroed buffer of riffFmtAllocSize bytes (free
// with delete[]); null when the chunk is damaged: shorter than 14 bytes, larger than any record,
// cut short by the end of the input, or (other than PCM) with codec bytes beyond the chunk. A PCM
// record's extra size is set to 0: PCM has no codec bytes. *why names the damage for the log.
uint8_t* riffReadFormatChunk(SoundSourceIO* io, const RiffChunkHeader* header, uint32_t* allocSize,
                             const char** why);

// The loop's ends from "cue ": 1 with *start <= *end (sample frames) when the chunk holds two
// points, else 0 (no chunk, fewer than two points, or points that the chunk or input lack).
// Ends with the input at the start of "data" when there is one.
int riffReadCue(SoundSourceIO* io, uint32_t* start, uint32_t* end);

// "xhdr" content, zero beyond a chunk shorter than 16 bytes (or beyond the end of the input);
// 1 found, 0 not (*xhdr untouched). Ends with the input at the start of "data" when there is one.
int riffReadXhdr(SoundSourceIO* io, RiffXhdr* xhdr);

// A cue position p in source frames as an output byte position, in unsigned 32-bit arithmetic:
// ((bits × p) div 8) × ((channels × rate) div sourceRate); -1 (no loop) for a source rate of 0.
uint32_t riffCueToOutput(uint32_t p, uint32_t sourceRate, const SndWaveFormat* output);

// The output length limit from "xhdr": decodedLength × (2 div channels), at most 2^32 - 1; 0 (none)
// for 0 channels.
uint32_t riffXhdrLengthLimit(const RiffXhdr* xhdr, uint32_t sourceChannels);
