// The sound driver: free functions with the prefix snd over two back ends, DirectSound (loaded at
// run time from DSOUND.DLL) and waveOut with a mixer of our own. Everything is PCM at 44100 Hz,
// 16 bits, stereo. Three kinds of sound:
//   the voice          static channel 0, decoded whole at load time;
//   sound effects 0-7  static channels 1 to 8;
//   music 0-3          streams 0 to 3, read from a file while they play (music 4 to 7 never sound).
// Every operation is called on the main thread. Each one reads the device mode once and forwards
// to that back end; with no device (the game runs silent) the voice and effect loads and plays
// answer 1 and everything else 0. Volumes are indexes 0 (silent) to 127 (full) and are clamped
// here before a back end sees them. The driver never calls back into the program; its threads
// live in the back ends. Its diagnostics go to REPORT.log through sndReport.
//
// This header makes no platform call and needs no windows.h.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct HWND__;   // the main window (HWND)

enum : uint32_t {
    SND_DEVICE_NONE = 0,
    SND_DEVICE_WAVEOUT = 0x2000000,
    SND_DEVICE_DSOUND = 0x8000000,
};

enum {
    SND_VOLUME_MIN = 0,
    SND_VOLUME_MAX = 127,
    SND_VOLUME_STEPS = 128,
    SND_STATIC_EFFECTS = 8,      // sndInit gives both back ends 8 + 1 static channels
    SND_STREAM_COUNT = 4,
    SND_WAVEOUT_STATIC_MAX = 16, // what sndSelectDevice reports for waveOut
};

// States that sndStreamGetState reports.
enum {
    SND_STREAM_INVALID = 0,
    SND_STREAM_LOADED = 1,       // read, not started
    SND_STREAM_IDLE = 2,         // nothing loaded
    SND_STREAM_STOPPED = 3,
    SND_STREAM_PLAYING = 4,
};

// The option record sndSetOption takes: 37 signed 32-bit words, 148 bytes.
enum {
    SND_OPTION_WORDS = 37,
    SND_OPTION_LIMITTER_VALID = 1,   // flags bit 0: word 1 holds the Limitter switch
    SND_OPTION_STARTUP_FLAGS = 7,    // bits 1 and 2 have no reader
    SND_OPTION_STARTUP_WORD2 = 50,   // no reader
    SND_OPTION_STARTUP_WORD3 = 200,  // no reader
};
struct SndOptionRecord {
    int32_t flags;
    int32_t limitter;                // 1 turns the limiter on, anything else off
    int32_t word2;
    int32_t word3;
    int32_t reserved[SND_OPTION_WORDS - 4];
};
static_assert(sizeof(SndOptionRecord) == 148, "the option record is 148 bytes");
static_assert(offsetof(SndOptionRecord, limitter) == 4, "option record layout");
static_assert(offsetof(SndOptionRecord, word3) == 12, "option record layout");
static_assert(offsetof(SndOptionRecord, reserved) == 16, "option record layout");

// The record the start-up sends: {7, limitter, 50, 200, 0, ...}.
SndOptionRecord sndStartupOptions(int limitterOn);
// The record the configuration window sends: {1, limitter, 0, ...}.
SndOptionRecord sndLimitterOptions(int limitterOn);

// An index clamped to 0..127.
int sndClampVolume(int index);

// Set-up and teardown.
int sndInit();                        // 9 static channels in both back ends, mode 0; 1
uint32_t sndGetDeviceTypes();         // SND_DEVICE_DSOUND | SND_DEVICE_WAVEOUT
// 0 when mode is already current, unknown or fails to start; 1 with *hardwareStatics (may be null)
// set to the device's hardware static buffers (DirectSound) or 16 (waveOut).
int sndSelectDevice(HWND__* window, uint32_t mode, int* hardwareStatics);
uint32_t sndGetDeviceMode();
void sndSetOption(const SndOptionRecord* options);
void sndTerm();                       // stops whichever back end runs; mode 0

// Voice (static channel 0). size 0: data is a file name.
int sndVoiceLoad(const void* data, uint32_t size);
int sndVoicePlay();
int sndVoiceStop();
int sndVoiceIsPlaying();
int sndVoiceSetVolume(int index);
int sndVoiceGetLevel();               // signed level at the play position; 0 when silent

// Music streams 0 to 3. The last two arguments of sndStreamPlay have no reader.
int sndStreamPlay(int stream, const char* fileName, int unused1, int unused2);
int sndStreamStop(int stream);
int sndStreamStopWait(int stream);    // waits at most 5000 ms for the end, then stops
int sndStreamSetVolume(int stream, int index);
int sndStreamGetState(int stream);    // SND_STREAM_*

// Sound effects 0 to 7 (static channel = channel + 1).
int sndSELoad(int channel, const void* data, uint32_t size);
int sndSEPlay(int channel);
int sndSEStop(int channel);
int sndSEIsPlaying(int channel);
int sndSEWait(int channel);           // blocks until the effect has played out
int sndSESetVolume(int channel, int index);

// Appends text formatted by the wsprintf rules (cut to 255 characters) to REPORT.log. No line
// feed is added. Safe from any thread.
void sndReport(const char* format, ...);

// The set-up's start and stop of the driver (also around a movie). StartSoundDriver tries
// DirectSound, then waveOut; false leaves the game silent.
bool StartSoundDriver(HWND__* window);
void StopSoundDriver();
// Sends the configuration window's option record.
void SetSoundLimiter(int on);
