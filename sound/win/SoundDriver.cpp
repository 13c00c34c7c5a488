/*
 * Routes voice, music and effect calls to one of two back ends, DirectSound or waveOut, picked by
 * the shared g_mode. Start-up runs sndInit, then sndSelectDevice for DirectSound and, if that
 * fails, for waveOut; g_mode names a device only once its init has succeeded. Voice and effects
 * share the back end's static channels, the voice on channel 0 and the effects above it. With no
 * device, voice and effect loads and plays report success while nothing ever counts as playing,
 * but sndStreamPlay reports failure.
 */
#include "sound/SoundDriver.h"

#include "core/Log.h"
#include "sound/win/DsoundBackend.h"
#include "sound/VoiceLevel.h"
#include "sound/win/WaveOutBackend.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

const int kReportBytes = 256;

uint32_t g_mode = SND_DEVICE_NONE;

// Effect 0 is static channel 1, effect 1 is channel 2. The argument must be 0 or more, since -1
// would land on the voice.
int SEChannel(int channel)
{
    return channel + 1;
}

// Leaves g_mode alone, so the caller must reset it; SND_DEVICE_NONE ends nothing.
void TerminateMode(uint32_t mode)
{
    if (mode == SND_DEVICE_DSOUND)
        dsoundTerm();
    else if (mode == SND_DEVICE_WAVEOUT)
        wodevTerm();
}

// Holds no state and asks the driver on each call, so the one object stays valid across device
// changes.
class CDriverVoiceLevel : public CVoiceLevelSource {
public:
    bool IsPlaying() override { return sndVoiceIsPlaying() == 1; }
    int32_t GetLevel() override { return sndVoiceGetLevel(); }
};

CDriverVoiceLevel g_voiceLevel;

} // namespace

CVoiceLevelSource* sndVoiceLevelSource()
{
    return &g_voiceLevel;
}

void sndReport(const char* format, ...)
{
    char text[kReportBytes];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Only a formatting error is dropped. A message that is too long gives a positive count and is
    // logged cut: of 300 characters, the first 255.
    if (n < 0)
        return;
    ReportLogText(text);
}

// ---- set-up ------------------------------------------------------------------------------------

int sndInit()
{
    // A driver started twice never leaves a back end running unseen.
    if (g_mode != SND_DEVICE_NONE)
        sndTerm();
    // The counts must be set before a device is selected: wodevInit sizes its channel array from
    // this one, which adds one for the voice.
    wodevSetChannelCount(SND_STATIC_EFFECTS);
    dsoundSetStaticCount(SND_STATIC_EFFECTS);
    g_mode = SND_DEVICE_NONE;
    return 1;
}

// A fixed mask, not a probe: whether a device works shows only when sndSelectDevice opens it.
uint32_t sndGetDeviceTypes()
{
    return SND_DEVICE_DSOUND | SND_DEVICE_WAVEOUT;
}

uint32_t sndGetDeviceMode()
{
    return g_mode;
}

// Returns 1 only when the device was really switched. The mode must be a single device, so the
// combined mask of sndGetDeviceTypes is refused. When the new device fails to open, the old one is
// not brought back and the driver stays without a device; hardwareStatics is then left unwritten.
int sndSelectDevice(HWND__* window, uint32_t mode, int* hardwareStatics)
{
    if (mode == g_mode)
        return 0;
    if (mode != SND_DEVICE_DSOUND && mode != SND_DEVICE_WAVEOUT)
        return 0;
    TerminateMode(g_mode);
    // The old back end is gone whatever happens next.
    g_mode = SND_DEVICE_NONE;
    int statics = 0;
    if (mode == SND_DEVICE_DSOUND) {
        if (!dsoundInit(window, &statics))
            return 0;
    } else {
        if (!wodevInit(window))
            return 0;
        statics = SND_WAVEOUT_STATIC_MAX;
    }
    g_mode = mode;
    if (hardwareStatics)
        *hardwareStatics = statics;
    return 1;
}

// The limiter value goes to the DirectSound stream code whatever g_mode is; a null record or a
// missing flag keeps the current value.
void sndSetOption(const SndOptionRecord* options)
{
    if (options && (options->flags & SND_OPTION_LIMITTER_VALID))
        dsstrSetLimitter(options->limitter);
}

void sndTerm()
{
    TerminateMode(g_mode);
    g_mode = SND_DEVICE_NONE;
    // Both shutdowns run whichever device was active; wodevShutdown does nothing when no waveOut
    // device is open.
    dsoundShutdown();
    wodevShutdown();
}

bool StartSoundDriver(HWND__* window)
{
    if (!sndInit())
        return false;
    uint32_t types = sndGetDeviceTypes();
    if ((types & SND_DEVICE_DSOUND) && sndSelectDevice(window, SND_DEVICE_DSOUND, nullptr))
        return true;
    return (types & SND_DEVICE_WAVEOUT) && sndSelectDevice(window, SND_DEVICE_WAVEOUT, nullptr);
}

void StopSoundDriver()
{
    sndTerm();
}

void SetSoundLimiter(int on)
{
    SndOptionRecord options = sndLimitterOptions(on);
    sndSetOption(&options);
}

// ---- voice -------------------------------------------------------------------------------------

int sndVoiceLoad(const void* data, uint32_t size)
{
    switch (g_mode) {
    case SND_DEVICE_DSOUND: dsbufStop(0); return dsbufLoad(0, data, size) == 1;
    case SND_DEVICE_WAVEOUT: wobufStop(0); return wobufLoad(0, data, size) == 1;
    default: return 1;
    }
}

int sndVoicePlay()
{
    switch (g_mode) {
    case SND_DEVICE_DSOUND: return dsbufPlay(0) == 1;
    case SND_DEVICE_WAVEOUT: return wobufPlay(0) == 1;
    default: return 1;
    }
}

