// A button: an image of four state pictures stacked vertically (normal, hover, and two states
// the program sets), with a 1-bit hit mask of the cell's size. It follows the mouse through its
// layer's hit map unless the program locks it in a state.
#pragma once

#include "graphics/win/Sprite.h"

enum { BUTTON_STATE_COUNT = 4 };

class CButtonSprite : public CSprite {
public:
    CButtonSprite();
    ~CButtonSprite() override;

    int Update(CDirtyRectList* dirty, CHitMap* hitMap, CSurface* layerSurface) override;
    int Draw(CSurface* target, const RECT* rects, int count) override;

    // The image and its mask "<name without extension>_i.bmp"; 0 when either cannot be had or
    // the mask's size is not the cell's.
    int Load(CArcFile* archive, const char* name, int buttonId);
    void SetLock(int locked, int state);
    void RestoreLock();
    int GetState() const { return m_nState; }
    void SetState(int state) { m_nState = state; }

    // The mask file's name for an image name (the part after the last dot replaced).
    static void MaskName(const char* imageName, char* out, size_t size);

    int32_t m_nButtonId;
    int32_t m_nShownState;
    int32_t m_nState;
    std::vector<RECT> m_cells;
    uint8_t* m_pHitMask;
    int32_t m_nLocked;
    int32_t m_nSavedLocked;
    int32_t m_nSavedState;
};
