/*
 * Finds and reads the chunks of a RIFF WAVE sound through a sound input, and converts loop points
 * and decoded lengths into output byte counts. A find rewinds the input, checks the RIFF and WAVE
 * tags and steps from header to header; on success the input stands at the chunk's first data
 * byte, so a chunk must be read straight after it was found. The cue and xhdr readers end by
 * looking for "data" again. Nothing is kept between calls except the input's own position.
 */
#include "sound/RiffWave.h"

#include <new>
#include <string.h>

namespace {

const char kRiff[4] = {'R', 'I', 'F', 'F'};
const char kWave[4] = {'W', 'A', 'V', 'E'};
const char kFmt[4] = {'f', 'm', 't', ' '};
const char kOrgh[4] = {'o', 'r', 'g', 'h'};
const char kData[4] = {'d', 'a', 't', 'a'};
const char kCue[4] = {'c', 'u', 'e', ' '};
const char kXhdr[4] = {'x', 'h', 'd', 'r'};

const uint32_t kRiffHeaderBytes = 12;
const uint32_t kCueCountBytes = 4;
const uint32_t kLoopPoints = 2;

// A short read counts as a failure even when Read itself reports success, so callers never work on
// a partly filled record.
bool ReadExactly(SoundSourceIO* io, void* to, uint32_t count)
{
    uint32_t got = 0;
    return io->Read(io, to, count, &got) && got == count;
}

uint32_t Position(SoundSourceIO* io)
{
    uint32_t at = 0;
    io->Tell(io, &at);
    return at;
}

} // namespace

// Checks only the first four bytes. The "WAVE" tag at offset 8 is left to riffFindChunk, which is
// why that function passes its own buffer in.
int riffCheck(SoundSourceIO* io, uint8_t* header12)
{
    uint8_t local[kRiffHeaderBytes];
    uint8_t* h = header12 ? header12 : local;
    if (!io->Seek(io, 0, SNDIO_SEEK_SET, nullptr))
        return 0;
    return ReadExactly(io, h, kRiffHeaderBytes) && memcmp(h, kRiff, 4) == 0;
}

int riffFindChunk(SoundSourceIO* io, const char id[4], RiffChunkHeader* header)
{
    RiffChunkHeader local;
    RiffChunkHeader* h = header ? header : &local;
    uint8_t riff[kRiffHeaderBytes];
    if (!riffCheck(io, riff) || memcmp(riff + 8, kWave, 4) != 0)
        return 0;
    if (io->IsEof(io))
        return 0;
    for (;;) {
        // The header passed by the caller is reused for each chunk on the way, so after a failed
        // search it may hold some other chunk's id and size.
        if (!ReadExactly(io, h, sizeof(*h)))
            return 0;
        if (memcmp(h->id, id, 4) == 0)
            return 1;
        // The size is skipped as stated; one that runs past the end ends the walk (a size of
        // 2 GB or more would otherwise seek backwards and walk for ever).
        uint32_t at = Position(io);
        // With an input of 1000 bytes and the position at 44, 956 bytes are left. A chunk stating
        // 956 or more ends the walk, since no further header could follow it.
        uint32_t left = io->size > at ? io->size - at : 0;
        if (h->size >= left)
            return 0;
        if (!io->Seek(io, (int32_t)h->size, SNDIO_SEEK_CUR, nullptr) || io->IsEof(io))
            return 0;
    }
}

int riffFindFmt(SoundSourceIO* io, RiffChunkHeader* header) { return riffFindChunk(io, kFmt, header); }
int riffFindOrgh(SoundSourceIO* io, RiffChunkHeader* header) { return riffFindChunk(io, kOrgh, header); }
int riffFindData(SoundSourceIO* io, RiffChunkHeader* header) { return riffFindChunk(io, kData, header); }
int riffFindCue(SoundSourceIO* io, RiffChunkHeader* header) { return riffFindChunk(io, kCue, header); }
int riffFindXhdr(SoundSourceIO* io, RiffChunkHeader* header) { return riffFindChunk(io, kXhdr, header); }

uint32_t riffFmtAllocSize(uint32_t chunkSize)
{
    return chunkSize < SND_FORMAT_RECORD_BYTES ? (uint32_t)SND_FORMAT_RECORD_BYTES : chunkSize;
}

// Counts from the current position, so call it after the find and before reading any of the chunk.
// A header stating 4000 bytes with 1000 left in the input gives 1000.
uint32_t riffChunkBytesHeld(SoundSourceIO* io, const RiffChunkHeader* header)
{
    uint32_t at = Position(io);
    uint32_t left = io->size > at ? io->size - at : 0;
    return header->size < left ? header->size : left;
}

