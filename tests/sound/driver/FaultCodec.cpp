/*
 * Registers Proc with the Audio Compression Manager as an in-process driver, so that streams
 * opened from kFaultTag run through Convert. Proc hands each ACM message to a small helper: tag
 * details and the PCM suggestion come first, then the open check, the size query and the
 * conversions. Streams keep no state of their own; one countdown and one fault count are shared by
 * all of them. fcFaultAfter sets both, so call it before the conversions that are to be counted.
 */
#include "tests/sound/driver/FaultCodec.h"

#include "tools/vorbisacm/AcmDriver.h"

#include <string.h>

namespace {

// The position here is the tag index the ACM enumerates by; TagDetails relies on PCM being 0 and
// kFaultTag 1.
const WORD kTags[] = {WAVE_FORMAT_PCM, kFaultTag};
const DWORD kTagCount = 2;

HACMDRIVERID g_id = nullptr;
volatile LONG g_left = -1;
volatile LONG g_faults = 0;
// Volatile, so the compiler must load the pointer at run time and cannot drop the write through a
// null it can foresee.
int* volatile g_nowhere = nullptr;

LRESULT Details(ACMDRIVERDETAILSW* out)
{
    ACMDRIVERDETAILSW d;
    memset(&d, 0, sizeof(d));
    // A caller built with a shorter structure gets just the bytes it has room for, and cbStruct
    // tells it how many.
    d.cbStruct = out->cbStruct < sizeof(d) ? out->cbStruct : sizeof(d);
    d.fccType = ACMDRIVERDETAILS_FCCTYPE_AUDIOCODEC;
    d.wMid = d.wPid = 0xFFFF;
    d.vdwACM = 0x03320000;
    d.vdwDriver = 0x01000000;
    d.fdwSupport = ACMDRIVERDETAILS_SUPPORTF_CODEC;
    d.cFormatTags = kTagCount;
    wcscpy(d.szShortName, L"Fault");
    wcscpy(d.szLongName, L"Faulting test codec");
    memcpy(out, &d, d.cbStruct);
    return MMSYSERR_NOERROR;
}

LRESULT TagDetails(ACMFORMATTAGDETAILSW* d, DWORD flags)
{
    DWORD index = 0;
    switch (flags & ACM_FORMATTAGDETAILSF_QUERYMASK) {
    case ACM_FORMATTAGDETAILSF_INDEX:
        index = d->dwFormatTagIndex;
        break;
    case ACM_FORMATTAGDETAILSF_FORMATTAG:
    case ACM_FORMATTAGDETAILSF_LARGESTSIZE:
        // Any other tag lands on index 0 and is refused by the next check unless it is PCM: 0x0055
        // gives 0 and differs from kTags[0].
        index = d->dwFormatTag == kFaultTag || d->dwFormatTag == WAVE_FORMAT_UNKNOWN ? 1 : 0;
        if (d->dwFormatTag != kTags[index] && d->dwFormatTag != WAVE_FORMAT_UNKNOWN)
            return ACMERR_NOTPOSSIBLE;
        break;
    default:
        return MMSYSERR_NOTSUPPORTED;
    }
    if (index >= kTagCount)
        return ACMERR_NOTPOSSIBLE;
    d->dwFormatTagIndex = index;
    d->dwFormatTag = kTags[index];
    d->cbFormatSize = sizeof(WAVEFORMATEX);
    d->fdwSupport = ACMDRIVERDETAILS_SUPPORTF_CODEC;
    d->cStandardFormats = 0;
    wcscpy(d->szFormatTag, index ? L"Fault" : L"PCM");
    return MMSYSERR_NOERROR;
}

void Pcm(const WAVEFORMATEX* from, WAVEFORMATEX* to)
{
    to->wFormatTag = WAVE_FORMAT_PCM;
    to->nChannels = from->nChannels;
    to->nSamplesPerSec = from->nSamplesPerSec;
    to->nBlockAlign = (WORD)(from->nChannels * 2);
    to->nAvgBytesPerSec = from->nSamplesPerSec * to->nBlockAlign;
    to->wBitsPerSample = 16;
    to->cbSize = 0;
}

LRESULT Suggest(AcmDrvFormatSuggest* s)
{
    if (s->pwfxSrc->wFormatTag != kFaultTag || s->cbwfxDst < sizeof(WAVEFORMATEX))
        return ACMERR_NOTPOSSIBLE;
    Pcm(s->pwfxSrc, s->pwfxDst);
    return MMSYSERR_NOERROR;
}

LRESULT Open(AcmDrvStreamInstance* si)
{
    const WAVEFORMATEX* from = si->pwfxSrc;
    const WAVEFORMATEX* to = si->pwfxDst;
    if (from->wFormatTag != kFaultTag || to->wFormatTag != WAVE_FORMAT_PCM || to->wBitsPerSample != 16 ||
        to->nChannels != from->nChannels || to->nSamplesPerSec != from->nSamplesPerSec)
        return ACMERR_NOTPOSSIBLE;
    return MMSYSERR_NOERROR;
}

LRESULT Size(AcmDrvStreamSize* size)
{
    // Input and output have equal length, so either one answers for the other.
    if ((size->fdwSize & ACM_STREAMSIZEF_QUERYMASK) == ACM_STREAMSIZEF_SOURCE)
        size->cbDstLength = size->cbSrcLength;
    else
        size->cbSrcLength = size->cbDstLength;
    return MMSYSERR_NOERROR;
}

LRESULT Convert(AcmDrvStreamHeader* sh)
{
    // Decrements before testing: with 2 left, two conversions see 1 and 0 and pass, and the third
    // sees -1 and faults.
    if (InterlockedDecrement(&g_left) < 0) {
        // Counted before the write, because the access violation leaves this function and nothing
        // after it would run.
        InterlockedIncrement(&g_faults);
        *g_nowhere = 1;
    }
    DWORD n = sh->cbSrcLength < sh->cbDstLength ? sh->cbSrcLength : sh->cbDstLength;
    memcpy(sh->pbDst, sh->pbSrc, n);
    sh->cbSrcLengthUsed = sh->cbSrcLength;
    sh->cbDstLengthUsed = n;
    return MMSYSERR_NOERROR;
}

LRESULT CALLBACK Proc(DWORD_PTR id, HDRVR driver, UINT msg, LPARAM p1, LPARAM p2)
{
    switch (msg) {
    case DRV_LOAD:
    case DRV_FREE:
    case DRV_ENABLE:
    case DRV_DISABLE:
    case DRV_OPEN:
    case DRV_CLOSE:
        return 1;
    case ACMDRV_MSG_DRIVER_DETAILS:
        return Details((ACMDRIVERDETAILSW*)p1);
    case ACMDRV_MSG_FORMATTAG_DETAILS:
        return TagDetails((ACMFORMATTAGDETAILSW*)p1, (DWORD)p2);
    case ACMDRV_MSG_FORMAT_SUGGEST:
        return Suggest((AcmDrvFormatSuggest*)p1);
    case ACMDRV_MSG_STREAM_OPEN:
        return Open((AcmDrvStreamInstance*)p1);
    case ACMDRV_MSG_STREAM_CLOSE:
    case ACMDRV_MSG_STREAM_RESET:
        return MMSYSERR_NOERROR;
    case ACMDRV_MSG_STREAM_SIZE:
        return Size((AcmDrvStreamSize*)p2);
    case ACMDRV_MSG_STREAM_CONVERT:
        return Convert((AcmDrvStreamHeader*)p2);
    default:
        // Driver-defined messages are refused here; the remaining system messages get the default
        // handling.
        if (msg >= ACMDM_USER)
            return MMSYSERR_NOTSUPPORTED;
        return DefDriverProc(id, driver, msg, p1, p2);
    }
}

} // namespace

bool fcInstall()
{
    if (g_id)
        return true;
    return acmDriverAddA(&g_id, GetModuleHandleA(nullptr), (LPARAM)&Proc, 0,
                         ACM_DRIVERADDF_FUNCTION | ACM_DRIVERADDF_GLOBAL) == MMSYSERR_NOERROR;
}

void fcRemove()
{
    // The id is kept when removal fails, so a later call can try again and fcInstall does not add
    // a second driver.
    if (g_id && acmDriverRemove(g_id, 0) == MMSYSERR_NOERROR)
        g_id = nullptr;
}

void fcFaultAfter(int conversions)
{
    g_faults = 0;
    g_left = conversions < 0 ? 0x7FFFFFFF : conversions;
}

int fcFaults()
{
    return g_faults;
}
