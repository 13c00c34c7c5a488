// The volume curves of the channel buffers and the script's fades. Volumes are indexes 0 to 127.
#pragma once

#include <stdint.h>

// The effective volume of a channel under a master volume: master * r * volume, truncated, with
// r = 1/127 in single precision. r lies just below 1/127, so exact products come out one lower:
// (127, 127) gives 126, (70, 127) gives 69.
int sndvolScale(int master, int volume);

// The share of value reached after t of duration ms: min(value, value * t / duration), divided
// unsigned; a duration of 0 gives value.
int sndvolRamp(int value, uint32_t duration, uint32_t t);
