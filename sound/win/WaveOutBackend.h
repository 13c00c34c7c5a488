// The waveOut back end of the sound driver, used when DirectSound cannot start: one waveOut device
// with two 200 ms output buffers that a mixing thread fills, when the device hands one back (or
// every 100 ms), from stream 0 and up to three playing static channels; a fill thread decodes the
// streams into rings of six 200 ms blocks every 10 ms. Static channels (voice, effects) hold their
// whole sound decoded in memory and have no volume; streams 1 to 3 are read but never heard.
//
// Locks: one for the static channels, one per stream, one for the stream array. The threads only
// try them (a busy lock means silence or no refill for that pass); the main thread waits for them.
// Windows only.
#pragma once

#include <windows.h>
#include <stdint.h>

int wodevSetChannelCount(int n);
int wodevInit(HWND window);
void wodevTerm();
void wodevShutdown();

int wobufLoad(int channel, const void* data, uint32_t size);
int wobufPlay(int channel);
int wobufStop(int channel);
int wobufWait(int channel);
int wobufIsPlaying(int channel);
int wobufSetVolume(int channel, int index);

int wostrReadWave(int stream, const void* data, uint32_t size);
int wostrPlay(int stream);
int wostrStop(int stream, int drop);
int wostrStopWait(int stream);
int wostrSetVolume(int stream, int index);
int wostrGetState(int stream);
// The stream's lock, for tests that hold up the fill thread.
HANDLE wostrGetLock(int stream);
// For the tests: output buffers the device still held when it was last closed.
int wodevGetHeldAtClose();
