/*
 * Plays one sound effect on a fixed driver channel. Load keeps the name in the shared channel
 * state and hands the file's bytes to the driver; Play and SetVolume then send it the stored
 * volume scaled by the master VolumeSE. The state keeps the unscaled volume, so a muted start does
 * not lose it.
 */
#include "sound/SoundSEBuffer.h"

#include <new>
#include <stdlib.h>

#include "core/FolderList.h"
#include "core/Settings.h"
#include "sound/SoundBufferDriver.h"
#include "sound/SoundBuffers.h"
#include "sound/SoundVolume.h"

CSoundSEBuffer::CSoundSEBuffer(CTask* parent, CArcFile* archive, int id, int channel)
    : CSoundBuffer(parent, id), m_pFolder(nullptr), m_nChannel(channel)
{
    // Checked before the folder is allocated, because the destructor does not run when the
    // constructor throws.
    if (channel < 0 || channel >= SNDBUF_SE_CHANNELS)
        throw "CSoundSEBuffer : チャンネル数が不正です。";
    if (archive)
        m_pFolder = new (std::nothrow) CFolderList(archive);
    if (!m_pFolder)
        throw "CSoundSEBuffer : CVFolderの作成に失敗しました。";
}

CSoundSEBuffer::~CSoundSEBuffer()
{
    sndbufDriver()->SEStop(m_nChannel);
    delete m_pFolder;
    for (int i = 0; i < SNDBUF_SE_CHANNELS; ++i) {
        if (seBuffers[i] == this)
            seBuffers[i] = nullptr;
    }
}

bool CSoundSEBuffer::Load(const char* name)
{
    if (!CSoundBuffer::Load(name))
        return false;
    void* data;
    int size;
    if (!ReadWhole(m_pFolder, &data, &size))
        return false;
    sndbufDriver()->SELoad(m_nChannel, data, size);
    // The driver must be done with this memory when SELoad returns.
    free(data);
    return true;
}

bool CSoundSEBuffer::IsPlaying()
{
    // Asks the driver, since bPlaying stays 1 when an effect ends by itself.
    return sndbufDriver()->SEIsPlaying(m_nChannel) == 1;
}

bool CSoundSEBuffer::Play(bool startMuted)
{
    if (m_state.szName[0] == 0)
        return false;
    const SndBufDriver* driver = sndbufDriver();
    // Set before the start, so that a muted effect is silent from its first sample.
    driver->SESetVolume(m_nChannel, startMuted ? 0 : sndvolScale(VolumeSE, m_state.nVolume));
    if (driver->SEPlay(m_nChannel) != 1)
        return false;
    m_state.bPlaying = 1;
    return true;
}

bool CSoundSEBuffer::Stop()
{
    m_state.bPlaying = 0;
    return sndbufDriver()->SEStop(m_nChannel) != 0;
}

bool CSoundSEBuffer::SetVolume(int volume)
{
    StoreVolume(volume);
    return sndbufDriver()->SESetVolume(m_nChannel, sndvolScale(VolumeSE, m_state.nVolume)) != 0;
}

bool CSoundSEBuffer::SetPan(int pan)
{
    m_state.nPan = pan;
    return false;
}
