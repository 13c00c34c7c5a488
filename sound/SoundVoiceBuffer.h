// The one voice channel: the voice is read whole from the sound folder (the loose folder beside
// the sound archive first, then the archive) and handed to the driver.
#pragma once

#include "sound/SoundBuffer.h"

class CArcFile;
class CFolderList;

class CSoundVoiceBuffer : public CSoundBuffer {
public:
    // Throws a const char* for a null archive or a folder that cannot be made.
    CSoundVoiceBuffer(CTask* parent, CArcFile* archive, int id);
    // Stops the voice, leaves its slot.
    ~CSoundVoiceBuffer() override;

    // ".wav" is added to a name without extension; true only when the driver took the sound.
    bool Load(const char* name) override;
    bool IsPlaying() override;
    bool Play(bool startMuted) override;
    bool Stop() override;
    bool SetVolume(int volume) override;
    bool SetPan(int pan) override;

private:
    CFolderList* m_pFolder;
};
