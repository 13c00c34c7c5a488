// The driver side of the Audio Compression Manager, as far as this codec needs it: the messages
// the ACM sends to a codec's driver procedure and the records they carry. The application side
// (handles, details records, flags) comes from <msacm.h>; mingw-w64 has no driver-side header.
#pragma once

#include <windows.h>
#include <mmreg.h>
#include <msacm.h>
#include <stddef.h>

// Driver messages, counted from the ACM's reserved range.
enum : UINT {
    ACMDRV_MSG_DRIVER_NOTIFY = ACMDM_BASE + 1,
    ACMDRV_MSG_DRIVER_DETAILS = ACMDM_BASE + 10,
    ACMDRV_MSG_DRIVER_ABOUT = ACMDM_BASE + 11,
    ACMDRV_MSG_HARDWARE_WAVE_CAPS_INPUT = ACMDM_BASE + 20,
    ACMDRV_MSG_HARDWARE_WAVE_CAPS_OUTPUT = ACMDM_BASE + 21,
    ACMDRV_MSG_FORMATTAG_DETAILS = ACMDM_BASE + 25,
    ACMDRV_MSG_FORMAT_DETAILS = ACMDM_BASE + 26,
    ACMDRV_MSG_FORMAT_SUGGEST = ACMDM_BASE + 27,
    ACMDRV_MSG_FILTERTAG_DETAILS = ACMDM_BASE + 50,
    ACMDRV_MSG_FILTER_DETAILS = ACMDM_BASE + 51,
    ACMDRV_MSG_STREAM_OPEN = ACMDM_BASE + 76,
    ACMDRV_MSG_STREAM_CLOSE = ACMDM_BASE + 77,
    ACMDRV_MSG_STREAM_SIZE = ACMDM_BASE + 78,
    ACMDRV_MSG_STREAM_CONVERT = ACMDM_BASE + 79,
    ACMDRV_MSG_STREAM_RESET = ACMDM_BASE + 80,
    ACMDRV_MSG_STREAM_PREPARE = ACMDM_BASE + 81,
    ACMDRV_MSG_STREAM_UNPREPARE = ACMDM_BASE + 82,
    ACMDRV_MSG_STREAM_UPDATE = ACMDM_BASE + 83,
};

// DRV_OPEN's second parameter when the ACM opens the driver (null for a configuration open).
struct AcmDrvOpenDesc {
    DWORD cbStruct;
    FOURCC fccType;        // 'audc' for an audio codec
    FOURCC fccComp;
    DWORD dwVersion;       // the ACM's version
    DWORD dwFlags;
    DWORD dwError;         // the driver's reason when it refuses the open
    LPCWSTR pszSectionName;
    LPCWSTR pszAliasName;
    DWORD dnDevNode;
};

// One open stream, as the ACM hands it to every stream message.
struct AcmDrvStreamInstance {
    DWORD cbStruct;
    LPWAVEFORMATEX pwfxSrc;
    LPWAVEFORMATEX pwfxDst;
    LPWAVEFILTER pwfltr;
    DWORD_PTR dwCallback;
    DWORD_PTR dwInstance;
    DWORD fdwOpen;
    DWORD fdwDriver;
    DWORD_PTR dwDriver;    // the driver's own per-stream value
    HACMSTREAM has;
};

// The application's stream header as the driver sees it (same size as ACMSTREAMHEADER).
struct AcmDrvStreamHeader {
    DWORD cbStruct;
    DWORD fdwStatus;
    DWORD_PTR dwUser;
    LPBYTE pbSrc;
    DWORD cbSrcLength;
    DWORD cbSrcLengthUsed;
    DWORD_PTR dwSrcUser;
    LPBYTE pbDst;
    DWORD cbDstLength;
    DWORD cbDstLengthUsed;
    DWORD_PTR dwDstUser;
    DWORD fdwConvert;      // ACM_STREAMCONVERTF_* of this conversion
    AcmDrvStreamHeader* padshNext;
    DWORD fdwDriver;
    DWORD_PTR dwDriver;
    DWORD fdwPrepared;
    DWORD_PTR dwPrepared;
    LPBYTE pbPreparedSrc;
    DWORD cbPreparedSrcLength;
    LPBYTE pbPreparedDst;
    DWORD cbPreparedDstLength;
};

// Size query: one length given, the other to be filled.
struct AcmDrvStreamSize {
    DWORD cbStruct;
    DWORD fdwSize;         // ACM_STREAMSIZEF_SOURCE or ACM_STREAMSIZEF_DESTINATION
    DWORD cbSrcLength;
    DWORD cbDstLength;
};

struct AcmDrvFormatSuggest {
    DWORD cbStruct;
    DWORD fdwSuggest;      // ACM_FORMATSUGGESTF_*: which destination fields are fixed
    LPWAVEFORMATEX pwfxSrc;
    DWORD cbwfxSrc;
    LPWAVEFORMATEX pwfxDst;
    DWORD cbwfxDst;
};

static_assert(sizeof(AcmDrvOpenDesc) == 36, "open record");
static_assert(sizeof(AcmDrvStreamInstance) == 40, "stream instance");
static_assert(offsetof(AcmDrvStreamInstance, dwDriver) == 32, "stream instance");
static_assert(sizeof(AcmDrvStreamHeader) == sizeof(ACMSTREAMHEADER), "stream header");
static_assert(offsetof(AcmDrvStreamHeader, fdwConvert) == 44, "stream header");
static_assert(sizeof(AcmDrvStreamSize) == 16, "size query");
static_assert(sizeof(AcmDrvFormatSuggest) == 24, "suggestion");
