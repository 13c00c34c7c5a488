/*
 * Holds the one pointer to the driver table in use and a table of stubs that answer without any
 * device.
 */
#include "sound/SoundBufferDriver.h"

namespace {

int Succeed() { return 1; }
int Fail() { return 0; }
int FailChannel(int) { return 0; }
int FailChannelValue(int, int) { return 0; }
int FailPlay(int, const char*) { return 0; }
int SucceedChannel(int) { return 1; }
int SucceedLoad(int, const void*, int) { return 1; }
int SucceedVoiceLoad(const void*, int) { return 1; }
int FailValue(int) { return 0; }

// Entries are positional and must follow SndBufDriver's member order; many share a signature, so a
// swap would still compile.
const SndBufDriver kSilent = {
    FailPlay, FailChannel, FailChannelValue, FailChannel,
    SucceedLoad, SucceedChannel, FailChannel, FailChannel, FailChannelValue,
    SucceedVoiceLoad, Succeed, Fail, Fail, FailValue,
    FailChannel, FailChannel,
};

const SndBufDriver* g_pDriver = nullptr;

} // namespace

const SndBufDriver* sndbufSilentDriver()
{
    return &kSilent;
}

const SndBufDriver* sndbufDriver()
{
    // Asked for on first use, so a table set earlier by sndbufSetDriver is kept.
    if (!g_pDriver)
        g_pDriver = sndbufDefaultDriver();
    return g_pDriver;
}

void sndbufSetDriver(const SndBufDriver* driver)
{
    g_pDriver = driver ? driver : sndbufDefaultDriver();
}
