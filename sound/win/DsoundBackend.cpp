/*
 * Plays sound through DirectSound: streams run through looping ring buffers, static sounds are
 * decoded whole into buffers of their own. dsoundSetStaticCount has to run before dsoundInit,
 * which loads the DLL, creates the device and sets up both groups. A stream is filled by
 * dsstrReadWave and started by dsstrPlay; from then on the PlayMain thread refills it through
 * PassStream and stops it when its data has played out. Both groups share g_factor, which lowers
 * the streams while static channel 0, the voice, is playing. Where two locks are needed, the
 * stream's own lock is taken before the global one.
 */
#include "sound/win/DsoundBackend.h"

#include "core/win/FaultGuard.h"
#include "core/VolumeTable.h"
#include "sound/win/AcmSource.h"
#include "sound/SoundMixer.h"

#include <dsound.h>
#include <process.h>

#include <new>
#include <string.h>

// A reference, not a copy: it binds only to an array of exactly SND_VOLUME_STEPS entries, so an
// index has to be checked or clamped to that range before it is used here.
const int32_t (&sndDbTable)[SND_VOLUME_STEPS] = movieVolumeTable;
static_assert(MOVIE_VOLUME_MAX + 1 == SND_VOLUME_STEPS, "one table for the movie and the driver");

namespace {

// Has to stay well above kPlaySettleMs, because dsstrPlay sleeps that long with the global lock
// held and the other callers wait for it meanwhile.
const DWORD kLockWaitMs = 5000;
const DWORD kStopWaitMs = 5000;
// Time between two passes of the stream thread. The cursor must move less than a whole ring in
// this time, or PlayOutRest miscounts the blocks it has passed.
const DWORD kThreadPeriodMs = 200;
const DWORD kPlaySettleMs = 200;
const DWORD kEffectPollMs = 100;
const DWORD kBufferDescBytes = 36;   // the DirectX 5 description, without the 3D algorithm
// Devices that report 0 or 1 hardware mixing buffers get their buffers in software; from 2 on the
// placement is left to DirectSound.
const int kSoftwareBelow = 2;

// Block size is 2 channels * 16 bits / 8 = 4 bytes, and the byte rate is 44100 * 4 = 176400. These
// fields depend on each other, so a change to one has to be carried through to the rest.
const WAVEFORMATEX kOutputFormat = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};

const char kNoModule[] =
    "● DirectSoundのモジュールがロードできません。\n   DirectXがインストールされていない可能性があります。\n";
const char kNoCreateProc[] =
    "● DirectSpundCreate関数が見つかりません。\n   DirectX5と互換のあるシステムで動作させてください。\n";
const char kNoDevice[] =
    "● DirectSoundのオブジェクトが作成できません。\n   DirectX5と互換のあるシステムで動作させてください。\n";
const char kUnusable[] = "DirectSound は使用できません。\n";
const char kNoPrimary[] =
    "● DirectSoundプライマリバッファが作成できません。\n"
    "   DirectX5と互換のあるシステム、又はDirectXをサポートしているシステムで動作させてください。\n";
const char kPrimarySoftware[] = "プライマリバッファはソフトウェアエミュレーションで作動します。\n";
const char kSecondarySoftware[] = "セカンダリバッファはソフトウェアエミュレーションで作動します。\n";
const char kNoSecondary[] =
    "● DirectSoundバッファが作成できません。\n"
    "   DirectX5と互換のあるシステム、又はDirectXをサポートしているシステムで動作させてください。\n";
const char kNoNotify[] =
    "● DirectSound NOTIFYインターフェイスが取得できません。\n"
    "   DirectX5と互換のあるシステム、又はDirectXをサポートしているシステムで動作させてください。\n";
const char kNoEvent[] = "● イベントオブジェクトが作成できません。\n   リソースが不足しているかもしれません。\n";
const char kNotifyFailed[] = "● SetNotificationPositionが失敗しました。\n";
const char kSetVolumeFailed[] = "● SetVolumeが失敗しました。\n";
const char kException[] = "例外発生._PlayMain\n";

const char kSyncStream[] = "_PlayMainSyncEnter:SYNC=TIMEOUT.\n";
const char kSyncSetVolume[] = "dsstrSetVolume:SYNC=TIMEOUT\n";
const char kSyncPlay[] = "dsstrPlay:SYNC=TIMEOUT\n";
const char kSyncStop[] = "dsstrStop:SYNC=TIMEOUT\n";
const char kSyncReadWave[] = "dsstrReadWave:SYNC=TIMEOUT\n";
const char kSyncRead[] = "_ReadWaveData:SYNC=TIMEOUT\n";
const char kSyncClear[] = "_ClearWaveData:SYNC=TIMEOUT\n";
const char kSyncThread[] = "_PlayMain:SYNC=TIMEOUT\n";
const char kSyncStopWait[] = "dsstrStopWait:SYNC=TIMEOUT\n";
const char kSyncTerm[] = "dsstrTerm:SYNC=TIMEOUT\nKill Thread";

// Stream states.
enum { kEmpty = 0, kLoaded = 1, kLoadedAll = 2, kStopped = 3, kPlaying = 4, kPlayingRest = 5 };

typedef HRESULT(WINAPI* DirectSoundCreateProc)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);

// The two pieces a buffer lock can return. The second is used when the locked range runs past the
// end of the buffer and goes on at its start; otherwise p2 is null and n2 is 0.
struct Region {
    void* p1;
    DWORD n1;
    void* p2;
    DWORD n2;
};

// One ring buffer with its source. The thread and the calling functions both change it, so its
// source and fill counters are touched under its lock.
struct Stream {
    IDirectSoundBuffer* buffer;
    // Manual-reset event, set when the stream has stopped and again on each pass that finds it
    // idle; dsstrPlay clears it.
    HANDLE done;
    // Loading gives kLoaded, or kLoadedAll when the data fitted in the first fill. dsstrPlay turns
    // these into kPlaying and kPlayingRest, RefillAhead moves kPlaying to kPlayingRest at the end
    // of the data, and kStopped follows.
    volatile LONG state;
    // Loop points are compared with position, so they count output bytes too. Both are -1 for a
    // stream without a loop.
    int32_t loopStart;
    int32_t loopEnd;
    // Output bytes written to the ring so far, silence included. It goes back to loopStart at each
    // loop, so it is no measure of the time played.
    int32_t position;
    WavSource source;
    // Next ring block to be written, kept in the range 0 to SND_RING_BLOCKS - 1 between passes.
    int fillBlock;
    // First block after the one that holds the last data; the stream is stopped once the cursor
    // gets there.
    int endBlock;
    int endRemaining;        // blocks the cursor still has to enter before the end block plays
    int lastCursorBlock;
    // Held during a whole pass or a whole load, so the source cannot be closed while a block is
    // being read from it.
    HANDLE lock;
    volatile LONG volume;    // hundredths of a decibel
};

