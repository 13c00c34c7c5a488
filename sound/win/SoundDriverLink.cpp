// The channel buffers' driver table over the real sound driver.
#include "sound/SoundBufferDriver.h"
#include "sound/SoundDriver.h"

namespace {

// The music buffer passes the two arguments that have no reader as 1 and 0.
int StreamPlay(int stream, const char* path)
{
    return sndStreamPlay(stream, path, 1, 0);
}

// A size of 0 would make the driver take the data for a file name; the buffers never mean that.
int SELoad(int channel, const void* data, int size)
{
    return size > 0 ? sndSELoad(channel, data, (uint32_t)size) : 0;
}

int VoiceLoad(const void* data, int size)
{
    return size > 0 ? sndVoiceLoad(data, (uint32_t)size) : 0;
}

const SndBufDriver kDriver = {
    StreamPlay, sndStreamStop, sndStreamSetVolume, sndStreamGetState,
    SELoad, sndSEPlay, sndSEStop, sndSEIsPlaying, sndSESetVolume,
    VoiceLoad, sndVoicePlay, sndVoiceStop, sndVoiceIsPlaying, sndVoiceSetVolume,
    sndStreamStopWait, sndSEWait,
};

static_assert((int)SNDBUF_STREAM_PLAYING == (int)SND_STREAM_PLAYING, "the playing state of a stream");

} // namespace

const SndBufDriver* sndbufDefaultDriver()
{
    return &kDriver;
}
