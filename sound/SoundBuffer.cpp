/*
 * Holds the state record of a sound channel and the helpers that derived channels build on:
 * resolving a name, clamping a volume and reading a whole file. Its own play, stop, volume and pan
 * calls reach no driver, so a derived channel overrides them. Load stores the name that Play tests
 * and ReadWhole opens.
 */
#include "sound/SoundBuffer.h"

#include <stdlib.h>
#include <string.h>

#include "core/Log.h"
#include "core/VFolder.h"

CSoundBuffer::CSoundBuffer(CTask* parent, int id) : CTask(id)
{
    if (parent)
        parent->RegistChild(this);
}

CSoundBuffer::~CSoundBuffer()
{
    ReportLog("[CSoundBuffer]: サウンドバッファを削除しています。\n");
    // The derived part is already destroyed here, so virtual calls made during Kill no longer
    // reach its overrides. Cleanup that needs them belongs in the derived destructor.
    Kill();
}

bool CSoundBuffer::SetState(const CSoundState* state)
{
    if (!sndstateIsValid(state))
        return false;
    m_state = *state;
    memset(m_state.padding, 0, sizeof(m_state.padding));
    return true;
}

bool CSoundBuffer::GetState(CSoundState* state)
{
    if (!state)
        return false;
    *state = m_state;
    return true;
}

bool CSoundBuffer::Load(const char* name)
{
    if (!name)
        return false;
    // A longer name is cut to leave room for the ending zero. The old name is cleared before the
    // copy, so name must not point into this buffer's own state.
    size_t len = strnlen(name, SOUNDSTATE_NAME_SIZE - 1);
    memset(m_state.szName, 0, sizeof(m_state.szName));
    memcpy(m_state.szName, name, len);
    return true;
}

bool CSoundBuffer::IsPlaying()
{
    return false;
}

bool CSoundBuffer::Play(bool /*startMuted*/)
{
    return m_state.szName[0] != 0;
}

bool CSoundBuffer::Stop()
{
    return true;
}

bool CSoundBuffer::SetVolume(int /*volume*/)
{
    return true;
}

int CSoundBuffer::GetVolume()
{
    return m_state.nVolume;
}

bool CSoundBuffer::SetPan(int /*pan*/)
{
    return true;
}

bool CSoundBuffer::SetFadeMode(int mode)
{
    if (mode < SOUND_FADE_NONE || mode > SOUND_FADE_OUT)
        return false;
    m_state.nFadeMode = mode;
    return true;
}

int CSoundBuffer::GetFadeMode()
{
    return m_state.nFadeMode;
}

int CSoundBuffer::ClampVolume(int volume)
{
    if (volume < 0)
        return 0;
    return volume > SOUND_VOLUME_MAX ? SOUND_VOLUME_MAX : volume;
}

bool CSoundBuffer::ResolveName(const char* name, const char* defaultExt, char* out)
{
    out[0] = 0;
    char stem[VFOLDER_PATH_SIZE];
    char ext[VFOLDER_PATH_SIZE];
    if (!name || !CVFolder::SplitExt(name, stem, ext))
        return false;
    if (ext[0] == 0) {
        size_t stemLen = strlen(stem);
        // Five bytes cover a four-character extension such as ".bgm" and the ending zero; a longer
        // defaultExt would need a larger margin.
        if (stemLen + 5 >= VFOLDER_PATH_SIZE)
            return false;
        memcpy(out, stem, stemLen);
        strcpy(out + stemLen, defaultExt);
        return true;
    }
    size_t len = strlen(name);
    if (len >= VFOLDER_PATH_SIZE)
        return false;
    memcpy(out, name, len + 1);
    return true;
}

void CSoundBuffer::StoreVolume(int volume)
{
    m_state.nVolume = ClampVolume(volume);
}

bool CSoundBuffer::ReadWhole(CVFolder* folder, void** data, int* size)
{
    *data = nullptr;
    *size = 0;
    if (!folder)
        return false;
    CVFile* file = folder->OpenFile(m_state.szName, "rb");
    if (!file)
        return false;
    // An empty file is refused: the driver would take a size of 0 for a file name.
    int bytes = file->GetSize();
    void* buffer = bytes > 0 ? malloc((size_t)bytes) : nullptr;
    // A short read counts as a failure, and the buffer is then freed here. On success it passes to
    // the caller, who releases it with free; on failure the caller sees null and 0.
    bool whole = buffer && file->Read(buffer, 1, bytes) == bytes;
    delete file;
    if (!whole) {
        free(buffer);
        return false;
    }
    *data = buffer;
    *size = bytes;
    return true;
}
