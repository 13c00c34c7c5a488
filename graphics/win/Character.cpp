/*
 * Builds a character from its definition and keeps body, eye and mouth placed around one point.
 * Load gathers the three pictures in locals and stores them in the slot once all have succeeded;
 * the slot owns them and Unload deletes them. The eye calls drive the eye's animator and record
 * the last request in m_nEyeState, from which ResumeEyeHold can repeat it. Starting an animation
 * needs the slot to be attached, while stopping one through SetEyeAnim or SetMouthAnim does not.
 */
#include "graphics/win/Character.h"

#include <stdio.h>
#include <string.h>

#include <new>

#include "graphics/win/AnimSprite.h"
#include "graphics/win/Sprite.h"
#include "core/PathUtil.h"

CCharacter::CCharacter()
    : m_nBodyOffsetX(0), m_nBodyOffsetY(0), m_nEyeX(0), m_nEyeY(0), m_nMouthX(0), m_nMouthY(0), m_nEyeState(0),
      m_nHoldFrameA(0), m_nHoldFrameB(0), m_pBody(nullptr), m_pEye(nullptr), m_pMouth(nullptr)
{
}

CCharacter::~CCharacter() { Unload(); }

int CCharacter::ReadCDD(CArcFile* archive, const char* path, CddRecord* definition)
{
    return cdd_Load(archive, path, definition) ? 1 : 0;
}

namespace {

// "<folder>\<file>" into a MAX_PATH buffer; false when it does not fit.
bool JoinPath(char* out, const char* folder, const char* file, const char* ext)
{
    // snprintf returns the length it wanted to write, so a result of MAX_PATH or more means the
    // path was cut.
    int n = snprintf(out, MAX_PATH, "%s\\%s%s", folder, file, ext);
    return n > 0 && n < MAX_PATH;
}

// A named animation must have frames; the frame cells are checked against the picture by the load.
CAnimSprite* LoadPart(CArcFile* archive, const char* folder, const char* picture,
                      const std::vector<AnimFrame>& frames, bool* failed)
{
    // An empty picture name means the character has no such part. That is not an error, so null
    // alone cannot signal failure and the failed flag does.
    if (!picture[0])
        return nullptr;
    char path[MAX_PATH];
    CAnimSprite* part = new (std::nothrow) CAnimSprite;
    if (!part || frames.empty() || !JoinPath(path, folder, picture, "") || !part->Load(archive, path, frames)) {
        delete part;
        *failed = true;
        return nullptr;
    }
    return part;
}

}  // namespace

int CCharacter::Load(CArcFile* archive, const char* name)
{
    // The name becomes a folder and a file name: it must stay inside the data folders.
    if (!NameFitsRecord(name) || !pathNameSafe(name))
        return 0;
    // A refused name keeps the current character; any later failure comes after it has been
    // unloaded.
    if (m_bLoaded)
        Unload();
    char path[MAX_PATH];
    CddRecord def;
    // Character "abc" is read from "abc\abc.cdd", and its pictures come from the same folder.
    if (!JoinPath(path, name, name, ".cdd") || !ReadCDD(archive, path, &def))
        return 0;
    m_characterName = def.characterName;
    m_nBodyOffsetX = def.bodyOffsetX;
    m_nBodyOffsetY = def.bodyOffsetY;
    m_nEyeX = def.eyeX;
    m_nEyeY = def.eyeY;
    m_nMouthX = def.mouthX;
    m_nMouthY = def.mouthY;

    CSprite* body = new (std::nothrow) CSprite;
    if (!body || !JoinPath(path, name, def.bodyName, "") || !body->Load(archive, path)) {
        delete body;
        return 0;
    }
    bool failed = false;
    CAnimSprite* eye = LoadPart(archive, name, def.eyeName, def.eyeFrames, &failed);
    // The mouth is not tried after a failed eye. Nothing is in the members yet, so the cleanup
    // below deletes just the locals, some of which may be null.
    CAnimSprite* mouth = failed ? nullptr : LoadPart(archive, name, def.mouthName, def.mouthFrames, &failed);
    if (failed) {
        delete eye;
        delete mouth;
        delete body;
        return 0;
    }
    m_pBody = body;
    m_pEye = eye;
    m_pMouth = mouth;
    if (eye) {
        body->AddChild(eye);
        eye->m_anim.SetBlinkMode(true);
        int n = (int)def.eyeFrames.size();
        // One hold frame is the first frame and the other the middle one; eyeMode decides which is
        // which. With 6 frames, eyeMode 0 gives A = 3 and B = 0, any other value A = 0 and B = 3.
        m_nHoldFrameA = def.eyeMode ? 0 : n / 2;
        m_nHoldFrameB = def.eyeMode ? n / 2 : 0;
        m_nEyeState = EYE_STOPPED;
    }
    if (mouth) {
        mouth->SetLipSync();
        body->AddChild(mouth);
    }
    PlacePictures();
    m_name = name;
    m_bLoaded = 1;
    return 1;
}