int sndVoiceStop()
{
    switch (g_mode) {
    case SND_DEVICE_DSOUND: return dsbufStop(0);
    case SND_DEVICE_WAVEOUT: return wobufStop(0);
    default: return 0;
    }
}

int sndVoiceIsPlaying()
{
    switch (g_mode) {
    case SND_DEVICE_DSOUND: return dsbufIsPlaying(0) == 1;
    case SND_DEVICE_WAVEOUT: return wobufIsPlaying(0) == 1;
    default: return 0;
    }
}

int sndVoiceSetVolume(int index)
{
    index = sndClampVolume(index);
    switch (g_mode) {
    case SND_DEVICE_DSOUND: return dsbufSetVolume(0, index);
    case SND_DEVICE_WAVEOUT: return wobufSetVolume(0, index);
    default: return 0;
    }
}

int sndVoiceGetLevel()
{
    switch (g_mode) {
    case SND_DEVICE_DSOUND: return dsbufGetLevel(0);
    // waveOut measures no level, so this is a random number from 0 to RAND_MAX, even while the
    // voice is silent.
    case SND_DEVICE_WAVEOUT: return rand();
    default: return 0;
    }
}

// ---- music streams -----------------------------------------------------------------------------

int sndStreamPlay(int stream, const char* fileName, int, int)
{
    switch (g_mode) {
    case SND_DEVICE_DSOUND:
        // Size 0 makes the back end take the data pointer as a file name. Play runs only if the
        // read succeeded.
        return dsstrReadWave(stream, fileName, 0) && dsstrPlay(stream) ? 1 : 0;
    case SND_DEVICE_WAVEOUT:
        wostrStop(stream, 0);
        return wostrReadWave(stream, fileName, 0) && wostrPlay(stream) ? 1 : 0;
    default: return 0;
    }
}

int sndStreamStop(int stream)
{
    switch (g_mode) {
    case SND_DEVICE_DSOUND: return dsstrStop(stream, 1);
    // waveOut waits up to 1200 ms for the mixer to reach the marked end before it closes the
    // source.
    case SND_DEVICE_WAVEOUT: return wostrStop(stream, 1);
    default: return 0;
    }
}

int sndStreamStopWait(int stream)
{
    switch (g_mode) {
    case SND_DEVICE_DSOUND: return dsstrStopWait(stream);
    // A playing stream gets up to 5000 ms to reach its end and is then stopped, so a looping one
    // is cut off there.
    case SND_DEVICE_WAVEOUT: return wostrStopWait(stream);
    default: return 0;
    }
}

int sndStreamSetVolume(int stream, int index)
{
    index = sndClampVolume(index);
    switch (g_mode) {
    case SND_DEVICE_DSOUND: return dsstrSetVolume(stream, index);
    // waveOut scales samples as it fills a block, so blocks already in the ring keep the old
    // volume. It returns 0 even when the volume was stored.
    case SND_DEVICE_WAVEOUT: return wostrSetVolume(stream, index);
    default: return 0;
    }
}

int sndStreamGetState(int stream)
{
    switch (g_mode) {
    case SND_DEVICE_DSOUND: return dsstrGetState(stream);
    case SND_DEVICE_WAVEOUT: return wostrGetState(stream);
    default: return 0;
    }
}

// ---- sound effects -----------------------------------------------------------------------------

int sndSELoad(int channel, const void* data, uint32_t size)
{
    switch (g_mode) {
    case SND_DEVICE_DSOUND: return dsbufLoad(SEChannel(channel), data, size) == 1;
    case SND_DEVICE_WAVEOUT: return wobufLoad(SEChannel(channel), data, size) == 1;
    default: return 1;
    }
}

int sndSEPlay(int channel)
{
    switch (g_mode) {
    case SND_DEVICE_DSOUND: return dsbufPlay(SEChannel(channel)) == 1;
    // Playing a channel that already sounds restarts it from the beginning. The waveOut mixer
    // takes three static channels per pass, voice included; a fourth holds its position until a
    // slot is free.
    case SND_DEVICE_WAVEOUT: return wobufPlay(SEChannel(channel)) == 1;
    default: return 1;
    }
}

int sndSEStop(int channel)
{
    switch (g_mode) {
    case SND_DEVICE_DSOUND: return dsbufStop(SEChannel(channel));
    case SND_DEVICE_WAVEOUT: return wobufStop(SEChannel(channel));
    default: return 0;
    }
}

int sndSEIsPlaying(int channel)
{
    switch (g_mode) {
    case SND_DEVICE_DSOUND: return dsbufIsPlaying(SEChannel(channel)) == 1;
    // The channel counts as playing until a mixer pass finds it past its end, slightly after its
    // last block was handed over.
    case SND_DEVICE_WAVEOUT: return wobufIsPlaying(SEChannel(channel)) == 1;
    default: return 0;
    }
}

int sndSEWait(int channel)
{
    switch (g_mode) {
    case SND_DEVICE_DSOUND: return dsbufWait(SEChannel(channel));
    // This wait has no time limit and blocks the caller until the mixer ends the sound; a stopped
    // channel returns at once.
    case SND_DEVICE_WAVEOUT: return wobufWait(SEChannel(channel));
    default: return 0;
    }
}

int sndSESetVolume(int channel, int index)
{
    index = sndClampVolume(index);
    switch (g_mode) {
    case SND_DEVICE_DSOUND: return dsbufSetVolume(SEChannel(channel), index);
    // The waveOut static channels have no volume: the call changes nothing and returns 0.
    case SND_DEVICE_WAVEOUT: return wobufSetVolume(SEChannel(channel), index);
    default: return 0;
    }
}
