/*
 * Decodes MPEG audio to PCM with two chained sources that share one input. The inner one finds the
 * first frame and decodes whole frames; the outer one passes that PCM through or converts it in a
 * codec stage. mp3srcInit saves the base operations before it puts its own in the tables, so the
 * code here can still call them. Opening runs inner source, stage, outer buffer; release runs
 * stage, outer buffer, inner source. When the formats already match, the outer source stays in its
 * initialised state, and OuterRead chooses the path by that.
 */
#include "sound/MpaSource.h"

#include <new>
#include <stddef.h>
#include <string.h>

namespace {

const uint32_t kTagV1Bytes = 128;
const uint32_t kTagV2HeaderBytes = 10;
const uint32_t kSyncSearchBytes = 1024;
const uint32_t kFrameHeaderBytes = 4;
const uint32_t kInnerFrames = 4;     // frames of PCM in the inner work buffer

// Valid only while outer is the first member of MpaSource, so that both have the same address.
MpaSource* OuterOf(SoundSource* s)
{
    return (MpaSource*)s;
}

// The inner source lies further into the object, so its offset is subtracted to get back to the
// whole. Pass only the inner member of an MpaSource.
MpaSource* InnerOf(SoundSource* s)
{
    return (MpaSource*)((uint8_t*)s - offsetof(MpaSource, inner));
}

// Offsets a codec error so that it can be returned as an int beside the source's own codes.
int CodecResult(uint32_t n)
{
    return SNDSRC_CODEC_ERROR + (int)n;
}

bool ReadExactly(SoundSourceIO* io, void* to, uint32_t count)
{
    uint32_t got = 0;
    return io->Read(io, to, count, &got) && got == count;
}

// The size of an ID3 version 2 tag at the start, header included; the input stays where it was.
bool ReadID3v2(SoundSourceIO* io, uint32_t* tagSize)
{
    uint32_t at = 0;
    io->Tell(io, &at);
    uint8_t h[kTagV2HeaderBytes];
    bool ok = io->Seek(io, 0, SNDIO_SEEK_SET, nullptr) && ReadExactly(io, h, sizeof(h));
    io->Seek(io, (int32_t)at, SNDIO_SEEK_SET, nullptr);
    if (!ok)
        return false;
    // The tag size is stored as four groups of 7 bits, highest first. Bytes 00 00 02 01 give 2 *
    // 128 + 1 = 257, and with the 10-byte header the tag takes 267 bytes.
    uint32_t body = ((uint32_t)(h[6] & 0x7F) << 21) | ((uint32_t)(h[7] & 0x7F) << 14) |
                    ((uint32_t)(h[8] & 0x7F) << 7) | (uint32_t)(h[9] & 0x7F);
    *tagSize = kTagV2HeaderBytes + body;
    return true;
}

// Splits the four header bytes into their bit fields. For FF FB 90 00 this gives id 1, layerCode 1
// (Layer III, as the layer is 4 minus the code), bitrateIndex 9 and samplingRateIndex 0.
void ParseHeader(const uint8_t* b, MpaFrameHeader* h)
{
    memset(h, 0, sizeof(*h));
    h->id = (b[1] >> 3) & 1;
    h->layerCode = (b[1] >> 1) & 3;
    h->protectionBit = b[1] & 1;
    h->bitrateIndex = (b[2] >> 4) & 15;
    h->samplingRateIndex = (b[2] >> 2) & 3;
    h->paddingBit = (b[2] >> 1) & 1;
    h->privateBit = b[2] & 1;
    h->mode = (b[3] >> 6) & 3;
    h->modeExtension = (b[3] >> 4) & 3;
    h->copyright = (b[3] >> 3) & 1;
    h->original = (b[3] >> 2) & 1;
    h->emphasis = b[3] & 3;
}

// Where the MPEG data starts and how long it is, before the sync search.
bool LocateData(SoundSourceIO* io, uint32_t* start, uint32_t* size)
{
    uint32_t total = 0;
    if (!io->Seek(io, 0, SNDIO_SEEK_END, &total))
        return false;
    uint32_t length = total;
    if (total >= kTagV1Bytes) {
        uint8_t tag[3];
        if (!io->Seek(io, -(int32_t)kTagV1Bytes, SNDIO_SEEK_END, nullptr) || !ReadExactly(io, tag, sizeof(tag)))
            return false;
        // The trailer is not audio, so it comes off the length: 5000 bytes with a trailer leave
        // 4872. A RIFF file ignores this figure and takes its size from the chunk.
        if (memcmp(tag, "TAG", 3) == 0)
            length -= kTagV1Bytes;
    }
    uint8_t magic[4];
    if (!io->Seek(io, 0, SNDIO_SEEK_SET, nullptr) || !ReadExactly(io, magic, sizeof(magic)))
        return false;
    if (memcmp(magic, "RIFF", 4) == 0) {
        RiffChunkHeader h;
        if (!riffFindData(io, &h))
            return false;
        io->Tell(io, start);
        *size = riffChunkBytesHeld(io, &h);
        return true;
    }
    if (memcmp(magic, "ID3", 3) == 0) {
        uint32_t tagSize = 0;
        // A tag that fills the whole length leaves no audio and is refused. A 267-byte tag before
        // 4872 bytes of length gives a start of 267 and a size of 4605.
        if (!ReadID3v2(io, &tagSize) || tagSize >= length)
            return false;
        *start = tagSize;
        *size = length - tagSize;
        return true;
    }
    *start = 0;
    *size = length;
    return true;
}

// Opens the shared input, reads the stream's format from the first frame and lets the base open
// allocate the work buffer. Each failure after the input is open closes it again, so the source
// stays initialised and can be opened once more.
int OpenInner(SoundSource* inner, const void* data, uint32_t size)
{
    MpaSource* m = InnerOf(inner);
    if (inner->state != SNDSRC_INITIALISED)
        return SNDSRC_WRONG_STATE;
    SoundSourceIO* io = inner->input;
    if (!io->Open(io, data, size))
        return SNDSRC_OPEN_FAILED;
    if (!mp3srcFindFrame(io, &m->header, &m->dataStart, &m->dataSize)) {
        sndsrcReport("MPEG オーディオのフレームが見つかりません");
        sndioClose(io);
        return SNDSRC_BAD_FILE;
    }
    if (!io->Seek(io, (int32_t)m->dataStart, SNDIO_SEEK_SET, nullptr) ||
        !mpaGetOutputFormat(&m->header, &m->streamFormat) || m->streamFormat.pcmBytesPerFrame <= 0 ||
        m->streamFormat.frameBytesPadded <= 0 || !mpaInit(&m->header)) {
        sndsrcReport("MPEG オーディオの形式が扱えません (レイヤー %d, %d kbit/s, %d Hz)", 4 - m->header.layerCode,
                     m->header.bitrate, m->header.sampleRate);
        sndioClose(io);
        return SNDSRC_BAD_FILE;
    }
    // The decoder's PCM is described as 16-bit samples, hence two bytes per channel in each block.
    // OuterOpen compares this format with the wanted one.
    SndWaveFormat& f = inner->outputFormat;
    f.formatTag = SND_WAVE_FORMAT_PCM;
    f.channels = (uint16_t)m->streamFormat.channels;
    f.samplesPerSec = (uint32_t)m->streamFormat.sampleRate;
    f.blockAlign = (uint16_t)(f.channels * 2);
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    f.bitsPerSample = 16;
    f.extraSize = 0;
    inner->sourceFormat = f;
    // The base open ignores its data argument, so null is passed; the input is already open and
    // positioned at the first frame.
    int rc = m->innerOpen(inner, nullptr, kInnerFrames * (uint32_t)m->streamFormat.pcmBytesPerFrame);
    if (rc != SNDSRC_OK)
        sndioClose(io);
    return rc;
}

int ReleaseInner(SoundSource* inner)
{
    // The base release frees the work buffer; the input opened by OpenInner is closed here
    // whatever the base returns.
    int rc = InnerOf(inner)->innerRelease(inner);
    sndioClose(inner->input);
    return rc;
}

// Only a C++ exception lands here; a processor fault in the decoder is caught by the sound
// driver's fault guard around the whole read (the block or effect then keeps what it got).
uint64_t DecodeOne(const uint8_t* frame, void* pcm, bool* fault)
{
    try {
        return mpaDecodeFrame(frame, pcm);
    } catch (...) {
        *fault = true;
        return 0;
    }
}

// Whole frames into the destination. A frame is decoded only with its padding unit and one more
// byte read behind it, except at the end of the input, where whatever frames the read holds are
// decoded (the zeroed tail gives the decoder its look-ahead).
int DecodeFrames(SoundSource* inner, void* destination, uint32_t size, uint32_t* consumedOut, uint32_t* producedOut)
{
    MpaSource* m = InnerOf(inner);
    *consumedOut = *producedOut = 0;
    if (inner->state != SNDSRC_OPEN)
        return SNDSRC_WRONG_STATE;
    SoundSourceIO* io = inner->input;
    // This is how the end is reported, including after the seek to the end further down.
    if (io->IsEof(io))
        return SNDSRC_END;
    const uint32_t pcm = (uint32_t)m->streamFormat.pcmBytesPerFrame;
    const uint32_t padded = (uint32_t)m->streamFormat.frameBytesPadded;
    const uint32_t plain = (uint32_t)m->streamFormat.frameBytes;
    // Rounded up to whole frames, each counted at its padded size, so that the read is large
    // enough whichever frames carry padding.
    uint64_t frames = ((uint64_t)size + pcm - 1) / pcm;
    uint64_t want64 = frames * padded;
    if (want64 > 0x40000000u)
        return SNDSRC_NO_MEMORY;
    uint32_t want = (uint32_t)want64;
    // Zeroed and larger than the read, so a decoder looking past the last byte read meets zeros
    // inside the buffer.
    uint8_t* buffer = new (std::nothrow) uint8_t[2 * (size_t)want + 1]();
    if (!buffer)
        return SNDSRC_NO_MEMORY;
    uint32_t got = 0;
    if (!io->Read(io, buffer, want, &got)) {
        delete[] buffer;
        return SNDSRC_READ_FAILED;
    }
    const bool shortRead = got < want;
    uint32_t consumed = 0, produced = 0;
    bool fault = false;
    uint8_t* out = (uint8_t*)destination;
    // The strict comparison with size leaves a frame that would end exactly there for a later
    // call: a size of four frames yields three. The input test asks for a full padded frame and
    // one byte more, or after a short read just an unpadded frame.
    while ((uint64_t)produced + pcm < size &&
           (shortRead ? (uint64_t)consumed + plain <= got : (uint64_t)consumed + padded < got)) {
        uint64_t r = DecodeOne(buffer + consumed, out + produced, &fault);
        // The decoder packs two counts into one value: input bytes used in the low half, PCM bytes
        // written in the high half.
        uint32_t c = (uint32_t)r, p = (uint32_t)(r >> 32);
        if (fault || p == 0 || c == 0)
            break;
        consumed += c;
        produced += p;
    }
    delete[] buffer;
    if (fault)
        return SNDSRC_READ_FAILED;
    // A last frame may run into the zeroed tail; without the cut, got - consumed below would wrap
    // around.
    if (consumed > got)
        consumed = got;
    // After a short read without a single frame, the remainder can never become one, so the input
    // is moved to its end and the next call reports the end. Otherwise the unused bytes are given
    // back: with 1600 read and 1200 consumed, the input steps back 400.
    if (shortRead && consumed == 0)
        io->Seek(io, 0, SNDIO_SEEK_END, nullptr);
    else if (got > consumed)
        io->Seek(io, -(int32_t)(got - consumed), SNDIO_SEEK_CUR, nullptr);
    *consumedOut = consumed;
    *producedOut = produced;
    return SNDSRC_OK;
}

uint32_t InnerLength(SoundSource* inner)
{
    MpaSource* m = InnerOf(inner);
    if (inner->state != SNDSRC_OPEN || m->header.bitrate <= 0)
        return 0;
    // Takes the first frame's bitrate as valid for the whole stream. At 128 kbit/s the data runs
    // at 16000 bytes a second, so 160000 bytes last 10 seconds, or 1764000 bytes of PCM at 176400
    // a second.
    uint64_t bytesPerSec = (uint64_t)m->header.bitrate * 1000 / 8;
    uint64_t length = (uint64_t)m->dataSize * inner->outputFormat.avgBytesPerSec / bytesPerSec;
    if (length > 0x7FFFFFFFu)
        length = 0x7FFFFFFFu;
    // Whole sample frames only.
    uint32_t align = inner->outputFormat.blockAlign ? inner->outputFormat.blockAlign : 1;
    // Rounding comes after the cap, since the cap itself is no multiple of the block: with a block
    // of 4 it becomes 0x7FFFFFFC.
    return (uint32_t)(length - length % align);
}

// Can be called again or without a stage, because the handle is zeroed after closing.
void ReleaseStage(MpaSource* m)
{
    if (m->stage && m->codec)
        m->codec->Close(m->stage);
    m->stage = 0;
}

int OuterOpen(SoundSource* outer, const void* data, uint32_t size)
{
    MpaSource* m = OuterOf(outer);
    if (m->inner.state != SNDSRC_INITIALISED)
        return SNDSRC_WRONG_STATE;
    m->stage = 0;
    int rc = m->inner.ops.Open(&m->inner, data, size);
    if (rc != SNDSRC_OK)
        return rc;
    // No stage and no outer buffer are needed here. The outer source is deliberately not opened,
    // and its state tells OuterRead to read the inner source directly.
    if (sndFormatMatches(&m->inner.outputFormat, &outer->outputFormat))
        return SNDSRC_OK;
    uint32_t e = m->codec ? m->codec->Open(&m->stage, &m->inner.outputFormat, &outer->outputFormat)
                          : (uint32_t)SNDCODEC_ERR_NOTPOSSIBLE;
    // From here on a failure must undo the earlier steps, or the inner source would stay open and
    // refuse the next open.
    if (e) {
        m->stage = 0;
        sndsrcReport("MPEG オーディオの PCM (%u Hz, %u ch) を変換できません (%u)",
                     (unsigned)m->inner.outputFormat.samplesPerSec, (unsigned)m->inner.outputFormat.channels,
                     (unsigned)e);
        ReleaseInner(&m->inner);
        return CodecResult(e);
    }
    // Opens only the buffer of the converted PCM, one block long; the data was already given to
    // the inner source.
    rc = m->outerOpen(outer, nullptr, pcmsrcBlockBytes(outer));
    if (rc != SNDSRC_OK) {
        ReleaseStage(m);
        ReleaseInner(&m->inner);
    }
    return rc;
}

// The step reader of the outer source: the inner source's PCM.
int ReadInner(void* context, uint8_t* pcm, uint32_t bytes, SndStepInput* in)
{
    MpaSource* m = (MpaSource*)context;
    uint32_t ip = 0;
    // Must be taken before the read. The count given back by the read includes silence, while
    // bytesProduced does not: if 300 of 1000 bytes are sound, ip is 1000 but the difference is
    // 300.
    const uint32_t producedBefore = m->inner.bytesProduced;
    int rc = m->inner.ops.Read(&m->inner, pcm, bytes, &in->consumed, &ip);
    // The read that meets the end may still serve decoded frames, from its work buffer even when
    // it consumed no input; only the silence after them is left out.
    if (rc == SNDSRC_END) {
        ip = m->inner.bytesProduced - producedBefore;
        if (ip > 0)
            rc = SNDSRC_OK;
    }
    in->length = rc == SNDSRC_OK ? ip : 0;
    in->flags = SNDCODEC_CONVERT_BLOCKALIGN;
    return rc;
}

// One step through the stage: the inner PCM that yields size output bytes, converted.
int OuterDecode(SoundSource* outer, void* destination, uint32_t size, uint32_t* consumed, uint32_t* produced)
{
    MpaSource* m = OuterOf(outer);
    *consumed = *produced = 0;
    if (m->inner.state != SNDSRC_OPEN || !m->stage)
        return SNDSRC_WRONG_STATE;
    SndStepInput in;
    // The step fetches its input through ReadInner, which gets the whole object as its context.
    int rc = sndcodecStep(m->codec, m->stage, destination, size, ReadInner, m, &in, produced);
    *consumed = in.consumed;
    return rc;
}

int OuterRead(SoundSource* outer, void* destination, uint32_t size, uint32_t* consumed, uint32_t* produced)
{
    MpaSource* m = OuterOf(outer);
    if (m->inner.state != SNDSRC_OPEN) {
        if (consumed)
            *consumed = 0;
        if (produced)
            *produced = 0;
        return SNDSRC_WRONG_STATE;
    }
    // An open outer source means that a stage is in use: the base read then calls OuterDecode for
    // converted PCM.
    if (outer->state == SNDSRC_OPEN)
        return m->outerRead(outer, destination, size, consumed, produced);
    return m->inner.ops.Read(&m->inner, destination, size, consumed, produced);
}

uint32_t OuterLength(SoundSource* outer)
{
    MpaSource* m = OuterOf(outer);
    // The inner length counts bytes in the stream's own PCM, so with a stage it is translated to
    // the output format; if that fails the length is 0.
    uint32_t length = m->inner.ops.GetLength(&m->inner);
    if (m->stage && m->codec->OutputFor(m->stage, length, &length))
        return 0;
    return length;
}

int OuterRelease(SoundSource* outer)
{
    MpaSource* m = OuterOf(outer);
    if (m->inner.state != SNDSRC_OPEN)
        return SNDSRC_WRONG_STATE;
    ReleaseStage(m);
    // When the formats matched, the outer source was never opened and this returns a wrong-state
    // code, which is ignored.
    m->outerRelease(outer);
    return m->inner.ops.Release(&m->inner);
}

int OuterClose(SoundSource* outer)
{
    MpaSource* m = OuterOf(outer);
    // Released first: once the inner source is closed the release would refuse to run and
    // leave the stage and the outer buffer behind.
    if (m->inner.state == SNDSRC_OPEN)
        OuterRelease(outer);
    m->inner.ops.Close(&m->inner);
    // The base close calls the release operation again, which now finds the inner source closed
    // and returns at once.
    return m->outerClose(outer);
}

} // namespace

