/*
 * Carries out the script's sound commands for music, effects and the voice. Music fades are left
 * to the bgmbuf functions, while effect and voice fades run here as FadeTask, one task serving a
 * single fade or both sides of a cross-fade. A channel stores the id of the task that fades it,
 * and that id decides who may still change it, so a running fade is normally killed before its
 * channel is given something new. The sync functions halt the script by clearing
 * scriptDriver.m_bRun and register a task that sets it again. The handlers at the end only unpack
 * arguments and turn results into success or failure.
 */
#include "script/win/CmdSound.h"

#include <new>
#include <string.h>

#include "script/CmdSystem.h"
#include "core/GameState.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/TCBList.h"
#include "core/Timer.h"
#include "core/PathUtil.h"
#include "sound/SoundBufferDriver.h"
#include "sound/SoundBuffers.h"
#include "sound/SoundVolume.h"

// Stored with the channel as its fade mode. bgmSetLevel reads it to tell an idle channel from one
// whose volume a fade is driving.
enum { FADE_NONE = 0, FADE_IN = 1, FADE_OUT = 2 };

// The master volume for each music level, in steps of 14 up to 112 and then 127. bgmGetLevel
// searches the table backwards from value to level, so the values must stay distinct.
const int kBgmLevels[CMDSND_BGM_LEVELS] = {0, 14, 28, 42, 56, 70, 84, 98, 112, 127};

