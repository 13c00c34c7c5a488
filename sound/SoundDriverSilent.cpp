// Builds without a sound driver play nothing.
#include "sound/SoundBufferDriver.h"

const SndBufDriver* sndbufDefaultDriver()
{
    return sndbufSilentDriver();
}
