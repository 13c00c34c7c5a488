// The state of one sound channel: the record a channel buffer keeps, copies whole in and out, and
// save files carry unchanged (284 bytes, little-endian).
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    SOUNDSTATE_SIZE = 284,
    SOUNDSTATE_NAME_SIZE = 264,    // name bytes, NUL included
    SOUND_VOLUME_MAX = 127,        // volume index: 0 silent, 127 full
    SOUND_NO_FADE_TASK = -1,
};

// nFadeMode: what the callers asked of the channel.
enum {
    SOUND_FADE_NONE = 0,
    SOUND_FADE_IN = 1,
    SOUND_FADE_OUT = 2,
};

struct CSoundState {
    int32_t nVolume;       // 0: channel volume index 0 to 127
    int32_t nPan;          // 4: stored only, never applied
    uint8_t bPlaying;      // 8: 1 after a successful Play, 0 after Stop
    uint8_t padding[3];    // 9: written as 0, ignored when read
    int32_t nFadeMode;     // 12: SOUND_FADE_*
    char szName[SOUNDSTATE_NAME_SIZE];   // 16: zero-terminated, zero-padded
    int32_t nFadeTaskId;   // 280: the script's fade task on this channel, -1 = none

    // Volume 127, no fade task, everything else 0.
    CSoundState();
};

static_assert(sizeof(CSoundState) == SOUNDSTATE_SIZE, "CSoundState is a file record");
static_assert(offsetof(CSoundState, nVolume) == 0, "CSoundState layout");
static_assert(offsetof(CSoundState, nPan) == 4, "CSoundState layout");
static_assert(offsetof(CSoundState, bPlaying) == 8, "CSoundState layout");
static_assert(offsetof(CSoundState, padding) == 9, "CSoundState layout");
static_assert(offsetof(CSoundState, nFadeMode) == 12, "CSoundState layout");
static_assert(offsetof(CSoundState, szName) == 16, "CSoundState layout");
static_assert(offsetof(CSoundState, nFadeTaskId) == 280, "CSoundState layout");

// A record from outside (a save file) may be used only when its name ends within the field,
// the volume is an index, the fade mode one of the three and the playing flag 0 or 1.
bool sndstateIsValid(const CSoundState* state);
