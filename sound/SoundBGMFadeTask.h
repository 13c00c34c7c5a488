// A fade of one music channel, a child task of its channel buffer: every frame it sets the
// stream's volume on the curve from the shared clock bgmbuf_FadeTimer, and ends itself once the
// duration has passed. Its end (also when it is cancelled) puts the end value in place: full
// volume for a fade-in, silence and a stopped stream for a fade-out.
#pragma once

#include <stdint.h>

#include "core/Task.h"

class CSoundBGMBuffer;

enum {
    BGMFADE_OUT = 1,
    BGMFADE_IN = 2,
};

class CSoundBGMFadeTask : public CTask {
public:
    // owner is the channel buffer that registers it (it lives as long as the buffer).
    CSoundBGMFadeTask(CSoundBGMBuffer* owner, int direction, int channel, uint32_t duration, int id);
    ~CSoundBGMFadeTask() override;

    // Restarts the shared fade clock.
    bool Init(int arg) override;
    bool OnKill() override;
    bool Exec() override;

    int GetDirection() const { return m_nDirection; }
    uint32_t GetDuration() const { return m_dwDuration; }

private:
    // sndvolScale(VolumeBGM, the channel's volume).
    int FullVolume() const;
    // The fade time reached: the whole duration while skipping.
    uint32_t Elapsed() const;

    CSoundBGMBuffer* m_pOwner;
    int m_nDirection;
    int m_nChannel;
    uint32_t m_dwDuration;
};
