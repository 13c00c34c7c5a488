// A sprite showing one frame of its image at a time: blinking eyes and lip-synced mouths of
// characters. The timing lives in CFrameAnimator; this draws the current frame's cell and marks
// the area when the frame changes.
#pragma once

#include <vector>

#include "graphics/FrameAnimator.h"
#include "graphics/win/Sprite.h"

class CAnimSprite : public CSprite {
public:
    int Update(CDirtyRectList* dirty, CHitMap* hitMap, CSurface* layerSurface) override;
    int Draw(CSurface* target, const RECT* rects, int count) override;

    // 0 when the image cannot be had, the list is empty, or a frame's cell is empty or reaches
    // outside the image. The sprite's size is the first frame's cell.
    int Load(CArcFile* archive, const char* name, std::vector<AnimFrame> frames);
    void Start() { m_anim.Start(); }
    void StopAt(int frame) { m_anim.StopAt(frame); }
    void SetLipSync() { m_anim.SetLipSync(); }
    void ResetBlink() { m_anim.ResetBlink(); }
    void Invalidate(CDirtyRectList* dirty, CSurface* layerSurface) { InvalidateArea(dirty, layerSurface); }

    CFrameAnimator m_anim;
};