namespace {

const char kTextRegistSeFadeIn[] = "ＴＣＢレジスト：seFadeIn()\n";
const char kTextRegistSeFadeOut[] = "ＴＣＢレジスト：seFadeOut()\n";
const char kTextRegistSeXFade[] = "ＴＣＢレジスト：seXFade( )\n";
const char kTextRegistVoiceFadeOut[] = "ＴＣＢレジスト：voiceFadeOut( )\n";
const char kTextRegistBgmSync[] = "ＴＣＢレジスト：bgmSync()\n";
const char kTextRegistSeSync[] = "ＴＣＢレジスト：seSync( )\n";
const char kTextRegistVoiceSync[] = "ＴＣＢレジスト：voiceSync( )\n";

// The channels the script's own fades work on: effect channels 0 to 7 and the voice.
const int kVoice = CMDSND_CHANNELS;
// Marks the missing side of a fade. It must lie outside 0 to kVoice, since those are all real
// channels to the helpers below.
const int kNoChannel = -1;

// This and the next helpers choose between the voice and an effect channel, so that FadeTask and
// KillFade can treat both alike.
bool FadePlaying(int channel)
{
    return channel == kVoice ? voicebuf_IsPlaying() != 0 : sebuf_IsPlaying(channel) != 0;
}

// The channel's full volume under its master volume.
int FadeTop(int channel)
{
    // FadeTask asks for this on each run, so a master volume changed during a fade takes effect at
    // the next step.
    return channel == kVoice ? sndvolScale(VolumeVOICE, voicebuf_GetVolume())
                             : sndvolScale(VolumeSE, sebuf_GetVolume(channel));
}

void FadeSetDriverVolume(int channel, int volume)
{
    // Only the driver's volume changes. The volume stored with the channel stays, and FadeTop
    // keeps reading it as the full value.
    if (channel == kVoice)
        sndbufDriver()->VoiceSetVolume(volume);
    else
        sndbufDriver()->SESetVolume(channel, volume);
}

void FadeStop(int channel)
{
    if (channel == kVoice)
        voicebuf_Stop();
    else
        sebuf_Stop(channel);
}

void FadeSetMode(int channel, int mode)
{
    if (channel == kVoice)
        voicebuf_SetFadeMode(mode);
    else
        sebuf_SetFadeMode(channel, mode);
}

int FadeGetId(int channel)
{
    return channel == kVoice ? voicebuf_GetFadeTaskId() : sebuf_GetFadeTaskId(channel);
}

void FadeSetId(int channel, int id)
{
    if (channel == kVoice)
        voicebuf_SetFadeTaskId(id);
    else
        sebuf_SetFadeTaskId(channel, id);
}

// One fade task: a fade-in (in only), a fade-out (out only) or a cross-fade (both).
struct FadeParam {
    // The channel that falls silent and the one that rises; either may be kNoChannel.
    int out;
    int in;
    uint32_t time;
    bool started;
    CTimer timer;    // each fade has its own clock, so one fade's start never moves another's ramp
};

// Fade mode 0 and the id cleared on a channel the fade still owns.
void FadeRelease(int channel, int id)
{
    // When another fade has taken the channel over, the stored id differs and the channel is left
    // to its new owner.
    if (channel == kNoChannel || FadeGetId(channel) != id)
        return;
    FadeSetMode(channel, FADE_NONE);
    FadeSetId(channel, SOUND_NO_FADE_TASK);
}

// One step of a fade. The rising side gets the ramp's value and the falling side its full volume
// less the ramp: with both at 100, a ramp value of 30 sets them to 30 and 70. At the end the
// falling channel is stopped and both are released. A time of 0 ends on the first run.
int FadeTask(int id, int* state, void* param)
{
    FadeParam* p = static_cast<FadeParam*>(param);
    // The clock starts at the first run, so time spent between registering and running does not
    // shorten the fade.
    if (!p->started) {
        p->timer.Reset();
        p->started = true;
    }
    uint32_t t = p->timer.GetTime();
    // While skipping, or once the falling channel has stopped by itself, the time jumps to the
    // end. The rising channel then gets its final volume in this same run and does not stay
    // half-way.
    if (scriptIsSkip() || (p->out != kNoChannel && !FadePlaying(p->out)))
        t = p->time;
    if (p->in != kNoChannel)
        FadeSetDriverVolume(p->in, sndvolRamp(FadeTop(p->in), p->time, t));
    if (p->out != kNoChannel) {
        int top = FadeTop(p->out);
        FadeSetDriverVolume(p->out, top - sndvolRamp(top, p->time, t));
    }
    if (t < p->time)
        return 1;
    if (p->out != kNoChannel)
        FadeStop(p->out);
    FadeRelease(p->out, id);
    FadeRelease(p->in, id);
    *state = TCB_ENDED;
    return 1;
}

// Ends the channel's fade task. The stored id is trusted only when it names a running fade of
// this channel (an id restored from a save file names a task of another session); a cross-fade
// is forgotten by both of its channels.
void KillFade(int channel)
{
    // The id is forgotten before the task is looked at, so a stale one is dropped even when no
    // task has to be killed.
    int id = FadeGetId(channel);
    FadeSetId(channel, SOUND_NO_FADE_TASK);
    TCB* task = id >= 0 ? tcbList.FindTask(id) : nullptr;
    // Task ids alone do not tell what a task does. The callback is compared first, because only
    // then may its parameter be read as a FadeParam.
    if (!task || task->callback != FadeTask || task->state == TCB_ENDED)
        return;
    FadeParam* p = static_cast<FadeParam*>(task->param);
    if (p->out != channel && p->in != channel)
        return;
    // Ending a cross-fade from one side ends the ramp of the other side too, so the other channel
    // must not keep the id of a task that is gone.
    for (int other : {p->out, p->in}) {
        if (other != kNoChannel && FadeGetId(other) == id)
            FadeSetId(other, SOUND_NO_FADE_TASK);
    }
    tcbList.Kill(id);
}

// Registers the fade and gives its channels its id; -1 with an error-log line on failure.
int StartFade(int out, int in, int ms, const char* failText)
{
    FadeParam* p = new (std::nothrow) FadeParam();
    int id = p ? tcbList.Regist(FadeTask, p, TCB_RUNNING, TCB_FLAG_NOPAUSE, tcbDeleteParam<FadeParam>) : -1;
    if (id < 0) {
        delete p;
        ErrorLog(failText);
        return -1;
    }
    p->out = out;
    p->in = in;
    p->time = (uint32_t)ms;
    p->started = false;
    for (int channel : {out, in}) {
        if (channel != kNoChannel)
            FadeSetId(channel, id);
    }
    return id;
}

// A channel fading in starts muted when it is not playing.
bool StartMutedUnlessPlaying(int channel)
{
    // A channel already playing is not started again, so its sound goes on without a jump.
    return sebuf_IsPlaying(channel) || sebuf_Play(channel, 1);
}

// --- waits ------------------------------------------------------------------------------------

struct SyncParam {
    int channel;
};

// The counterpart of StartSync: the script runs on from here.
void EndSync(int* state)
{
    scriptDriver.m_bRun = 1;
    *state = TCB_ENDED;
}

// The waiting is left to the driver call. Whatever happens there, the task ends within this one
// run, unlike VoiceSyncTask, which looks again on each run.
int BgmSyncTask(int, int* state, void* param)
{
    if (!scriptIsSkip())
        sndbufDriver()->StreamStopWait(static_cast<SyncParam*>(param)->channel);
    EndSync(state);
    return 1;
}

int SeSyncTask(int, int* state, void* param)
{
    if (!scriptIsSkip())
        sndbufDriver()->SEWait(static_cast<SyncParam*>(param)->channel);
    EndSync(state);
    return 1;
}

// Looks once per run and keeps going while the voice plays, so other tasks get their turn during
// the wait. Skipping ends it at once.
int VoiceSyncTask(int, int* state, void*)
{
    if (scriptIsSkip() || !voicebuf_IsPlaying())
        EndSync(state);
    return 1;
}

// Registers a wait and stops the script until it ends; -1 with an error-log line on failure.
int StartSync(TCBPROC task, int channel, const char* failText)
{
    SyncParam* p = new (std::nothrow) SyncParam{channel};
    int id = p ? tcbList.Regist(task, p, TCB_RUNNING, 0, tcbDeleteParam<SyncParam>) : -1;
    if (id < 0) {
        delete p;
        ErrorLog(failText);
        return -1;
    }
    // The script is halted only when the task is registered. Halting it before a failed
    // registration would leave nothing to start it again.
    scriptDriver.m_bRun = 0;
    return id;
}

} // namespace

