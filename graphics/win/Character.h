// One character slot: a body picture on layer 2 with, optionally, blinking eyes and a lip-synced
// mouth as its children, placed from the character definition file (".cdd"). The position is the
// point from which the pictures are placed: the body's corner is (x - bodyOffsetX, y - bodyOffsetY).
#pragma once

#include "graphics/CddFile.h"
#include "graphics/win/PictureSlot.h"

class CAnimSprite;
class CArcFile;

enum { EYE_BLINKING = 1, EYE_STOPPED = 2, EYE_HOLD_A = 3, EYE_HOLD_B = 4 };

class CCharacter : public CPictureSlot {
public:
    CCharacter();
    ~CCharacter() override;

    int Load(CArcFile* archive, const char* name);
    void Unload();
    void SetPosition(int x, int y);
    int GetRecord(CharRecord* record) const;
    CSprite* GetPicture() const override { return m_pBody; }

    int SetEyeAnim(int on);
    void HoldEyeFrameA();
    void HoldEyeFrameB();
    void ResumeEyeHold();
    void SetEyeFrame(int frame);
    void SetMouthAnim(int on);
    int IsEyeAnimPlaying() const;
    int IsMouthAnimPlaying() const;
    void PauseEyeTimer();
    void ResumeEyeTimer();
    int IsEyeTimerPaused() const;
    void HoldEyeTick();

    static int ReadCDD(CArcFile* archive, const char* path, CddRecord* definition);

    CSprite* GetBody() const { return m_pBody; }
    CAnimSprite* GetEye() const { return m_pEye; }
    CAnimSprite* GetMouth() const { return m_pMouth; }

    std::string m_characterName;
    int32_t m_nBodyOffsetX, m_nBodyOffsetY;
    int32_t m_nEyeX, m_nEyeY;
    int32_t m_nMouthX, m_nMouthY;
    int32_t m_nEyeState;
    int32_t m_nHoldFrameA, m_nHoldFrameB;
    CSprite* m_pBody;
    CAnimSprite* m_pEye;
    CAnimSprite* m_pMouth;

private:
    void PlacePictures();
    void HoldEye(int frame, int state);
    void StartEyeNow();
};
