// The DirectSound back end of the sound driver: the device (dsound), four streams (dsstr) played
// through looping buffers of six 200 ms blocks that the refill thread keeps ahead of the play
// cursor, and nine static channels (dsbuf) that hold their whole sound. DSOUND.DLL is loaded at
// run time, so a machine without it falls back to waveOut.
//
// Threads and locks: every operation runs on the main thread; the refill thread wakes every
// 200 ms. One lock per stream and one global lock around every DirectSound call of the stream
// code; a stream lock is always taken before the global lock. The main thread waits at most
// 5000 ms for each (a time-out is logged and the step goes on without the lock); the thread only
// tries the stream locks. Windows only.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "sound/SoundDriver.h"

// Volume index -> hundredths of a decibel; the movie player's table.
extern const int32_t (&sndDbTable)[SND_VOLUME_STEPS];

int dsoundSetStaticCount(int n);
int dsoundInit(HWND window, int* hardwareStatics);
void dsoundTerm();
void dsoundShutdown();

int dsstrReadWave(int stream, const void* data, uint32_t size);
int dsstrPlay(int stream);
int dsstrStop(int stream, int drop);
int dsstrStopWait(int stream);
int dsstrSetVolume(int stream, int index);
int dsstrGetState(int stream);
void dsstrSetLimitter(int value);
int32_t dsstrApplyLimitter(int32_t volume);
void dsstrUpdateVolumes(int32_t factor);

int dsbufLoad(int channel, const void* data, uint32_t size);
int dsbufPlay(int channel);
int dsbufStop(int channel);
int dsbufWait(int channel);
int dsbufIsPlaying(int channel);
int dsbufGetLevel(int channel);
int dsbufSetVolume(int channel, int index);

// For the tests: the limiter factor, and the volume a stream's or channel's buffer holds now
// (false when there is none).
int32_t dsstrGetLimiterFactor();
bool dsstrGetBufferVolume(int stream, LONG* volume);
bool dsbufGetBufferVolume(int channel, LONG* volume);
// For the tests: the longest time in ms between two passes of the stream thread since the last
// call (the thread keeps a stream's ring filled and stops it at its end; a machine that holds it
// up for longer than the ring lasts lets the ring play round again).
DWORD dsstrTakeLongestPassGap();
// For the tests of the time-outs: the global lock of the streams (null when there are none).
HANDLE dsstrGetGlobalLock();
