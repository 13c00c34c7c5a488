/*
 * Implements the codec table of the WAV and MPEG sources with the Windows Audio Compression
 * Manager. A source asks Suggest for a PCM format, opens a stream to it, sizes its buffers with
 * SourceFor or OutputFor, then calls Convert step by step and Close at the end. Results are the
 * ACM's own codes, 0 for success, passed on unchanged.
 */
#include "sound/win/AcmSource.h"

#include <windows.h>
#include <mmreg.h>
#include <msacm.h>
#include <string.h>

static_assert(sizeof(WAVEFORMATEX) == sizeof(SndWaveFormat), "the ACM reads our wave format records");
static_assert(offsetof(WAVEFORMATEX, nBlockAlign) == offsetof(SndWaveFormat, blockAlign), "record layout");
static_assert(offsetof(WAVEFORMATEX, cbSize) == offsetof(SndWaveFormat, extraSize), "record layout");
static_assert(SNDCODEC_ERR_NOTPOSSIBLE == ACMERR_NOTPOSSIBLE, "one code for an impossible conversion");

namespace {

HACMSTREAM Handle(SndCodecStream s)
{
    return (HACMSTREAM)s;
}

// The cast relies on the two records having the same layout, which the assertions above check in
// part.
WAVEFORMATEX* Format(const SndWaveFormat* f)
{
    return (WAVEFORMATEX*)f;
}

uint32_t Suggest(const SndWaveFormat* source, SndWaveFormat* pcm)
{
    memset(pcm, 0, sizeof(*pcm));
    pcm->formatTag = WAVE_FORMAT_PCM;
    // Only the format tag is prescribed; the ACM picks the rate, channels and sample width.
    return acmFormatSuggest(nullptr, Format(source), Format(pcm), sizeof(*pcm), ACM_FORMATSUGGESTF_WFORMATTAG);
}

uint32_t Open(SndCodecStream* stream, const SndWaveFormat* from, const SndWaveFormat* to)
{
    HACMSTREAM h = nullptr;
    // Without the non-realtime flag the ACM may refuse a conversion that it cannot do in real
    // time. The null driver handle lets it choose a suitable driver.
    MMRESULT r = acmStreamOpen(&h, nullptr, Format(from), Format(to), nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME);
    *stream = r == MMSYSERR_NOERROR ? (SndCodecStream)h : 0;
    return r;
}

uint32_t Close(SndCodecStream stream)
{
    return acmStreamClose(Handle(stream), 0);
}

uint32_t SourceFor(SndCodecStream stream, uint32_t outputBytes, uint32_t* inputBytes)
{
    DWORD n = 0;
    MMRESULT r = acmStreamSize(Handle(stream), outputBytes, &n, ACM_STREAMSIZEF_DESTINATION);
    *inputBytes = r == MMSYSERR_NOERROR ? n : 0;
    return r;
}

uint32_t OutputFor(SndCodecStream stream, uint32_t inputBytes, uint32_t* outputBytes)
{
    DWORD n = 0;
    MMRESULT r = acmStreamSize(Handle(stream), inputBytes, &n, ACM_STREAMSIZEF_SOURCE);
    *outputBytes = r == MMSYSERR_NOERROR ? n : 0;
    return r;
}

uint32_t Convert(SndCodecStream stream, const void* source, uint32_t sourceBytes, void* destination,
                 uint32_t destinationBytes, int flags, uint32_t* used)
{
    *used = 0;
    ACMSTREAMHEADER h;
    memset(&h, 0, sizeof(h));
    h.cbStruct = sizeof(h);
    h.pbSrc = (LPBYTE)source;
    h.cbSrcLength = sourceBytes;
    h.pbDst = (LPBYTE)destination;
    h.cbDstLength = destinationBytes;
    // The ACM converts only through a prepared header, and the header must be unprepared with the
    // same buffers and lengths. That is why it is also released after a failed conversion, while r
    // keeps the conversion's result.
    MMRESULT r = acmStreamPrepareHeader(Handle(stream), &h, 0);
    if (r != MMSYSERR_NOERROR)
        return r;
    DWORD how = 0;
    if (flags & SNDCODEC_CONVERT_END)
        how |= ACM_STREAMCONVERTF_END;
    if (flags & SNDCODEC_CONVERT_BLOCKALIGN)
        how |= ACM_STREAMCONVERTF_BLOCKALIGN;
    r = acmStreamConvert(Handle(stream), &h, how);
    if (r == MMSYSERR_NOERROR)
        *used = h.cbDstLengthUsed;
    acmStreamUnprepareHeader(Handle(stream), &h, 0);
    return r;
}

// The initialisers go by position, so their order must follow the members of SndCodec.
const SndCodec kAcm = {Suggest, Open, Close, SourceFor, OutputFor, Convert};

} // namespace

const SndCodec* acmsrcCodec()
{
    return &kAcm;
}

int acmsrcInitWav(WavSource* src)
{
    return wavsrcInit(src, &kAcm);
}

int acmsrcInitMpa(MpaSource* src)
{
    return mp3srcInit(src, &kAcm);
}
