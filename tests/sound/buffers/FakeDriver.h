// A sound driver for the channel buffer tests: it records every call as a line ("StreamPlay 0
// .\bgm\a.bgm") and answers from a small table, so that a test can script what the driver says.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

#include "sound/SoundBufferDriver.h"

struct FakeDriver {
    std::vector<std::string> calls;
    int streamState[8];        // StreamGetState answers
    int streamVolume[8];       // last StreamSetVolume
    int sePlaying[8];
    int seVolume[8];
    int voicePlaying;
    int voiceVolume;
    int loadResult;            // SELoad / VoiceLoad
    int playResult;            // StreamPlay / SEPlay / VoicePlay
    int stopResult;
    std::vector<uint8_t> lastData;   // bytes of the last SELoad / VoiceLoad

    FakeDriver() { Reset(); }
    void Reset();
    // Installs this driver for the buffers; Uninstall puts the build's own back.
    void Install();
    static void Uninstall();
    // Calls that start with prefix, in order.
    std::vector<std::string> Matching(const std::string& prefix) const;
    bool Has(const std::string& call) const;
};

extern FakeDriver fakeDriver;
