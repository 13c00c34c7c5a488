/*
 * Plays the voice through the driver's single voice channel, so its calls carry no channel number.
 * Load settles the file name, stores it and passes the whole file to the driver; Play refuses to
 * start while no name is stored. Volumes reach the driver scaled by the master VolumeVOICE, while
 * the state keeps the unscaled value.
 */
#include "sound/SoundVoiceBuffer.h"

#include <new>
#include <stdlib.h>

#include "core/FolderList.h"
#include "core/Settings.h"
#include "sound/SoundBufferDriver.h"
#include "sound/SoundBuffers.h"
#include "sound/SoundVolume.h"

CSoundVoiceBuffer::CSoundVoiceBuffer(CTask* parent, CArcFile* archive, int id)
    : CSoundBuffer(parent, id), m_pFolder(nullptr)
{
    if (archive)
        m_pFolder = new (std::nothrow) CFolderList(archive);
    if (!m_pFolder)
        throw "CSoundVoiceBuffer : CVFolderの作成に失敗しました。";
}

CSoundVoiceBuffer::~CSoundVoiceBuffer()
{
    sndbufDriver()->VoiceStop();
    delete m_pFolder;
    // The slot is cleared only if it still points here, so a newer buffer stored there survives.
    if (voiceBuffer == this)
        voiceBuffer = nullptr;
}

bool CSoundVoiceBuffer::Load(const char* name)
{
    char file[VFOLDER_PATH_SIZE];
    // A name that cannot be resolved returns before the stored name or the driver's sound is
    // touched.
    if (!m_pFolder || !ResolveName(name, ".wav", file))
        return false;
    CSoundBuffer::Load(file);
    void* data;
    int size;
    if (!ReadWhole(m_pFolder, &data, &size))
        return false;
    bool taken = sndbufDriver()->VoiceLoad(data, size) == 1;
    free(data);
    return taken;
}

bool CSoundVoiceBuffer::IsPlaying()
{
    return sndbufDriver()->VoiceIsPlaying() == 1;
}

bool CSoundVoiceBuffer::Play(bool startMuted)
{
    if (m_state.szName[0] == 0)
        return false;
    const SndBufDriver* driver = sndbufDriver();
    driver->VoiceSetVolume(startMuted ? 0 : sndvolScale(VolumeVOICE, m_state.nVolume));
    if (driver->VoicePlay() != 1)
        return false;
    m_state.bPlaying = 1;
    return true;
}

bool CSoundVoiceBuffer::Stop()
{
    m_state.bPlaying = 0;
    return sndbufDriver()->VoiceStop() != 0;
}

bool CSoundVoiceBuffer::SetVolume(int volume)
{
    StoreVolume(volume);
    // Scaling truncates: with master 127, a stored 100 reaches the driver as 99.
    return sndbufDriver()->VoiceSetVolume(sndvolScale(VolumeVOICE, m_state.nVolume)) != 0;
}

bool CSoundVoiceBuffer::SetPan(int pan)
{
    m_state.nPan = pan;
    return false;
}
