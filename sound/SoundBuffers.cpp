/*
 * Routes calls by channel number to the music, effect and voice buffer objects held in global
 * slots. The Create functions fill the slots, the other functions look a slot up, test it for null
 * and forward to the object, and the Cleanup functions stop, delete and clear. An object's success
 * is reduced to 1 or 0, while getters pass on its own value or a fallback. An empty slot is a
 * normal state, so calls before Create or after Cleanup fail without effect.
 */
#include "sound/SoundBuffers.h"

#include <new>

#include "core/Log.h"
#include "core/Task.h"

// Globals start out null, which FillSlots and the null tests rely on before the first Create.
CSoundBGMBuffer* bgmBuffers[SNDBUF_BGM_CHANNELS];
CSoundSEBuffer* seBuffers[SNDBUF_SE_CHANNELS];
CSoundVoiceBuffer* voiceBuffer;
CTimer bgmbuf_FadeTimer;

namespace {

CSoundBGMBuffer* Bgm(int channel)
{
    // The range is tested before the array is indexed, so a bad number and an empty slot look the
    // same to the callers: both are null.
    return channel >= 0 && channel < SNDBUF_BGM_CHANNELS ? bgmBuffers[channel] : nullptr;
}

CSoundSEBuffer* Se(int channel)
{
    return channel >= 0 && channel < SNDBUF_SE_CHANNELS ? seBuffers[channel] : nullptr;
}

// Names can come from save files: one that does not end within a state's name field is refused
// before anything reads past it.
bool BoundedName(const char* name)
{
    if (!name)
        return false;
    // The NUL must lie at index 0 to SOUNDSTATE_NAME_SIZE - 1, so the longest accepted name is one
    // byte shorter than the field. An empty name passes here and is left for Load to judge.
    for (int i = 0; i < SOUNDSTATE_NAME_SIZE; ++i) {
        if (name[i] == 0)
            return true;
    }
    return false;
}

int Result(bool ok)
{
    return ok ? 1 : 0;
}

// The full-width digit of a channel in Shift-JIS.
enum { kFullWidthLead = 0x82, kFullWidthZero = 0x4F };

// Filled slots are skipped, which lets a call after a failure carry on where the last one ended.
// If make fails at slot 3, slots 0 to 2 stay and the result is 0; the next call starts making at 3
// again. Once all are filled, a further call makes nothing and also gives 0.
template <typename Buffer, typename Make>
int FillSlots(Buffer** slots, int count, Make make)
{
    bool made = false;
    for (int i = 0; i < count; ++i) {
        if (slots[i])
            continue;
        Buffer* buffer = nullptr;
        try {
            // The nothrow new in make gives null when the object's own memory cannot be had, but
            // the constructor may still throw. Both cases end as null, so no exception reaches the
            // caller.
            buffer = make(i);
        } catch (...) {
            buffer = nullptr;
        }
        if (!buffer)
            return 0;
        slots[i] = buffer;
        made = true;
    }
    return Result(made);
}

template <typename Buffer>
int CopyStates(Buffer** slots, int count, CSoundState* states)
{
    if (!states)
        return 0;
    bool all = true;
    // A failing channel does not end the loop, so the later ones are still copied. An empty slot
    // leaves its element of states untouched and does not count as a failure; with no buffers at
    // all the result is 1. The caller's array needs count elements.
    for (int i = 0; i < count; ++i) {
        if (slots[i] && !slots[i]->GetState(&states[i]))
            all = false;
    }
    return Result(all);
}

} // namespace

// Music.

int bgmbuf_Create(const char* folderPath)
{
    return FillSlots(bgmBuffers, SNDBUF_BGM_CHANNELS, [folderPath](int i) {
        // Ids step by two to leave the odd number for the channel's fade: channel 3 gets 3040 + 6
        // = 3046 and its fade 3047.
        return new (std::nothrow) CSoundBGMBuffer(&taskRoot, folderPath, SNDBUF_BGM_FIRST_ID + 2 * i, i);
    });
}