struct StaticChannel {
    IDirectSoundBuffer* buffer;
    IDirectSoundNotify* notify;
    DSBPOSITIONNOTIFY stop;  // the event lives as long as the channel array
};

// A static sound is decoded whole at load time through one of these (main thread only).
union StaticSource {
    // The members share memory, so a source has to be closed before the other kind is initialised.
    WavSource wav;
    MpaSource mpa;
};

HMODULE g_module = nullptr;
IDirectSound* g_device = nullptr;
IDirectSoundBuffer* g_primary = nullptr;
// Static buffers the hardware can mix, as told by the device; stays 0 when its capabilities cannot
// be read.
int g_hardwareStatics = 0;
// Number of channels dsbufInit is to make, channel 0 included.
int g_staticCount = 0;

Stream* g_streams = nullptr;
int g_streamCount = 0;
// Guards the calls on the stream buffers across streams. No stream lock may be requested while
// this one is held, since PassStream and dsstrStop take the two in the opposite order.
HANDLE g_globalLock = nullptr;
HANDLE g_threadStop = nullptr;
HANDLE g_thread = nullptr;
volatile LONG g_limitter = 0;
// Limiter factor shared by the streams. SentVolume applies it on the way to the buffer, so the
// volume stored in each stream stays as it was set.
volatile LONG g_factor = SND_LIMITER_FULL;
// Set by the first fault while reading, so that a source which faults on every block writes one
// report and not a flood of them.
volatile LONG g_readFaultSeen = 0;
volatile LONG g_clearFaultSeen = 0;
volatile LONG g_longestPassGap = 0;   // ms between two wakes of the stream thread, for the tests

StaticChannel* g_statics = nullptr;
int g_staticsMade = 0;
IDirectSound* g_staticDevice = nullptr;
StaticSource g_loadSource;

// ---- locks -------------------------------------------------------------------------------------

bool Enter(HANDLE lock, DWORD ms)
{
    // WAIT_ABANDONED means the former owner's thread ended without releasing the mutex. The wait
    // has still made this thread the owner, so it counts as held and has to be released.
    DWORD r = WaitForSingleObject(lock, ms);
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

// Waits the usual time; on a time-out writes the line and reports that the lock is not held.
bool EnterOrReport(HANDLE lock, const char* line)
{
    if (Enter(lock, kLockWaitMs))
        return true;
    sndReport("%s", line);
    return false;
}

// Takes the result of the matching Enter, so callers can leave unconditionally: a lock that was
// not obtained is not released.
void Leave(HANDLE lock, bool held)
{
    if (held)
        ReleaseMutex(lock);
}

// ---- reports -----------------------------------------------------------------------------------

void ReportSetVolume(HRESULT hr)
{
    sndReport("%s", kSetVolumeFailed);
    switch (hr) {
    case DSERR_CONTROLUNAVAIL: sndReport("   result:DSERR_CONTROLUNAVAIL\n"); break;
    case DSERR_GENERIC: sndReport("   result:DSERR_GENERIC\n"); break;
    case DSERR_INVALIDPARAM: sndReport("   result:DSERR_INVALIDPARAM\n"); break;
    case DSERR_PRIOLEVELNEEDED: sndReport("   result:DSERR_PRIOLEVELNEEDED\n"); break;
    default: sndReport("   result:%08x\n", (unsigned)hr); break;
    }
}

// Names the codes listed here and prints others as a bare number.
void ReportPrimaryError(HRESULT hr)
{
    const char* name = nullptr;
    switch (hr) {
    case DSERR_ALLOCATED: name = "DSERR_ALLOCATED"; break;
    case DSERR_BADFORMAT: name = "DSERR_BADFORMAT"; break;
    case DSERR_INVALIDPARAM: name = "DSERR_INVALIDPARAM"; break;
    case DSERR_NOAGGREGATION: name = "DSERR_NOAGGREGATION"; break;
    case DSERR_OUTOFMEMORY: name = "DSERR_OUTOFMEMORY"; break;
    case DSERR_UNINITIALIZED: name = "DSERR_UNINITIALIZED"; break;
    case DSERR_UNSUPPORTED: name = "DSERR_UNSUPPORTED"; break;
    }
    if (name)
        sndReport("  %08x:%s\n", (unsigned)hr, name);
    else
        sndReport("  %08x\n", (unsigned)hr);
}

// The width comes from the name: 3 blanks and 10 double-width characters take 3 + 20 = 23 columns.
// A longer name needs a wider indent to stay aligned.
const char kIndent[] = "                       ";   // 23 blanks under the buffer's name

// The first line continues behind the name, which carries no line break; the other three start
// with the indent.
void ReportBufferCaps(const char* name, DWORD caps, DWORD bit16, DWORD bit8, DWORD mono, DWORD stereo)
{
    sndReport("%s", name);
    sndReport("%s", (caps & bit16) ? "16ビットサンプリングをサポート。\n" : "16ビットサンプリングはサポートされていない。\n");
    sndReport("%s%s", kIndent, (caps & bit8) ? "8ビットサンプリングをサポート。\n" : "8ビットサンプリングはサポートされていない。\n");
    sndReport("%s%s", kIndent, (caps & mono) ? "モノラルをサポート。\n" : "モノラルはサポートされていない。\n");
    sndReport("%s%s", kIndent, (caps & stereo) ? "ステレオをサポート。\n" : "ステレオはサポートされていない。\n");
}

// More than a report: it also stores the count of hardware static buffers that dsoundInit hands to
// its caller.
void ReportCapabilities(IDirectSound* device)
{
    sndReport("● DirectSoundの能力を診断します。\n");
    DSCAPS c = {};
    // DirectSound checks dwSize to know which layout it is given, so it has to be set before
    // GetCaps.
    c.dwSize = sizeof(c);
    if (FAILED(device->GetCaps(&c))) {
        sndReport("   と、思ったがデバイス能力の取得に失敗したようだ。\n");
        return;
    }
    g_hardwareStatics = (int)c.dwMaxHwMixingStaticBuffers;
    sndReport("   ---サポートしている機能---\n");
    sndReport("   Microsoftによる試験、保証：");
    sndReport((c.dwFlags & DSCAPS_CERTIFIED) ? "されています。\n" : "されていません。\n");
    sndReport("   DirectSound対応のドライバ：");
    sndReport((c.dwFlags & DSCAPS_EMULDRIVER) ? "エミュレート\n" : "あります。\n");
    if (c.dwMaxHwMixingAllBuffers == 0)
        sndReport("   ---ハードウェアでミキシングできるバッファはありません。\n");
    else
        sndReport("   ---ハードウェアでミキシングできるバッファ数        %d（空き %d）\n",
                  (int)c.dwMaxHwMixingAllBuffers, (int)c.dwFreeHwMixingAllBuffers);
    if (c.dwMaxHwMixingStaticBuffers == 0)
        sndReport("   ---スタティックバッファはソフトウェアエミュレーションで使用できます。\n");
    else
        sndReport("   ---スタティックバッファの最大数                    %d（空き %d）\n",
                  (int)c.dwMaxHwMixingStaticBuffers, (int)c.dwFreeHwMixingStaticBuffers);
    if (c.dwMaxHwMixingStreamingBuffers == 0)
        sndReport("   ---ストリームサウンドバッファはソフトウェアエミュレーションで使用できます。\n");
    else
        sndReport("   ---ストリームサウンドバッファの最大数              %d（空き %d）\n",
                  (int)c.dwMaxHwMixingStreamingBuffers, (int)c.dwFreeHwMixingStreamingBuffers);
    ReportBufferCaps("   プライマリバッファ：", c.dwFlags, DSCAPS_PRIMARY16BIT, DSCAPS_PRIMARY8BIT, DSCAPS_PRIMARYMONO,
                     DSCAPS_PRIMARYSTEREO);
    ReportBufferCaps("   セカンダリバッファ：", c.dwFlags, DSCAPS_SECONDARY16BIT, DSCAPS_SECONDARY8BIT,
                     DSCAPS_SECONDARYMONO, DSCAPS_SECONDARYSTEREO);
    if (c.dwFlags & DSCAPS_CONTINUOUSRATE)
        sndReport("   ---周波数帯  %dHz～%dHz\n", (int)c.dwMinSecondarySampleRate, (int)c.dwMaxSecondarySampleRate);
    else
        sndReport("   ---周波数帯  %dHz、%dHz\n", (int)c.dwMinSecondarySampleRate, (int)c.dwMaxSecondarySampleRate);
    if (c.dwTotalHwMemBytes == 0) {
        sndReport("   ---サウンドカード上の搭載メモリはありません。システムメモリを使用します。\n");
    } else {
        // Shifting by 10 turns bytes into Kbytes: 8388608 >> 10 gives 8192.
        sndReport("   ---サウンドカード上の搭載メモリ                    %d Kbytes.（空き %d Kbytes.）\n",
                  (int)(c.dwTotalHwMemBytes >> 10), (int)(c.dwFreeHwMemBytes >> 10));
        sndReport("   ---サウンドカード上メモリへの転送速度              %d Kb/s\n", (int)c.dwUnlockTransferRateHwBuffers);
    }
    sndReport("   ---ミキシングに必要なCPU処理のオーバーヘッド       %d\n", (int)c.dwPlayCpuOverheadSwBuffers);
}

// ---- utilities ---------------------------------------------------------------------------------

bool dsutilLock(IDirectSoundBuffer* buffer, DWORD offset, DWORD bytes, Region* r)
{
    *r = Region();
    // The flags are 0, so the lock starts at the given offset and not at the write cursor. The
    // region was zeroed first, so after a failure its pointers are null and its sizes 0.
    return SUCCEEDED(buffer->Lock(offset, bytes, &r->p1, &r->n1, &r->p2, &r->n2, 0));
}

void dsutilUnlock(IDirectSoundBuffer* buffer, const Region* r)
{
    buffer->Unlock(r->p1, r->n1, r->p2, r->n2);
}

// Works only for a buffer created with DSBCAPS_CTRLPOSITIONNOTIFY, as dsbufCreate does. The caller
// owns the returned reference and has to release it.
IDirectSoundNotify* dsutilGetNotify(IDirectSoundBuffer* buffer)
{
    IDirectSoundNotify* notify = nullptr;
    if (FAILED(buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify))) || !notify) {
        sndReport("%s", kNoNotify);
        return nullptr;
    }
    return notify;
}

