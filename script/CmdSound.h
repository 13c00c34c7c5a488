// The script's music, sound-effect and voice commands: thin functions over the channel buffers
// (bgmbuf_, sebuf_, voicebuf_). Channels are checked here before use (music and effects 0-7,
// volumes 0-127), and names from a script must stay relative and free of "..".
// The fades of effects and voice and the waits are not part of this build: their table slots
// stay on scriptNotBuilt.
#pragma once

#include "script/ScriptDriver.h"

enum {
    CMDSND_CHANNELS = 8,
    CMDSND_VOLUME_MAX = 127,
    CMDSND_BGM_NAME_SIZE = 260,
    CMDSND_SE_NAME_SIZE = 261,
};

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

// Effects: seLoad drops a drive, keeps directories and adds ".wav" to a name without extension.
int seLoad(int channel, const char* name);
int sePlay(int channel);
int seStop(int channel);
int seVolume(int channel, int volume);

// Voice: in skip mode voicePlay plays nothing and succeeds.
int voicePlay(const char* name);
int voiceStop();
int voiceVolume(int volume);

int cmdBgmLoad(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdBgmPlay(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdBgmStop(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdBgmFadeIn(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdBgmFadeOut(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdBgmXFade(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdBgmVolume(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdSeLoad(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdSePlay(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdSeStop(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdSeVolume(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdSeParam(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdVoicePlay(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdVoiceStop(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdVoiceVolume(YxContext* machine, int command, int count, CScriptDriver* driver);
