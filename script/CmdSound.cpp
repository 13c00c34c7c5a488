/*
 * Carries out the script commands for music, sound effects and voice. A cmd handler takes its
 * arguments from the script and calls the matching function, which checks channel, volume or name
 * before driving the bgmbuf_, sebuf_ or voicebuf_ calls. Most functions return 1 or 0; the music
 * fades return a task id or -1, which ok() turns into a plain success flag for the script.
 */
#include "script/CmdSound.h"

#include <string.h>

#include "shell/GameState.h"
#include "sound/SoundBuffers.h"

enum { FADE_NONE = 0, FADE_IN = 1, FADE_OUT = 2 };

bool sndChannelValid(int channel) { return channel >= 0 && channel < CMDSND_CHANNELS; }
// The maximum itself is allowed, unlike the channel count above.
bool sndVolumeValid(int volume) { return volume >= 0 && volume <= CMDSND_VOLUME_MAX; }

// The part after a drive letter ("C:").
static const char* skipDrive(const char* name)
{
    // Testing name[0] first keeps an empty name from being read past its end. "C:se\door" becomes
    // "se\door".
    return (name[0] && name[1] == ':') ? name + 2 : name;
}

// The part after the last separator.
static const char* fileNamePart(const char* name)
{
    // "C:music/op.ogg" gives "op.ogg"; a name that ends in a separator gives an empty string.
    const char* part = skipDrive(name);
    for (const char* p = part; *p; ++p)
        if (*p == '\\' || *p == '/')
            part = p + 1;
    return part;
}

static bool hasExtension(const char* name)
{
    // Only the last part is searched, so the dot in "v1.0/door" does not count as an extension.
    const char* dot = strrchr(fileNamePart(name), '.');
    return dot != nullptr;
}

// Folders are dropped: "C:\music\op.ogg" loads "op.ogg". The channel is stopped only after the
// name has passed, so a rejected name leaves the current music playing. 1 means the request was
// accepted; it does not report how the load went.
int bgmLoad(int channel, const char* name)
{
    if (!sndChannelValid(channel) || !name)
        return 0;
    const char* file = fileNamePart(name);
    if (strlen(file) >= CMDSND_BGM_NAME_SIZE || !scriptNameSafe(file))
        return 0;
    bgmbuf_Stop(channel);
    bgmbuf_Load(channel, file);
    return 1;
}

int bgmPlay(int channel)
{
    if (!sndChannelValid(channel))
        return 0;
    // Clears the mode left by an earlier fade before playback starts.
    bgmbuf_SetFadeMode(channel, FADE_NONE);
    return bgmbuf_Play(channel, 0) ? 1 : 0;
}

int bgmStop(int channel)
{
    if (!sndChannelValid(channel))
        return 0;
    bgmbuf_Stop(channel);
    return 1;
}

// A channel that is already playing is not started again, only faded. The result is the fade's
// task id, or -1 on failure.
int bgmFadeIn(int channel, int ms)
{
    if (!sndChannelValid(channel) || ms < 0)
        return -1;
    bgmbuf_SetFadeMode(channel, FADE_IN);
    if (!bgmbuf_IsPlaying(channel) && !bgmbuf_Play(channel, 1))
        return -1;
    if (!bgmbuf_FadeIn(channel, ms))
        return -1;
    return bgmbuf_GetFadeTaskId(channel);
}

int bgmFadeOut(int channel, int ms)
{
    if (!sndChannelValid(channel) || ms < 0)
        return -1;
    bgmbuf_SetFadeMode(channel, FADE_OUT);
    // An idle channel has nothing to fade and gives -1, though its mode has been set by then.
    if (!bgmbuf_IsPlaying(channel) || !bgmbuf_FadeOut(channel, ms))
        return -1;
    return bgmbuf_GetFadeTaskId(channel);
}

// The result is that of the outgoing channel alone. If channelOut is idle this returns -1, yet
// channelIn may already be fading in.
int bgmXFade(int channelOut, int channelIn, int ms)
{
    bgmFadeIn(channelIn, ms);
    return bgmFadeOut(channelOut, ms);
}

int bgmVolume(int channel, int volume)
{
    if (!sndChannelValid(channel) || !sndVolumeValid(volume))
        return 0;
    bgmbuf_SetVolume(channel, volume);
    return 1;
}

// Unlike bgmLoad this keeps the folders and adds ".wav" when there is no extension: "C:se\door"
// becomes "se\door.wav".
int seLoad(int channel, const char* name)
{
    if (!sndChannelValid(channel) || !name)
        return 0;
    char path[CMDSND_SE_NAME_SIZE];
    const char* rest = skipDrive(name);
    size_t len = strlen(rest);
    const char* ext = hasExtension(rest) ? "" : ".wav";
    // The sum leaves out the terminator, hence >=: "se\door" plus ".wav" is 11 characters and
    // needs 12 bytes. This check is what lets the two copies below go without limits.
    if (len + strlen(ext) >= sizeof(path) || !scriptNameSafe(rest))
        return 0;
    memcpy(path, rest, len);
    strcpy(path + len, ext);
    if (sebuf_IsPlaying(channel))
        sebuf_Stop(channel);
    sebuf_Load(channel, path);
    return 1;
}

