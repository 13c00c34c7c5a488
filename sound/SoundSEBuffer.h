// A sound-effect channel (0 to 7): the effect is read whole from the sound folder (the loose
// folder beside the sound archive first, then the archive) and handed to the driver.
#pragma once

#include "sound/SoundBuffer.h"

class CArcFile;
class CFolderList;

class CSoundSEBuffer : public CSoundBuffer {
public:
    // Throws a const char* for a channel outside 0 to 7, a null archive or a folder that
    // cannot be made.
    CSoundSEBuffer(CTask* parent, CArcFile* archive, int id, int channel);
    // Stops the effect, leaves its slot.
    ~CSoundSEBuffer() override;

    // Stores the name as it is, then loads the file; true when the whole file was read.
    bool Load(const char* name) override;
    bool IsPlaying() override;
    bool Play(bool startMuted) override;
    bool Stop() override;
    bool SetVolume(int volume) override;
    bool SetPan(int pan) override;

    int GetChannel() const { return m_nChannel; }

private:
    CFolderList* m_pFolder;
    int m_nChannel;
};
