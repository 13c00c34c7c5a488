// The channel buffers by number: eight music channels, eight sound-effect channels and the voice,
// with the free functions the script, the configuration window, the save files and the frame use.
// A channel outside 0 to 7 or an empty slot gives 0 without effect (GetVolume: 0, the voice's -1;
// GetFadeTaskId: -1); otherwise 1 when the buffer's operation succeeded. Names are read up to
// their NUL within CSoundState's name field at most; a longer one is refused.
#pragma once

#include "sound/SoundBGMBuffer.h"
#include "sound/SoundSEBuffer.h"
#include "sound/SoundState.h"
#include "sound/SoundVoiceBuffer.h"
#include "core/Timer.h"

class CArcFile;

enum {
    SNDBUF_BGM_CHANNELS = 8,
    SNDBUF_SE_CHANNELS = 8,
    SNDBUF_VOICE_ID = 3000,
    SNDBUF_SE_FIRST_ID = 3010,     // channel i: 3010 + 2i
    SNDBUF_BGM_FIRST_ID = 3040,    // channel i: 3040 + 2i, its fade 3041 + 2i
};

extern CSoundBGMBuffer* bgmBuffers[SNDBUF_BGM_CHANNELS];
extern CSoundSEBuffer* seBuffers[SNDBUF_SE_CHANNELS];
extern CSoundVoiceBuffer* voiceBuffer;
// The one clock of all music fades.
extern CTimer bgmbuf_FadeTimer;

// Fill every empty slot under taskRoot; false at the first failure (the buffers made stay) and
// when no slot was empty.
int bgmbuf_Create(const char* folderPath);
// Each buffer: a REPORT.log line, Stop, delete.
void bgmbuf_Cleanup();
int bgmbuf_Load(int channel, const char* name);
int bgmbuf_IsPlaying(int channel);
// flag 1 starts muted.
int bgmbuf_Play(int channel, int flag);
int bgmbuf_Stop(int channel);
int bgmbuf_SetVolume(int channel, int volume);
int bgmbuf_GetVolume(int channel);
int bgmbuf_SetPan(int channel, int pan);
int bgmbuf_SetFadeMode(int channel, int mode);
int bgmbuf_GetFadeMode(int channel);
int bgmbuf_FadeIn(int channel, int ms);
int bgmbuf_FadeOut(int channel, int ms);
// The running fade's task id, else -1.
int bgmbuf_GetFadeTaskId(int channel);
// GetState of every existing channel into the element of the same index; 1 when all succeeded.
int bgmbuf_GetStates(CSoundState* states);

int sebuf_Create(CArcFile* archive);
void sebuf_Cleanup();
int sebuf_Load(int channel, const char* name);
int sebuf_IsPlaying(int channel);
int sebuf_Play(int channel, int flag);
int sebuf_Stop(int channel);
int sebuf_SetVolume(int channel, int volume);
int sebuf_GetVolume(int channel);
int sebuf_SetPan(int channel, int pan);
int sebuf_SetFadeMode(int channel, int mode);
int sebuf_GetFadeMode(int channel);
int sebuf_GetStates(CSoundState* states);
// The script's fade task id kept in the channel's state (-1 for none or a bad channel).
int sebuf_GetFadeTaskId(int channel);
int sebuf_SetFadeTaskId(int channel, int id);

// False when the voice buffer exists or cannot be made.
int voicebuf_Create(CArcFile* archive);
void voicebuf_Cleanup();
int voicebuf_Load(const char* name);
int voicebuf_IsPlaying();
int voicebuf_Play(int flag);
int voicebuf_Stop();
int voicebuf_SetVolume(int volume);
int voicebuf_GetVolume();
int voicebuf_SetFadeMode(int mode);
int voicebuf_GetState(CSoundState* state);
int voicebuf_GetFadeTaskId();
int voicebuf_SetFadeTaskId(int id);