// Skips tags or a RIFF wrapper, looks for a sync pattern and checks the header found there. The
// three results are written only on success, so a caller's values survive a failure.
int mp3srcFindFrame(SoundSourceIO* io, MpaFrameHeader* header, uint32_t* dataStart, uint32_t* dataSize)
{
    uint32_t start = 0, size = 0;
    if (!LocateData(io, &start, &size))
        return 0;
    uint8_t bytes[kSyncSearchBytes];
    uint32_t got = 0;
    if (!io->Seek(io, (int32_t)start, SNDIO_SEEK_SET, nullptr) || !io->Read(io, bytes, sizeof(bytes), &got))
        return 0;
    uint32_t i = 0;
    // A sync is twelve set bits: FF, then a byte whose upper half is F. The test on i + 1 keeps
    // the second byte inside what was read and also handles an empty read.
    while (i + 1 < got && !(bytes[i] == 0xFF && (bytes[i + 1] & 0xF0) == 0xF0))
        ++i;
    if (i + 1 >= got)
        return 0;
    start += i;
    uint8_t h[kFrameHeaderBytes];
    if (!io->Seek(io, (int32_t)start, SNDIO_SEEK_SET, nullptr) || !ReadExactly(io, h, sizeof(h)))
        return 0;
    MpaFrameHeader fh;
    ParseHeader(h, &fh);
    // Layer code 0 is reserved, and it would make the table index below -1.
    if (fh.layerCode == 0)
        return 0;
    MpaBitrateRows bitrates = nullptr;
    MpaRateRows rates = nullptr;
    mpaGetRateTables(&bitrates, &rates);
    fh.bitrate = bitrates[fh.id][fh.layerCode - 1][fh.bitrateIndex];
    fh.sampleRate = rates[fh.id][fh.samplingRateIndex];
    // A zero from either table means the header gives no usable rate; the length estimate needs a
    // bitrate to divide by.
    if (fh.bitrate == 0 || fh.sampleRate == 0)
        return 0;
    *header = fh;
    *dataStart = start;
    *dataSize = size;
    return 1;
}

