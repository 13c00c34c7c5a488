/*
 * Keeps a slot's picture, its place in a layer and its save record in step. Attach and Detach
 * maintain m_bAttached, which MovePicture reads to decide whether the picture has to leave its
 * layer during a move. The sprite itself comes from the derived class through GetPicture.
 */
#include "graphics/win/PictureSlot.h"

#include <string.h>

#include "graphics/win/Layer.h"
#include "graphics/win/Sprite.h"
#include "graphics/win/SurfaceBlit.h"

namespace {

// Copies a name into a record field: NUL-terminated, the rest zero; false when it does not fit.
bool CopyName(char* field, const std::string& name)
{
    memset(field, 0, SLOT_NAME_SIZE);
    // A name of exactly SLOT_NAME_SIZE characters is refused too, as the terminator needs a byte;
    // the field then stays an empty string.
    if (name.size() >= SLOT_NAME_SIZE)
        return false;
    memcpy(field, name.c_str(), name.size());
    return true;
}

}  // namespace

CPictureSlot::CPictureSlot()
    : m_bLoaded(0), m_bAttached(0), m_nOption(1), m_nX(0), m_nY(0), m_nBaseX(0), m_nBaseY(0), m_pLayer(nullptr)
{
}

bool CPictureSlot::NameFitsRecord(const char* name) { return name && strlen(name) < SLOT_NAME_SIZE; }

int CPictureSlot::Attach(CLayer* layer, CSprite* before)
{
    CSprite* picture = GetPicture();
    if (m_bAttached || !picture || !layer)
        return 0;
    if (!layer->AddSprite(before, picture))
        return 0;
    // Set only after the layer has taken the sprite, so a refusal leaves the slot detached.
    m_pLayer = layer;
    m_bAttached = 1;
    return 1;
}

int CPictureSlot::Detach()
{
    if (!m_bAttached)
        return 0;
    if (m_pLayer)
        m_pLayer->RemoveSprite(GetPicture());
    // m_pLayer keeps its old value, so m_bAttached has to be tested before it is used.
    m_bAttached = 0;
    return 1;
}

void CPictureSlot::GetRect(RECT* rect) const
{
    CSprite* picture = GetPicture();
    *rect = picture ? picture->GetRect() : rect_Make(0, 0, 0, 0);
}

void CPictureSlot::ClearSlot()
{
    // This must come before the caller frees the picture, because Detach still asks GetPicture for
    // the sprite to remove.
    if (m_bAttached)
        Detach();
    m_name.clear();
    m_bLoaded = 0;
}

void CPictureSlot::FillRecord(BgRecord* record) const
{
    memset(record, 0, sizeof(*record));
    CopyName(record->name, m_name);
    record->x = m_nX;
    record->y = m_nY;
    record->baseX = m_nBaseX;
    record->baseY = m_nBaseY;
    record->attached = m_bAttached;
    record->option = m_nOption;
}

void CPictureSlot::MovePicture(void (*move)(void*), void* arg)
{
    CSprite* picture = GetPicture();
    bool replace = m_bAttached && m_pLayer && !scene_TextureMode();
    CSprite* before = nullptr;
    // RemoveSprite returns the neighbour that AddSprite takes as its insertion point, which keeps
    // the drawing order.
    if (replace)
        before = m_pLayer->RemoveSprite(picture);
    move(arg);
    if (replace)
        m_pLayer->AddSprite(before, picture);
}