// Takes the pointer by reference to clear it, so a second call does nothing and the cleanup paths
// can run over half-built objects.
template <class T> void ReleaseAndNull(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

void CloseAndNull(HANDLE& h)
{
    if (h) {
        CloseHandle(h);
        h = nullptr;
    }
}

// A secondary buffer in the output format; placed in software when the device has fewer than two
// hardware static buffers.
IDirectSoundBuffer* CreateSecondary(IDirectSound* device, DWORD flags, DWORD bytes)
{
    // DirectSound wants a non-const format pointer, hence the local copy of the constant.
    WAVEFORMATEX format = kOutputFormat;
    DSBUFFERDESC desc = {};
    desc.dwSize = kBufferDescBytes;
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &format;
    DSCAPS caps = {};
    caps.dwSize = sizeof(caps);
    // If GetCaps fails, the software flag is left out and DirectSound chooses the placement.
    if (SUCCEEDED(device->GetCaps(&caps)) && caps.dwMaxHwMixingStaticBuffers < (DWORD)kSoftwareBelow) {
        desc.dwFlags |= DSBCAPS_LOCSOFTWARE;
        sndReport("%s", kSecondarySoftware);
    }
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(device->CreateSoundBuffer(&desc, &buffer, nullptr)) || !buffer) {
        sndReport("%s", kNoSecondary);
        return nullptr;
    }
    return buffer;
}

void CloseSource(SoundSource* src)
{
    // A record that was never initialised has no operations yet.
    if (src->state != SNDSRC_CLOSED && src->ops.Close)
        src->ops.Close(src);
}

// ---- device ------------------------------------------------------------------------------------

IDirectSound* dsoundCreate(HMODULE module)
{
    // Looked up at run time, so the program still starts on a system without DSOUND.DLL. The cast
    // through void* avoids a direct conversion between unlike function pointer types.
    DirectSoundCreateProc create = reinterpret_cast<DirectSoundCreateProc>(
        reinterpret_cast<void*>(GetProcAddress(module, "DirectSoundCreate")));
    if (!create) {
        sndReport("%s", kNoCreateProc);
        return nullptr;
    }
    IDirectSound* device = nullptr;
    if (FAILED(create(nullptr, &device, nullptr)) || !device) {
        sndReport("%s", kNoDevice);
        return nullptr;
    }
    // Reset first, because ReportCapabilities returns early without writing the count when GetCaps
    // fails.
    g_hardwareStatics = 0;
    ReportCapabilities(device);
    return device;
}

IDirectSoundBuffer* dsoundCreatePrimary(IDirectSound* device)
{
    // A primary buffer must be described without a size and without a format;
    // dsoundSetPrimaryFormat sets the format afterwards.
    DSBUFFERDESC desc = {};
    desc.dwSize = kBufferDescBytes;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    DSCAPS caps = {};
    caps.dwSize = sizeof(caps);
    if (SUCCEEDED(device->GetCaps(&caps)) && caps.dwMaxHwMixingAllBuffers < (DWORD)kSoftwareBelow) {
        desc.dwFlags |= DSBCAPS_LOCSOFTWARE;
        sndReport("%s", kPrimarySoftware);
    }
    IDirectSoundBuffer* primary = nullptr;
    HRESULT hr = device->CreateSoundBuffer(&desc, &primary, nullptr);
    if (FAILED(hr) || !primary) {
        sndReport("%s", kNoPrimary);
        ReportPrimaryError(hr);
        return nullptr;
    }
    return primary;
}

