/*
 * Stands in for the sound driver by writing down the calls it gets and keeping a simple state per
 * stream and channel. Tests set the result fields to choose its answers, then read the call list,
 * the volumes or the last loaded bytes. The functions reach the buffers through one table, which
 * Install hands over and Uninstall takes back. State queries are not logged, so polling does not
 * disturb tests that compare the exact list of calls.
 */
#include "sound/buffers/FakeDriver.h"

#include <stdio.h>
#include <string.h>

FakeDriver fakeDriver;

namespace {

// A format that uses fewer than two numbers ignores the rest, so one helper serves calls with
// none, one or two.
void Log(const char* format, int a = 0, int b = 0)
{
    char line[512];
    snprintf(line, sizeof(line), format, a, b);
    fakeDriver.calls.push_back(line);
}

// There are four streams but eight channels, so music channels 4 to 7 fail here just as the tests
// expect.
bool Stream(int s) { return s >= 0 && s < 4; }
bool Channel(int c) { return c >= 0 && c < 8; }

int StreamPlay(int stream, const char* path)
{
    fakeDriver.calls.push_back("StreamPlay " + std::to_string(stream) + " " + (path ? path : "(null)"));
    // The call is already logged at this point, so a refused play shows in the list while the
    // stream's state stays as it was.
    if (!Stream(stream) || fakeDriver.playResult != 1)
        return 0;
    fakeDriver.streamState[stream] = SNDBUF_STREAM_PLAYING;
    return 1;
}

int StreamStop(int stream)
{
    Log("StreamStop %d", stream);
    if (!Stream(stream))
        return 0;
    // The state changes before the answer is given, so a stopResult of 0 reports failure for a
    // stream that has stopped all the same.
    fakeDriver.streamState[stream] = 3;
    return fakeDriver.stopResult;
}

int StreamSetVolume(int stream, int volume)
{
    Log("StreamSetVolume %d %d", stream, volume);
    if (!Stream(stream))
        return 0;
    fakeDriver.streamVolume[stream] = volume;
    return 1;
}

int StreamGetState(int stream)
{
    return Stream(stream) ? fakeDriver.streamState[stream] : 0;
}

int SELoad(int channel, const void* data, int size)
{
    Log("SELoad %d %d", channel, size);
    // Copies the bytes, so a test can compare them after the load has returned. They are kept even
    // when the answer is a failure.
    fakeDriver.lastData.assign((const uint8_t*)data, (const uint8_t*)data + size);
    return Channel(channel) ? fakeDriver.loadResult : 0;
}

int SEPlay(int channel)
{
    Log("SEPlay %d", channel);
    if (!Channel(channel) || fakeDriver.playResult != 1)
        return 0;
    fakeDriver.sePlaying[channel] = 1;
    return 1;
}

int SEStop(int channel)
{
    Log("SEStop %d", channel);
    if (!Channel(channel))
        return 0;
    fakeDriver.sePlaying[channel] = 0;
    return fakeDriver.stopResult;
}

int SEIsPlaying(int channel)
{
    return Channel(channel) ? fakeDriver.sePlaying[channel] : 0;
}

int SESetVolume(int channel, int volume)
{
    Log("SESetVolume %d %d", channel, volume);
    if (!Channel(channel))
        return 0;
    fakeDriver.seVolume[channel] = volume;
    return 1;
}

int VoiceLoad(const void* data, int size)
{
    Log("VoiceLoad %d", size);
    fakeDriver.lastData.assign((const uint8_t*)data, (const uint8_t*)data + size);
    return fakeDriver.loadResult;
}

int VoicePlay()
{
    Log("VoicePlay");
    if (fakeDriver.playResult != 1)
        return 0;
    fakeDriver.voicePlaying = 1;
    return 1;
}

int VoiceStop()
{
    Log("VoiceStop");
    fakeDriver.voicePlaying = 0;
    return fakeDriver.stopResult;
}

int VoiceIsPlaying()
{
    return fakeDriver.voicePlaying;
}

int VoiceSetVolume(int volume)
{
    Log("VoiceSetVolume %d", volume);
    fakeDriver.voiceVolume = volume;
    return 1;
}

// The waits return at once, as if the sound had just ended.
int StreamStopWait(int stream)
{
    // Logged under its own name, and the answer does not depend on stopResult, unlike StreamStop.
    Log("StreamStopWait %d", stream);
    if (!Stream(stream))
        return 0;
    fakeDriver.streamState[stream] = 3;
    return 1;
}

int SEWait(int channel)
{
    Log("SEWait %d", channel);
    if (!Channel(channel))
        return 0;
    fakeDriver.sePlaying[channel] = 0;
    return 1;
}

// The entries are matched by position, so they must follow the order of the members in
// SndBufDriver. Several share one signature, and swapping two of those would still compile.
const SndBufDriver kFake = {
    StreamPlay, StreamStop, StreamSetVolume, StreamGetState,
    SELoad, SEPlay, SEStop, SEIsPlaying, SESetVolume,
    VoiceLoad, VoicePlay, VoiceStop, VoiceIsPlaying, VoiceSetVolume,
    StreamStopWait, SEWait,
};

} // namespace

void FakeDriver::Reset()
{
    calls.clear();
    lastData.clear();
    for (int i = 0; i < 8; ++i) {
        streamState[i] = 2;
        // -1 means that no volume has been sent yet, which keeps it apart from a real 0 for a
        // muted stream.
        streamVolume[i] = -1;
        sePlaying[i] = 0;
        seVolume[i] = -1;
    }
    voicePlaying = 0;
    voiceVolume = -1;
    loadResult = 1;
    playResult = 1;
    stopResult = 1;
}

void FakeDriver::Install()
{
    sndbufSetDriver(&kFake);
}

void FakeDriver::Uninstall()
{
    sndbufSetDriver(nullptr);
}

std::vector<std::string> FakeDriver::Matching(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& call : calls) {
        // Compares only the start, so "SEStop" finds the stops of all channels. "StreamStop" also
        // finds "StreamStopWait" lines, and an empty prefix matches everything.
        if (call.compare(0, prefix.size(), prefix) == 0)
            out.push_back(call);
    }
    return out;
}

bool FakeDriver::Has(const std::string& call) const
{
    for (const std::string& c : calls) {
        // The whole line must be equal, number included: "StreamStop 1" is not found in
        // "StreamStopWait 1".
        if (c == call)
            return true;
    }
    return false;
}
