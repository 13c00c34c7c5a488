/*
 * Gives sound sources one way to open, read and seek over a memory block or a file, through a
 * table of function pointers. An init function chooses the entries and Open sets the handle; while
 * the handle is 0, reads, seeks and tells fail. Both kinds keep position in the table, so Tell and
 * IsEof are shared. For files it is updated after each successful read or seek.
 */
#include "sound/SoundInput.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>
#ifdef _WIN32
#include <share.h>
#endif

namespace {

FILE* FileOf(const SoundSourceIO* io)
{
    return (FILE*)io->handle;
}

bool ValidOrigin(int origin)
{
    return origin == SNDIO_SEEK_SET || origin == SNDIO_SEEK_CUR || origin == SNDIO_SEEK_END;
}

FILE* OpenExclusive(const char* name)
{
#ifdef _WIN32
    // No other opener while the music plays from it, as the game always kept it.
    return _fsopen(name, "rb", _SH_DENYRW);
#else
    return fopen(name, "rb");
#endif
}

} // namespace

int sndioInitMemory(SoundSourceIO* io)
{
    io->handle = 0;
    io->size = 0;
    io->position = 0;
    io->Open = sndioMemOpen;
    io->Close = sndioMemClose;
    io->Seek = sndioMemSeek;
    io->Tell = sndioTell;
    io->IsEof = sndioIsEof;
    io->Read = sndioMemRead;
    return 1;
}

int sndioInitFile(SoundSourceIO* io)
{
    // As handle and position are not set here, the caller must have done so: sndioFileOpen refuses
    // a non-zero handle and starts reading at position.
    io->Open = sndioFileOpen;
    io->Close = sndioFileClose;
    io->Seek = sndioFileSeek;
    io->Tell = sndioTell;
    io->IsEof = sndioIsEof;
    io->Read = sndioFileRead;
    return 1;
}

int sndioClose(SoundSourceIO* io)
{
    io->Close(io);
    return 1;
}

int sndioMemOpen(SoundSourceIO* io, const void* block, uint32_t size)
{
    if (io->handle || !block)
        return 0;
    // Only the address is kept, so the block must stay valid until Close.
    io->handle = (uintptr_t)block;
    io->size = size;
    io->position = 0;
    return 1;
}

int sndioMemClose(SoundSourceIO* io)
{
    io->handle = 0;
    return 0;
}

int sndioMemSeek(SoundSourceIO* io, int32_t offset, int origin, uint32_t* position)
{
    if (!io->handle || !ValidOrigin(origin))
        return 0;
    // Worked out in 64 bits so that nothing wraps before the clamp: position 10 with offset -20
    // gives -10, which becomes 0.
    int64_t base = origin == SNDIO_SEEK_SET ? 0 : origin == SNDIO_SEEK_CUR ? io->position : io->size;
    int64_t to = base + offset;
    if (to < 0)
        to = 0;
    if (to > io->size)
        to = io->size;
    io->position = (uint32_t)to;
    if (position)
        *position = io->position;
    return 1;
}

int sndioMemRead(SoundSourceIO* io, void* destination, uint32_t count, uint32_t* got)
{
    if (!io->handle)
        return 0;
    // The comparison keeps the unsigned subtraction from wrapping.
    uint32_t left = io->position < io->size ? io->size - io->position : 0;
    uint32_t real = count < left ? count : left;
    if (real)
        memcpy(destination, (const uint8_t*)io->handle + io->position, real);
    // With 30 bytes left and 100 asked for, 30 are copied, 70 are zeroed and got is 30.
    if (count > real)
        memset((uint8_t*)destination + real, 0, count - real);
    io->position += real;
    if (got)
        *got = real;
    return 1;
}

int sndioFileOpen(SoundSourceIO* io, const void* name, uint32_t ignored)
{
    if (io->handle || !name)
        return 0;
    FILE* f = OpenExclusive((const char*)name);
    if (!f)
        return 0;
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    // A size still at -1 means that seeking or telling failed. The last seek undoes the move to
    // the end and honours a position set before opening.
    if (size < 0 || size > (long)INT_MAX || fseek(f, (long)io->position, SEEK_SET) != 0) {
        fclose(f);
        return 0;
    }
    io->handle = (uintptr_t)f;
    io->size = (uint32_t)size;
    return 1;
}

int sndioFileClose(SoundSourceIO* io)
{
    if (io->handle)
        fclose(FileOf(io));
    io->handle = 0;
    return 0;
}

int sndioFileSeek(SoundSourceIO* io, int32_t offset, int origin, uint32_t* position)
{
    if (!io->handle || !ValidOrigin(origin))
        return 0;
    // Indexed by origin, so the order must match SNDIO_SEEK_*; ValidOrigin has already bounded the
    // index.
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    FILE* f = FileOf(io);
    if (fseek(f, (long)offset, kWhence[origin]) != 0)
        return 0;
    long at = ftell(f);
    if (at < 0)
        return 0;
    io->position = (uint32_t)at;
    if (position)
        *position = io->position;
    return 1;
}

int sndioFileRead(SoundSourceIO* io, void* destination, uint32_t count, uint32_t* got)
{
    if (!io->handle)
        return 0;
    FILE* f = FileOf(io);
    size_t n = count ? fread(destination, 1, count, f) : 0;
    // A short read at the end of the file is a success with a smaller got, and the rest of
    // destination is not zeroed as it is for memory. Only a stream error fails, and its flag is
    // cleared so that it does not fail the next short read.
    if (n < count && ferror(f)) {
        clearerr(f);
        return 0;
    }
    io->position += (uint32_t)n;
    if (got)
        *got = (uint32_t)n;
    return 1;
}

int sndioTell(SoundSourceIO* io, uint32_t* position)
{
    if (!io->handle)
        return 0;
    if (position)
        *position = io->position;
    return 1;
}

int sndioIsEof(SoundSourceIO* io)
{
    // An input that is not open counts as ended, so a loop reading until the end stops.
    return !io->handle || io->position >= io->size;
}
