#include "graphics/win/Background.h"

#include <string.h>

#include <new>

#include "graphics/win/Layer.h"
#include "graphics/win/Sprite.h"
#include "graphics/win/SurfaceBlit.h"

bool slot_CopyName(char* field, const std::string& name)
{
    memset(field, 0, SLOT_NAME_SIZE);
    if (name.size() >= SLOT_NAME_SIZE)
        return false;
    memcpy(field, name.c_str(), name.size());
    return true;
}

void slot_MovePicture(CLayer* layer, bool attached, CSprite* picture, void (*move)(void*), void* arg)
{
    bool replace = attached && layer && !scene_TextureMode();
    CSprite* before = nullptr;
    if (replace)
        before = layer->RemoveSprite(picture);
    move(arg);
    if (replace)
        layer->AddSprite(before, picture);
}

CBackground::CBackground()
    : m_bLoaded(0), m_bAttached(0), m_nOption(1), m_nX(0), m_nY(0), m_nBaseX(0), m_nBaseY(0), m_pLayer(nullptr),
      m_pPicture(nullptr)
{
}

CBackground::~CBackground() { Unload(); }

int CBackground::Load(CArcFile* archive, const char* name)
{
    if (!name || strlen(name) >= SLOT_NAME_SIZE)   // must fit the save record
        return 0;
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
    if (m_bAttached)
        Detach();
    delete m_pPicture;
    m_pPicture = nullptr;
    m_name.clear();
    m_bLoaded = 0;
}

int CBackground::Attach(CLayer* layer, CSprite* before)
{
    if (m_bAttached || !m_pPicture || !layer)
        return 0;
    if (!layer->AddSprite(before, m_pPicture))
        return 0;
    m_pLayer = layer;
    m_bAttached = 1;
    return 1;
}

int CBackground::Detach()
{
    if (!m_bAttached)
        return 0;
    if (m_pLayer)
        m_pLayer->RemoveSprite(m_pPicture);
    m_bAttached = 0;
    return 1;
}

void CBackground::SetPosition(int x, int y)
{
    m_nX = x;
    m_nY = y;
    if (!m_pPicture)
        return;
    struct Move { CSprite* s; int x, y; } m = {m_pPicture, x, y};
    slot_MovePicture(m_pLayer, m_bAttached != 0, m_pPicture,
                     [](void* p) { Move* m = (Move*)p; m->s->SetPosition(m->x, m->y); }, &m);
}

void CBackground::GetRect(RECT* rect) const
{
    *rect = m_pPicture ? m_pPicture->GetRect() : rect_Make(0, 0, 0, 0);
}

int CBackground::GetRecord(BgRecord* record) const
{
    if (!record)
        return 0;
    memset(record, 0, sizeof(*record));
    slot_CopyName(record->name, m_name);
    record->x = m_nX;
    record->y = m_nY;
    record->baseX = m_nBaseX;
    record->baseY = m_nBaseY;
    record->attached = m_bAttached;
    record->option = m_nOption;
    return 1;
}
