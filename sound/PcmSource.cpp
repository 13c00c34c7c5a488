/*
 * Supplies the base of a sound source: its states, a work buffer and a read loop around a
 * replaceable Decode operation. pcmsrcInit fills the operation table, opening allocates the
 * buffer, reading works until release, and a closed source needs a new init. Internal calls go
 * through the table, so a derived source can replace single steps. bytesProduced counts the sound
 * served without any added silence, and both the length limit and the loop point are measured
 * against it.
 */
#include "sound/PcmSource.h"

#include "core/Log.h"

#include <new>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {

// The figures depend on each other: 2 channels of 16 bits make a block of 4 bytes, and 44100
// blocks make 176400 bytes a second.
const SndWaveFormat kOutputFormat = {SND_WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
// 8-bit PCM is unsigned, so its silence is the midpoint and not zero.
const uint8_t kSilence8 = 0x80;
const int kReportBytes = 512;

uint32_t Min(uint32_t a, uint32_t b)
{
    return a < b ? a : b;
}

uint32_t InputPosition(SoundSource* src)
{
    uint32_t at = 0;
    src->input->Tell(src->input, &at);
    return at;
}

// Serves buffered bytes: the last workRemaining bytes of the fill.
uint32_t ServeBuffered(SoundSource* src, uint8_t* destination, uint32_t n)
{
    if (src->workRemaining == 0 || n == 0)
        return 0;
    uint32_t k = Min(n, src->workRemaining);
    // The unserved bytes lie at the end of the fill: with 100 filled and 40 remaining, copying
    // starts at offset 60.
    memcpy(destination, src->workBuffer + (src->workFill - src->workRemaining), k);
    src->workRemaining -= k;
    if (src->workRemaining == 0)
        src->workFill = 0;
    src->bytesProduced += k;
    return k;
}

// One read step of n bytes: buffered bytes, whole work-buffer sizes decoded straight into the
// destination, then the rest through the work buffer.
int ReadStep(SoundSource* src, uint8_t* destination, uint32_t n, uint32_t* consumedOut, uint32_t* producedOut)
{
    *consumedOut = 0;
    *producedOut = 0;
    if (n == 0)
        return SNDSRC_OK;
    uint32_t served = ServeBuffered(src, destination, n);
    uint32_t consumed = 0;
    const uint32_t w = src->workSize;
    bool ended = false;
    int rc = SNDSRC_OK;

    // With n = 10000, a work size of 4096 and full decodes, two go straight to the destination and
    // the last 1808 bytes come through the buffer. The test of w prevents an endless loop without
    // a buffer.
    while (w && n - served >= w) {
        // Taken before decoding moves the input, since a loop restart has to decode this same
        // stretch again.
        uint32_t at = InputPosition(src);
        uint32_t dc = 0, dp = 0;
        rc = src->ops.Decode(src, destination + served, w, &dc, &dp);
        dp = Min(dp, w);
        consumed += dc;
        if (dp) {
            // Must precede the addition to bytesProduced, which NoteLoop takes as the start of the
            // new bytes.
            src->ops.NoteLoop(src, at, dp);
            src->bytesProduced += dp;
            served += dp;
        }
        if (rc != SNDSRC_OK || (dc == 0 && dp == 0))
            break;
    }
    if (rc == SNDSRC_END) {
        ended = true;
    } else if (rc != SNDSRC_OK) {
        *consumedOut = consumed;
        *producedOut = served;
        return rc;
    }

    // A rest means that the buffered bytes have all been served, so the buffer may be overwritten.
    uint32_t rest = n - served;
    if (rest) {
        uint32_t at = InputPosition(src);
        uint32_t dc = 0, dp = 0;
        rc = w ? src->ops.Decode(src, src->workBuffer, w, &dc, &dp) : SNDSRC_WRONG_STATE;
        dp = Min(dp, w);
        if (rc == SNDSRC_WRONG_STATE) {
            *consumedOut = consumed;
            *producedOut = served;
            return rc;
        }
        // The rest becomes silence so that the caller's block is complete. It counts as produced
        // for the caller but is not added to bytesProduced.
        if (rc != SNDSRC_OK || (dc == 0 && dp == 0)) {
            src->ops.FillSilence(src, destination + served, rest, src->outputFormat.bitsPerSample);
            *consumedOut = consumed;
            *producedOut = served + rest;
            return rc;
        }
        consumed += dc;
        // The decode may yield more than is wanted; what is not copied now stays for the next
        // step.
        src->workFill = src->workRemaining = dp;
        uint32_t k = Min(rest, dp);
        memcpy(destination + served, src->workBuffer, k);
        src->ops.NoteLoop(src, at, dp);
        src->bytesProduced += k;
        src->workRemaining -= k;
        if (src->workRemaining == 0)
            src->workFill = 0;
        served += k;
    }
    *consumedOut = consumed;
    *producedOut = served;
    return ended && src->workRemaining == 0 ? SNDSRC_END : SNDSRC_OK;
}

uint32_t BaseGetLength(SoundSource*)
{
    return 0;
}

} // namespace