uint8_t* riffReadFormatChunk(SoundSourceIO* io, const RiffChunkHeader* header, uint32_t* allocSize,
                             const char** why)
{
    const char* damage = nullptr;
    uint32_t size = header->size;
    if (size < SND_FORMAT_CHUNK_MIN)
        damage = "フォーマットが短すぎます";
    else if (size > SND_FORMAT_CHUNK_MAX)
        damage = "フォーマットが長すぎます";
    else if (riffChunkBytesHeld(io, header) < size)
        damage = "フォーマットがファイルの終わりで切れています";
    // The size is judged before anything is reserved, so a damaged header can ask for at most
    // 65553 bytes (18 + 65535).
    if (damage) {
        if (why)
            *why = damage;
        return nullptr;
    }
    uint32_t alloc = riffFmtAllocSize(size);
    // The buffer is zeroed because the chunk may be shorter than the record: a 16-byte chunk gets
    // 18 bytes, and its extraSize then reads as 0.
    uint8_t* bytes = new (std::nothrow) uint8_t[alloc]();
    if (!bytes) {
        if (why)
            *why = "メモリが足りません";
        return nullptr;
    }
    if (!ReadExactly(io, bytes, size)) {
        delete[] bytes;
        if (why)
            *why = "フォーマットが読めません";
        return nullptr;
    }
    SndWaveFormat* wf = (SndWaveFormat*)bytes;
    // For other formats the record and its codec bytes must fit the buffer: a 20-byte chunk with
    // extraSize 2 passes (18 + 2 = 20), one with extraSize 4 is refused (22).
    if (wf->formatTag == SND_WAVE_FORMAT_PCM) {
        wf->extraSize = 0;
    } else if ((uint32_t)SND_FORMAT_RECORD_BYTES + wf->extraSize > alloc) {
        // A codec would read its extra bytes beyond the record.
        delete[] bytes;
        if (why)
            *why = "フォーマットの拡張サイズがチャンクに収まりません";
        return nullptr;
    }
    if (allocSize)
        *allocSize = alloc;
    return bytes;
}

int riffReadCue(SoundSourceIO* io, uint32_t* start, uint32_t* end)
{
    RiffChunkHeader h;
    int found = 0;
    if (riffFindCue(io, &h)) {
        uint32_t held = riffChunkBytesHeld(io, &h);
        uint32_t count = 0;
        RiffCuePoint points[kLoopPoints];
        // Two points need 4 + 2 × 24 = 52 bytes within the chunk itself; otherwise the read would
        // run on into the next chunk and take its bytes for loop positions.
        if (held >= kCueCountBytes + sizeof(points) && ReadExactly(io, &count, sizeof(count)) &&
            count >= kLoopPoints && ReadExactly(io, points, sizeof(points))) {
            // The file may list the two points in either order. Positions 9000 and 500 give start
            // 500 and end 9000.
            uint32_t a = points[0].position, b = points[1].position;
            *start = a < b ? a : b;
            *end = a < b ? b : a;
            found = 1;
        }
    }
    // Runs whether or not a loop was found, because the search above has moved the input. Its
    // result is not passed on, so the return value speaks only of the cue points.
    riffFindData(io, nullptr);
    return found;
}

int riffReadXhdr(SoundSourceIO* io, RiffXhdr* xhdr)
{
    RiffChunkHeader h;
    int found = 0;
    if (riffFindXhdr(io, &h)) {
        RiffXhdr content;
        memset(&content, 0, sizeof(content));
        uint32_t held = riffChunkBytesHeld(io, &h);
        // A chunk with just 8 bytes fills the first two words and leaves the scramble switch and
        // value at 0. Bytes past the first 16 are ignored.
        uint32_t take = held < sizeof(content) ? held : (uint32_t)sizeof(content);
        if (ReadExactly(io, &content, take)) {
            *xhdr = content;
            found = 1;
        }
    }
    riffFindData(io, nullptr);
    return found;
}

uint32_t riffCueToOutput(uint32_t p, uint32_t sourceRate, const SndWaveFormat* output)
{
    if (sourceRate == 0)
        return 0xFFFFFFFFu;
    // For 16-bit stereo output at 44100 Hz and a source at 22050 Hz, p = 22050 gives 44100 bytes,
    // times 88200 / 22050 = 4, which is 176400: one second of output.
    uint32_t bytes = (output->bitsPerSample * p) / 8;
    return bytes * ((output->channels * output->samplesPerSec) / sourceRate);
}

// A mono length is doubled for the stereo output, so 88200 becomes 176400, while a stereo length
// stays as it is. With more than two channels the integer division gives 0, which means no limit.
uint32_t riffXhdrLengthLimit(const RiffXhdr* xhdr, uint32_t sourceChannels)
{
    if (sourceChannels == 0)
        return 0;
    // A length beyond 4 GB of output saturates rather than wrapping to a short sound.
    uint64_t limit = (uint64_t)xhdr->decodedLength * (2 / sourceChannels);
    return limit > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)limit;
}
