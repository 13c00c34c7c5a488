/*
 * Advances a frame index against a clock, in one of two ways chosen by the lip-sync flag. Plain
 * and blinking animations step through the list and wrap, with a wait holding back each round of
 * blinks; a mouth moves by the change in voice level between calls. Frames must be set before
 * anything can advance, Start sets it running, and StopAt only leaves a request that later updates
 * carry out. The voice source, random function and last level are shared by all animators.
 */
#include "graphics/FrameAnimator.h"

#include <stdlib.h>

namespace {

const uint32_t kBlinkWaitMin = 5000;
const int kBlinkWaitSpread = 5000;
const uint32_t kLevelJump = 16384;        // a rise above this opens or shuts the mouth at once
const uint32_t kLevelStep = 420;          // a rise above this moves one frame
const uint32_t kLevelClosedQuiet = 64;    // a closed mouth stays closed below this
const uint32_t kLevelOpenQuiet = 128;     // an open mouth starts closing below this
const uint32_t kLevelReopen = 512;        // a closing mouth reopens at this
const uint32_t kLevelHoldOpen = 20000;    // a mouth at most half open stays at this

class CSilentVoice : public CVoiceLevelSource {
public:
    bool IsPlaying() override { return false; }
    int32_t GetLevel() override { return 0; }
};

CSilentVoice g_silentVoice;
CVoiceLevelSource* g_pVoice = &g_silentVoice;
int (*g_pfnRand)() = rand;
uint32_t g_dwPreviousLevel = 0;

}  // namespace

// The source is not owned, so it must stay alive while installed; the silent default keeps
// g_pVoice non-null for the lip sync.
void anim_SetVoiceSource(CVoiceLevelSource* source) { g_pVoice = source ? source : &g_silentVoice; }
CVoiceLevelSource* anim_GetVoiceSource() { return g_pVoice; }
void anim_SetRandom(int (*random)()) { g_pfnRand = random ? random : rand; }
int anim_Rand() { return g_pfnRand(); }
uint32_t anim_GetPreviousVoiceLevel() { return g_dwPreviousLevel; }
void anim_SetPreviousVoiceLevel(uint32_t level) { g_dwPreviousLevel = level; }

CFrameAnimator::CFrameAnimator()
    : m_nFrameCount(0), m_nFrame(0), m_nPlaying(0), m_nStopPending(0), m_nStopFrame(0), m_nHoldTick(0),
      m_nBlinkMode(0), m_dwBlinkWait(0), m_nBlinksLeft(0), m_nLipSyncMode(0), m_nMouthClosing(0)
{
}

bool CFrameAnimator::SetFrames(const std::vector<AnimFrame>& frames)
{
    if (frames.empty())
        return false;
    m_frames = frames;
    m_nFrameCount = (int32_t)frames.size();
    // The old index could lie past the end of a shorter list.
    m_nFrame = 0;
    return true;
}

void CFrameAnimator::ResetBlink()
{
    m_blinkTimer.Reset();
    // One or two blinks, after a wait of 5000 to 9999 ms.
    m_nBlinksLeft = anim_Rand() % 2 + 1;
    m_dwBlinkWait = (uint32_t)(anim_Rand() % kBlinkWaitSpread) + kBlinkWaitMin;
}

void CFrameAnimator::Start()
{
    // Starting again while running only withdraws a pending stop; frame, clocks and blink wait
    // carry on.
    m_nStopPending = 0;
    if (m_nPlaying)
        return;
    m_nPlaying = 1;
    m_frameClock.Reset();
    if (m_nBlinkMode)
        ResetBlink();
    if (m_nLipSyncMode)
        m_nMouthClosing = 0;
}

void CFrameAnimator::StopAt(int frame)
{
    if (!m_nPlaying)
        return;
    m_nStopPending = 1;
    m_nStopFrame = frame;
}

void CFrameAnimator::SetLipSync()
{
    if (!m_nPlaying)
        m_nLipSyncMode = 1;
}