// Needs the cooperative level set in dsoundInit: at the normal level DirectSound refuses a new
// primary format. The result is not looked at, so a refusal does not stop the start.
void dsoundSetPrimaryFormat(IDirectSoundBuffer* primary)
{
    WAVEFORMATEX format = kOutputFormat;
    primary->SetFormat(&format);
}

// ---- streams -----------------------------------------------------------------------------------

bool ValidStream(int stream)
{
    // The test of g_streams comes first, so the stream functions refuse calls before dsoundInit,
    // after dsoundTerm and when dsstrInit failed.
    return g_streams && stream >= 0 && stream < g_streamCount;
}

// Only the value 1 switches the limiter on here; with anything else the volume goes out as it was
// set.
int32_t SentVolume(int32_t volume)
{
    return g_limitter == 1 ? mixApplyLimitter(volume, g_factor) : volume;
}

bool VoicePlaying()
{
    return dsbufIsPlaying(0) == 1;
}

// Reads the source into the block from offset to its end; Read's silence and FillSilence cover
// what the data does not. Returns 0 when the global lock or the buffer could not be had.
int ReadWaveData(Stream* s, int block, DWORD offset, int* ended)
{
    if (ended)
        *ended = 0;
    if (!EnterOrReport(g_globalLock, kSyncRead))
        return 0;
    Region r;
    int ok = 0;
    // The lock runs from offset to the block's end, so it stays inside the block and leaves what
    // was read before offset alone. CheckLoop relies on this to write the loop start behind the
    // loop end.
    if (dsutilLock(s->buffer, block * SND_BLOCK_BYTES + offset, SND_BLOCK_BYTES - offset, &r)) {
        void* parts[2] = {r.p1, r.p2};
        DWORD sizes[2] = {r.n1, r.n2};
        // A fault in a source or its codec keeps what the block got so far; the game goes on.
        bool clean = fgGuard([&] {
            for (int i = 0; i < 2; ++i) {
                if (!parts[i] || !sizes[i])
                    continue;
                uint32_t consumed = 0, produced = 0;
                int rc = s->source.base.ops.Read(&s->source.base, parts[i], sizes[i], &consumed, &produced);
                // A source may report its end and still have produced bytes in the same call, so
                // ended is noted without skipping the data. CheckLoop passes null because the
                // second read of a looping block does not decide the end.
                if (rc != SNDSRC_OK && ended)
                    *ended = 1;
                // Without this cap a count that is too large would wrap the unsigned subtraction
                // below. For a part of 1000 bytes with 700 produced, silence covers 300 bytes from
                // offset 700.
                if (produced > sizes[i])
                    produced = sizes[i];
                if (produced < sizes[i])
                    s->source.base.ops.FillSilence(&s->source.base, (uint8_t*)parts[i] + produced,
                                                   sizes[i] - produced, kOutputFormat.wBitsPerSample);
                // Counts the whole part, not just the produced bytes, so position keeps matching
                // the place in the ring.
                s->position += (int32_t)sizes[i];
            }
        });
        // The exchange returns the old value, so the line is written for the first fault alone,
        // whichever stream had it.
        if (!clean && InterlockedExchange(&g_readFaultSeen, 1) == 0)
            sndReport("%s", kException);
        dsutilUnlock(s->buffer, &r);
        ok = 1;
    }
    Leave(g_globalLock, true);
    return ok;
}

void ClearWaveData(Stream* s, int block, DWORD offset)
{
    if (!EnterOrReport(g_globalLock, kSyncClear))
        return;
    Region r;
    if (dsutilLock(s->buffer, block * SND_BLOCK_BYTES + offset, SND_BLOCK_BYTES - offset, &r)) {
        bool clean = fgGuard([&] {
            // Zero bytes are silence because the output is signed 16-bit PCM.
            if (r.p1)
                memset(r.p1, 0, r.n1);
            if (r.p2)
                memset(r.p2, 0, r.n2);
        });
        if (!clean && InterlockedExchange(&g_clearFaultSeen, 1) == 0)
            sndReport("%s", kException);
        dsutilUnlock(s->buffer, &r);
    }
    s->position += (int32_t)(SND_BLOCK_BYTES - offset);
    Leave(g_globalLock, true);
}

// After a block was read from output position blockStart: past the loop end the source goes back
// to the loop start, which follows the loop end in the same block (or begins the next one).
void CheckLoop(Stream* s, int block, int32_t blockStart, int* ended)
{
    if (s->loopEnd == -1)
        return;
    // The block was read straight through, so it may hold data from behind the loop end; the
    // second read overwrites that part. For a block that starts at 9000 with the loop end at
    // 10000, the loop start belongs at offset 1000.
    if (s->position >= s->loopEnd) {
        uint32_t offset = mixLoopOffset(blockStart, 0, s->loopEnd);
        // The restart decodes again through the source and its codec: guarded like a refill.
        if (!fgGuard([&] { s->source.base.ops.RestartLoop(&s->source.base); }) &&
            InterlockedExchange(&g_readFaultSeen, 1) == 0)
            sndReport("%s", kException);
        s->position = s->loopStart;
        // An offset equal to the block size means the loop ends exactly with the block. Nothing is
        // overwritten then, and the next refill carries on from the loop start.
        if (offset < (uint32_t)SND_BLOCK_BYTES)
            ReadWaveData(s, block, offset, nullptr);
    }
    // A stream with a loop does not end through its data, even when the source reported its end in
    // this block.
    if (ended)
        *ended = 0;
}

int ReadXhdr(SoundSource* src)
{
    return mixReadXhdrLimit(src, 0);
}

// Opens the source and finds its loop points, returning 0 with the source closed when it cannot be
// opened. A size of 0 selects file input in place of memory.
int OpenStreamSource(Stream* s, const void* data, uint32_t size)
{
    s->loopStart = s->loopEnd = -1;
    if (!acmsrcInitWav(&s->source))
        return 0;
    SoundSource* src = &s->source.base;
    // Has to come before Open, which reads through this input.
    if (size == 0)
        sndioInitFile(src->input);
    if (src->ops.Open(src, data, size) != SNDSRC_OK) {
        src->ops.Close(src);
        return 0;
    }
    mixReadCueLoop(src, &s->loopStart, &s->loopEnd);
    ReadXhdr(src);
    return 1;
}

// Entering state 5: how many block changes of the cursor remain until it enters the end block.
void NoteEnd(Stream* s, int endBlock, int cursorBlock)
{
    s->endBlock = endBlock;
    // Adding the ring size keeps the remainder positive. In a ring of 4 blocks with the cursor in
    // 3 and the end block 1, (1 - 3 + 4) % 4 = 2 changes remain.
    int d = (endBlock - cursorBlock + SND_RING_BLOCKS) % SND_RING_BLOCKS;
    // A difference of 0 means the cursor is in the end block now, on older sound, and has to go
    // round the whole ring before the data is played out.
    s->endRemaining = d ? d : SND_RING_BLOCKS;
    s->lastCursorBlock = cursorBlock;
}

