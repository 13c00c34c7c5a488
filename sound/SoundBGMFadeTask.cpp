/*
 * Moves a music stream's volume along a ramp and puts the end value in place however the fade
 * ends. Exec works out the time reached, sends the volume and calls Kill once the duration is
 * over; the destructor calls Kill too, for a fade that is cancelled.
 */
#include "sound/SoundBGMFadeTask.h"

#include "core/GameState.h"
#include "core/Settings.h"
#include "sound/SoundBGMBuffer.h"
#include "sound/SoundBufferDriver.h"
#include "sound/SoundBuffers.h"
#include "sound/SoundVolume.h"

CSoundBGMFadeTask::CSoundBGMFadeTask(CSoundBGMBuffer* owner, int direction, int channel,
                                     uint32_t duration, int id)
    : CTask(id), m_pOwner(owner), m_nDirection(direction), m_nChannel(channel), m_dwDuration(duration)
{
}

CSoundBGMFadeTask::~CSoundBGMFadeTask()
{
    // Here OnKill is still this class's: a deleted fade ends like a finished one.
    Kill();
}

bool CSoundBGMFadeTask::Init(int /*arg*/)
{
    // One clock for all music fades: a new fade restarts the curve of one already running.
    bgmbuf_FadeTimer.Reset();
    return true;
}

int CSoundBGMFadeTask::FullVolume() const
{
    return m_pOwner ? sndvolScale(VolumeBGM, m_pOwner->GetVolume()) : 0;
}

uint32_t CSoundBGMFadeTask::Elapsed() const
{
    if (gameState.skip == 1)
        return m_dwDuration;
    // A fade-out whose stream no longer plays, or has no owner, counts as finished, so the task
    // does not wait out the rest of its time.
    if (m_nDirection == BGMFADE_OUT && (!m_pOwner || !m_pOwner->IsPlaying()))
        return m_dwDuration;
    return bgmbuf_FadeTimer.GetTime();
}

bool CSoundBGMFadeTask::Exec()
{
    if (m_nDirection != BGMFADE_IN && m_nDirection != BGMFADE_OUT)
        return false;
    uint32_t t = Elapsed();
    // Read again on each call, so a changed volume setting takes effect during the fade.
    int full = FullVolume();
    int ramp = sndvolRamp(full, m_dwDuration, t);
    // With full at 100 and a ramp value of 30, a fade-in sends 30 and a fade-out 70.
    sndbufDriver()->StreamSetVolume(m_nChannel, m_nDirection == BGMFADE_IN ? ramp : full - ramp);
    if (t >= m_dwDuration)
        Kill();
    return true;
}

bool CSoundBGMFadeTask::OnKill()
{
    int full = FullVolume();
    if (m_nDirection == BGMFADE_OUT) {
        sndbufDriver()->StreamSetVolume(m_nChannel, full - sndvolRamp(full, m_dwDuration, m_dwDuration));
        return m_pOwner ? m_pOwner->StopNow() : false;
    }
    if (m_nDirection == BGMFADE_IN) {
        sndbufDriver()->StreamSetVolume(m_nChannel, full);
        if (m_pOwner)
            m_pOwner->SetFadeMode(SOUND_FADE_NONE);
    }
    return true;
}