bool CFrameAnimator::UpdateFrames()
{
    // A hold lasts for one call and is used up even when nothing plays.
    int held = m_nHoldTick;
    m_nHoldTick = 0;
    if (!m_nPlaying || m_nFrameCount <= 0)
        return false;
    if (m_nBlinkMode) {
        if (m_nStopPending && m_dwBlinkWait != 0) {   // stopped while waiting: at once
            m_nPlaying = 0;
            m_nStopPending = 0;
            return false;
        }
        if (m_blinkTimer.GetTime() >= m_dwBlinkWait)
            m_dwBlinkWait = 0;
    }
    if (m_dwBlinkWait != 0)
        return false;
    if (m_frameClock.GetTime() < m_frames[m_nFrame].duration || held)
        return false;
    m_frameClock.Reset();
    ++m_nFrame;
    if (m_nStopPending && m_nFrame == m_nStopFrame) {
        m_nPlaying = 0;
        m_nStopPending = 0;
    } else if (m_nFrame >= m_nFrameCount) {
        m_nFrame = 0;
        // Stop frame 0 is reached only by wrapping, which the test above misses: with 4 frames the
        // index goes 3, 4, then 0.
        if (m_nStopPending && m_nStopFrame == 0) {
            m_nPlaying = 0;
            m_nStopPending = 0;
        } else if (m_nBlinkMode && --m_nBlinksLeft <= 0) {
            // Blinks still left follow at once because the wait stays 0; after the last one a new
            // wait is drawn.
            ResetBlink();
        }
    }
    if (m_nFrame >= m_nFrameCount)   // a stop frame past the end rests on the last frame
        m_nFrame = m_nFrameCount - 1;
    return true;
}

// The mouth runs on to its stop frame; true when the frame changed.
bool CFrameAnimator::StepStopping()
{
    // Already there: the picture stays, hence false.
    if (m_nFrame == m_nStopFrame) {
        m_nPlaying = 0;
        m_nStopPending = 0;
        return false;
    }
    if (m_frameClock.GetTime() < m_frames[m_nFrame].duration)
        return false;
    m_frameClock.Reset();
    ++m_nFrame;
    if (m_nFrame == m_nStopFrame) {
        m_nPlaying = 0;
        m_nStopPending = 0;
    } else if (m_nFrame >= m_nFrameCount) {
        m_nFrame = 0;
        if (m_nStopFrame == 0) {
            m_nPlaying = 0;
            m_nStopPending = 0;
        }
    }
    if (m_nFrame >= m_nFrameCount)
        m_nFrame = m_nFrameCount - 1;
    return true;
}

bool CFrameAnimator::UpdateLipSync()
{
    if (!m_nPlaying || m_nFrameCount <= 0)
        return false;
    if (m_nStopPending)
        return StepStopping();
    CVoiceLevelSource* voice = anim_GetVoiceSource();
    if (!voice->IsPlaying())
        return false;
    int32_t raw = voice->GetLevel();
    // Magnitude of the level; the unsigned subtraction also works for INT32_MIN, whose signed
    // negation would overflow.
    uint32_t level = raw < 0 ? 0u - (uint32_t)raw : (uint32_t)raw;
    // A drop from 1000 to 900 gives 4294967196, which passes both thresholds and moves the mouth
    // like a jump.
    uint32_t rise = level - g_dwPreviousLevel;   // modulo 2^32: a fall counts as a big rise
    uint32_t half = (uint32_t)m_nFrameCount / 2;
    uint32_t frame = (uint32_t)m_nFrame;
    bool changed = false;

    // The list is read as opening up to half and closing from there to the end. With 6 frames half
    // is 3: opening goes 0 to 3, closing goes on to 4 and 5 and wraps to 0.
    if (!m_nMouthClosing) {
        if (frame > 0 && level < kLevelOpenQuiet) {
            m_nMouthClosing = 1;
        } else if (frame == 0 && level < kLevelClosedQuiet) {
        } else if (m_frameClock.GetTime() >= m_frames[m_nFrame].duration) {
            m_frameClock.Reset();
            if (rise > kLevelJump) {
                m_nFrame = (int32_t)half;
                m_nMouthClosing = 1;
            } else if (rise > kLevelStep) {
                ++m_nFrame;
                if ((uint32_t)m_nFrame >= half) {
                    m_nFrame = (int32_t)half;
                    m_nMouthClosing = 1;
                }
            }
            changed = true;
        }
    } else {
        if (frame > half && level >= kLevelReopen) {
            // Only the direction flips; the next opening step or jump then brings the index back
            // to half.
            m_nMouthClosing = 0;
        } else if (frame <= half && level >= kLevelHoldOpen) {
        } else if (m_frameClock.GetTime() >= m_frames[m_nFrame].duration) {
            m_frameClock.Reset();
            if (rise > kLevelJump) {
                m_nFrame = 0;
                m_nMouthClosing = 0;
            } else if (rise > kLevelStep) {
                ++m_nFrame;
                if (m_nFrame >= m_nFrameCount) {
                    m_nFrame = 0;
                    m_nMouthClosing = 0;
                }
            }
            changed = true;
        }
    }
    if (m_nFrame >= m_nFrameCount)
        m_nFrame = m_nFrameCount - 1;
    // Stored even when no frame was due, so the next rise is measured from this call's level.
    g_dwPreviousLevel = level;
    return changed;
}
