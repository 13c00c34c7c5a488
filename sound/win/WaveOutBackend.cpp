#include "sound/win/WaveOutBackend.h"

#include "core/win/FaultGuard.h"
#include "sound/win/AcmSource.h"
#include "sound/SoundDriver.h"
#include "sound/SoundMixer.h"

#include <mmsystem.h>
#include <process.h>

#include <new>
#include <string.h>

namespace {

const DWORD kMixWaitMs = 100;
const DWORD kFillPeriodMs = 10;
const DWORD kStreamStopWaitMs = 1200;
const DWORD kStopWaitMs = 5000;
const int kMixChannels = 3;          // static channels mixed in one pass
const int kOutputBuffers = 2;

const char kUnusable[] = "WAVEOUTは使用できません。\n";
const char kNoDevice[] = "● WAVEOUTのデバイスがオープンできません。\n";
const char kNoBuffers[] = "● 再生バッファが作成できません。\n";

enum { kEmpty = 0, kLoaded = 1, kStopped = 3, kPlaying = 4, kPlayingAgain = 5 };

struct Block {
    int16_t* data;
    volatile LONG free;      // 1: mixed (may be refilled); 0: filled, waiting for the mixer
    volatile LONG last;      // 1: holds the end of the data or the stream was stopped
    int32_t start;           // stream position of the block's first byte
};

struct Stream {
    volatile LONG state;
    WavSource source;
    int32_t loopStart;
    int32_t loopEnd;
    int32_t position;
    Block blocks[SND_RING_BLOCKS];
    int mixBlock;
    int fillBlock;           // the next block in ring order that the fill thread fills
    HANDLE lock;
    HANDLE done;
    volatile LONG volume;
};

struct Channel {
    uint8_t* data;           // the sound, then a block of silence
    uint32_t size;
    uint32_t position;
    HANDLE event;            // set: not playing
};

HWAVEOUT g_device = nullptr;
WAVEHDR g_headers[kOutputBuffers];
uint8_t* g_silence = nullptr;
HANDLE g_stopEvent = nullptr;
HANDLE g_bufferDone = nullptr;
HANDLE g_mixThread = nullptr;
int g_heldAtClose = 0;
int g_channelCount = 0;
uint32_t g_mixPosition = 0;

Channel* g_channels = nullptr;
int g_channelsMade = 0;
HANDLE g_channelLock = nullptr;

Stream* g_streams = nullptr;
int g_streamCount = 0;
HANDLE g_arrayLock = nullptr;
HANDLE g_fillStop = nullptr;
HANDLE g_fillThread = nullptr;

const WAVEFORMATEX kOutputFormat = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};