// Writes the blocks from fillBlock up to, but not including, target. The target may lie beyond the
// ring: with 4 blocks, fillBlock 3 and target 5, blocks 3 and 0 are written and fillBlock becomes
// 1.
void RefillAhead(Stream* s, int target, int cursorBlock)
{
    int b = s->fillBlock;
    while (b < target) {
        int block = b % SND_RING_BLOCKS;
        // Kept before the read moves position, since CheckLoop measures the loop end from the
        // start of the block.
        int32_t blockStart = s->position;
        int ended = 0;
        ReadWaveData(s, block, 0, &ended);
        CheckLoop(s, block, blockStart, &ended);
        if (ended) {
            // The source has nothing more to give. The blocks from the end block on still hold old
            // sound, and PlayOutRest silences them in the passes that follow.
            s->state = kPlayingRest;
            NoteEnd(s, (block + 1) % SND_RING_BLOCKS, cursorBlock);
            s->fillBlock = s->endBlock;
            return;
        }
        ++b;
    }
    s->fillBlock = b % SND_RING_BLOCKS;
}

// Runs after the last data was written: keeps silence ahead of the cursor and counts the cursor's
// block changes until the end block is reached.
void PlayOutRest(Stream* s, int target, int cursorBlock)
{
    for (int b = s->fillBlock; b < target; ++b)
        ClearWaveData(s, b % SND_RING_BLOCKS, 0);
    if (s->fillBlock < target)
        s->fillBlock = target % SND_RING_BLOCKS;
    // The difference is taken modulo the ring, so going from block 3 to block 1 of 4 counts as (1
    // - 3 + 4) % 4 = 2. A full turn between two passes would count as 0.
    s->endRemaining -= (cursorBlock - s->lastCursorBlock + SND_RING_BLOCKS) % SND_RING_BLOCKS;
    s->lastCursorBlock = cursorBlock;
    if (s->endRemaining > 0)
        return;
    bool held = EnterOrReport(g_globalLock, kSyncThread);
    s->buffer->Stop();
    Leave(g_globalLock, held);
    SetEvent(s->done);
    // The source stays open here; the next dsstrReadWave or dsstrStop closes it.
    s->state = kStopped;
}

void SendVolumeNoLock(Stream* s)
{
    s->buffer->SetVolume(SentVolume(s->volume));
}

// One pass over a stream: restores a lost buffer, refills it or plays out its rest, then sends its
// volume again.
void PassStream(Stream* s)
{
    // Does not wait: a stream that is being loaded or stopped is left for the next pass, so it
    // does not hold up the refill of the others.
    if (!Enter(s->lock, 0))
        return;
    if (!EnterOrReport(g_globalLock, kSyncThread)) {
        Leave(s->lock, true);
        return;
    }
    DWORD status = 0;
    s->buffer->GetStatus(&status);
    if ((status & DSBSTATUS_BUFFERLOST) && FAILED(s->buffer->Restore())) {
        Leave(g_globalLock, true);
        Leave(s->lock, true);
        return;
    }
    // Released before the refill, because ReadWaveData and ClearWaveData take the global lock
    // themselves for one block at a time, which lets other callers in between.
    Leave(g_globalLock, true);

    LONG state = s->state;
    if (state == kPlaying || state == kPlayingRest) {
        bool held = EnterOrReport(g_globalLock, kSyncThread);
        DWORD play = 0, write = 0;
        HRESULT hr = s->buffer->GetCurrentPosition(&play, &write);
        Leave(g_globalLock, held);
        if (SUCCEEDED(hr)) {
            int cursorBlock = (int)((play % SND_RING_BYTES) / SND_BLOCK_BYTES);
            int target = mixRefillTarget(play, s->fillBlock);
            if (state == kPlaying)
                RefillAhead(s, target, cursorBlock);
            else
                PlayOutRest(s, target, cursorBlock);
        }
    } else {
        // An idle stream signals on each pass, so a wait on it cannot hang.
        SetEvent(s->done);
    }
    // Runs once per stream passed, not once per wake, so the speed at which the factor moves
    // depends on the number of streams.
    g_factor = mixLimiterStep(g_factor, g_limitter, VoicePlaying());
    SendVolumeNoLock(s);
    Leave(s->lock, true);
}

unsigned __stdcall PlayMain(void*)
{
    DWORD last = GetTickCount();
    // One wait serves as timer and stop signal: a time-out starts a pass, and the set event or a
    // failed wait ends the thread.
    while (WaitForSingleObject(g_threadStop, kThreadPeriodMs) == WAIT_TIMEOUT) {
        DWORD now = GetTickCount();
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32 ms. The gap includes the time the previous pass took.
        if ((LONG)(now - last) > g_longestPassGap)
            InterlockedExchange(&g_longestPassGap, (LONG)(now - last));
        last = now;
        for (int i = 0; i < g_streamCount; ++i)
            PassStream(&g_streams[i]);
    }
    return 0;
}

// Works on a partly built array too: dsstrInit creates it zeroed, and null buffers and handles are
// skipped.
void FreeStreams(Stream* streams, int count)
{
    for (int i = 0; i < count; ++i) {
        ReleaseAndNull(streams[i].buffer);
        CloseAndNull(streams[i].done);
        CloseAndNull(streams[i].lock);
    }
    delete[] streams;
}

// Makes the streams, their locks and the refill thread, or nothing: a failure at any step undoes
// the earlier ones and returns 0. It also returns 0 when streams exist already.
int dsstrInit(IDirectSound* device, int n)
{
    if (g_streams)
        return 0;
    Stream* streams = new (std::nothrow) Stream[n]();
    if (!streams)
        return 0;
    g_factor = SND_LIMITER_FULL;
    g_globalLock = CreateMutexA(nullptr, FALSE, nullptr);
    bool ok = g_globalLock != nullptr;
    for (int i = 0; ok && i < n; ++i) {
        Stream* s = &streams[i];
        s->loopStart = s->loopEnd = -1;
        s->buffer = CreateSecondary(device, DSBCAPS_CTRLVOLUME, SND_RING_BYTES);
        // Manual reset, so a wait does not consume the signal.
        s->done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        s->lock = CreateMutexA(nullptr, FALSE, nullptr);
        ok = s->buffer && s->done && s->lock;
    }
    if (ok)
        ok = (g_threadStop = CreateEventA(nullptr, TRUE, FALSE, nullptr)) != nullptr;
    if (ok) {
        // Published before the thread is created, because PlayMain works on these globals.
        g_streams = streams;
        g_streamCount = n;
        // Created suspended so that its priority is in place before its first wake.
        g_thread = (HANDLE)_beginthreadex(nullptr, 0, PlayMain, nullptr, CREATE_SUSPENDED, nullptr);
        ok = g_thread != nullptr;
    }
    if (!ok) {
        // Nothing runs yet: undo everything.
        g_streams = nullptr;
        g_streamCount = 0;
        FreeStreams(streams, n);
        CloseAndNull(g_threadStop);
        CloseAndNull(g_globalLock);
        return 0;
    }
    SetThreadPriority(g_thread, THREAD_PRIORITY_ABOVE_NORMAL);
    ResumeThread(g_thread);
    return 1;
}

