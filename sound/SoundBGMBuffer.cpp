/*
 * Runs one music channel: it turns names into paths in the music folder and passes play, stop and
 * volume to the driver's stream of that channel. Load has to succeed before Play, which refuses an
 * empty name. A fade is a child task found by its id; Stop, SetVolume and a new fade remove it
 * first, so it cannot go on changing the volume behind them.
 */
#include "sound/SoundBGMBuffer.h"

#include <new>
#include <string.h>

#include "core/FolderList.h"
#include "core/PathUtil.h"
#include "core/Settings.h"
#include "core/VFolderPath.h"
#include "sound/SoundBGMFadeTask.h"
#include "sound/SoundBufferDriver.h"
#include "sound/SoundBuffers.h"
#include "sound/SoundVolume.h"

CSoundBGMBuffer::CSoundBGMBuffer(CTask* parent, const char* folderPath, int id, int channel)
    : CSoundBuffer(parent, id), m_pFolder(nullptr), m_nChannel(-1)
{
    m_pFolder = new (std::nothrow) CFolderList(folderPath);
    if (m_pFolder)
        m_nChannel = channel;
}

CSoundBGMBuffer::~CSoundBGMBuffer()
{
    // A fade still attached would end on a buffer already half gone.
    while (CancelFade()) {
    }
    sndbufDriver()->StreamStop(m_nChannel);
    delete m_pFolder;
    // Only a slot that still points to this buffer is cleared, so another buffer that has taken
    // the slot over stays registered.
    for (int i = 0; i < SNDBUF_BGM_CHANNELS; ++i) {
        if (bgmBuffers[i] == this)
            bgmBuffers[i] = nullptr;
    }
}

bool CSoundBGMBuffer::Load(const char* name)
{
    char file[VFOLDER_PATH_SIZE];
    if (!m_pFolder || !ResolveName(name, ".bgm", file))
        return false;
    // The driver opens this path itself, so nothing may lead out of the music folder.
    if (!pathNameSafe(file))
        return false;
    const char* dir = m_pFolder->GetDir();
    const char* folder = m_pFolder->GetName();
    char path[VFOLDER_PATH_SIZE];
    int len = (dir && *dir) ? CVFolder::MakePath(path, dir, folder, file, (const char*)nullptr)
                            : CVFolder::MakePath(path, folder, file, (const char*)nullptr);
    if (len <= 0)
        return false;
    return CSoundBuffer::Load(path);
}

bool CSoundBGMBuffer::IsPlaying()
{
    return sndbufDriver()->StreamGetState(m_nChannel) == SNDBUF_STREAM_PLAYING;
}

bool CSoundBGMBuffer::Play(bool startMuted)
{
    if (m_state.szName[0] == 0)
        return false;
    const SndBufDriver* driver = sndbufDriver();
    // The volume goes out before the stream starts, so the first samples are already at the right
    // level. A muted start sends 0 and leaves the stored volume alone, which a later FadeIn uses
    // as its goal.
    driver->StreamSetVolume(m_nChannel, startMuted ? 0 : sndvolScale(VolumeBGM, m_state.nVolume));
    if (driver->StreamPlay(m_nChannel, m_state.szName) != 1)
        return false;
    m_state.bPlaying = 1;
    return true;
}

bool CSoundBGMBuffer::Stop()
{
    CancelFade();
    return StopNow();
}

bool CSoundBGMBuffer::SetVolume(int volume)
{
    // The cancelled fade sends an end value based on the old stored volume, so the new one must be
    // stored and sent after it. Cancelling a fade-out also stops the stream.
    CancelFade();
    StoreVolume(volume);
    return sndbufDriver()->StreamSetVolume(m_nChannel, sndvolScale(VolumeBGM, m_state.nVolume)) != 0;
}

bool CSoundBGMBuffer::SetPan(int pan)
{
    // The pan is only kept in the state; false tells the caller that nothing was sent to the
    // stream.
    m_state.nPan = pan;
    return false;
}

bool CSoundBGMBuffer::FadeIn(int duration)
{
    return StartFade(BGMFADE_IN, duration);
}

bool CSoundBGMBuffer::FadeOut(int duration)
{
    return StartFade(BGMFADE_OUT, duration);
}

bool CSoundBGMBuffer::StartFade(int direction, int duration)
{
    // Both directions share one task id, so the old fade must go before the new one is registered.
    // Replacing a fade-out therefore stops the music first.
    CancelFade();
    CSoundBGMFadeTask* fade = new (std::nothrow)
        CSoundBGMFadeTask(this, direction, m_nChannel, (uint32_t)duration, GetFadeTaskId());
    if (!fade)
        return false;
    if (!RegistChild(fade)) {
        delete fade;
        return false;
    }
    return true;
}

bool CSoundBGMBuffer::CancelFade()
{
    CTaskNode* fade = FindChild(GetFadeTaskId());
    if (!fade)
        return false;
    delete fade;
    return true;
}

bool CSoundBGMBuffer::StopNow()
{
    m_state.bPlaying = 0;
    return sndbufDriver()->StreamStop(m_nChannel) != 0;
}
