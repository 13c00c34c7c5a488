// A sound channel as the game sees it: a task of the task-object tree (so that the music fades,
// its child tasks, run in the frame's tree update) that keeps the channel's CSoundState and hands
// loading, playing, stopping and volumes to the sound driver. Only the derived channels
// (CSoundBGMBuffer, CSoundSEBuffer, CSoundVoiceBuffer) are made; this base stores and forwards
// nothing.
#pragma once

#include "core/Task.h"
#include "sound/SoundState.h"

class CVFolder;

class CSoundBuffer : public CTask {
public:
    // The task with that id and the initial state, registered as the parent's child.
    CSoundBuffer(CTask* parent, int id);
    // Logs the deletion, then kills the task.
    ~CSoundBuffer() override;

    using CTask::GetState;    // the task's own state
    using CTask::SetState;

    // Copies the whole record in (false for null or a record that is not valid,
    // sndstateIsValid); nothing is sent to the driver.
    virtual bool SetState(const CSoundState* state);
    // Copies the whole record out; false for null.
    virtual bool GetState(CSoundState* state);
    // Stores the name (at most 263 characters, the rest zero-filled).
    virtual bool Load(const char* name);
    virtual bool IsPlaying();
    // True when a name is loaded.
    virtual bool Play(bool startMuted);
    virtual bool Stop();
    virtual bool SetVolume(int volume);
    virtual int GetVolume();
    virtual bool SetPan(int pan);
    // Modes other than SOUND_FADE_* are refused.
    virtual bool SetFadeMode(int mode);
    virtual int GetFadeMode();

    // The id of the script's fade task on this channel (nFadeTaskId); the buffer never uses it.
    int GetScriptFadeId() const { return m_state.nFadeTaskId; }
    void SetScriptFadeId(int id) { m_state.nFadeTaskId = id; }

    const char* GetName() const { return m_state.szName; }
    bool IsMarkedPlaying() const { return m_state.bPlaying != 0; }

    // A volume index kept in 0 to 127.
    static int ClampVolume(int volume);
    // The file name for a channel into out (VFOLDER_PATH_SIZE bytes): a name without extension
    // gets defaultExt, one with an extension stays as it is; false when it does not fit.
    static bool ResolveName(const char* name, const char* defaultExt, char* out);

protected:
    // Stores a clamped volume.
    void StoreVolume(int volume);
    // Opens the stored name through the folder and reads the whole file into memory (malloc);
    // false for a missing, empty or short file or when memory runs out.
    bool ReadWhole(CVFolder* folder, void** data, int* size);

    CSoundState m_state;
};