// Ends the thread first, since it uses the streams and the locks that are released after it.
void dsstrTerm()
{
    if (!g_streams)
        return;
    if (g_thread) {
        SetEvent(g_threadStop);
        if (WaitForSingleObject(g_thread, kStopWaitMs) == WAIT_TIMEOUT) {
            sndReport("%s", kSyncTerm);
            TerminateThread(g_thread, 0);
        }
        CloseAndNull(g_thread);
    }
    CloseAndNull(g_threadStop);
    for (int i = 0; i < g_streamCount; ++i) {
        bool held = EnterOrReport(g_streams[i].lock, kSyncStream);
        Leave(g_streams[i].lock, held);
        dsstrStop(i, 1);
    }
    // Comes after the loop, because dsstrStop looks up its stream through g_streams and takes the
    // global lock.
    FreeStreams(g_streams, g_streamCount);
    g_streams = nullptr;
    g_streamCount = 0;
    CloseAndNull(g_globalLock);
}

// ---- static channels ---------------------------------------------------------------------------

bool ValidChannel(int channel)
{
    return g_statics && channel >= 0 && channel < g_staticsMade;
}

// Returns the channel only when it holds a sound. A failed load leaves the buffer null, so playing
// or stopping such a channel does nothing.
StaticChannel* Loaded(int channel)
{
    return ValidChannel(channel) && g_statics[channel].buffer ? &g_statics[channel] : nullptr;
}

int dsbufInit(IDirectSound* device, int n)
{
    if (g_statics)
        return 0;
    g_statics = new (std::nothrow) StaticChannel[n]();
    if (!g_statics)
        return 0;
    for (int i = 0; i < n; ++i) {
        // Asks for a signal when the buffer stops, whether it reached its end or was stopped by a
        // call.
        g_statics[i].stop.dwOffset = DSBPN_OFFSETSTOP;
        // Created set, because a set event means not playing, and manual reset, so that asking for
        // the state does not change it.
        g_statics[i].stop.hEventNotify = CreateEventA(nullptr, TRUE, TRUE, nullptr);
        if (!g_statics[i].stop.hEventNotify) {
            sndReport("%s", kNoEvent);
            for (int j = 0; j < i; ++j)
                CloseHandle(g_statics[j].stop.hEventNotify);
            delete[] g_statics;
            g_statics = nullptr;
            return 0;
        }
    }
    g_staticsMade = n;
    g_staticDevice = device;
    return 0;
}

void dsbufFree(StaticChannel* c)
{
    if (c->buffer)
        c->buffer->Stop();
    ReleaseAndNull(c->notify);
    ReleaseAndNull(c->buffer);
    // No notification can come once the buffer is gone, so the event is set here; otherwise a
    // waiter would hang and dsbufIsPlaying would report an empty channel as playing.
    SetEvent(c->stop.hEventNotify);
}

// Requires the stream thread to have ended, because each of its passes asks channel 0 whether the
// voice is playing.
void dsbufTerm()
{
    if (!g_statics)
        return;
    for (int i = 0; i < g_staticsMade; ++i) {
        dsbufFree(&g_statics[i]);
        CloseHandle(g_statics[i].stop.hEventNotify);
    }
    delete[] g_statics;
    g_statics = nullptr;
    g_staticsMade = 0;
    g_staticDevice = nullptr;
}

// Has to be called while the buffer is stopped; DirectSound refuses notification positions on a
// playing one.
bool SetStopNotify(StaticChannel* c)
{
    HRESULT hr = c->notify->SetNotificationPositions(1, &c->stop);
    if (SUCCEEDED(hr))
        return true;
    sndReport("%s", kNotifyFailed);
    if (hr == DSERR_INVALIDPARAM)
        sndReport("   result:DSERR_INVALIDPARAM\n");
    else if (hr == DSERR_OUTOFMEMORY)
        sndReport("   result:DSERR_OUTOFMEMORY\n");
    return false;
}

// Creates the buffer together with its stop notification. When either fails both are released, so
// a channel with a buffer also has its notification.
bool dsbufCreate(IDirectSound* device, uint32_t length, StaticChannel* c)
{
    if (length == 0 || length > DSBSIZE_MAX)
        return false;
    c->buffer = CreateSecondary(device, DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME,
                                length);
    if (c->buffer)
        c->notify = dsutilGetNotify(c->buffer);
    if (c->buffer && c->notify && SetStopNotify(c))
        return true;
    ReleaseAndNull(c->notify);
    ReleaseAndNull(c->buffer);
    return false;
}

// WAV first; what is no WAV file is tried as MPEG audio.
SoundSource* OpenStaticSource(const void* data, uint32_t size)
{
    if (acmsrcInitWav(&g_loadSource.wav)) {
        SoundSource* src = &g_loadSource.wav.base;
        if (size == 0)
            sndioInitFile(src->input);
        if (src->ops.Open(src, data, size) == SNDSRC_OK) {
            ReadXhdr(src);
            return src;
        }
        // The WAV attempt is closed before the MPEG source is set up in the same memory.
        src->ops.Close(src);
    }
    if (acmsrcInitMpa(&g_loadSource.mpa)) {
        SoundSource* src = &g_loadSource.mpa.outer;
        if (size == 0)
            sndioInitFile(src->input);
        if (src->ops.Open(src, data, size) == SNDSRC_OK)
            return src;
        src->ops.Close(src);
    }
    return nullptr;
}

// The lock covers the whole buffer from offset 0, so it cannot wrap and the first part holds
// everything.
bool dsbufDecodeAll(uint32_t length, StaticChannel* c, SoundSource* src)
{
    Region r;
    if (!dsutilLock(c->buffer, 0, length, &r))
        return false;
    // A fault while decoding leaves the rest of the buffer silent.
    fgGuard([&] {
        uint32_t consumed = 0, produced = 0;
        if (r.p1 && r.n1)
            src->ops.Read(src, r.p1, r.n1, &consumed, &produced);
        // Works on the decoded samples in place, so it has to follow the read.
        if (r.p1)
            mixFadeEnd((uint8_t*)r.p1, r.n1);
    });
    dsutilUnlock(c->buffer, &r);
    return true;
}

} // namespace

// ---- device ------------------------------------------------------------------------------------