bool sndFormatMatches(const SndWaveFormat* a, const SndWaveFormat* b)
{
    // Compares only the leading SND_FORMAT_COMPARE_BYTES bytes of the two formats.
    return memcmp(a, b, SND_FORMAT_COMPARE_BYTES) == 0;
}

void sndsrcReport(const char* format, ...)
{
    char text[kReportBytes];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    ReportLog("サウンド：%s\n", text);
}

uint32_t pcmsrcBlockBytes(const SoundSource* src)
{
    // Multiplied in 64 bits to avoid overflow; at 176400 bytes a second, every 10 ms make 1764
    // bytes.
    return (uint32_t)(((uint64_t)src->outputFormat.avgBytesPerSec * SNDSRC_BLOCK_MS) / 1000);
}

int pcmsrcInit(SoundSource* src)
{
    memset(src, 0, sizeof(*src));
    if (!sndioInitMemory(&src->embeddedInput))
        return 0;
    // The source points into itself, so it must not be copied after this.
    src->input = &src->embeddedInput;
    src->state = SNDSRC_INITIALISED;
    src->outputFormat = kOutputFormat;
    src->loopStart = SNDSRC_NO_POSITION;
    src->loopInputPosition = SNDSRC_NO_POSITION;
    src->loopRemainder = SNDSRC_NO_POSITION;
    src->ops.Close = pcmsrcClose;
    src->ops.FillSilence = pcmsrcFillSilence;
    src->ops.Decode = pcmsrcDecode;
    src->ops.Open = pcmsrcOpen;
    src->ops.Release = pcmsrcRelease;
    src->ops.Read = pcmsrcRead;
    src->ops.GetLength = BaseGetLength;
    src->ops.RestartLoop = pcmsrcRestartLoop;
    src->ops.NoteLoop = pcmsrcNoteLoop;
    return 1;
}

int pcmsrcClose(SoundSource* src)
{
    // Goes through the table so that a derived release runs; its result is ignored because the
    // source need not be open.
    src->ops.Release(src);
    sndioClose(src->input);
    src->state = SNDSRC_CLOSED;
    return 0;
}

int pcmsrcFillSilence(SoundSource*, void* destination, uint32_t bytes, int bitsPerSample)
{
    memset(destination, bitsPerSample == 8 ? kSilence8 : 0, bytes);
    return 0;
}

// Placeholder for a source without a decoder: it yields nothing and fails.
int pcmsrcDecode(SoundSource*, void*, uint32_t, uint32_t* consumed, uint32_t* produced)
{
    if (consumed)
        *consumed = 0;
    if (produced)
        *produced = 0;
    return SNDSRC_NO_DECODER;
}

int pcmsrcOpen(SoundSource* src, const void*, uint32_t workSize)
{
    if (src->state != SNDSRC_INITIALISED)
        return SNDSRC_WRONG_STATE;
    // At least one byte is allocated, so a work size of 0 still gives a valid buffer.
    uint8_t* buffer = new (std::nothrow) uint8_t[workSize ? workSize : 1];
    if (!buffer)
        return SNDSRC_NO_MEMORY;
    src->workBuffer = buffer;
    src->workSize = workSize;
    src->workFill = 0;
    src->workRemaining = 0;
    src->state = SNDSRC_OPEN;
    return SNDSRC_OK;
}

