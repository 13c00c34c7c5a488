// The timing of an animated sprite: frames shown for their own durations, random blinking
// (waits of 5 to 10 s, one or two blinks each) and lip sync driven by the voice level. The sprite
// draws; this decides which frame shows and tells the sprite when it changed.
//
// Randomness comes from the runtime's rand() (replaceable for tests), the voice from a
// CVoiceLevelSource (none installed: no voice plays).
#pragma once

#include <stdint.h>

#include <vector>

#include "graphics/SceneRecords.h"
#include "core/Timer.h"

// What the lip sync listens to. The sound driver provides the real one.
class CVoiceLevelSource {
public:
    virtual ~CVoiceLevelSource() {}
    virtual bool IsPlaying() = 0;
    virtual int32_t GetLevel() = 0;
};

// Null restores the default, which reports no voice.
void anim_SetVoiceSource(CVoiceLevelSource* source);
CVoiceLevelSource* anim_GetVoiceSource();
// Null restores rand().
void anim_SetRandom(int (*random)());
int anim_Rand();
// The level the last lip-sync step saw; shared by every mouth.
uint32_t anim_GetPreviousVoiceLevel();
void anim_SetPreviousVoiceLevel(uint32_t level);

class CFrameAnimator {
public:
    CFrameAnimator();

    // Takes the frames; an empty list is refused.
    bool SetFrames(const std::vector<AnimFrame>& frames);

    void Start();
    void StopAt(int frame);
    void SetLipSync();
    void SetBlinkMode(bool on) { m_nBlinkMode = on ? 1 : 0; }
    void ResetBlink();

    // One frame step; true when the frame shown changed.
    bool UpdateFrames();
    bool UpdateLipSync();
    bool Update() { return m_nLipSyncMode ? UpdateLipSync() : UpdateFrames(); }

    const AnimFrame& CurrentFrame() const { return m_frames[m_nFrame]; }

    int32_t m_nFrameCount;
    int32_t m_nFrame;
    std::vector<AnimFrame> m_frames;
    int32_t m_nPlaying;
    int32_t m_nStopPending;
    int32_t m_nStopFrame;
    int32_t m_nHoldTick;
    int32_t m_nBlinkMode;
    uint32_t m_dwBlinkWait;   // ms before the next blink, 0 while blinking
    int32_t m_nBlinksLeft;
    CTimer m_frameClock;
    CTimer m_blinkTimer;
    int32_t m_nLipSyncMode;
    int32_t m_nMouthClosing;

private:
    bool StepStopping();
};
