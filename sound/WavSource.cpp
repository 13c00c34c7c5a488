#include "sound/WavSource.h"

#include "sound/Descrambler.h"

#include <new>
#include <string.h>

namespace {

const uint16_t kOggTags[] = {0x674F, 0x6750, 0x6751, 0x676F, 0x6770, 0x6771};

WavSource* Wav(SoundSource* src)
{
    return (WavSource*)src;
}

int CodecResult(uint32_t n)
{
    return SNDSRC_CODEC_ERROR + (int)n;
}

bool IsRiffWave(SoundSourceIO* io)
{
    uint8_t h[12];
    return riffCheck(io, h) && memcmp(h + 8, "WAVE", 4) == 0;
}

void CloseStages(WavSource* w)
{
    if (w->codec) {
        if (w->firstStage)
            w->codec->Close(w->firstStage);
        if (w->lastStage)
            w->codec->Close(w->lastStage);
    }
    w->firstStage = 0;
    w->lastStage = 0;
}

uint32_t InputPosition(SoundSourceIO* io)
{
    uint32_t at = 0;
    io->Tell(io, &at);
    return at;
}

// Reads up to n bytes of "data" (fewer at its end) into a zeroed destination and descrambles
// them. SNDSRC_END with 0 bytes once the data has ended.
int RawRead(WavSource* w, uint8_t* destination, uint32_t n, uint32_t* got)
{
    *got = 0;
    memset(destination, 0, n);
    SoundSourceIO* io = w->base.input;
    uint32_t at = InputPosition(io);
    uint64_t end = (uint64_t)w->dataStart + w->dataSize;
    uint64_t left = at < end ? end - at : 0;
    if (n > left)
        n = (uint32_t)left;
    if (n == 0)
        return SNDSRC_END;
    uint32_t read = 0;
    if (!io->Read(io, destination, n, &read))
        return SNDSRC_READ_FAILED;
    if (w->scrambled)
        w->scrambleState = sndScramble(destination, read, w->scrambleState);
    *got = read;
    return SNDSRC_OK;
}

int DecodePcm(SoundSource* src, void* destination, uint32_t size, uint32_t* consumed, uint32_t* produced)
{
    WavSource* w = Wav(src);
    *consumed = *produced = 0;
    if (src->state != SNDSRC_OPEN)
        return SNDSRC_WRONG_STATE;
    w->stepState = w->scrambleState;
    uint32_t got = 0;
    int rc = RawRead(w, (uint8_t*)destination, size, &got);
    if (rc != SNDSRC_OK)
        return rc;
    *consumed = *produced = got;
    return SNDSRC_OK;
}

// Reads the input of one conversion step: m bytes, or at the data's end (for Ogg Vorbis only)
// a zero-filled block of m bytes so that the codec hands out what it holds. *length is what the
// first stage converts; *ended tells the data's end.
int ReadStepInput(WavSource* w, uint8_t* buffer, uint32_t m, uint32_t* got, uint32_t* length, bool* ended)
{
    *ended = false;
    int rc = RawRead(w, buffer, m, got);
    if (rc == SNDSRC_END) {
        if (w->codecKind != WAVSRC_CODEC_OGG)
            return SNDSRC_END;
        *ended = true;
        *length = m;
        return SNDSRC_OK;
    }
    if (rc != SNDSRC_OK)
        return rc;
    *length = *got;
    return SNDSRC_OK;
}

// The step reader of both codec paths: the "data" chunk through ReadStepInput.
int ReadData(void* context, uint8_t* input, uint32_t bytes, SndStepInput* in)
{
    int rc = ReadStepInput((WavSource*)context, input, bytes, &in->consumed, &in->length, &in->ended);
    in->flags = in->length == 0 ? SNDCODEC_CONVERT_END : 0;
    return rc;
}

int DecodeOneStage(SoundSource* src, void* destination, uint32_t size, uint32_t* consumed, uint32_t* produced)
{
    WavSource* w = Wav(src);
    *consumed = *produced = 0;
    if (src->state != SNDSRC_OPEN)
        return SNDSRC_WRONG_STATE;
    w->stepState = w->scrambleState;
    SndStepInput in;
    uint32_t used = 0;
    int rc = sndcodecStep(w->codec, w->lastStage, destination, size, ReadData, w, &in, &used);
    if (rc != SNDSRC_OK)
        return rc;
    *consumed = in.consumed;
    *produced = used;
    return in.consumed == 0 && used == 0 ? SNDSRC_END : SNDSRC_OK;
}

int DecodeTwoStages(SoundSource* src, void* destination, uint32_t size, uint32_t* consumed, uint32_t* produced)
{
    WavSource* w = Wav(src);
    *consumed = *produced = 0;
    if (src->state != SNDSRC_OPEN)
        return SNDSRC_WRONG_STATE;
    w->stepState = w->scrambleState;
    uint32_t j = 0;
    uint32_t e = w->codec->SourceFor(w->lastStage, size, &j);
    if (e)
        return CodecResult(e);
    uint8_t* middle = new (std::nothrow) uint8_t[j ? j : 1];
    if (!middle)
        return SNDSRC_NO_MEMORY;
    SndStepInput in;
    uint32_t between = 0, used = 0;
    int rc = sndcodecStep(w->codec, w->firstStage, middle, j, ReadData, w, &in, &between);
    if (rc == SNDSRC_OK && between) {
        e = w->codec->Convert(w->lastStage, middle, between, destination, size, 0, &used);
        if (e)
            rc = CodecResult(e);
    }
    delete[] middle;
    if (rc != SNDSRC_OK)
        return rc;
    *consumed = in.consumed;
    *produced = used < size ? used : size;
    return in.ended && in.consumed == 0 && used == 0 ? SNDSRC_END : SNDSRC_OK;
}

int WavRelease(SoundSource* src)
{
    WavSource* w = Wav(src);
    sndioClose(src->input);
    CloseStages(w);
    return pcmsrcRelease(src);
}

int WavClose(SoundSource* src)
{
    WavRelease(src);
    return pcmsrcClose(src);
}

// The most output a coded byte can give: far beyond any real codec at its lowest rate.
const uint32_t kMaxCodedRatio = 256;

// The length the "xhdr" chunk declares, but no more than the data can yield: plain PCM gives its
// own bytes, coded data at most kMaxCodedRatio times them. The drivers size whole buffers by it,
// so a tiny damaged file must not ask for gigabytes.
uint32_t CappedLimit(const WavSource* w, uint32_t limit)
{
    const bool coded = w->firstStage || w->lastStage;
    const uint64_t yield = (uint64_t)w->dataSize * (coded ? kMaxCodedRatio : 1);
    return yield < limit ? (uint32_t)yield : limit;
}

uint32_t WavGetLength(SoundSource* src)
{
    WavSource* w = Wav(src);
    uint32_t align = src->outputFormat.blockAlign ? src->outputFormat.blockAlign : 1;
    if (src->lengthLimit) {
        uint32_t capped = CappedLimit(w, src->lengthLimit);
        return capped == src->lengthLimit ? capped : capped - capped % align;
    }
    uint32_t length = w->dataSize;
    if (w->firstStage && w->codec->OutputFor(w->firstStage, length, &length))
        return 0;
    if (w->lastStage && w->codec->OutputFor(w->lastStage, length, &length))
        return 0;
    // Whole sample frames only: the driver sizes its buffers by it.
    return length - length % align;
}

int WavNoteLoop(SoundSource* src, uint32_t inputPosition, uint32_t produced)
{
    int noted = pcmsrcNoteLoop(src, inputPosition, produced);
    if (noted)
        Wav(src)->loopStepState = Wav(src)->stepState;
    return noted;
}

// Opens a stage into the last-stage slot.
int OpenStage(WavSource* w, const SndWaveFormat* from, const SndWaveFormat* to)
{
    if (!w->codec) {
        sndsrcReport("形式 0x%04X (%u Hz, %u ch) を変換できません", from->formatTag, (unsigned)from->samplesPerSec,
                     (unsigned)from->channels);
        return CodecResult(SNDCODEC_ERR_NOTPOSSIBLE);
    }
    uint32_t e = w->codec->Open(&w->lastStage, from, to);
    if (e) {
        w->lastStage = 0;
        sndsrcReport("形式 0x%04X (%u Hz, %u ch) の変換を開けません (%u)", from->formatTag,
                     (unsigned)from->samplesPerSec, (unsigned)from->channels, (unsigned)e);
        return CodecResult(e);
    }
    return SNDSRC_OK;
}

// Steps 3 to 7 of the opening: the formats and the stages. *formatBuffer keeps the chunk bytes
// that the current format points into.
int OpenFormats(WavSource* w)
{
    SoundSource* src = &w->base;
    SoundSourceIO* io = src->input;
    RiffChunkHeader h;
    if (!riffFindFmt(io, &h)) {
        if (IsRiffWave(io))
            sndsrcReport("\"fmt \" チャンクがありません");
        return SNDSRC_BAD_FILE;
    }
    const char* why = nullptr;
    uint8_t* fmt = riffReadFormatChunk(io, &h, nullptr, &why);
    if (!fmt) {
        sndsrcReport("\"fmt \" チャンクが壊れています：%s", why);
        return SNDSRC_BAD_FILE;
    }
    memcpy(&src->sourceFormat, fmt, SND_FORMAT_RECORD_BYTES);
    const SndWaveFormat* current = (const SndWaveFormat*)fmt;
    SndWaveFormat suggestion;
    uint8_t* orgh = nullptr;
    int rc = SNDSRC_OK;
    if (!sndFormatMatches(current, &src->outputFormat)) {
        if (current->formatTag != SND_WAVE_FORMAT_PCM) {
            memset(&suggestion, 0, sizeof(suggestion));
            uint32_t e = w->codec ? w->codec->Suggest(current, &suggestion) : (uint32_t)SNDCODEC_ERR_NOTPOSSIBLE;
            if (e) {
                sndsrcReport("形式 0x%04X に合う PCM 形式がありません (%u)", current->formatTag, (unsigned)e);
                rc = CodecResult(e);
            } else {
                rc = OpenStage(w, current, &suggestion);
                w->codecKind = wavsrcIsOggTag(current->formatTag) ? WAVSRC_CODEC_OGG : WAVSRC_CODEC_ORDINARY;
                current = &suggestion;
            }
        }
        if (rc == SNDSRC_OK && riffFindOrgh(io, &h)) {
            orgh = riffReadFormatChunk(io, &h, nullptr, &why);
            if (!orgh) {
                sndsrcReport("\"orgh\" チャンクが壊れています：%s", why);
                rc = SNDSRC_BAD_FILE;
            } else {
                current = (const SndWaveFormat*)orgh;
                memcpy(&src->sourceFormat, orgh, SND_FORMAT_RECORD_BYTES);
            }
        }
        if (rc == SNDSRC_OK && !sndFormatMatches(current, &src->outputFormat)) {
            w->firstStage = w->lastStage;
            w->lastStage = 0;
            rc = OpenStage(w, current, &src->outputFormat);
        }
    }
    delete[] orgh;
    delete[] fmt;
    return rc;
}

// A codec other than Ogg Vorbis may carry state from step to step (MPEG audio: the transform's
// overlap and the bits of earlier frames), and taken up again at the step that held the loop
// start it would join the leftovers of the loop's end to that step. Such a loop starts over
// with new stages at the data's start and decodes its way to the loop start, which gives the
// first pass's bytes again.
int RestartCodedLoop(WavSource* w)
{
    SoundSource* src = &w->base;
    CloseStages(w);
    int rc = OpenFormats(w);
    if (rc != SNDSRC_OK)
        return rc;
    if (!src->input->Seek(src->input, (int32_t)w->dataStart, SNDIO_SEEK_SET, nullptr))
        return SNDSRC_READ_FAILED;
    w->scrambleState = w->scrambleSeed;
    src->workFill = src->workRemaining = 0;
    src->bytesProduced = 0;
    for (;;) {
        uint32_t dc = 0, dp = 0;
        rc = src->ops.Decode(src, src->workBuffer, src->workSize, &dc, &dp);
        if (rc != SNDSRC_OK)
            return rc;
        dp = dp < src->workSize ? dp : src->workSize;
        if ((uint64_t)src->bytesProduced + dp > src->loopStart) {
            src->workFill = dp;
            src->workRemaining = src->bytesProduced + dp - src->loopStart;
            src->bytesProduced = src->loopStart;
            return SNDSRC_OK;
        }
        if (dc == 0 && dp == 0)
            return SNDSRC_END;
        src->bytesProduced += dp;
    }
}

int WavRestartLoop(SoundSource* src)
{
    WavSource* w = Wav(src);
    if (src->state != SNDSRC_OPEN || src->loopInputPosition == SNDSRC_NO_POSITION)
        return pcmsrcRestartLoop(src);
    if (w->codecKind == WAVSRC_CODEC_ORDINARY)
        return RestartCodedLoop(w);
    w->scrambleState = w->loopStepState;
    return pcmsrcRestartLoop(src);
}

void ReadScramble(WavSource* w)
{
    RiffXhdr x;
    if (!riffReadXhdr(w->base.input, &x) || x.scrambled != 1)
        return;
    w->scrambled = 1;
    w->scrambleSeed = w->scrambleState = w->loopStepState = w->stepState = x.scrambleSeed;
}

int WavOpen(SoundSource* src, const void* data, uint32_t size)
{
    WavSource* w = Wav(src);
    if (src->state != SNDSRC_INITIALISED)
        return SNDSRC_WRONG_STATE;
    w->firstStage = w->lastStage = 0;
    w->scrambled = 0;
    w->codecKind = 0;
    if (!src->input->Open(src->input, data, size))
        return SNDSRC_OPEN_FAILED;
    int rc = OpenFormats(w);
    if (rc == SNDSRC_OK) {
        ReadScramble(w);
        rc = pcmsrcOpen(src, nullptr, pcmsrcBlockBytes(src));
    }
    RiffChunkHeader h;
    if (rc == SNDSRC_OK && !riffFindData(src->input, &h)) {
        sndsrcReport("\"data\" チャンクがありません");
        pcmsrcRelease(src);
        rc = SNDSRC_BAD_FILE;
    }
    if (rc != SNDSRC_OK) {
        CloseStages(w);
        sndioClose(src->input);
        return rc;
    }
    w->dataSize = riffChunkBytesHeld(src->input, &h);
    if (w->dataSize < h.size)
        sndsrcReport("\"data\" チャンクがファイルの終わりで切れています (%u / %u バイト)", (unsigned)w->dataSize,
                     (unsigned)h.size);
    w->dataStart = InputPosition(src->input);
    src->ops.Decode = w->firstStage ? DecodeTwoStages : w->lastStage ? DecodeOneStage : DecodePcm;
    return SNDSRC_OK;
}

} // namespace

bool wavsrcIsOggTag(uint16_t formatTag)
{
    for (uint16_t t : kOggTags)
        if (t == formatTag)
            return true;
    return false;
}

int wavsrcInit(WavSource* src, const SndCodec* codec)
{
    memset(src, 0, sizeof(*src));
    if (!pcmsrcInit(&src->base))
        return 0;
    src->codec = codec;
    src->base.ops.Close = WavClose;
    src->base.ops.Open = WavOpen;
    src->base.ops.Release = WavRelease;
    src->base.ops.GetLength = WavGetLength;
    src->base.ops.NoteLoop = WavNoteLoop;
    src->base.ops.RestartLoop = WavRestartLoop;
    return 1;
}
