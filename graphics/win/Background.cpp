/*
 * Keeps one background picture and its slot data in step. Load builds the sprite completely before
 * the slot takes it over, and Unload deletes it, as does the destructor.
 */
#include "graphics/win/Background.h"

#include <new>

#include "graphics/win/Sprite.h"

CBackground::CBackground() : m_pPicture(nullptr) {}

CBackground::~CBackground() { Unload(); }

int CBackground::Load(CArcFile* archive, const char* name)
{
    if (!NameFitsRecord(name))
        return 0;
    // A refused name leaves the current picture alone, but a failed picture load comes after the
    // old one is gone.
    if (m_bLoaded)
        Unload();
    CSprite* picture = new (std::nothrow) CSprite;
    if (!picture || !picture->Load(archive, name)) {
        delete picture;
        return 0;
    }
    picture->SetPosition(m_nX, m_nY);
    m_pPicture = picture;
    m_name = name;
    m_bLoaded = 1;
    return 1;
}

void CBackground::Unload()
{
    ClearSlot();
    delete m_pPicture;
    m_pPicture = nullptr;
}

void CBackground::SetPosition(int x, int y)
{
    m_nX = x;
    m_nY = y;
    if (!m_pPicture)
        return;
    // The lambda captures nothing, so sprite and target travel through the void pointer.
    struct Move { CSprite* s; int x, y; } m = {m_pPicture, x, y};
    MovePicture([](void* p) { Move* m = (Move*)p; m->s->SetPosition(m->x, m->y); }, &m);
}

int CBackground::GetRecord(BgRecord* record) const
{
    if (!record)
        return 0;
    FillRecord(record);
    return 1;
}
