// The input of a sound source: a small table of operations over either a memory block (sound
// effects and voices, read whole by the channel buffers) or a file opened by name (music, streamed
// by the driver). Every entry gets the table itself first and returns 1 for success, 0 for
// failure, except Close (always 0) and IsEof (1 at the end). Makes no platform call.
#pragma once

#include <stdint.h>

struct SoundSourceIO;

typedef int (*SndioOpenProc)(SoundSourceIO* io, const void* data, uint32_t size);
typedef int (*SndioCloseProc)(SoundSourceIO* io);
// origin: SNDIO_SEEK_SET, SNDIO_SEEK_CUR or SNDIO_SEEK_END; position may be null.
typedef int (*SndioSeekProc)(SoundSourceIO* io, int32_t offset, int origin, uint32_t* position);
typedef int (*SndioTellProc)(SoundSourceIO* io, uint32_t* position);
typedef int (*SndioIsEofProc)(SoundSourceIO* io);
// got may be null.
typedef int (*SndioReadProc)(SoundSourceIO* io, void* destination, uint32_t count, uint32_t* got);

enum { SNDIO_SEEK_SET = 0, SNDIO_SEEK_CUR = 1, SNDIO_SEEK_END = 2 };

struct SoundSourceIO {
    SndioOpenProc Open;      // memory: (block, size); file: (name, ignored)
    SndioCloseProc Close;
    SndioSeekProc Seek;
    SndioTellProc Tell;
    SndioIsEofProc IsEof;
    SndioReadProc Read;
    uintptr_t handle;        // FILE* or the block's address; 0 = not open
    uint32_t size;           // bytes
    uint32_t position;       // bytes from the start
};

// Clears handle, size and position and installs the memory entries; 1.
int sndioInitMemory(SoundSourceIO* io);
// Installs the file entries and leaves handle, size and position as they are; 1.
int sndioInitFile(SoundSourceIO* io);
// Calls the table's Close; 1.
int sndioClose(SoundSourceIO* io);

// Memory input. The block belongs to the caller; reading past its end yields zero bytes after the
// last real one and reports only the real ones.
int sndioMemOpen(SoundSourceIO* io, const void* block, uint32_t size);
int sndioMemClose(SoundSourceIO* io);
int sndioMemSeek(SoundSourceIO* io, int32_t offset, int origin, uint32_t* position);
int sndioMemRead(SoundSourceIO* io, void* destination, uint32_t count, uint32_t* got);

// File input: opened for reading only, other openers refused while it is open (Windows), existing
// files only. Files whose size does not fit 31 bits are refused.
int sndioFileOpen(SoundSourceIO* io, const void* name, uint32_t ignored);
int sndioFileClose(SoundSourceIO* io);
int sndioFileSeek(SoundSourceIO* io, int32_t offset, int origin, uint32_t* position);
int sndioFileRead(SoundSourceIO* io, void* destination, uint32_t count, uint32_t* got);

// Both kinds.
int sndioTell(SoundSourceIO* io, uint32_t* position);
int sndioIsEof(SoundSourceIO* io);
