/*
 * Sets up and checks the sound channel record.
 */
#include "sound/SoundState.h"

#include <string.h>

CSoundState::CSoundState()
    : nVolume(SOUND_VOLUME_MAX), nPan(0), bPlaying(0), nFadeMode(SOUND_FADE_NONE),
      nFadeTaskId(SOUND_NO_FADE_TASK)
{
    memset(padding, 0, sizeof(padding));
    // Clearing the whole name and the padding gives saved records defined bytes.
    memset(szName, 0, sizeof(szName));
}

bool sndstateIsValid(const CSoundState* state)
{
    if (!state)
        return false;
    if (memchr(state->szName, 0, sizeof(state->szName)) == nullptr)
        return false;
    if (state->nVolume < 0 || state->nVolume > SOUND_VOLUME_MAX)
        return false;
    if (state->nFadeMode < SOUND_FADE_NONE || state->nFadeMode > SOUND_FADE_OUT)
        return false;
    // bPlaying is unsigned, so one comparison suffices. Pan and fade task id go unchecked.
    return state->bPlaying <= 1;
}