int pcmsrcRelease(SoundSource* src)
{
    if (src->state != SNDSRC_OPEN)
        return SNDSRC_WRONG_STATE;
    delete[] src->workBuffer;
    src->workBuffer = nullptr;
    src->workSize = 0;
    src->workFill = 0;
    src->workRemaining = 0;
    src->state = SNDSRC_INITIALISED;
    return SNDSRC_OK;
}

int pcmsrcRead(SoundSource* src, void* destination, uint32_t size, uint32_t* consumedOut, uint32_t* producedOut)
{
    uint8_t* out = (uint8_t*)destination;
    bool limited = false;
    const uint32_t limit = src->lengthLimit;
    // A limit of 0 means none. With a limit of 1000 and 900 bytes served, a request for 400 is cut
    // to 100 and ends the sound.
    if (limit && (uint64_t)src->bytesProduced + size >= limit) {
        size = src->bytesProduced < limit ? limit - src->bytesProduced : 0;
        limited = true;
    }
    uint32_t consumed = 0, produced = 0;
    int rc = SNDSRC_OK;
    while (produced < size) {
        uint32_t sc = 0, sp = 0;
        rc = ReadStep(src, out + produced, size - produced, &sc, &sp);
        consumed += sc;
        produced += sp;
        if (rc != SNDSRC_OK || sp == 0)
            break;
    }
    // Checked against bytesProduced, so silence alone does not count as reaching the limit.
    if (limited && src->bytesProduced >= limit)
        rc = SNDSRC_END;
    if (consumedOut)
        *consumedOut = consumed;
    if (producedOut)
        *producedOut = produced;
    return rc;
}

uint32_t pcmsrcGetLength(SoundSource* src)
{
    return BaseGetLength(src);
}

int pcmsrcNoteLoop(SoundSource* src, uint32_t inputPosition, uint32_t produced)
{
    if (src->loopInputPosition != SNDSRC_NO_POSITION || src->loopStart == SNDSRC_NO_POSITION)
        return 0;
    uint32_t p = src->bytesProduced, s = src->loopStart;
    // Finds the decode that contains the loop start. With 8000 bytes served, 4096 new ones and a
    // loop start of 10000, the last 2096 belong to the loop and are kept as the remainder.
    if (p <= s && (uint64_t)s < (uint64_t)p + produced) {
        src->loopInputPosition = inputPosition;
        src->loopRemainder = (uint32_t)((uint64_t)p + produced - s);
        return 1;
    }
    return 0;
}

// Returns to the noted input position, decodes that stretch again and leaves only its loop part to
// be served.
int pcmsrcRestartLoop(SoundSource* src)
{
    if (src->state != SNDSRC_OPEN)
        return SNDSRC_WRONG_STATE;
    if (src->loopInputPosition == SNDSRC_NO_POSITION)
        return SNDSRC_NO_LOOP;
    if (!src->input->Seek(src->input, (int32_t)src->loopInputPosition, SNDIO_SEEK_SET, nullptr))
        return SNDSRC_READ_FAILED;
    // Bytes buffered before the restart belong to the pass that ends here.
    src->workFill = 0;
    src->workRemaining = 0;
    // Each pass is counted from the loop start, so that a length limit ends every pass, not the
    // whole music after its first one.
    src->bytesProduced = src->loopStart;
    uint32_t dc = 0, dp = 0;
    // Uses the same size as the decodes in ReadStep, so the stretch comes out as before: of 4096
    // bytes with a remainder of 2096, serving starts at offset 2000, exactly the loop start.
    int rc = src->ops.Decode(src, src->workBuffer, src->workSize, &dc, &dp);
    dp = Min(dp, src->workSize);
    if (rc == SNDSRC_OK && dp) {
        // A step that comes out shorter than the first time can serve no more than it holds.
        src->workFill = dp;
        src->workRemaining = Min(src->loopRemainder, dp);
    }
    return rc;
}
