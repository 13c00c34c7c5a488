/*
 * Shows one of four stacked cells according to m_nState. Load cuts the cells and fetches the
 * matching hit mask; after that Update sets the state from the mouse, unless locked, and repaints
 * on a change. m_nShownState remembers what was last marked for painting, so changes made through
 * SetState or SetLock are also noticed at the next Update.
 */
#include "graphics/win/ButtonSprite.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "graphics/DirtyRectList.h"
#include "graphics/HitMap.h"
#include "graphics/win/Surface.h"
#include "core/win/InputManager.h"

CButtonSprite::CButtonSprite()
    : m_nButtonId(0), m_nShownState(0), m_nState(0), m_pHitMask(nullptr), m_nLocked(0), m_nSavedLocked(0),
      m_nSavedState(0)
{
}

CButtonSprite::~CButtonSprite()
{
    free(m_pHitMask);
    m_pHitMask = nullptr;
}

void CButtonSprite::MaskName(const char* imageName, char* out, size_t size)
{
    // "menu\ok.png" gives "menu\ok_i.bmp"; a name without a dot just gets the suffix.
    const char* dot = strrchr(imageName, '.');
    size_t stem = dot ? (size_t)(dot - imageName) : strlen(imageName);
    snprintf(out, size, "%.*s_i.bmp", (int)stem, imageName);
}

int CButtonSprite::Load(CArcFile* archive, const char* name, int buttonId)
{
    if (!LoadImage(archive, name))
        return 0;
    m_dwFlags = m_pImage->HasAlpha() ? (SPRITE_ALPHA | SPRITE_HITTEST) : (SPRITE_OPAQUE | SPRITE_HITTEST);
    int imageH = m_nH;
    // A picture 160 high gives cells 40 high, with state 2 at rows 80 to 120. m_nH is the cell
    // height from here on, and the mask is compared with that.
    m_nH = imageH / BUTTON_STATE_COUNT;
    m_cells.clear();
    for (int i = 0; i < BUTTON_STATE_COUNT; ++i)
        m_cells.push_back(rect_Make(0, i * m_nH, m_nW, (i + 1) * m_nH));
    m_nShownState = 0;
    m_nState = 0;
    m_nButtonId = buttonId;

    char maskName[MAX_PATH];
    MaskName(name, maskName, sizeof(maskName));
    free(m_pHitMask);
    m_pHitMask = nullptr;
    int w = 0, h = 0;
    uint8_t* mask = CHitMap::LoadMask(archive, maskName, &w, &h);
    if (!mask)
        return 0;
    if (w != m_nW || h != m_nH) {   // the hit map copies w x h bytes of it
        free(mask);
        return 0;
    }
    m_pHitMask = mask;
    return 1;
}

void CButtonSprite::SetLock(int locked, int state)
{
    // One level is saved: a second SetLock overwrites the first saved pair, so RestoreLock then
    // returns to the first lock and not to the unlocked state.
    m_nSavedLocked = m_nLocked;
    m_nSavedState = m_nState;
    m_nLocked = locked;
    m_nState = state;
}

void CButtonSprite::RestoreLock()
{
    if (!m_nLocked)
        return;
    m_nLocked = m_nSavedLocked;
    m_nState = m_nSavedState;
}

int CButtonSprite::Update(CDirtyRectList* dirty, CHitMap* hitMap, CSurface* layerSurface)
{
    if (!m_nLocked && hitMap) {
        // Without an input manager the test runs at (-1, -1).
        int x = -1, y = -1;
        if (inputManager)
            inputManager->GetMousePos(&x, &y);
        m_nState = hitMap->HitTest(x, y, 1) == m_nButtonId ? 1 : 0;
    }
    if (m_nState != m_nShownState) {
        InvalidateArea(dirty, layerSurface);
        m_nShownState = m_nState;
    }
    return UpdateChildren(dirty, hitMap, layerSurface);
}

int CButtonSprite::Draw(CSurface* target, const RECT* rects, int count)
{
    // SetState and SetLock accept any number, so a state without a cell is drawn as state 0.
    int state = (m_nState >= 0 && m_nState < (int)m_cells.size()) ? m_nState : 0;
    RECT cell = m_cells.empty() ? rect_Make(0, 0, m_nW, m_nH) : m_cells[state];
    return DrawCell(target, cell, rects, count);
}