int dsoundSetStaticCount(int n)
{
    // One more than asked for, because channel 0 is the voice: with n = 10 the channels 0 to 10
    // exist.
    g_staticCount = n + 1;
    return 1;
}

// Returns 1 once the device stands, even if the primary buffer, the streams or the static channels
// could not be made; calls on missing streams or channels are then refused. A second call returns
// at once and leaves hardwareStatics untouched.
int dsoundInit(HWND window, int* hardwareStatics)
{
    if (g_device)
        return 1;
    g_module = LoadLibraryA("DSOUND.DLL");
    if (!g_module) {
        sndReport("%s", kNoModule);
        sndReport("%s", kUnusable);
        return 0;
    }
    g_device = dsoundCreate(g_module);
    if (!g_device || FAILED(g_device->SetCooperativeLevel(window, DSSCL_EXCLUSIVE))) {
        ReleaseAndNull(g_device);
        FreeLibrary(g_module);
        g_module = nullptr;
        sndReport("%s", kUnusable);
        return 0;
    }
    g_primary = dsoundCreatePrimary(g_device);
    if (g_primary)
        dsoundSetPrimaryFormat(g_primary);
    dsstrInit(g_device, SND_STREAM_COUNT);
    dsbufInit(g_device, g_staticCount);
    if (hardwareStatics)
        *hardwareStatics = g_hardwareStatics;
    return 1;
}

void dsoundTerm()
{
    // The refill thread watches the voice channel: it ends before the channels go.
    dsstrTerm();
    dsbufTerm();
    if (g_module) {
        // The buffer goes before its device and the device before the DLL, because Release runs
        // code inside that DLL.
        ReleaseAndNull(g_primary);
        ReleaseAndNull(g_device);
        FreeLibrary(g_module);
        g_module = nullptr;
    }
}

void dsoundShutdown()
{
    dsoundTerm();
}

// ---- streams -----------------------------------------------------------------------------------

int dsstrReadWave(int stream, const void* data, uint32_t size)
{
    if (!ValidStream(stream))
        return 0;
    // Done before the lock is taken here, as dsstrStop takes it itself.
    if (dsstrGetState(stream) == SND_STREAM_PLAYING)
        dsstrStop(stream, 0);
    Stream* s = &g_streams[stream];
    bool held = EnterOrReport(s->lock, kSyncStream);
    bool global = EnterOrReport(g_globalLock, kSyncReadWave);
    // Stopping a buffer leaves its cursor where it was. The fill begins at block 0, so playback
    // has to begin there too.
    s->buffer->SetCurrentPosition(0);
    Leave(g_globalLock, global);
    // A stream that ended by itself still holds its file.
    CloseSource(&s->source.base);
    if (!OpenStreamSource(s, data, size)) {
        Leave(s->lock, held);
        return 0;
    }
    // RestartLoop is called without a position, so the loop start is put into the source before
    // the first block is read.
    s->source.base.loopStart = (uint32_t)s->loopStart;
    s->position = 0;
    s->state = kLoaded;
    s->endRemaining = 0;
    // Fills up to SND_RING_BLOCKS - 1 blocks. In a ring of 4, blocks 0 to 2 are read and fillBlock
    // is 3, where the thread goes on.
    for (int i = 0;; ++i) {
        int32_t blockStart = s->position;
        int ended = 0;
        ReadWaveData(s, i, 0, &ended);
        CheckLoop(s, i, blockStart, &ended);
        // Short sounds end here: with 4 blocks and data that ends in block 1, the end block is 2,
        // blocks 2 and 3 are silenced, and the cursor has 2 block changes left.
        if (ended) {
            s->state = kLoadedAll;
            NoteEnd(s, i + 1, 0);
            for (int b = i + 1; b < SND_RING_BLOCKS; ++b)
                ClearWaveData(s, b, 0);
            s->fillBlock = (i + 1) % SND_RING_BLOCKS;
            break;
        }
        if (i == SND_RING_BLOCKS - 2) {
            s->fillBlock = SND_RING_BLOCKS - 1;
            break;
        }
    }
    Leave(s->lock, held);
    return 1;
}

int dsstrPlay(int stream)
{
    if (!ValidStream(stream))
        return 0;
    Stream* s = &g_streams[stream];
    ResetEvent(s->done);
    bool global = EnterOrReport(g_globalLock, kSyncPlay);
    HRESULT hr = s->buffer->Play(0, 0, DSBPLAY_LOOPING);
    // Slept with the global lock held, so refills and volume changes of the other streams wait for
    // this time too.
    Sleep(kPlaySettleMs);
    // The state changes before the thread can look again, so it never sees a started stream as
    // idle and signals its end.
    if (SUCCEEDED(hr))
        s->state = s->state == kLoaded ? kPlaying : kPlayingRest;
    Leave(g_globalLock, global);
    if (FAILED(hr)) {
        SetEvent(s->done);
        return 0;
    }
    // A pass that read the old state just before the start may have set the event since the first
    // reset, so it is cleared again; otherwise dsstrStopWait could return at once.
    ResetEvent(s->done);
    return 1;
}

int dsstrStop(int stream, int drop)
{
    if (!ValidStream(stream))
        return 0;
    Stream* s = &g_streams[stream];
    // Waits for a running refill to finish, so the source is not closed under the thread.
    bool held = EnterOrReport(s->lock, kSyncStream);
    bool global = EnterOrReport(g_globalLock, kSyncStop);
    s->buffer->Stop();
    Leave(g_globalLock, global);
    SetEvent(s->done);
    s->state = kStopped;
    CloseSource(&s->source.base);
    Leave(s->lock, held);
    return 1;
}

// Lets a stream play to its end and then stops it. A looping stream does not end by itself, so it
// plays on for up to kStopWaitMs, the time-out is reported, and it is stopped then.
int dsstrStopWait(int stream)
{
    if (!ValidStream(stream))
        return 0;
    Stream* s = &g_streams[stream];
    if (s->state == kPlaying || s->state == kPlayingRest) {
        // No lock is held during the wait, since the thread needs both to bring the stream to its
        // end.
        if (WaitForSingleObject(s->done, kStopWaitMs) == WAIT_TIMEOUT)
            sndReport("%s", kSyncStopWait);
    }
    dsstrStop(stream, 1);
    return 1;
}

// Refuses an index out of range, while dsbufSetVolume clamps it.
int dsstrSetVolume(int stream, int index)
{
    if (!ValidStream(stream) || index < SND_VOLUME_MIN || index > SND_VOLUME_MAX)
        return 0;
    if (!EnterOrReport(g_globalLock, kSyncSetVolume))
        return 0;
    Stream* s = &g_streams[stream];
    s->volume = sndDbTable[index];
    HRESULT hr = s->buffer->SetVolume(SentVolume(s->volume));
    Leave(g_globalLock, true);
    if (FAILED(hr)) {
        ReportSetVolume(hr);
        return 0;
    }
    return 1;
}