void bgmbuf_Cleanup()
{
    for (int i = 0; i < SNDBUF_BGM_CHANNELS; ++i) {
        CSoundBGMBuffer* buffer = bgmBuffers[i];
        if (!buffer)
            continue;
        // The two %c together print one double-byte digit: channel 3 gives the bytes 0x82 0x52.
        // This works for single digits only, so it depends on there being at most ten channels.
        ReportLog("[bgmbuf_Cleanup]: %c%c番のＢＧＭを停止しています。\n", kFullWidthLead, kFullWidthZero + i);
        // Stop needs the live object, so it comes before delete. Clearing the slot afterwards
        // makes later calls find null instead of a deleted buffer, and lets bgmbuf_Create fill it
        // again.
        buffer->Stop();
        delete buffer;
        bgmBuffers[i] = nullptr;
    }
}

int bgmbuf_Load(int channel, const char* name)
{
    CSoundBGMBuffer* buffer = Bgm(channel);
    // The order of the tests matters: Load is reached only with an existing buffer and a name that
    // is not null and ends in time.
    return Result(buffer && BoundedName(name) && buffer->Load(name));
}

int bgmbuf_IsPlaying(int channel)
{
    CSoundBGMBuffer* buffer = Bgm(channel);
    return Result(buffer && buffer->IsPlaying());
}

int bgmbuf_Play(int channel, int flag)
{
    CSoundBGMBuffer* buffer = Bgm(channel);
    // Only exactly 1 becomes true; 0, 2 or -1 all become false.
    return Result(buffer && buffer->Play(flag == 1));
}

int bgmbuf_Stop(int channel)
{
    CSoundBGMBuffer* buffer = Bgm(channel);
    return Result(buffer && buffer->Stop());
}

int bgmbuf_SetVolume(int channel, int volume)
{
    CSoundBGMBuffer* buffer = Bgm(channel);
    return Result(buffer && buffer->SetVolume(volume));
}

int bgmbuf_GetVolume(int channel)
{
    CSoundBGMBuffer* buffer = Bgm(channel);
    return buffer ? buffer->GetVolume() : 0;
}

int bgmbuf_SetPan(int channel, int pan)
{
    CSoundBGMBuffer* buffer = Bgm(channel);
    return Result(buffer && buffer->SetPan(pan));
}

int bgmbuf_SetFadeMode(int channel, int mode)
{
    CSoundBGMBuffer* buffer = Bgm(channel);
    return Result(buffer && buffer->SetFadeMode(mode));
}

int bgmbuf_GetFadeMode(int channel)
{
    CSoundBGMBuffer* buffer = Bgm(channel);
    return buffer ? buffer->GetFadeMode() : 0;
}

int bgmbuf_FadeIn(int channel, int ms)
{
    CSoundBGMBuffer* buffer = Bgm(channel);
    return Result(buffer && buffer->FadeIn(ms));
}

int bgmbuf_FadeOut(int channel, int ms)
{
    CSoundBGMBuffer* buffer = Bgm(channel);
    return Result(buffer && buffer->FadeOut(ms));
}

int bgmbuf_GetFadeTaskId(int channel)
{
    CSoundBGMBuffer* buffer = Bgm(channel);
    // The id is asked for only while the buffer has a fade. This is the buffer's own fade, unlike
    // the effect and voice ids, which are set from outside through sebuf_SetFadeTaskId and
    // voicebuf_SetFadeTaskId.
    return buffer && buffer->HasFade() ? buffer->GetFadeTaskId() : -1;
}

int bgmbuf_GetStates(CSoundState* states)
{
    return CopyStates(bgmBuffers, SNDBUF_BGM_CHANNELS, states);
}

// Sound effects.

int sebuf_Create(CArcFile* archive)
{
    return FillSlots(seBuffers, SNDBUF_SE_CHANNELS, [archive](int i) {
        // The last effect channel, 7, gets 3010 + 14 = 3024, which stays below the first music id,
        // 3040. Raising the channel count must keep the two ranges apart.
        return new (std::nothrow) CSoundSEBuffer(&taskRoot, archive, SNDBUF_SE_FIRST_ID + 2 * i, i);
    });
}

void sebuf_Cleanup()
{
    for (int i = 0; i < SNDBUF_SE_CHANNELS; ++i) {
        CSoundSEBuffer* buffer = seBuffers[i];
        if (!buffer)
            continue;
        ReportLog("[sebuf_Cleanup]: %c%c番のＳＥを停止しています。\n", kFullWidthLead, kFullWidthZero + i);
        buffer->Stop();
        delete buffer;
        seBuffers[i] = nullptr;
    }
}

int sebuf_Load(int channel, const char* name)
{
    CSoundSEBuffer* buffer = Se(channel);
    return Result(buffer && BoundedName(name) && buffer->Load(name));
}