int mp3srcInit(MpaSource* src, const SndCodec* codec)
{
    memset(src, 0, sizeof(*src));
    if (!pcmsrcInit(&src->outer) || !pcmsrcInit(&src->inner))
        return 0;
    // Both sources work on the outer one's input. This is a pointer into the same object, so an
    // initialised MpaSource must not be copied or moved.
    src->inner.input = &src->outer.embeddedInput;
    src->codec = codec;
    // The base operations have to be saved before the assignments below; in the other order the
    // replacements would call themselves.
    src->innerOpen = src->inner.ops.Open;
    src->innerRelease = src->inner.ops.Release;
    src->outerClose = src->outer.ops.Close;
    src->outerOpen = src->outer.ops.Open;
    src->outerRelease = src->outer.ops.Release;
    src->outerRead = src->outer.ops.Read;
    src->inner.ops.Open = OpenInner;
    src->inner.ops.Release = ReleaseInner;
    src->inner.ops.Decode = DecodeFrames;
    src->inner.ops.GetLength = InnerLength;
    src->outer.ops.Close = OuterClose;
    src->outer.ops.Open = OuterOpen;
    src->outer.ops.Release = OuterRelease;
    src->outer.ops.Read = OuterRead;
    src->outer.ops.Decode = OuterDecode;
    src->outer.ops.GetLength = OuterLength;
    return 1;
}
