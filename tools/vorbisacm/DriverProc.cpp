// vorbis.acm: an ACM codec driver that decodes Ogg Vorbis (the six Ogg format tags) to 16-bit
// PCM at the stream's own rate and channels. It encodes nothing. Every conversion takes all of
// its input; see CVorbisStream for what the conversions promise.
#include "tools/vorbisacm/AcmDriver.h"
#include "tools/vorbisacm/OggWave.h"
#include "tools/vorbisacm/VorbisStream.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <algorithm>
#include <new>

namespace {

const DWORD kAcmVersionNeeded = 0x03320000; // 3.50
const DWORD kDriverVersion = 0x01000000;
const WORD kUnmapped = 0xFFFF;              // no registered manufacturer or product id
const UINT kMaxChannels = 2;
const DWORD kMinRate = 1000;
const DWORD kMaxRate = 192000;
// PCMWAVEFORMAT ends before the cbSize field, so a caller's PCM buffer may be smaller than a
// WAVEFORMATEX. Code that handles PCM must not touch cbSize without checking the size.
const DWORD kPcmFormatSize = sizeof(PCMWAVEFORMAT);
const DWORD kOggFormatSize = sizeof(OggWaveFormat) + sizeof(OggWaveExtra);

// Index 0 is the PCM that comes out; the Ogg tags follow.
const WORD kFormatTags[] = {WAVE_FORMAT_PCM, OGGWAVE_TAG_1, OGGWAVE_TAG_2, OGGWAVE_TAG_3,
                            OGGWAVE_TAG_1P, OGGWAVE_TAG_2P, OGGWAVE_TAG_3P};
// Derived from the table, so the count reported to the ACM follows it. The order matters as well:
// FormatTagDetails treats index 0 as PCM and index 1 as an Ogg tag.
const DWORD kFormatTagCount = sizeof(kFormatTags) / sizeof(kFormatTags[0]);

// The standard PCM formats offered for enumeration: every rate, mono then stereo, 16 bits.
const DWORD kPcmRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
const DWORD kPcmRateCount = sizeof(kPcmRates) / sizeof(kPcmRates[0]);
// Seven rates in two channel layouts give 14 formats, numbered 0 to 13.
const DWORD kPcmFormatCount = kPcmRateCount * kMaxChannels;

const wchar_t kShortName[] = L"Ogg Vorbis";
const wchar_t kLongName[] = L"Ogg Vorbis decoder";
const wchar_t kCopyright[] = L"Decoding by libvorbis and libogg, Xiph.Org Foundation";
const wchar_t kLicensing[] = L"libvorbis and libogg: BSD-style licence";
const wchar_t kFeatures[] = L"Decodes Ogg Vorbis in RIFF WAVE data to 16-bit PCM.";
const wchar_t kPcmTagName[] = L"PCM";
const wchar_t kOggTagName[] = L"Ogg Vorbis";

// N is deduced from the destination array, so a pointer won't compile. Longer text is cut to N - 1
// characters and the result always ends in a NUL.
template <size_t N>
void CopyText(WCHAR (&dst)[N], const wchar_t* src)
{
    size_t n = std::min(wcslen(src), N - 1);
    memcpy(dst, src, n * sizeof(WCHAR));
    dst[n] = 0;
}

bool RateAndChannelsOk(DWORD rate, WORD channels)
{
    return channels >= 1 && channels <= kMaxChannels && rate >= kMinRate && rate <= kMaxRate;
}

bool IsOggFormat(const WAVEFORMATEX* wfx)
{
    return wfx && OggWaveIsTag(wfx->wFormatTag) && RateAndChannelsOk(wfx->nSamplesPerSec, wfx->nChannels);
}

// The derived fields have to agree with the basic ones: 44100 Hz stereo needs a block of 4 bytes
// and 176400 bytes a second. No field beyond wBitsPerSample is read, so a record of kPcmFormatSize
// bytes is enough.
bool IsPcmFormat(const WAVEFORMATEX* wfx)
{
    return wfx && wfx->wFormatTag == WAVE_FORMAT_PCM && wfx->wBitsPerSample == 16 &&
           RateAndChannelsOk(wfx->nSamplesPerSec, wfx->nChannels) &&
           wfx->nBlockAlign == wfx->nChannels * 2 &&
           wfx->nAvgBytesPerSec == wfx->nSamplesPerSec * wfx->nBlockAlign;
}

// size is the room in the caller's buffer. The caller must have checked that it is at least
// kPcmFormatSize; only cbSize, which lies beyond that, is guarded here.
void FillPcm(WAVEFORMATEX* wfx, DWORD size, DWORD rate, WORD channels)
{
    wfx->wFormatTag = WAVE_FORMAT_PCM;
    wfx->nChannels = channels;
    wfx->nSamplesPerSec = rate;
    wfx->nBlockAlign = (WORD)(channels * 2);
    wfx->nAvgBytesPerSec = rate * wfx->nBlockAlign;
    wfx->wBitsPerSample = 16;
    if (size >= sizeof(WAVEFORMATEX))
        wfx->cbSize = 0;
}

template <size_t N>
void DescribeFormat(WCHAR (&dst)[N], const WAVEFORMATEX* wfx)
{
    _snwprintf(dst, N, L"%lu Hz, 16 bit, %ls", (unsigned long)wfx->nSamplesPerSec,
               wfx->nChannels == 1 ? L"Mono" : L"Stereo");
    // _snwprintf leaves out the NUL when the text fills the buffer, so the last element is set in
    // every case.
    dst[N - 1] = 0;
}

LRESULT DriverDetails(ACMDRIVERDETAILSW* out)
{
    // The record must at least hold its own cbStruct, which is read next.
    if (!out || out->cbStruct < sizeof(DWORD))
        return MMSYSERR_INVALPARAM;
    ACMDRIVERDETAILSW d;
    memset(&d, 0, sizeof(d));
    // The full record is built locally and only the part that fits is copied. A caller with a
    // shorter structure gets its leading fields and nothing is written past its end; cbStruct
    // tells how many bytes were filled.
    d.cbStruct = std::min<DWORD>(out->cbStruct, sizeof(d));
    d.fccType = ACMDRIVERDETAILS_FCCTYPE_AUDIOCODEC;
    d.fccComp = ACMDRIVERDETAILS_FCCCOMP_UNDEFINED;
    d.wMid = kUnmapped;
    d.wPid = kUnmapped;
    d.vdwACM = kAcmVersionNeeded;
    d.vdwDriver = kDriverVersion;
    d.fdwSupport = ACMDRIVERDETAILS_SUPPORTF_CODEC;
    d.cFormatTags = kFormatTagCount;
    d.cFilterTags = 0;
    CopyText(d.szShortName, kShortName);
    CopyText(d.szLongName, kLongName);
    CopyText(d.szCopyright, kCopyright);
    CopyText(d.szLicensing, kLicensing);
    CopyText(d.szFeatures, kFeatures);
    memcpy(out, &d, d.cbStruct);
    return MMSYSERR_NOERROR;
}

// *index is set only when the tag is found.
bool FindTag(DWORD tag, DWORD* index)
{
    for (DWORD i = 0; i < kFormatTagCount; ++i) {
        if (kFormatTags[i] == tag) {
            *index = i;
            return true;
        }
    }
    return false;
}

// Each kind of query is first reduced to an index into kFormatTags. The common part below then
// fills the record from that index, so all queries give the same answer for the same tag.
LRESULT FormatTagDetails(ACMFORMATTAGDETAILSW* d, DWORD flags)
{
    if (!d)
        return MMSYSERR_INVALPARAM;
    DWORD index = 0;
    switch (flags & ACM_FORMATTAGDETAILSF_QUERYMASK) {
    case ACM_FORMATTAGDETAILSF_INDEX:
        if (d->dwFormatTagIndex >= kFormatTagCount)
            return ACMERR_NOTPOSSIBLE;
        index = d->dwFormatTagIndex;
        break;
    case ACM_FORMATTAGDETAILSF_FORMATTAG:
        if (!FindTag(d->dwFormatTag, &index))
            return ACMERR_NOTPOSSIBLE;
        break;
    case ACM_FORMATTAGDETAILSF_LARGESTSIZE:
        // An unknown tag asks for the largest format over all tags. That is an Ogg one, whose size
        // includes the extra record, and any Ogg index would do as they share one size.
        if (d->dwFormatTag == WAVE_FORMAT_UNKNOWN)
            index = 1;
        else if (!FindTag(d->dwFormatTag, &index))
            return ACMERR_NOTPOSSIBLE;
        break;
    default:
        return MMSYSERR_NOTSUPPORTED;
    }
    const bool pcm = index == 0;
    d->dwFormatTagIndex = index;
    d->dwFormatTag = kFormatTags[index];
    d->cbFormatSize = pcm ? kPcmFormatSize : kOggFormatSize;
    d->fdwSupport = ACMDRIVERDETAILS_SUPPORTF_CODEC;
    // Ogg formats come from the files; there are no standard ones to enumerate.
    d->cStandardFormats = pcm ? kPcmFormatCount : 0;
    CopyText(d->szFormatTag, pcm ? kPcmTagName : kOggTagName);
    return MMSYSERR_NOERROR;
}

// An index query writes the chosen format into the caller's buffer; a format query only checks
// what is already there. Both then get the tag, support flags and description from the buffer.
LRESULT FormatDetails(ACMFORMATDETAILSW* d, DWORD flags)
{
    if (!d || !d->pwfx)
        return MMSYSERR_INVALPARAM;
    switch (flags & ACM_FORMATDETAILSF_QUERYMASK) {
    case ACM_FORMATDETAILSF_INDEX:
        if (d->dwFormatTag != WAVE_FORMAT_PCM || d->dwFormatIndex >= kPcmFormatCount)
            return ACMERR_NOTPOSSIBLE;
        if (d->cbwfx < kPcmFormatSize)
            return MMSYSERR_INVALPARAM;
        // The quotient selects the rate and the remainder the channels. Index 11 gives rate entry
        // 5, 44100 Hz, and remainder 1, which is stereo.
        FillPcm(d->pwfx, d->cbwfx, kPcmRates[d->dwFormatIndex / kMaxChannels],
                (WORD)(d->dwFormatIndex % kMaxChannels + 1));
        break;
    case ACM_FORMATDETAILSF_FORMAT:
        // The size is tested first, so the checks after it read only fields the buffer holds.
        if (d->cbwfx < kPcmFormatSize || !(IsPcmFormat(d->pwfx) || IsOggFormat(d->pwfx)))
            return ACMERR_NOTPOSSIBLE;
        break;
    default:
        return MMSYSERR_NOTSUPPORTED;
    }
    d->dwFormatTag = d->pwfx->wFormatTag;
    d->fdwSupport = ACMDRIVERDETAILS_SUPPORTF_CODEC;
    DescribeFormat(d->szFormat, d->pwfx);
    return MMSYSERR_NOERROR;
}

// Ogg Vorbis suggests 16-bit PCM at its own rate and channels; nothing else is suggested.
LRESULT FormatSuggest(AcmDrvFormatSuggest* s)
{
    if (!s || !s->pwfxSrc || !s->pwfxDst)
        return MMSYSERR_INVALPARAM;
    // These flags name the destination fields the caller has already decided; any other flag is
    // refused.
    const DWORD fixed = s->fdwSuggest & ACM_FORMATSUGGESTF_TYPEMASK;
    if (s->fdwSuggest & ~ACM_FORMATSUGGESTF_TYPEMASK)
        return MMSYSERR_NOTSUPPORTED;
    const WAVEFORMATEX* src = s->pwfxSrc;
    WAVEFORMATEX* dst = s->pwfxDst;
    // The size test must precede IsOggFormat, which reads the fields of the source record.
    if (s->cbwfxSrc < sizeof(OggWaveFormat) || !IsOggFormat(src) || s->cbwfxDst < kPcmFormatSize)
        return ACMERR_NOTPOSSIBLE;
    // A fixed field has to match what the decoder would produce, since it neither resamples nor
    // mixes channels. For a stereo source, a destination fixed at one channel is refused. Fields
    // that are not fixed may hold anything, because FillPcm overwrites them.
    if (((fixed & ACM_FORMATSUGGESTF_WFORMATTAG) && dst->wFormatTag != WAVE_FORMAT_PCM) ||
        ((fixed & ACM_FORMATSUGGESTF_NCHANNELS) && dst->nChannels != src->nChannels) ||
        ((fixed & ACM_FORMATSUGGESTF_NSAMPLESPERSEC) && dst->nSamplesPerSec != src->nSamplesPerSec) ||
        ((fixed & ACM_FORMATSUGGESTF_WBITSPERSAMPLE) && dst->wBitsPerSample != 16))
        return ACMERR_NOTPOSSIBLE;
    FillPcm(dst, s->cbwfxDst, src->nSamplesPerSec, src->nChannels);
    return MMSYSERR_NOERROR;
}

// Null for a missing instance and also for one whose dwDriver is zero, as StreamClose leaves it.
CVorbisStream* StreamOf(const AcmDrvStreamInstance* si)
{
    return si ? (CVorbisStream*)si->dwDriver : nullptr;
}

LRESULT StreamOpen(AcmDrvStreamInstance* si)
{
    if (!si || !si->pwfxSrc || !si->pwfxDst)
        return MMSYSERR_INVALPARAM;
    const WAVEFORMATEX* src = si->pwfxSrc;
    const WAVEFORMATEX* dst = si->pwfxDst;
    // Filters are not supported, and rate and channels must be equal on both sides because the
    // conversion only decodes.
    if (si->pwfltr || !IsOggFormat(src) || !IsPcmFormat(dst) || dst->nChannels != src->nChannels ||
        dst->nSamplesPerSec != src->nSamplesPerSec)
        return ACMERR_NOTPOSSIBLE;
    // Conversion is finished when StreamConvert returns, so there is no asynchronous mode to
    // offer.
    if (si->fdwOpen & ACM_STREAMOPENF_ASYNC)
        return ACMERR_NOTPOSSIBLE;
    // A query asks only whether the formats are accepted. It must come after all the checks and
    // before the allocation, so that it creates no stream that would need closing.
    if (si->fdwOpen & ACM_STREAMOPENF_QUERY)
        return MMSYSERR_NOERROR;
    VorbisHints hints;
    // Without the extra record in the format, hints.extra stays all zero.
    memset(&hints, 0, sizeof(hints));
    hints.avgBytesPerSec = src->nAvgBytesPerSec;
    // cbSize counts the bytes after the basic format, so it shows whether the whole extra record
    // is there to be copied.
    if (src->cbSize >= sizeof(OggWaveExtra))
        memcpy(&hints.extra, (const BYTE*)src + sizeof(OggWaveFormat), sizeof(OggWaveExtra));
    CVorbisStream* stream = new (std::nothrow) CVorbisStream(src->nSamplesPerSec, src->nChannels, hints);
    if (!stream)
        return MMSYSERR_NOMEM;
    // The instance now owns the stream: the later stream messages fetch it from here, and
    // StreamClose deletes it.
    si->dwDriver = (DWORD_PTR)stream;
    return MMSYSERR_NOERROR;
}

LRESULT StreamClose(AcmDrvStreamInstance* si)
{
    // Deleting null does nothing, so closing an instance without a stream succeeds too. Clearing
    // dwDriver makes later size and convert messages return MMSYSERR_INVALHANDLE instead of using
    // a deleted object.
    delete StreamOf(si);
    if (si)
        si->dwDriver = 0;
    return MMSYSERR_NOERROR;
}

// One length is given and the other is filled in: source to output bytes, or output to source
// bytes. The stream does both calculations.
LRESULT StreamSize(AcmDrvStreamInstance* si, AcmDrvStreamSize* size)
{
    CVorbisStream* stream = StreamOf(si);
    if (!stream)
        return MMSYSERR_INVALHANDLE;
    if (!size)
        return MMSYSERR_INVALPARAM;
    switch (size->fdwSize & ACM_STREAMSIZEF_QUERYMASK) {
    case ACM_STREAMSIZEF_SOURCE:
        if (size->cbSrcLength == 0)
            return ACMERR_NOTPOSSIBLE;
        size->cbDstLength = stream->OutputBytesFor(size->cbSrcLength);
        return MMSYSERR_NOERROR;
    case ACM_STREAMSIZEF_DESTINATION:
        // Less than one block cannot hold a single sample frame.
        if (size->cbDstLength < stream->BlockAlign())
            return ACMERR_NOTPOSSIBLE;
        size->cbSrcLength = stream->SourceBytesFor(size->cbDstLength);
        return MMSYSERR_NOERROR;
    default:
        return MMSYSERR_INVALFLAG;
    }
}

LRESULT StreamConvert(AcmDrvStreamInstance* si, AcmDrvStreamHeader* sh)
{
    CVorbisStream* stream = StreamOf(si);
    if (!stream)
        return MMSYSERR_INVALHANDLE;
    // A null buffer is accepted only together with a zero length.
    if (!sh || (sh->cbSrcLength && !sh->pbSrc) || (sh->cbDstLength && !sh->pbDst))
        return MMSYSERR_INVALPARAM;
    // The start flag marks the first block of a new run, so the reset has to come before that
    // block is converted.
    if (sh->fdwConvert & ACM_STREAMCONVERTF_START)
        stream->Reset();
    uint32_t produced = 0;
    VorbisResult r = stream->Convert(sh->pbSrc, sh->cbSrcLength, sh->pbDst, sh->cbDstLength, &produced);
    // Input is used up completely or, on an error, reported as not used at all. The output count
    // is reported in both cases.
    sh->cbSrcLengthUsed = r == VORBIS_OK ? sh->cbSrcLength : 0;
    sh->cbDstLengthUsed = produced;
    switch (r) {
    case VORBIS_OK:
        return MMSYSERR_NOERROR;
    case VORBIS_ERR_NOMEM:
        return MMSYSERR_NOMEM;
    case VORBIS_ERR_DAMAGED:
        return MMSYSERR_ERROR;
    default:
        return ACMERR_NOTPOSSIBLE;
    }
}

LRESULT DriverOpen(AcmDrvOpenDesc* desc)
{
    if (!desc)
        return 1; // opened for configuration
    // Returning 0 refuses the open, while a nonzero value accepts it and becomes the driver id. A
    // constant 1 will do, because per-stream state is kept in dwDriver and not under the id.
    if (desc->fccType != ACMDRIVERDETAILS_FCCTYPE_AUDIOCODEC)
        return 0;
    desc->dwError = MMSYSERR_NOERROR;
    return 1;
}

// The ACM passes its records through p1 and p2 as plain integers, so each case casts them to the
// type that belongs to its message. The handlers test the pointers themselves.
LRESULT Dispatch(DWORD_PTR id, HDRVR driver, UINT msg, LPARAM p1, LPARAM p2)
{
    switch (msg) {
    case DRV_LOAD:
    case DRV_FREE:
    case DRV_ENABLE:
    case DRV_DISABLE:
    case DRV_CLOSE:
        return 1;
    case DRV_OPEN:
        return DriverOpen((AcmDrvOpenDesc*)p2);
    case DRV_QUERYCONFIGURE:
        return 0;
    case DRV_CONFIGURE:
        return DRVCNF_CANCEL;
    case DRV_INSTALL:
    case DRV_REMOVE:
        return DRVCNF_OK;
    case ACMDRV_MSG_DRIVER_DETAILS:
        return DriverDetails((ACMDRIVERDETAILSW*)p1);
    case ACMDRV_MSG_FORMATTAG_DETAILS:
        return FormatTagDetails((ACMFORMATTAGDETAILSW*)p1, (DWORD)p2);
    case ACMDRV_MSG_FORMAT_DETAILS:
        return FormatDetails((ACMFORMATDETAILSW*)p1, (DWORD)p2);
    case ACMDRV_MSG_FORMAT_SUGGEST:
        return FormatSuggest((AcmDrvFormatSuggest*)p1);
    case ACMDRV_MSG_STREAM_OPEN:
        return StreamOpen((AcmDrvStreamInstance*)p1);
    case ACMDRV_MSG_STREAM_CLOSE:
        return StreamClose((AcmDrvStreamInstance*)p1);
    case ACMDRV_MSG_STREAM_SIZE:
        return StreamSize((AcmDrvStreamInstance*)p1, (AcmDrvStreamSize*)p2);
    case ACMDRV_MSG_STREAM_CONVERT:
        return StreamConvert((AcmDrvStreamInstance*)p1, (AcmDrvStreamHeader*)p2);
    case ACMDRV_MSG_STREAM_RESET:
        return MMSYSERR_NOERROR; // conversions are synchronous: nothing is pending
    case ACMDRV_MSG_STREAM_PREPARE:
    case ACMDRV_MSG_STREAM_UNPREPARE:
        return MMSYSERR_NOTSUPPORTED; // no preparation needed; the ACM does the bookkeeping
    default:
        // The driver's own message range is answered here, and only lower system messages go on to
        // DefDriverProc.
        if (msg >= ACMDM_USER)
            return MMSYSERR_NOTSUPPORTED; // about box, filters, hardware, notifications
        return DefDriverProc(id, driver, msg, p1, p2);
    }
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK DriverProc(DWORD_PTR id, HDRVR driver, UINT msg,
                                                            LPARAM p1, LPARAM p2)
{
    // The caller is system code that cannot handle C++ exceptions, so each one ends here. Whatever
    // its type, it is reported as a lack of memory.
    try {
        return Dispatch(id, driver, msg, p1, p2);
    } catch (...) {
        return MMSYSERR_NOMEM; // nothing may leave the driver procedure
    }
}
