// A music channel (0 to 7), which is also the driver's stream: music is played from a file by
// the driver itself, so Load only builds the path in the music folder. Fades are child tasks
// (CSoundBGMFadeTask, id = own id + 1), at most one at a time.
#pragma once

#include "sound/SoundBuffer.h"

class CFolderList;

class CSoundBGMBuffer : public CSoundBuffer {
public:
    // The folder list on folderPath only gives the directory and name of the paths; the channel
    // stays -1 when it cannot be made (every stream call then fails in the driver).
    CSoundBGMBuffer(CTask* parent, const char* folderPath, int id, int channel);
    // Ends a running fade, stops the stream, leaves its slot.
    ~CSoundBGMBuffer() override;

    // folder dir\folder name\name (".bgm" added when the name has none) into the state's name;
    // the name is changed only on success. Names reaching out of the folder are refused.
    bool Load(const char* name) override;
    bool IsPlaying() override;
    bool Play(bool startMuted) override;
    // CancelFade, then StopNow.
    bool Stop() override;
    // Cancels a fade, stores and sends the volume.
    bool SetVolume(int volume) override;
    bool SetPan(int pan) override;

    // A new fade in or out over duration ms replaces a running one; false when it cannot be made.
    virtual bool FadeIn(int duration);
    virtual bool FadeOut(int duration);
    // Deletes the running fade, whose end then takes effect at once; false when none runs.
    virtual bool CancelFade();
    // Clears the playing flag and stops the stream at once.
    virtual bool StopNow();

    int GetChannel() const { return m_nChannel; }
    // Task id of the fade, running or not.
    int GetFadeTaskId() const { return GetId() + 1; }
    bool HasFade() const { return FindChild(GetFadeTaskId()) != nullptr; }

private:
    bool StartFade(int direction, int duration);

    CFolderList* m_pFolder;
    int m_nChannel;
};