// The voice's number, CMDSND_CHANNELS, is just past this range, so a script cannot reach the voice
// through the effect commands.
bool sndChannelValid(int channel) { return channel >= 0 && channel < CMDSND_CHANNELS; }
bool sndVolumeValid(int volume) { return volume >= 0 && volume <= CMDSND_VOLUME_MAX; }

// The part after a drive letter ("C:").
// The part after the last separator (or drive).
static const char* fileNamePart(const char* name)
{
    // The result points into the given name and lives only as long as that does.
    size_t start = 0, dot = 0;
    pathNameParts(name, &start, &dot);
    return name + start;
}

static bool hasExtension(const char* name)
{
    size_t start = 0, dot = 0;
    pathNameParts(name, &start, &dot);
    return dot != kNoDot;
}

// Folders and drive are dropped, so "bgm/track.ogg" loads "track.ogg", and the length limit
// applies to that part alone. The checks come before the stop, so a refused name leaves the music
// playing. The result does not tell how the load itself went.
int bgmLoad(int channel, const char* name)
{
    if (!sndChannelValid(channel) || !name)
        return 0;
    const char* file = fileNamePart(name);
    if (strlen(file) >= CMDSND_BGM_NAME_SIZE || !pathNameSafe(file))
        return 0;
    bgmbuf_Stop(channel);
    bgmbuf_Load(channel, file);
    return 1;
}