int sebuf_IsPlaying(int channel)
{
    CSoundSEBuffer* buffer = Se(channel);
    return Result(buffer && buffer->IsPlaying());
}

int sebuf_Play(int channel, int flag)
{
    CSoundSEBuffer* buffer = Se(channel);
    return Result(buffer && buffer->Play(flag == 1));
}

int sebuf_Stop(int channel)
{
    CSoundSEBuffer* buffer = Se(channel);
    return Result(buffer && buffer->Stop());
}

int sebuf_SetVolume(int channel, int volume)
{
    CSoundSEBuffer* buffer = Se(channel);
    return Result(buffer && buffer->SetVolume(volume));
}

int sebuf_GetVolume(int channel)
{
    CSoundSEBuffer* buffer = Se(channel);
    return buffer ? buffer->GetVolume() : 0;
}

int sebuf_SetPan(int channel, int pan)
{
    CSoundSEBuffer* buffer = Se(channel);
    return Result(buffer && buffer->SetPan(pan));
}

int sebuf_SetFadeMode(int channel, int mode)
{
    CSoundSEBuffer* buffer = Se(channel);
    return Result(buffer && buffer->SetFadeMode(mode));
}

int sebuf_GetFadeMode(int channel)
{
    CSoundSEBuffer* buffer = Se(channel);
    return buffer ? buffer->GetFadeMode() : 0;
}

int sebuf_GetStates(CSoundState* states)
{
    return CopyStates(seBuffers, SNDBUF_SE_CHANNELS, states);
}

int sebuf_GetFadeTaskId(int channel)
{
    CSoundSEBuffer* buffer = Se(channel);
    return buffer ? buffer->GetScriptFadeId() : SOUND_NO_FADE_TASK;
}

int sebuf_SetFadeTaskId(int channel, int id)
{
    CSoundSEBuffer* buffer = Se(channel);
    if (buffer)
        buffer->SetScriptFadeId(id);
    // The result says only that the channel exists; the id itself is not checked here.
    return Result(buffer != nullptr);
}

// The voice.

int voicebuf_Create(CArcFile* archive)
{
    // An existing voice is kept with its archive, so voicebuf_Cleanup must run before one can be
    // made with another.
    if (voiceBuffer)
        return 0;
    try {
        voiceBuffer = new (std::nothrow) CSoundVoiceBuffer(&taskRoot, archive, SNDBUF_VOICE_ID);
    } catch (...) {
        voiceBuffer = nullptr;
    }
    return Result(voiceBuffer != nullptr);
}

void voicebuf_Cleanup()
{
    if (!voiceBuffer)
        return;
    ReportLog("[voicebuf_Cleanup]: システム唯一のボイスチャンネルを停止しています。\n");
    voiceBuffer->Stop();
    delete voiceBuffer;
    voiceBuffer = nullptr;
}

int voicebuf_Load(const char* name)
{
    // With a single voice there is no number to look up, and the pointer test takes the place of
    // Bgm and Se.
    return Result(voiceBuffer && BoundedName(name) && voiceBuffer->Load(name));
}

int voicebuf_IsPlaying()
{
    return Result(voiceBuffer && voiceBuffer->IsPlaying());
}

int voicebuf_Play(int flag)
{
    return Result(voiceBuffer && voiceBuffer->Play(flag == 1));
}

int voicebuf_Stop()
{
    return Result(voiceBuffer && voiceBuffer->Stop());
}

int voicebuf_SetVolume(int volume)
{
    return Result(voiceBuffer && voiceBuffer->SetVolume(volume));
}

int voicebuf_GetVolume()
{
    return voiceBuffer ? voiceBuffer->GetVolume() : -1;
}

int voicebuf_SetFadeMode(int mode)
{
    return Result(voiceBuffer && voiceBuffer->SetFadeMode(mode));
}

int voicebuf_GetState(CSoundState* state)
{
    return Result(voiceBuffer && voiceBuffer->GetState(state));
}

int voicebuf_GetFadeTaskId()
{
    return voiceBuffer ? voiceBuffer->GetScriptFadeId() : SOUND_NO_FADE_TASK;
}

int voicebuf_SetFadeTaskId(int id)
{
    if (voiceBuffer)
        voiceBuffer->SetScriptFadeId(id);
    return Result(voiceBuffer != nullptr);
}