void CCharacter::Unload()
{
    ClearSlot();
    m_characterName.clear();
    m_nBodyOffsetX = m_nBodyOffsetY = m_nEyeX = m_nEyeY = m_nMouthX = m_nMouthY = 0;
    m_nEyeState = m_nHoldFrameA = m_nHoldFrameB = 0;
    // Eye and mouth are children of the body, yet this slot deletes all three itself.
    delete m_pEye;
    delete m_pMouth;
    delete m_pBody;
    m_pEye = m_pMouth = nullptr;
    m_pBody = nullptr;
}

void CCharacter::PlacePictures()
{
    if (!m_pBody)
        return;
    // Eye and mouth offsets count from the body's corner, not from the slot position. With m_nX
    // 400, body offset 150 and eye offset 60, the body goes to x 250 and the eye to 310.
    int bx = m_nX - m_nBodyOffsetX, by = m_nY - m_nBodyOffsetY;
    m_pBody->SetPosition(bx, by);
    if (m_pEye)
        m_pEye->SetPosition(bx + m_nEyeX, by + m_nEyeY);
    if (m_pMouth)
        m_pMouth->SetPosition(bx + m_nMouthX, by + m_nMouthY);
}

void CCharacter::SetPosition(int x, int y)
{
    m_nX = x;
    m_nY = y;
    if (!m_pBody)
        return;
    // All parts move inside one MovePicture call, so they are handled as a single move.
    MovePicture([](void* p) { ((CCharacter*)p)->PlacePictures(); }, this);
}

int CCharacter::GetRecord(CharRecord* record) const
{
    if (!record)
        return 0;
    // Clears first because a character without an eye leaves both eye fields unset below.
    memset(record, 0, sizeof(*record));
    FillRecord(&record->base);
    if (m_pEye) {
        record->eyePlaying = m_pEye->m_anim.m_nPlaying;
        record->eyeFrame = m_pEye->m_anim.m_nFrame;
    }
    return 1;
}

int CCharacter::SetEyeAnim(int on)
{
    // Hold frame B is non-zero just for a definition with a non-zero eyeMode and at least two eye
    // frames; other eyes are refused here.
    if (!m_pEye || m_nHoldFrameB == 0)
        return 0;
    if (!on) {
        m_pEye->StopAt(0);
        m_nEyeState = EYE_STOPPED;
        return 1;
    }
    if (!m_bAttached)
        return 0;
    m_pEye->Start();
    m_nEyeState = EYE_BLINKING;
    return 1;
}

void CCharacter::StartEyeNow()
{
    // Callers must have checked m_pEye. An animation already playing is not started again, but its
    // blink wait is zeroed either way.
    if (!m_pEye->m_anim.m_nPlaying)
        m_pEye->Start();
    m_pEye->m_anim.m_dwBlinkWait = 0;
}

void CCharacter::HoldEye(int frame, int state)
{
    if (!m_pEye || !m_bAttached)
        return;
    // The animator is set going before StopAt names the frame. The state is stored last, for
    // ResumeEyeHold.
    StartEyeNow();
    m_pEye->StopAt(frame);
    m_nEyeState = state;
}

void CCharacter::HoldEyeFrameA() { HoldEye(m_nHoldFrameA, EYE_HOLD_A); }
void CCharacter::HoldEyeFrameB() { HoldEye(m_nHoldFrameB, EYE_HOLD_B); }

void CCharacter::ResumeEyeHold()
{
    if (!m_pEye || !m_bAttached)
        return;
    StartEyeNow();
    switch (m_nEyeState) {
    case EYE_BLINKING: m_pEye->StopAt(0); break;
    case EYE_HOLD_A: m_pEye->StopAt(m_nHoldFrameA); break;
    case EYE_HOLD_B: m_pEye->StopAt(m_nHoldFrameB); break;
    default: break;
    }
}

void CCharacter::SetEyeFrame(int frame)
{
    // Frame numbers outside the list are ignored and leave the current frame as it was.
    if (m_pEye && frame >= 0 && frame < m_pEye->m_anim.m_nFrameCount)
        m_pEye->m_anim.m_nFrame = frame;
}

void CCharacter::SetMouthAnim(int on)
{
    if (!m_pMouth)
        return;
    // Stopping works on a detached slot too; a start request there is dropped.
    if (!on)
        m_pMouth->StopAt(0);
    else if (m_bAttached)
        m_pMouth->Start();
}

int CCharacter::IsEyeAnimPlaying() const { return m_pEye ? m_pEye->m_anim.m_nPlaying : 0; }
int CCharacter::IsMouthAnimPlaying() const { return m_pMouth ? m_pMouth->m_anim.m_nPlaying : 0; }
void CCharacter::PauseEyeTimer() { if (m_pEye) m_pEye->m_anim.m_blinkTimer.Pause(); }
void CCharacter::ResumeEyeTimer() { if (m_pEye) m_pEye->m_anim.m_blinkTimer.Resume(); }
int CCharacter::IsEyeTimerPaused() const { return m_pEye && const_cast<CTimer&>(m_pEye->m_anim.m_blinkTimer).IsPaused() ? 1 : 0; }
void CCharacter::HoldEyeTick() { if (m_pEye) m_pEye->m_anim.m_nHoldTick = 1; }
