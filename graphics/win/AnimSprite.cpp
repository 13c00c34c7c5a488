/*
 * Draws one cell of a picture at a time. Load checks the frame list against the picture and hands
 * it to the animator, Update advances the animator and marks the area when it reports a change,
 * and Draw takes the cell from the animator's current frame.
 */
#include "graphics/win/AnimSprite.h"

#include "graphics/win/Surface.h"

int CAnimSprite::Load(CArcFile* archive, const char* name, std::vector<AnimFrame> frames)
{
    if (frames.empty() || !LoadImage(archive, name))
        return 0;
    int iw = m_nW, ih = m_nH;
    for (size_t i = 0; i < frames.size(); ++i) {
        const AnimFrame& f = frames[i];
        if (f.left < 0 || f.top < 0 || f.right > iw || f.bottom > ih || f.left >= f.right || f.top >= f.bottom)
            return 0;
    }
    m_anim.SetFrames(frames);
    // Until here m_nW and m_nH held the whole picture's size, which the cell check above needed.
    m_nW = frames[0].right - frames[0].left;
    m_nH = frames[0].bottom - frames[0].top;
    m_dwFlags = m_pImage->HasAlpha() ? (SPRITE_ALPHA | SPRITE_ANIMATED) : (SPRITE_OPAQUE | SPRITE_ANIMATED);
    return 1;
}

int CAnimSprite::Update(CDirtyRectList* dirty, CHitMap*, CSurface* layerSurface)
{
    if (m_anim.Update())
        Invalidate(dirty, layerSurface);
    return 1;
}

int CAnimSprite::Draw(CSurface* target, const RECT* rects, int count)
{
    if (m_anim.m_nFrameCount <= 0)
        return DrawCell(target, rect_Make(0, 0, 0, 0), rects, 0);
    const AnimFrame& f = m_anim.CurrentFrame();
    return DrawCell(target, rect_Make(f.left, f.top, f.right, f.bottom), rects, count);
}
