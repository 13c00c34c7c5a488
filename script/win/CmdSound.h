// The script's music, sound-effect and voice commands: thin functions over the channel buffers
// (bgmbuf_, sebuf_, voicebuf_). Channels are checked here before use (music and effects 0-7,
// volumes 0-127), and names from a script must stay relative and free of "..".
// Music fades are the music buffers' own tasks; the fades of effects and voice are callback tasks
// here, each with its own clock, whose id the channel's state keeps until the fade ends or a later
// command on the channel ends it. The sync commands stop the script until the sound has ended.
#pragma once

#include "script/ScriptDriver.h"

enum {
    CMDSND_CHANNELS = 8,
    CMDSND_VOLUME_MAX = 127,
    CMDSND_BGM_NAME_SIZE = 260,
    CMDSND_SE_NAME_SIZE = 261,
    CMDSND_BGM_LEVELS = 10,
};

// The VolumeBGM value of each music level 0 to 9.
extern const int kBgmLevels[CMDSND_BGM_LEVELS];

bool sndChannelValid(int channel);
bool sndVolumeValid(int volume);

// Music: bgmLoad keeps only the file name and extension of name.
int bgmLoad(int channel, const char* name);
int bgmPlay(int channel);
int bgmStop(int channel);
int bgmFadeIn(int channel, int ms);
int bgmFadeOut(int channel, int ms);
int bgmXFade(int channelOut, int channelIn, int ms);
int bgmVolume(int channel, int volume);
// The level whose value VolumeBGM holds, else 0.
int bgmGetLevel();
// VolumeBGM becomes the level's value, heard at once on every channel that is not fading;
// 0 for a level outside 0 to 9.
int bgmSetLevel(int level);
// Waits (task id, or -1 when the channel is not playing) until the music has ended, at most
// 5000 ms, and stops it.
int bgmSync(int channel);

// Effects: seLoad drops a drive, keeps directories and adds ".wav" to a name without extension.
int seLoad(int channel, const char* name);
int sePlay(int channel);
int seStop(int channel);
int seVolume(int channel, int volume);
// Fades give their task's id, or -1 (a bad channel, nothing to fade, no task).
int seFadeIn(int channel, int ms);
int seFadeOut(int channel, int ms);
int seXFade(int channelOut, int channelIn, int ms);
int seSync(int channel);

// Voice: in skip mode voicePlay plays nothing and succeeds.
int voicePlay(const char* name);
int voiceStop();
int voiceVolume(int volume);
// Always 1; a voice that does not play gets no task.
int voiceFadeOut(int ms);
int voiceSync();

int cmdBgmLoad(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdBgmPlay(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdBgmStop(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdBgmFadeIn(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdBgmFadeOut(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdBgmXFade(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdBgmVolume(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdBgmGetLevel(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdBgmSetLevel(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdBgmSync(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdSeLoad(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdSePlay(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdSeStop(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdSeVolume(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdSeFadeIn(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdSeFadeOut(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdSeXFade(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdSeSync(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdSeParam(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdVoicePlay(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdVoiceStop(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdVoiceVolume(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdVoiceFadeOut(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdVoiceSync(YxContext* machine, int command, int count, CScriptDriver* driver);
