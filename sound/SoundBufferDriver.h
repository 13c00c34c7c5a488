// The sound driver as the channel buffers see it: the operations they call, in one table, so that
// tests can put a driver of their own in its place. Results are the driver's: 1 or non-zero for
// success. The table the game starts with is the real driver's (a silent one where the build has
// no driver).
#pragma once

struct SndBufDriver {
    // Music streams 0 to 3 (music channels 4 to 7 have none and fail).
    int (*StreamPlay)(int stream, const char* path);
    int (*StreamStop)(int stream);
    int (*StreamSetVolume)(int stream, int volume);
    int (*StreamGetState)(int stream);     // 4 while playing
    // Sound-effect channels 0 to 7.
    int (*SELoad)(int channel, const void* data, int size);
    int (*SEPlay)(int channel);
    int (*SEStop)(int channel);
    int (*SEIsPlaying)(int channel);
    int (*SESetVolume)(int channel, int volume);
    // The voice.
    int (*VoiceLoad)(const void* data, int size);
    int (*VoicePlay)();
    int (*VoiceStop)();
    int (*VoiceIsPlaying)();
    int (*VoiceSetVolume)(int volume);
    // The script's waits: they block until the music stream (at most 5000 ms, then it is stopped)
    // or the effect has ended.
    int (*StreamStopWait)(int stream);
    int (*SEWait)(int channel);
};

enum { SNDBUF_STREAM_PLAYING = 4 };

// The table in use; never null.
const SndBufDriver* sndbufDriver();
// Replaces the table; null puts the build's own driver back.
void sndbufSetDriver(const SndBufDriver* driver);
// The build's own driver: the real one in the game, else one that behaves as the driver does
// with no device (voice and effect loads and plays succeed, everything else gives 0).
const SndBufDriver* sndbufDefaultDriver();
// The driver without a device, whatever the build.
const SndBufDriver* sndbufSilentDriver();
