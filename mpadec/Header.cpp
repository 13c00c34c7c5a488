// Decoder interface: rate tables, output format, stream set-up and the frame dispatch.
#include "mpadec/MpaState.h"

#include <string.h>

// The single decoder state, shared by set-up, bit reader and frame procedures, so one stream is
// decoded at a time.
MpaDecoder mpaState;

void mpaGetRateTables(MpaBitrateRows* bitrates, MpaRateRows* rates)
{
    if (bitrates) *bitrates = mpaBitrateTable;
    if (rates) *rates = mpaRateTable;
}

// layerCode runs opposite to the layer number: 3 is Layer I, 2 is Layer II, 1 is Layer III. Sizes
// are whole bytes, rounded down: Layer II at 128 kbit/s and 44100 Hz gives 18432000 / 44100 = 417,
// or 418 padded, and 1152 * 2 * 2 = 4608 PCM bytes in stereo.
int mpaGetOutputFormat(const MpaFrameHeader* h, MpaOutputFormat* f)
{
    if (!h || !f || h->layerCode < 1 || h->layerCode > 3) return 0;
    // A header without bitrate or rate has no frame size (the caller refuses these too).
    if (h->bitrate <= 0 || h->sampleRate <= 0) return 0;
    int frameBytes, unit, samples;
    switch (h->layerCode) {
    // Dividing before the multiplication by 4 keeps the frame a whole number of 4-byte slots.
    case 3: frameBytes = 4 * (12000 * h->bitrate / h->sampleRate); unit = 4; samples = 384; break;
    case 2: frameBytes = 144000 * h->bitrate / h->sampleRate; unit = 1; samples = 1152; break;
    default:
        frameBytes = 144000 * h->bitrate / h->sampleRate;
        unit = 1;
        samples = 1152;
        if (h->id == 0) { frameBytes /= 2; samples = 576; }
        break;
    }
    f->channels = h->mode == 3 ? 1 : 2;
    f->bitsPerSample = 16;
    f->sampleRate = h->sampleRate;
    f->frameBytes = frameBytes;
    f->frameBytesPadded = frameBytes + unit;
    f->pcmBytesPerFrame = samples * f->channels * 2;
    return 1;
}

int mpaInit(const MpaFrameHeader* header)
{
    mpaTablesInit();
    MpaDecoder& s = mpaState;
    // Cleared first, so after a failed set-up mpaDecodeFrame returns 0 instead of running the
    // previous stream's procedure.
    s.frameProc = nullptr;
    if (!header || (header->id != 0 && header->id != 1)) return 0;
    if (header->samplingRateIndex < 0 || header->samplingRateIndex > 2) return 0;
    if (!mpaGetOutputFormat(header, &s.format)) return 0;
    // The header, format and paths must be stored before the layer's own set-up, which reads them
    // from the state.
    s.header = *header;
    s.paths = mpaChosenPaths();
    mpaSynthReset();
    switch (header->layerCode) {
    case 1:
        if (!mpaL3Init()) return 0;
        s.frameProc = header->id ? mpaL3DecodeFrameMpeg1 : mpaL3DecodeFrameMpeg2;
        break;
    case 2:
        if (!mpaL2Init()) return 0;
        s.frameProc = s.paths->l2Frame;
        break;
    case 3:
        if (!mpaL1Init()) return 0;
        s.frameProc = s.paths->l1Frame;
        break;
    default:
        return 0;
    }
    return 1;
}

uint64_t mpaDecodeFrame(const uint8_t* frame, void* pcm)
{
    if (!frame || !pcm || !mpaState.frameProc) return 0;
    if (frame[0] != 0xFF || (frame[1] & 0xF0) != 0xF0) return 0;
    return mpaState.frameProc(frame, static_cast<uint8_t*>(pcm));
}

uint64_t mpaSilentFrame(uint8_t* pcm, int consumed)
{
    memset(pcm, 0, size_t(mpaState.format.pcmBytesPerFrame));
    // Bytes consumed go in the low half and PCM bytes in the high half: 417 and 4608 give
    // 0x00001200000001A1.
    return uint64_t(uint32_t(consumed)) | (uint64_t(uint32_t(mpaState.format.pcmBytesPerFrame)) << 32);
}

// Returns 0 without a sync word, -1 for a frame of the wrong channel layout, whose padding bit is
// already stored so that it can be skipped, and 1 when the reader is ready.
int mpaFrameStart(const uint8_t* frame)
{
    MpaDecoder& s = mpaState;
    if (frame[0] != 0xFF || (frame[1] & 0xF0) != 0xF0) return 0;
    s.protectionBit = frame[1] & 1;
    s.paddingBit = (frame[2] >> 1) & 1;
    s.mode = frame[3] >> 6;
    s.modeExtension = (frame[3] >> 4) & 3;
    // The channel layout is fixed by mpaInit; a frame of the other layout is not decoded.
    if ((s.mode == 3) != (s.format.channels == 1)) return -1;
    // The reader may load the frame, its padding unit and the two bytes the caller adds.
    uint32_t limit = uint32_t(s.format.frameBytesPadded + 2);
    // A clear protection bit means a 16-bit checksum follows the 4-byte header, so the data starts
    // at byte 6.
    mpaBitsInitAt(frame, s.protectionBit ? 4 : 6, limit);
    return 1;
}

void mpaBitsSkip(int n)
{
    MpaBitReader& r = mpaState.bits;
    if (n <= r.bits) {
        r.bits -= n;
        return;
    }
    // With 3 bits left, skipping 13 leaves 10: one whole byte is passed, the next is loaded, and 8
    // - 2 = 6 of its bits remain.
    n -= r.bits;
    r.pos += uint32_t(n >> 3);
    r.buf = r.pos < r.limit ? r.data[r.pos] : 0;
    r.pos++;
    r.bits = 8 - (n & 7);
}