int bgmPlay(int channel)
{
    if (!sndChannelValid(channel))
        return 0;
    // Clears the mark of an earlier fade, so that bgmSetLevel adjusts this channel again.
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

// Returns the id of the fade task kept by the music buffer, or -1. A silent channel is first
// started with 1 as the second argument, where bgmPlay passes 0, and is then faded in.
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

// A channel that is not playing has nothing to fade and gives -1.
int bgmFadeOut(int channel, int ms)
{
    if (!sndChannelValid(channel) || ms < 0)
        return -1;
    bgmbuf_SetFadeMode(channel, FADE_OUT);
    if (!bgmbuf_IsPlaying(channel) || !bgmbuf_FadeOut(channel, ms))
        return -1;
    return bgmbuf_GetFadeTaskId(channel);
}

// Two separate fades, unlike seXFade with its single task. Only the fade-out's result is returned,
// and it is started even when the fade-in failed.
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

// Only exact table values are found: 42 gives level 3, while a volume between two steps, such as
// 50, gives level 0.
int bgmGetLevel()
{
    for (int level = 0; level < CMDSND_BGM_LEVELS; ++level) {
        if (kBgmLevels[level] == VolumeBGM)
            return level;
    }
    return 0;
}

int bgmSetLevel(int level)
{
    if (level < 0 || level >= CMDSND_BGM_LEVELS)
        return 0;
    VolumeBGM = kBgmLevels[level];
    // A fading channel keeps its fade's volume; its fade task reads the new level itself.
    for (int channel = 0; channel < CMDSND_CHANNELS; ++channel) {
        // Channels without a buffer are passed over. For the others the new master volume is
        // applied to the channel's own volume, which itself stays unchanged.
        if (bgmBuffers[channel] && bgmbuf_GetFadeMode(channel) == FADE_NONE)
            sndbufDriver()->StreamSetVolume(channel, sndvolScale(VolumeBGM, bgmbuf_GetVolume(channel)));
    }
    return 1;
}

// A channel that is not playing gives -1 and the script is not halted.
int bgmSync(int channel)
{
    if (!sndChannelValid(channel) || !bgmbuf_IsPlaying(channel))
        return -1;
    return StartSync(BgmSyncTask, channel, kTextRegistBgmSync);
}

// Unlike bgmLoad this keeps the folders and strips only the drive. A name without an extension
// gets one: "door" becomes "door.wav", while "door.ogg" stays as it is.
int seLoad(int channel, const char* name)
{
    if (!sndChannelValid(channel) || !name)
        return 0;
    KillFade(channel);
    char path[CMDSND_SE_NAME_SIZE];
    const char* rest = pathSkipDrive(name);
    size_t len = strlen(rest);
    const char* ext = hasExtension(rest) ? "" : ".wav";
    // The added extension counts towards the length, and the comparison keeps one byte for the
    // terminating zero.
    if (len + strlen(ext) >= sizeof(path) || !pathNameSafe(rest))
        return 0;
    memcpy(path, rest, len);
    // This also ends the string when the extension is empty, as the memcpy before it brings no
    // terminator.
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
    KillFade(channel);
    // Asked before the stop, since afterwards the answer would be lost. Stopping a silent channel
    // thus returns 0.
    int wasPlaying = sebuf_IsPlaying(channel);
    sebuf_Stop(channel);
    return wasPlaying ? 1 : 0;
}

int seVolume(int channel, int volume)
{
    if (!sndChannelValid(channel) || !sndVolumeValid(volume))
        return 0;
    // A fade still running would overwrite the new volume with its own on its next run.
    KillFade(channel);
    sebuf_SetVolume(channel, volume);
    return 1;
}

int seFadeIn(int channel, int ms)
{
    if (!sndChannelValid(channel) || ms < 0)
        return -1;
    // The old fade goes first; otherwise two tasks would set the volume of the same channel in
    // turn.
    KillFade(channel);
    sebuf_SetFadeMode(channel, FADE_IN);
    if (!StartMutedUnlessPlaying(channel))
        return -1;
    return StartFade(kNoChannel, channel, ms, kTextRegistSeFadeIn);
}

int seFadeOut(int channel, int ms)
{
    if (!sndChannelValid(channel) || ms < 0)
        return -1;
    KillFade(channel);
    sebuf_SetFadeMode(channel, FADE_OUT);
    // A silent channel gives -1 and no task is registered.
    if (!sebuf_IsPlaying(channel))
        return -1;
    return StartFade(channel, kNoChannel, ms, kTextRegistSeFadeOut);
}

int seXFade(int channelOut, int channelIn, int ms)
{
    // One channel cannot take both sides: the task would raise and lower it in the same run and
    // stop it at the end.
    if (!sndChannelValid(channelOut) || !sndChannelValid(channelIn) || channelOut == channelIn || ms < 0)
        return -1;
    KillFade(channelOut);
    KillFade(channelIn);
    sebuf_SetFadeMode(channelOut, FADE_OUT);
    sebuf_SetFadeMode(channelIn, FADE_IN);
    if (!StartMutedUnlessPlaying(channelIn))
        return -1;
    // A single task drives both channels, so they share one clock and end in the same run.
    return StartFade(channelOut, channelIn, ms, kTextRegistSeXFade);
}

int seSync(int channel)
{
    if (!sndChannelValid(channel) || !sebuf_IsPlaying(channel))
        return -1;
    return StartSync(SeSyncTask, channel, kTextRegistSeSync);
}

int voicePlay(const char* name)
{
    voicebuf_SetFadeMode(FADE_NONE);
    // While skipping, no voice is loaded or started and the command still succeeds. The name is
    // not examined in that case.
    if (gameState.skip)
        return 1;
    if (!name || strlen(name) >= CMDSND_SE_NAME_SIZE || !pathNameSafe(name))
        return 0;
    // An earlier fade-out stops the voice when it ends, so left running it would cut off the new
    // one.
    KillFade(kVoice);
    if (!voicebuf_Load(name))
        return 0;
    return voicebuf_Play(0) ? 1 : 0;
}

// Succeeds whether or not a voice was playing.
int voiceStop()
{
    if (voicebuf_IsPlaying()) {
        KillFade(kVoice);
        voicebuf_Stop();
    }
    return 1;
}

int voiceVolume(int volume)
{
    if (!sndVolumeValid(volume))
        return 0;
    KillFade(kVoice);
    voicebuf_SetVolume(volume);
    return 1;
}

// Reports success in all cases. A negative time or a silent voice starts no fade, though a fade
// already running is ended either way, and a failed registration shows only in the error log.
int voiceFadeOut(int ms)
{
    KillFade(kVoice);
    voicebuf_SetFadeMode(FADE_OUT);
    if (ms >= 0 && voicebuf_IsPlaying())
        StartFade(kVoice, kNoChannel, ms, kTextRegistVoiceFadeOut);
    return 1;
}

int voiceSync()
{
    // With no voice playing the script is not halted, and the -1 makes the command fail.
    if (!voicebuf_IsPlaying())
        return -1;
    return StartSync(VoiceSyncTask, kVoice, kTextRegistVoiceSync);
}

// Handlers: a0 onwards from the instruction; a failed or -1 result fails the command.
static int ok(int result) { return result != 0 && result != -1; }

int cmdBgmLoad(YxContext* m, int, int count, CScriptDriver*)
{
    char name[CMDSND_BGM_NAME_SIZE];
    // The channel is argument 0 and the name argument 1. A missing or overlong name ends the
    // command before bgmLoad is called.
    return scriptStringArg(m, count, 1, name, sizeof(name)) && bgmLoad(scriptArg(count, 0), name);
}
int cmdBgmPlay(YxContext*, int, int count, CScriptDriver*) { return bgmPlay(scriptArg(count, 0)); }
int cmdBgmStop(YxContext*, int, int count, CScriptDriver*) { return bgmStop(scriptArg(count, 0)); }
int cmdBgmFadeIn(YxContext*, int, int count, CScriptDriver*)
{
    return ok(bgmFadeIn(scriptArg(count, 0), scriptArg(count, 1)));
}
int cmdBgmFadeOut(YxContext*, int, int count, CScriptDriver*)
{
    return ok(bgmFadeOut(scriptArg(count, 0), scriptArg(count, 1)));
}
int cmdBgmXFade(YxContext*, int, int count, CScriptDriver*)
{
    // The arguments are the channel fading out, the one fading in, and the time, in the same order
    // as for cmdSeXFade.
    return ok(bgmXFade(scriptArg(count, 0), scriptArg(count, 1), scriptArg(count, 2)));
}
int cmdBgmVolume(YxContext*, int, int count, CScriptDriver*)
{
    return bgmVolume(scriptArg(count, 0), scriptArg(count, 1));
}
int cmdBgmGetLevel(YxContext*, int, int, CScriptDriver*)
{
    // The level goes back to the script through the first argument register, so level 0 is not
    // mistaken for a failed command.
    yxArg[0] = bgmGetLevel();
    return 1;
}
int cmdBgmSetLevel(YxContext*, int, int count, CScriptDriver*) { return bgmSetLevel(scriptArg(count, 0)); }
int cmdBgmSync(YxContext*, int, int count, CScriptDriver*) { return ok(bgmSync(scriptArg(count, 0))); }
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
int cmdSeFadeIn(YxContext*, int, int count, CScriptDriver*)
{
    return ok(seFadeIn(scriptArg(count, 0), scriptArg(count, 1)));
}
int cmdSeFadeOut(YxContext*, int, int count, CScriptDriver*)
{
    return ok(seFadeOut(scriptArg(count, 0), scriptArg(count, 1)));
}
int cmdSeXFade(YxContext*, int, int count, CScriptDriver*)
{
    return ok(seXFade(scriptArg(count, 0), scriptArg(count, 1), scriptArg(count, 2)));
}
int cmdSeSync(YxContext*, int, int count, CScriptDriver*) { return ok(seSync(scriptArg(count, 0))); }
// Accepts the command and changes nothing.
int cmdSeParam(YxContext*, int, int, CScriptDriver*) { return 1; }
int cmdVoicePlay(YxContext* m, int, int count, CScriptDriver*)
{
    char name[CMDSND_SE_NAME_SIZE];
    return scriptStringArg(m, count, 0, name, sizeof(name)) && voicePlay(name);
}
int cmdVoiceStop(YxContext*, int, int, CScriptDriver*) { return voiceStop(); }
int cmdVoiceVolume(YxContext*, int, int count, CScriptDriver*) { return voiceVolume(scriptArg(count, 0)); }
int cmdVoiceFadeOut(YxContext*, int, int count, CScriptDriver*) { return voiceFadeOut(scriptArg(count, 0)); }
int cmdVoiceSync(YxContext*, int, int, CScriptDriver*) { return ok(voiceSync()); }
