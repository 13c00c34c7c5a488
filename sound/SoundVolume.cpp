#include "sound/SoundVolume.h"

namespace {
// Kept in single precision on purpose: the scale of every stored volume depends on it.
const float kOneIn127 = 1.0f / 127.0f;
}

int sndvolScale(int master, int volume)
{
    return (int)((double)master * (double)kOneIn127 * (double)volume);
}

int sndvolRamp(int value, uint32_t duration, uint32_t t)
{
    if (duration == 0)
        return value;
    // 64 bits, so that fades of many hours do not wrap.
    uint64_t share = (uint64_t)(uint32_t)value * t / duration;
    return share < (uint64_t)(uint32_t)value ? (int)share : value;
}