int dsstrGetState(int stream)
{
    if (!ValidStream(stream))
        return SND_STREAM_INVALID;
    switch (g_streams[stream].state) {
    case kEmpty: return SND_STREAM_IDLE;
    case kLoaded:
    case kLoadedAll: return SND_STREAM_LOADED;
    case kStopped: return SND_STREAM_STOPPED;
    default: return SND_STREAM_PLAYING;
    }
}

void dsstrSetLimitter(int value)
{
    g_limitter = value;
}

// Applies the current factor without asking whether the limiter is on, unlike SentVolume.
int32_t dsstrApplyLimitter(int32_t volume)
{
    return mixApplyLimitter(volume, g_factor);
}

// Sets the factor and sends the volumes at once, without waiting for the next pass. When the
// limiter is off, the given factor is replaced by the full one.
void dsstrUpdateVolumes(int32_t factor)
{
    if (!g_streams)
        return;
    if (!EnterOrReport(g_globalLock, kSyncSetVolume))
        return;
    g_factor = g_limitter == 1 ? factor : SND_LIMITER_FULL;
    for (int i = 0; i < g_streamCount; ++i) {
        HRESULT hr = g_streams[i].buffer->SetVolume(SentVolume(g_streams[i].volume));
        if (FAILED(hr))
            ReportSetVolume(hr);
    }
    Leave(g_globalLock, true);
}

int32_t dsstrGetLimiterFactor()
{
    return g_factor;
}

// Reads and clears in one step, so each call gives the longest gap since the one before.
DWORD dsstrTakeLongestPassGap()
{
    return (DWORD)InterlockedExchange(&g_longestPassGap, 0);
}

// The handle stays owned here and is null while no streams exist.
HANDLE dsstrGetGlobalLock()
{
    return g_globalLock;
}

bool dsstrGetBufferVolume(int stream, LONG* volume)
{
    return ValidStream(stream) && SUCCEEDED(g_streams[stream].buffer->GetVolume(volume));
}

// ---- static channels ---------------------------------------------------------------------------

int dsbufLoad(int channel, const void* data, uint32_t size)
{
    if (!ValidChannel(channel))
        return 0;
    StaticChannel* c = &g_statics[channel];
    dsbufStop(channel);
    dsbufFree(c);
    SoundSource* src = OpenStaticSource(data, size);
    if (!src)
        return 0;
    uint32_t length = src->ops.GetLength(src);
    // A buffer has to hold whole frames: with 4-byte frames a length of 10002 becomes 10000. Less
    // than one frame becomes 0, which dsbufCreate refuses.
    length -= length % SND_FRAME_BYTES;
    bool ok = dsbufCreate(g_staticDevice, length, c);
    if (ok) {
        c->buffer->SetCurrentPosition(0);
        ok = dsbufDecodeAll(length, c, src);
        if (!ok)
            dsbufFree(c);
    }
    // Decoded whole: the source (whose memory input belongs to the caller) is not kept.
    src->ops.Close(src);
    return ok ? 1 : 0;
}

int dsbufPlay(int channel)
{
    StaticChannel* c = Loaded(channel);
    if (!c)
        return 0;
    // Channel 0 is the voice: the streams are lowered before it starts, and the thread moves the
    // factor from there on.
    if (channel == 0)
        dsstrUpdateVolumes(SND_LIMITER_VOICE);
    // Stopping a sound that still plays sets its event, so this has to come before the reset
    // below.
    c->buffer->Stop();
    c->buffer->SetCurrentPosition(0);
    // Cleared before the start: an end that comes at once is then seen.
    ResetEvent(c->stop.hEventNotify);
    if (FAILED(c->buffer->Play(0, 0, 0))) {
        // Nothing is playing, so the event goes back to its idle state for dsbufIsPlaying and
        // dsbufWait.
        SetEvent(c->stop.hEventNotify);
        return 0;
    }
    return 1;
}

int dsbufStop(int channel)
{
    StaticChannel* c = Loaded(channel);
    if (!c)
        return 0;
    c->buffer->Stop();
    return 1;
}

int dsbufWait(int channel)
{
    StaticChannel* c = Loaded(channel);
    if (!c)
        return 0;
    DWORD status = 0;
    c->buffer->GetStatus(&status);
    if (status != DSBSTATUS_PLAYING)
        return 1;
    // The stop notification ends the wait; the status is looked at too, so a lost notification
    // cannot hold the game.
    while (WaitForSingleObject(c->stop.hEventNotify, kEffectPollMs) == WAIT_TIMEOUT) {
        if (FAILED(c->buffer->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING))
            break;
    }
    return 1;
}

int dsbufIsPlaying(int channel)
{
    StaticChannel* c = Loaded(channel);
    // A wait of 0 ms just looks at the event. An empty or invalid channel counts as not playing.
    return c && WaitForSingleObject(c->stop.hEventNotify, 0) == WAIT_TIMEOUT ? 1 : 0;
}

// Returns the mean of the samples in the frame under the play cursor. The result is signed and
// channels of opposite sign cancel: 1000 and -400 give 600 / 2 = 300, 1000 and -1000 give 0.
int dsbufGetLevel(int channel)
{
    if (!dsbufIsPlaying(channel))
        return 0;
    StaticChannel* c = &g_statics[channel];
    DWORD play = 0, write = 0;
    if (FAILED(c->buffer->GetCurrentPosition(&play, &write)))
        return 0;
    // Moves back to the start of the frame, so the left and right samples belong together: with
    // 4-byte frames 4099 becomes 4096.
    play -= play % SND_FRAME_BYTES;
    Region r;
    if (!dsutilLock(c->buffer, play, SND_FRAME_BYTES, &r))
        return 0;
    int32_t sum = 0, count = 0;
    void* parts[2] = {r.p1, r.p2};
    DWORD sizes[2] = {r.n1, r.n2};
    for (int i = 0; i < 2; ++i) {
        // Steps by one 16-bit sample; the test on k + 1 keeps the two-byte copy inside the part.
        for (DWORD k = 0; parts[i] && k + 1 < sizes[i]; k += 2) {
            int16_t v;
            memcpy(&v, (uint8_t*)parts[i] + k, sizeof(v));
            sum += v;
            ++count;
        }
    }
    dsutilUnlock(c->buffer, &r);
    return count ? sum / count : 0;
}

int dsbufSetVolume(int channel, int index)
{
    StaticChannel* c = Loaded(channel);
    if (!c)
        return 0;
    HRESULT hr = c->buffer->SetVolume(sndDbTable[sndClampVolume(index)]);
    if (FAILED(hr)) {
        ReportSetVolume(hr);
        return 0;
    }
    return 1;
}

bool dsbufGetBufferVolume(int channel, LONG* volume)
{
    StaticChannel* c = Loaded(channel);
    return c && SUCCEEDED(c->buffer->GetVolume(volume));
}
