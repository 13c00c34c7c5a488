// The volume scale shared by the movie player and the sound driver's DirectSound back end.
#pragma once
#include <stdint.h>

enum { MOVIE_VOLUME_MAX = 127 };

// Volume index 0 to 127 -> attenuation in hundredths of a decibel: -10000 (silence) at 0, 0 at
// 127, floor(2000 * log10(i / 127)) between, except entries 1 (-4209) and 106 (-158). Kept as
// literals: the rounding of the formula is fragile next to whole numbers.
extern const int32_t movieVolumeTable[MOVIE_VOLUME_MAX + 1];