int sePlay(int channel)
{
    if (!sndChannelValid(channel))
        return 0;
    sebuf_SetFadeMode(channel, FADE_NONE);
    return sebuf_Play(channel, 0) ? 1 : 0;
}

int seStop(int channel)
{
    if (!sndChannelValid(channel))
        return 0;
    // Read before the stop, which would change it. Stopping an idle channel returns 0 and so fails
    // the command, whereas bgmStop returns 1 for any valid channel.
    int wasPlaying = sebuf_IsPlaying(channel);
    sebuf_Stop(channel);
    return wasPlaying ? 1 : 0;
}

int seVolume(int channel, int volume)
{
    if (!sndChannelValid(channel) || !sndVolumeValid(volume))
        return 0;
    sebuf_SetVolume(channel, volume);
    return 1;
}

int voicePlay(const char* name)
{
    voicebuf_SetFadeMode(FADE_NONE);
    // While skipping, the command succeeds without loading or even checking the name, so the
    // script runs on; a voice already playing is not stopped here.
    if (gameState.skip)
        return 1;
    // The name is passed on as it stands, with no drive removed and no extension added.
    if (!name || strlen(name) >= CMDSND_SE_NAME_SIZE || !scriptNameSafe(name))
        return 0;
    if (!voicebuf_Load(name))
        return 0;
    return voicebuf_Play(0) ? 1 : 0;
}

int voiceStop()
{
    if (voicebuf_IsPlaying())
        voicebuf_Stop();
    return 1;
}

int voiceVolume(int volume)
{
    if (!sndVolumeValid(volume))
        return 0;
    voicebuf_SetVolume(volume);
    return 1;
}

// Handlers: a0 onwards from the instruction; a failed or -1 result fails the command.
static int ok(int result) { return result != 0 && result != -1; }

// The name is argument 1 and is fetched first; when that fails, the channel is left untouched.
int cmdBgmLoad(YxContext* m, int, int count, CScriptDriver*)
{
    char name[CMDSND_BGM_NAME_SIZE];
    return scriptStringArg(m, count, 1, name, sizeof(name)) && bgmLoad(scriptArg(count, 0), name);
}
int cmdBgmPlay(YxContext*, int, int count, CScriptDriver*) { return bgmPlay(scriptArg(count, 0)); }
int cmdBgmStop(YxContext*, int, int count, CScriptDriver*) { return bgmStop(scriptArg(count, 0)); }
int cmdBgmFadeIn(YxContext*, int, int count, CScriptDriver*)
{
    // ok() is needed because -1 is nonzero and would otherwise pass for success.
    return ok(bgmFadeIn(scriptArg(count, 0), scriptArg(count, 1)));
}
int cmdBgmFadeOut(YxContext*, int, int count, CScriptDriver*)
{
    return ok(bgmFadeOut(scriptArg(count, 0), scriptArg(count, 1)));
}
int cmdBgmXFade(YxContext*, int, int count, CScriptDriver*)
{
    return ok(bgmXFade(scriptArg(count, 0), scriptArg(count, 1), scriptArg(count, 2)));
}
int cmdBgmVolume(YxContext*, int, int count, CScriptDriver*)
{
    return bgmVolume(scriptArg(count, 0), scriptArg(count, 1));
}
int cmdSeLoad(YxContext* m, int, int count, CScriptDriver*)
{
    char name[CMDSND_SE_NAME_SIZE];
    return scriptStringArg(m, count, 1, name, sizeof(name)) && seLoad(scriptArg(count, 0), name);
}
int cmdSePlay(YxContext*, int, int count, CScriptDriver*) { return sePlay(scriptArg(count, 0)); }
int cmdSeStop(YxContext*, int, int count, CScriptDriver*) { return seStop(scriptArg(count, 0)); }
int cmdSeVolume(YxContext*, int, int count, CScriptDriver*)
{
    return seVolume(scriptArg(count, 0), scriptArg(count, 1));
}
// Accepted with whatever arguments it has, and without effect.
int cmdSeParam(YxContext*, int, int, CScriptDriver*) { return 1; }
// There is a single voice and no channel argument, so the name is argument 0.
int cmdVoicePlay(YxContext* m, int, int count, CScriptDriver*)
{
    char name[CMDSND_SE_NAME_SIZE];
    return scriptStringArg(m, count, 0, name, sizeof(name)) && voicePlay(name);
}
int cmdVoiceStop(YxContext*, int, int, CScriptDriver*) { return voiceStop(); }
int cmdVoiceVolume(YxContext*, int, int count, CScriptDriver*) { return voiceVolume(scriptArg(count, 0)); }