bool TryEnter(HANDLE lock)
{
    DWORD r = WaitForSingleObject(lock, 0);
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

void EnterWait(HANDLE lock)
{
    WaitForSingleObject(lock, INFINITE);
}

void CloseAndNull(HANDLE& h)
{
    if (h) {
        CloseHandle(h);
        h = nullptr;
    }
}

bool IsSet(HANDLE event)
{
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

void CloseSource(SoundSource* src)
{
    if (src->state != SNDSRC_CLOSED && src->ops.Close)
        src->ops.Close(src);
}

// Opens a WAV source (size 0: data is a file name); the "xhdr" limit only from a proper chunk.
bool OpenSource(WavSource* wav, const void* data, uint32_t size)
{
    if (!acmsrcInitWav(wav))
        return false;
    SoundSource* src = &wav->base;
    if (size == 0)
        sndioInitFile(src->input);
    if (src->ops.Open(src, data, size) != SNDSRC_OK) {
        src->ops.Close(src);
        return false;
    }
    return true;
}

// ---- static channels ---------------------------------------------------------------------------

bool ValidChannel(int channel)
{
    return g_channels && channel >= 0 && channel < g_channelsMade;
}

int wobufInit(int n)
{
    if (g_channels)
        return 0;
    Channel* channels = new (std::nothrow) Channel[n]();
    HANDLE lock = channels ? CreateMutexA(nullptr, FALSE, nullptr) : nullptr;
    bool ok = lock != nullptr;
    for (int i = 0; ok && i < n; ++i)
        ok = (channels[i].event = CreateEventA(nullptr, TRUE, TRUE, nullptr)) != nullptr;
    if (!ok) {
        for (int i = 0; channels && i < n; ++i)
            CloseAndNull(channels[i].event);
        CloseAndNull(lock);
        delete[] channels;
        return 0;
    }
    g_channels = channels;
    g_channelsMade = n;
    g_channelLock = lock;
    return 0;
}

void FreeChannel(Channel* c)
{
    EnterWait(g_channelLock);
    SetEvent(c->event);
    uint8_t* data = c->data;
    c->data = nullptr;
    c->size = 0;
    c->position = 0;
    ReleaseMutex(g_channelLock);
    delete[] data;
}

void wobufTerm()
{
    if (!g_channels)
        return;
    for (int i = 0; i < g_channelsMade; ++i) {
        SetEvent(g_channels[i].event);
        FreeChannel(&g_channels[i]);
        CloseAndNull(g_channels[i].event);
    }
    CloseAndNull(g_channelLock);
    delete[] g_channels;
    g_channels = nullptr;
    g_channelsMade = 0;
}

// Mixing thread: up to three playing channels' next blocks; the channel lock stays held until
// wobufUnlockMix. A channel past its end is marked ended.
bool wobufGetMixPointers(uint32_t blockBytes, const int16_t* slots[kMixChannels])
{
    if (!g_channels || !TryEnter(g_channelLock))
        return false;
    int handed = 0;
    for (int i = 0; i < g_channelsMade; ++i) {
        Channel* c = &g_channels[i];
        if (IsSet(c->event))
            continue;
        if (c->data && c->position < c->size) {
            // A fourth playing channel keeps its place until a slot is free.
            if (handed == kMixChannels)
                continue;
            slots[handed++] = reinterpret_cast<const int16_t*>(c->data + c->position);
            c->position += blockBytes;
        } else {
            SetEvent(c->event);
        }
    }
    return true;
}

void wobufUnlockMix()
{
    ReleaseMutex(g_channelLock);
}

// ---- streams -----------------------------------------------------------------------------------

bool ValidStream(int stream)
{
    return g_streams && stream >= 0 && stream < g_streamCount;
}

// The source's Read into bytes from offset on; silence after the data. ended: Read said anything
// but success.
uint32_t DecodeBlock(Stream* s, Block* b, uint32_t offset, int* ended)
{
    uint8_t* at = reinterpret_cast<uint8_t*>(b->data) + offset;
    uint32_t bytes = SND_BLOCK_BYTES - offset;
    uint32_t consumed = 0, produced = 0;
    // A fault in a source or its codec keeps what the block got so far; the game goes on.
    fgGuard([&] {
        int rc = s->source.base.ops.Read(&s->source.base, at, bytes, &consumed, &produced);
        if (rc != SNDSRC_OK)
            *ended = 1;
        if (produced > bytes)
            produced = bytes;
        if (produced < bytes)
            s->source.base.ops.FillSilence(&s->source.base, at + produced, bytes - produced,
                                           kOutputFormat.wBitsPerSample);
    });
    return bytes;
}

// Fills one block at the stream position, crossing the loop end when there is one.
void FillBlock(Stream* s, Block* b, int* ended)
{
    *ended = 0;
    b->start = s->position;
    s->position += (int32_t)DecodeBlock(s, b, 0, ended);
    if (s->loopEnd != -1 && s->position >= s->loopEnd) {
        uint32_t offset = mixLoopOffset(b->start, 0, s->loopEnd);
        // The restart decodes again through the source and its codec: guarded like a refill.
        fgGuard([&] { s->source.base.ops.RestartLoop(&s->source.base); });
        s->position = s->loopStart;
        *ended = 0;
        if (offset < (uint32_t)SND_BLOCK_BYTES)
            s->position += (int32_t)DecodeBlock(s, b, offset, ended);
        *ended = 0;
    }
    mixScaleVolume(b->data, SND_BLOCK_BYTES / 2, s->volume);
}

// Hands a filled block to the mixer: data first, then the flags.
void PublishBlock(Block* b, int ended)
{
    InterlockedExchange(&b->last, ended ? 1 : 0);
    InterlockedExchange(&b->free, 0);
}

// Every block mixed and marked as the end: the mixer ends the stream at its next pass and the fill
// thread leaves it alone. Under the stream-array lock, so a mix in progress finishes first.
void MarkStopped(Stream* s)
{
    EnterWait(g_arrayLock);
    for (Block& b : s->blocks) {
        InterlockedExchange(&b.free, 1);
        InterlockedExchange(&b.last, 1);
    }
    s->state = kStopped;
    ReleaseMutex(g_arrayLock);
}

void StopStream(Stream* s, bool waitForMixer)
{
    EnterWait(s->lock);
    MarkStopped(s);
    ReleaseMutex(s->lock);
    if (waitForMixer)
        WaitForSingleObject(s->done, kStreamStopWaitMs);
    SetEvent(s->done);
    EnterWait(s->lock);
    CloseSource(&s->source.base);
    ReleaseMutex(s->lock);
}

unsigned __stdcall FillThread(void*)
{
    while (WaitForSingleObject(g_fillStop, kFillPeriodMs) == WAIT_TIMEOUT) {
        for (int i = 0; i < g_streamCount; ++i) {
            Stream* s = &g_streams[i];
            if (!TryEnter(s->lock))
                continue;
            // In ring order only: after a pass or two missed, the free blocks may wrap round the
            // ring's end, and the lowest-numbered one then plays after the others.
            Block& b = s->blocks[s->fillBlock];
            if (b.free && !b.last) {
                int ended = 0;
                FillBlock(s, &b, &ended);
                PublishBlock(&b, ended);
                s->fillBlock = (s->fillBlock + 1) % SND_RING_BLOCKS;
            }
            ReleaseMutex(s->lock);
        }
    }
    return 0;
}

void FreeStreamRecords(Stream* streams, int n)
{
    for (int i = 0; i < n; ++i) {
        for (Block& b : streams[i].blocks)
            delete[] b.data;
        CloseAndNull(streams[i].lock);
        CloseAndNull(streams[i].done);
    }
    delete[] streams;
}

bool AllocBlocks(Stream* s)
{
    for (Block& b : s->blocks) {
        b.data = new (std::nothrow) int16_t[SND_BLOCK_BYTES / 2]();
        if (!b.data)
            return false;
        b.free = 1;
        b.last = 1;
    }
    return true;
}

int wostrInit(int n)
{
    if (g_streams)
        return 0;
    Stream* streams = new (std::nothrow) Stream[n]();
    if (!streams)
        return 0;
    bool ok = (g_arrayLock = CreateMutexA(nullptr, FALSE, nullptr)) != nullptr;
    for (int i = 0; ok && i < n; ++i) {
        Stream* s = &streams[i];
        s->loopStart = s->loopEnd = -1;
        s->volume = SND_VOLUME_MAX;
        ok = AllocBlocks(s) && (s->lock = CreateMutexA(nullptr, FALSE, nullptr)) != nullptr &&
             (s->done = CreateEventA(nullptr, TRUE, TRUE, nullptr)) != nullptr;
    }
    if (ok)
        ok = (g_fillStop = CreateEventA(nullptr, TRUE, FALSE, nullptr)) != nullptr;
    if (ok) {
        g_streams = streams;
        g_streamCount = n;
        g_fillThread = (HANDLE)_beginthreadex(nullptr, 0, FillThread, nullptr, 0, nullptr);
        ok = g_fillThread != nullptr;
    }
    if (!ok) {
        g_streams = nullptr;
        g_streamCount = 0;
        FreeStreamRecords(streams, n);
        CloseAndNull(g_fillStop);
        CloseAndNull(g_arrayLock);
        return 0;
    }
    return 1;
}

void wostrTerm()
{
    if (!g_streams)
        return;
    EnterWait(g_arrayLock);
    ReleaseMutex(g_arrayLock);
    SetEvent(g_fillStop);
    WaitForSingleObject(g_fillThread, INFINITE);
    CloseAndNull(g_fillThread);
    CloseAndNull(g_fillStop);
    for (int i = 0; i < g_streamCount; ++i) {
        EnterWait(g_streams[i].lock);
        ReleaseMutex(g_streams[i].lock);
        // The mixer has ended: nothing is left to wait for.
        StopStream(&g_streams[i], false);
    }
    FreeStreamRecords(g_streams, g_streamCount);
    g_streams = nullptr;
    g_streamCount = 0;
    CloseAndNull(g_arrayLock);
}

// Mixing thread: stream 0's current block when it is filled. *held: the array lock was taken.
const int16_t* wostrGetMixBlock(int stream, bool* held, bool* handed)
{
    *held = *handed = false;
    if (!ValidStream(stream) || !TryEnter(g_arrayLock))
        return nullptr;
    *held = true;
    Block* b = &g_streams[stream].blocks[g_streams[stream].mixBlock];
    if (b->free)
        return nullptr;
    *handed = true;
    return b->data;
}

void wostrReleaseMixBlock(int stream, bool handed)
{
    Stream* s = &g_streams[stream];
    Block* b = &s->blocks[s->mixBlock];
    // A block that the fill thread finished during the mix waits for the next pass.
    if (b->last && (handed || b->free)) {
        if (s->state != kEmpty)
            s->state = kStopped;
        SetEvent(s->done);
        for (Block& each : s->blocks) {
            InterlockedExchange(&each.free, 1);
            InterlockedExchange(&each.last, 1);
        }
    } else if (handed) {
        InterlockedExchange(&b->free, 1);
        s->mixBlock = (s->mixBlock + 1) % SND_RING_BLOCKS;
    }
    ReleaseMutex(g_arrayLock);
}

// ---- device ------------------------------------------------------------------------------------

void MixInto(WAVEHDR* header)
{
    const int16_t* silence = reinterpret_cast<const int16_t*>(g_silence);
    bool arrayHeld = false, handed = false;
    const int16_t* stream = wostrGetMixBlock(0, &arrayHeld, &handed);
    const int16_t* slots[kMixChannels] = {silence, silence, silence};
    bool channelsHeld = wobufGetMixPointers(SND_BLOCK_BYTES, slots);
    mixSum4(reinterpret_cast<int16_t*>(header->lpData), stream ? stream : silence, slots[0], slots[1], slots[2],
            SND_BLOCK_BYTES / 2);
    if (arrayHeld)
        wostrReleaseMixBlock(0, handed);
    if (channelsHeld)
        wobufUnlockMix();
    g_mixPosition += SND_BLOCK_BYTES;
    waveOutWrite(g_device, header, sizeof(WAVEHDR));
}

unsigned __stdcall MixThread(void*)
{
    HANDLE events[2] = {g_stopEvent, g_bufferDone};
    for (;;) {
        DWORD r = WaitForMultipleObjects(2, events, FALSE, kMixWaitMs);
        if (r == WAIT_OBJECT_0 || r == WAIT_FAILED)
            break;
        for (WAVEHDR& h : g_headers)
            if (h.dwFlags & WHDR_DONE)
                MixInto(&h);
        ResetEvent(g_bufferDone);
    }
    return 0;
}

void CALLBACK wodevWaveOutProc(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR, DWORD_PTR)
{
    if (message == WOM_DONE && g_bufferDone)
        SetEvent(g_bufferDone);
}

bool wodevPrepareHeader(DWORD bytes, WAVEHDR* header)
{
    memset(header, 0, sizeof(*header));
    header->dwBufferLength = bytes;
    header->lpData = reinterpret_cast<LPSTR>(new (std::nothrow) uint8_t[bytes]());
    if (!header->lpData)
        return false;
    header->dwUser = reinterpret_cast<DWORD_PTR>(header);
    if (waveOutPrepareHeader(g_device, header, sizeof(*header)) != MMSYSERR_NOERROR) {
        waveOutUnprepareHeader(g_device, header, sizeof(*header));
        delete[] reinterpret_cast<uint8_t*>(header->lpData);
        header->lpData = nullptr;
        return false;
    }
    return true;
}

void FreeHeaders()
{
    g_heldAtClose = 0;
    for (WAVEHDR& h : g_headers) {
        if (!h.lpData)
            continue;
        if (waveOutUnprepareHeader(g_device, &h, sizeof(h)) == WAVERR_STILLPLAYING)
            ++g_heldAtClose;
        delete[] reinterpret_cast<uint8_t*>(h.lpData);
        h.lpData = nullptr;
    }
}

int wodevOpen(UINT deviceId, HWND window)
{
    if (g_device)
        return 0;
    WAVEFORMATEX format = kOutputFormat;
    if (waveOutOpen(&g_device, deviceId, &format, reinterpret_cast<DWORD_PTR>(wodevWaveOutProc),
                    reinterpret_cast<DWORD_PTR>(window), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        g_device = nullptr;
        sndReport("%s", kNoDevice);
        return 0;
    }
    waveOutPause(g_device);
    g_silence = new (std::nothrow) uint8_t[SND_BLOCK_BYTES]();
    bool ok = g_silence != nullptr;
    for (int i = 0; ok && i < kOutputBuffers; ++i)
        ok = wodevPrepareHeader(SND_BLOCK_BYTES, &g_headers[i]);
    if (!ok) {
        FreeHeaders();
        sndReport("%s", kNoBuffers);
        delete[] g_silence;
        g_silence = nullptr;
        waveOutClose(g_device);
        g_device = nullptr;
        return 0;
    }
    return 1;
}

int wodevClose()
{
    if (!g_device)
        return 0;
    FreeHeaders();
    waveOutClose(g_device);
    g_device = nullptr;
    delete[] g_silence;
    g_silence = nullptr;
    return 1;
}

} // namespace

int wodevSetChannelCount(int n)
{
    g_channelCount = n + 1;
    return 1;
}

int wodevInit(HWND window)
{
    g_mixPosition = 0;
    if (!wodevOpen(WAVE_MAPPER, window)) {
        sndReport("%s", kUnusable);
        return 0;
    }
    wostrInit(SND_STREAM_COUNT);
    wobufInit(g_channelCount);
    g_stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_bufferDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (g_stopEvent && g_bufferDone)
        g_mixThread = (HANDLE)_beginthreadex(nullptr, 0, MixThread, nullptr, CREATE_SUSPENDED, nullptr);
    if (!g_mixThread) {
        // Without its mixer the device would never sound: undo the start.
        CloseAndNull(g_stopEvent);
        CloseAndNull(g_bufferDone);
        wodevClose();
        wobufTerm();
        wostrTerm();
        sndReport("%s", kUnusable);
        return 0;
    }
    SetThreadPriority(g_mixThread, THREAD_PRIORITY_ABOVE_NORMAL);
    ResumeThread(g_mixThread);
    for (WAVEHDR& h : g_headers)
        waveOutWrite(g_device, &h, sizeof(h));
    waveOutRestart(g_device);
    return 1;
}

void wodevTerm()
{
    if (!g_device)
        return;
    // The mixer ends before the device is reset, so no buffer is written again after the reset
    // and every buffer is back when the device closes.
    SetEvent(g_stopEvent);
    WaitForSingleObject(g_mixThread, INFINITE);
    CloseAndNull(g_mixThread);
    waveOutReset(g_device);
    wodevClose();
    CloseAndNull(g_stopEvent);
    CloseAndNull(g_bufferDone);
    wobufTerm();
    wostrTerm();
}

void wodevShutdown()
{
    wodevTerm();
}

// ---- static channels ---------------------------------------------------------------------------

int wobufLoad(int channel, const void* data, uint32_t size)
{
    if (!ValidChannel(channel))
        return 0;
    Channel* c = &g_channels[channel];
    wobufStop(channel);
    FreeChannel(c);
    WavSource wav;
    if (!OpenSource(&wav, data, size))
        return 0;
    SoundSource* src = &wav.base;
    mixReadXhdrLimit(src, 1);
    uint32_t length = src->ops.GetLength(src);
    length -= length % SND_FRAME_BYTES;
    uint8_t* sound = length <= 0x7FFFFFFFu ? new (std::nothrow) uint8_t[(size_t)length + SND_BLOCK_BYTES]() : nullptr;
    if (!sound) {
        SetEvent(c->event);
        src->ops.Close(src);
        return 0;
    }
    uint32_t consumed = 0, produced = 0;
    // A fault while decoding leaves the rest of the sound silent.
    fgGuard([&] {
        if (length)
            src->ops.Read(src, sound, length, &consumed, &produced);
    });
    mixFadeEnd(sound, length);
    src->ops.Close(src);
    EnterWait(g_channelLock);
    c->data = sound;
    c->size = length;
    c->position = 0;
    ReleaseMutex(g_channelLock);
    return 1;
}

int wobufPlay(int channel)
{
    if (!ValidChannel(channel))
        return 0;
    // The mixer moves the position under the channel lock; a restart outside it could be lost.
    EnterWait(g_channelLock);
    g_channels[channel].position = 0;
    ResetEvent(g_channels[channel].event);
    ReleaseMutex(g_channelLock);
    return 1;
}

int wobufStop(int channel)
{
    if (!ValidChannel(channel))
        return 0;
    SetEvent(g_channels[channel].event);
    return 1;
}

int wobufWait(int channel)
{
    if (!ValidChannel(channel))
        return 0;
    WaitForSingleObject(g_channels[channel].event, INFINITE);
    return 1;
}

int wobufIsPlaying(int channel)
{
    return ValidChannel(channel) && !IsSet(g_channels[channel].event) ? 1 : 0;
}

int wobufSetVolume(int, int)
{
    return 0;
}

// ---- streams -----------------------------------------------------------------------------------

int wostrReadWave(int stream, const void* data, uint32_t size)
{
    if (!ValidStream(stream))
        return 0;
    wostrStop(stream, 0);
    Stream* s = &g_streams[stream];
    EnterWait(s->lock);
    CloseSource(&s->source.base);
    s->loopStart = s->loopEnd = -1;
    if (!OpenSource(&s->source, data, size)) {
        ReleaseMutex(s->lock);
        return 0;
    }
    SoundSource* src = &s->source.base;
    mixReadCueLoop(src, &s->loopStart, &s->loopEnd);
    mixReadXhdrLimit(src, 1);
    src->loopStart = (uint32_t)s->loopStart;
    s->position = 0;
    // The blocks become free to fill before any is filled, so the mixer never takes the stopped
    // ring for the end of the new sound.
    EnterWait(g_arrayLock);
    for (Block& b : s->blocks) {
        InterlockedExchange(&b.last, 0);
        InterlockedExchange(&b.free, 1);
    }
    s->mixBlock = 0;
    s->fillBlock = 0;
    s->state = kLoaded;
    ReleaseMutex(g_arrayLock);
    for (Block& b : s->blocks) {
        int ended = 0;
        FillBlock(s, &b, &ended);
        PublishBlock(&b, ended);
    }
    ReleaseMutex(s->lock);
    return 1;
}

int wostrPlay(int stream)
{
    if (!ValidStream(stream))
        return 0;
    Stream* s = &g_streams[stream];
    // A sound so short that the mixer passed its end before the start stays ended.
    EnterWait(g_arrayLock);
    if (s->state != kStopped) {
        s->state = s->state == kLoaded ? kPlaying : kPlayingAgain;
        ResetEvent(s->done);
    }
    ReleaseMutex(g_arrayLock);
    return 1;
}

int wostrStop(int stream, int drop)
{
    if (!ValidStream(stream))
        return 0;
    StopStream(&g_streams[stream], true);
    return 1;
}

int wostrStopWait(int stream)
{
    if (!ValidStream(stream))
        return 0;
    Stream* s = &g_streams[stream];
    if (s->state == kPlaying || s->state == kPlayingAgain)
        WaitForSingleObject(s->done, kStopWaitMs);
    wostrStop(stream, 1);
    return 1;
}

int wostrSetVolume(int stream, int index)
{
    if (!ValidStream(stream))
        return 0;
    g_streams[stream].volume = sndClampVolume(index);
    return 0;
}

HANDLE wostrGetLock(int stream)
{
    return ValidStream(stream) ? g_streams[stream].lock : nullptr;
}

int wostrGetState(int stream)
{
    if (!ValidStream(stream))
        return SND_STREAM_INVALID;
    switch (g_streams[stream].state) {
    case kEmpty: return SND_STREAM_IDLE;
    case kLoaded:
    case 2: return SND_STREAM_LOADED;
    case kStopped: return SND_STREAM_STOPPED;
    default: return SND_STREAM_PLAYING;
    }
}

int wodevGetHeldAtClose()
{
    return g_heldAtClose;
}
