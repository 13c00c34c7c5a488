/*
 * Builds windows from definition files as trees of parts, registers their roots by id and lets
 * other code reach a part through its window and part ids. BuildTree creates and loads one part
 * for each record and links it under its parent, which fixes its absolute position. Attaching a
 * root passes down the tree and puts the sprites of pictures, buttons and scroll bars on a layer.
 * A part owns its children and its sprites, and clearing it detaches them before they are deleted,
 * so that the layer is not left with freed sprites.
 */
#include "ui/win/ObjWnd.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "graphics/win/ButtonSprite.h"
#include "graphics/win/Layer.h"
#include "graphics/win/Sprite.h"
#include "core/ArcFile.h"
#include "core/Log.h"

// Holds the root of each registered window; the parts below are found through the root, not here.
std::map<int, CObjWnd*> objwndMap;

namespace {

enum { kPathSize = 260 };

struct WindowName {
    int32_t id;
    char name[32];
};

// More rows than OBJWND_TABLE_SIZE do not compile, while fewer would leave entries with id 0 and
// an empty name.
const WindowName kWindows[OBJWND_TABLE_SIZE] = {
    { 100, "win_message" }, { 102, "win_popup" }, { 117, "win_save" }, { 118, "win_load" },
    { 121, "win_save_01" }, { 122, "win_save_02" }, { 123, "win_save_03" }, { 124, "win_save_04" },
    { 125, "win_save_05" }, { 126, "win_save_06" },
    { 131, "win_load_01" }, { 132, "win_load_02" }, { 133, "win_load_03" }, { 134, "win_load_04" },
    { 135, "win_load_05" }, { 136, "win_load_06" },
    { 105, "win_config" }, { 103, "win_log" },
    { 1200, "win_map" }, { 1201, "win_title" }, { 1202, "win_cg" }, { 1203, "win_album" },
    { 1204, "win_music" },
    { 1901, "win_cg1" }, { 1902, "win_cg2" }, { 1903, "win_cg3" }, { 1904, "win_cg4" },
    { 1905, "win_cg5" }, { 1906, "win_cg6" },
    { 1911, "win_album1" }, { 1912, "win_album2" }, { 1913, "win_album3" }, { 1914, "win_album4" },
    { 1915, "win_album5" }, { 1916, "win_album6" },
    { 1921, "win_music1" }, { 1922, "win_music2" }, { 1923, "win_music3" }, { 1924, "win_music4" },
    { 1925, "win_music5" }, { 1926, "win_music6" },
    { 1300, "win_menu" },
};

const char kLogPicture[] = "ピクチャウインドウスプライト : (%08lX)%s のロードに失敗しました。\n";
const char kLogScrollSprite[] = "スクロールバースプライト : %s の作成に失敗しました。\n";
const char kLogScrollDef[] = "スクロールバー定義ファイル : %s のロードに失敗しました。\n";

// Puts a sprite at a new position; one in a layer leaves and re-enters it at the same place,
// so its dirty areas and hit region follow.
void PlaceSprite(CLayer* layer, CSprite* sprite, int x, int y)
{
    if (!sprite)
        return;
    bool inLayer = layer && layer->Contains(sprite);
    // The result marks the sprite's old place in the layer's order; handing it to AddSprite keeps
    // the sprite at the same depth.
    CSprite* before = inLayer ? layer->RemoveSprite(sprite) : nullptr;
    sprite->SetPosition(x, y);
    if (inLayer)
        layer->AddSprite(before, sprite);
}

// A sprite already on the layer counts as success and is not added a second time.
bool AddSprite(CLayer* layer, CSprite* sprite, CSprite* before = nullptr)
{
    if (!layer || !sprite)
        return false;
    if (layer->Contains(sprite))
        return true;
    return layer->AddSprite(before, sprite) == 1;
}

void RemoveSprite(CLayer* layer, CSprite* sprite)
{
    if (layer && sprite && layer->Contains(sprite))
        layer->RemoveSprite(sprite);
}

// Opens a definition from the archive (its shared stream, not to be closed) or as a loose file
// under the folder; size receives the bytes it holds.
FILE* OpenDefinition(CArcFile* archive, const char* looseFormat, const char* name, long* size, bool* loose)
{
    // An entry in the archive wins over a loose file. The archive's stream is shared with other
    // entries, so the reader depends on the size to know where this one ends.
    FILE* fp = nullptr;
    int entrySize = 0;
    if (archive && archive->Seek(name, &fp, &entrySize) && fp) {
        *size = entrySize;
        *loose = false;
        return fp;
    }
    char path[kPathSize];
    int n = snprintf(path, sizeof path, looseFormat, name);
    // A path that does not fit is treated as a missing file, because the shortened one could name
    // something else.
    if (n < 0 || n >= (int)sizeof path)
        return nullptr;
    fp = fopen(path, "rb");
    if (!fp)
        return nullptr;
    *size = wddRemaining(fp);
    *loose = true;
    return fp;
}

CObjWnd* FindPart(int window, int part)
{
    CObjWnd* root = objwndGet(window);
    return root ? root->Find(part) : nullptr;
}

// The type is checked before the cast; it comes from the same record by which objwndCreatePart
// chose the class.
CObjWndScrollBar* FindScrollBar(int window, int part)
{
    CObjWnd* p = FindPart(window, part);
    return p && p->m_nType == WDD_TYPE_SCROLLBAR ? static_cast<CObjWndScrollBar*>(p) : nullptr;
}

} // namespace

// --- CObjWnd -----------------------------------------------------------------------------

CObjWnd::CObjWnd()
    : m_nId(-1), m_nType(0), m_nX(0), m_nY(0), m_nW(0), m_nH(0), m_nAbsX(0), m_nAbsY(0),
      m_pParent(nullptr), m_bAttached(0), m_pLayer(nullptr), m_nOriginX(0), m_nOriginY(0),
      m_nReserved1(0), m_nReserved2(0)
{
}

// In a destructor the overrides of derived classes no longer run, so each class names its own
// Clear and releases its own sprites there.
CObjWnd::~CObjWnd()
{
    CObjWnd::Clear();
}

bool CObjWnd::Load(CArcFile* archive, const WddRecord* record)
{
    if (!record)
        return false;
    m_nId = record->id;
    m_nType = record->type;
    m_nX = record->x;
    m_nY = record->y;
    m_nW = record->w;
    m_nH = record->h;
    m_nOriginX = record->originX;
    m_nOriginY = record->originY;
    m_nReserved1 = record->reserved1;
    m_nReserved2 = record->reserved2;
    // A name that fills its field has no closing zero, so the length is limited to the field's
    // size.
    m_name.assign(record->name, strnlen(record->name, sizeof record->name));
    // Until SetParent runs, the part's own position serves as its absolute one, which is final for
    // a root.
    m_nAbsX = m_nX;
    m_nAbsY = m_nY;
    return true;
}

void CObjWnd::DeleteChildren()
{
    std::vector<CObjWnd*> children;
    // The list is emptied before the children are deleted, so nothing that runs meanwhile can
    // reach a deleted child through it.
    children.swap(m_children);
    for (CObjWnd* c : children)
        delete c;
}

void CObjWnd::Clear()
{
    // Detaching needs the children and the layer pointer, so it precedes everything else. When a
    // derived Clear calls this one, the part is detached already and the step is skipped.
    if (m_bAttached)
        Attach(m_pLayer, 0);
    m_nId = -1;
    m_nType = m_nX = m_nY = m_nW = m_nH = 0;
    m_nAbsX = m_nAbsY = 0;
    m_pLayer = nullptr;
    m_nOriginX = m_nOriginY = 0;
    m_nReserved1 = m_nReserved2 = 0;
    m_name.clear();
    m_pParent = nullptr;
    DeleteChildren();
}

// A parent's origin shifts its children, not the parent itself. With the parent at absolute x 100,
// its origin at 8 and the part at 20, the part lands at 128.
void CObjWnd::CalcPosition(CObjWnd* parent)
{
    if (parent) {
        m_nAbsX = parent->m_nAbsX + parent->m_nOriginX + m_nX;
        m_nAbsY = parent->m_nAbsY + parent->m_nOriginY + m_nY;
    } else {
        m_nAbsX = m_nX;
        m_nAbsY = m_nY;
    }
}

// BuildTree calls this before the part has children of its own, so each position is computed from
// a parent already in place.
void CObjWnd::SetParent(CObjWnd* parent)
{
    m_pParent = parent;
    CalcPosition(parent);
    for (CObjWnd* c : m_children)
        c->CalcPosition(this);
}

// Only a root takes over x and y. The parts below receive the same values but ignore them and
// recompute from their parent, so their offsets stay. A parent is computed before its children,
// which read its absolute position.
void CObjWnd::Move(int x, int y)
{
    if (!m_pParent) {
        m_nX = x;
        m_nY = y;
    }
    CalcPosition(m_pParent);
    for (CObjWnd* c : m_children)
        c->Move(x, y);
}

// Stops at the first child that fails; the children before it keep their new state.
bool CObjWnd::AttachChildren(CLayer* layer, int on)
{
    for (CObjWnd* c : m_children)
        if (!c->Attach(layer, on))
            return false;
    return true;
}

// A plain frame has no sprite, so it just notes the layer and passes the call down.
bool CObjWnd::Attach(CLayer* layer, int on)
{
    m_bAttached = on ? 1 : 0;
    m_pLayer = layer;
    return AttachChildren(layer, on);
}

void CObjWnd::GetSize(int* w, int* h)
{
    if (w)
        *w = m_nW;
    if (h)
        *h = m_nH;
}

bool CObjWnd::OnClick(int buttonId)
{
    return true;
}

// The part itself comes first, then each child's whole branch in turn; if an id occurs twice, the
// first match in that order is returned.
CObjWnd* CObjWnd::Find(int id)
{
    if (m_nId == id)
        return this;
    for (CObjWnd* c : m_children)
        if (CObjWnd* found = c->Find(id))
            return found;
    return nullptr;
}

// The part belongs to this one from now on and is deleted with it. Its position is not computed
// here; that is left to SetParent.
void CObjWnd::AddChild(CObjWnd* part)
{
    if (part)
        m_children.push_back(part);
}

// Looks at direct children only, not deeper ones. The child leaves the list before it is deleted,
// and its destructor takes it off the layer.
bool CObjWnd::RemoveChild(int id)
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i]->m_nId == id) {
            CObjWnd* child = m_children[i];
            m_children.erase(m_children.begin() + i);
            delete child;
            return true;
        }
    }
    return false;
}

// --- CObjWndPicture ------------------------------------------------------------------------

CObjWndPicture::CObjWndPicture() : m_pSprite(nullptr) {}

CObjWndPicture::~CObjWndPicture()
{
    CObjWndPicture::Clear();
}

bool CObjWndPicture::Load(CArcFile* archive, const WddRecord* record)
{
    if (!CObjWnd::Load(archive, record))
        return false;
    // The base Load has to come first, because the sprite depends on the type, id, name and
    // position it fills in.
    if (!CreateSprite(archive, m_name.c_str())) {
        Clear();
        return false;
    }
    return true;
}

void CObjWndPicture::Clear()
{
    // The sprite has to leave the layer before it is deleted, and the base Clear comes last
    // because it forgets the layer.
    if (m_bAttached)
        Attach(m_pLayer, 0);
    delete m_pSprite;
    m_pSprite = nullptr;
    CObjWnd::Clear();
}

// Fails when a sprite exists already, rather than replacing it. Frames and scroll bars are
// refused, since neither has a single picture.
bool CObjWndPicture::CreateSprite(CArcFile* archive, const char* image)
{
    if (m_pSprite)
        return false;
    int loaded = 0;
    if (m_nType == WDD_TYPE_PICTURE) {
        CSprite* sprite = new (std::nothrow) CSprite;
        m_pSprite = sprite;
        loaded = sprite ? sprite->Load(archive, image) : 0;
    } else if (m_nType == WDD_TYPE_BUTTON) {
        CButtonSprite* button = new (std::nothrow) CButtonSprite;
        m_pSprite = button;
        loaded = button ? button->Load(archive, image, m_nId) : 0;
    } else {
        return false;
    }
    // A failed allocation ends here too: loaded is still 0, and deleting a null pointer has no
    // effect.
    if (!loaded) {
        ErrorLog(kLogPicture, (unsigned long)(uintptr_t)m_pSprite, image);
        delete m_pSprite;
        m_pSprite = nullptr;
        return false;
    }
    // A first position from the part's own coordinates; SetParent places the sprite again relative
    // to its parent.
    m_pSprite->SetPosition(m_nAbsX, m_nAbsY);
    return true;
}

void CObjWndPicture::PlaceSprite()
{
    ::PlaceSprite(m_bAttached ? m_pLayer : nullptr, m_pSprite, m_nAbsX, m_nAbsY);
}

void CObjWndPicture::SetParent(CObjWnd* parent)
{
    CObjWnd::SetParent(parent);
    PlaceSprite();
}

void CObjWndPicture::Move(int x, int y)
{
    CObjWnd::Move(x, y);
    PlaceSprite();
}

bool CObjWndPicture::Attach(CLayer* layer, int on)
{
    if (on) {
        // A part already attached is not added again. If adding fails, the state stays as it was
        // and the children are not reached.
        if (!m_bAttached && !AddSprite(layer, m_pSprite))
            return false;
    } else if (m_bAttached) {
        // The layer noted at attaching counts before the one passed in, since that is where the
        // sprite is.
        RemoveSprite(m_pLayer ? m_pLayer : layer, m_pSprite);
    }
    m_bAttached = on ? 1 : 0;
    m_pLayer = layer;
    // The part's own sprite enters the layer before those of its children, so the children lie
    // above it.
    return AttachChildren(layer, on);
}

// --- CObjWndScrollBar ----------------------------------------------------------------------

CObjWndScrollBar::CObjWndScrollBar()
    : m_nVertical(0), m_pTrack(nullptr), m_pThumb(nullptr), m_pButtonA(nullptr), m_pButtonB(nullptr),
      m_nRange(0), m_fStep(0), m_fPos(0), m_nButtonAId(0), m_nButtonBId(0)
{
}

CObjWndScrollBar::~CObjWndScrollBar()
{
    CObjWndScrollBar::Clear();
}

bool CObjWndScrollBar::Load(CArcFile* archive, const WddRecord* record)
{
    if (!CObjWnd::Load(archive, record))
        return false;
    SbdDef def;
    if (!ReadSbd(archive, m_name.c_str(), &def)) {
        ErrorLog(kLogScrollDef, m_name.c_str());
        return false;
    }
    m_nVertical = def.vertical;
    // CreateSprites stops at the first image that fails and leaves the sprites made so far; Clear
    // then deletes them.
    if (!CreateSprites(archive, def)) {
        Clear();
        return false;
    }
    Layout();
    return true;
}

// The pointers are reset, so a second call has nothing to delete; CreateSprites relies on this
// when it starts by calling it.
void CObjWndScrollBar::DeleteSprites()
{
    delete m_pButtonA;
    delete m_pTrack;
    delete m_pButtonB;
    delete m_pThumb;
    m_pButtonA = m_pButtonB = nullptr;
    m_pTrack = m_pThumb = nullptr;
}

void CObjWndScrollBar::Clear()
{
    if (m_bAttached)
        Attach(m_pLayer, 0);
    DeleteSprites();
    m_nRange = 0;
    m_fStep = 0;
    m_fPos = 0;
    CObjWnd::Clear();
}

bool CObjWndScrollBar::ReadSbd(CArcFile* archive, const char* name, SbdDef* def)
{
    long size = 0;
    bool loose = false;
    FILE* fp = OpenDefinition(archive, ".\\Data\\%s", name, &size, &loose);
    if (!fp)
        return false;
    WddError result = sbdRead(fp, size, def);
    if (loose)
        fclose(fp);
    return result == WDD_OK;
}

bool CObjWndScrollBar::CreateSprites(CArcFile* archive, const SbdDef& def)
{
    DeleteSprites();
    m_nButtonAId = def.buttonA;
    m_nButtonBId = def.buttonB;
    m_pTrack = new (std::nothrow) CSprite;
    if (!m_pTrack || !m_pTrack->Load(archive, def.trackImage)) {
        ErrorLog(kLogScrollSprite, def.trackImage);
        return false;
    }
    m_pThumb = new (std::nothrow) CSprite;
    if (!m_pThumb || !m_pThumb->Load(archive, def.thumbImage)) {
        ErrorLog(kLogScrollSprite, def.thumbImage);
        return false;
    }
    m_pButtonA = new (std::nothrow) CButtonSprite;
    if (!m_pButtonA || !m_pButtonA->Load(archive, def.buttonAImage, def.buttonA)) {
        ErrorLog(kLogScrollSprite, def.buttonAImage);
        return false;
    }
    m_pButtonB = new (std::nothrow) CButtonSprite;
    if (!m_pButtonB || !m_pButtonB->Load(archive, def.buttonBImage, def.buttonB)) {
        ErrorLog(kLogScrollSprite, def.buttonBImage);
        return false;
    }
    return true;
}

// Button A, track and button B lie end to end, each placed from the one before, so the order
// matters. In a horizontal bar at x 100 with a button 16 wide and a track 200 wide, the track
// starts at 116 and button B at 316.
void CObjWndScrollBar::Layout()
{
    if (!m_pTrack || !m_pThumb || !m_pButtonA || !m_pButtonB)
        return;
    CLayer* layer = m_bAttached ? m_pLayer : nullptr;
    int x = m_nAbsX, y = m_nAbsY;
    ::PlaceSprite(layer, m_pButtonA, x, y);
    if (m_nVertical) {
        ::PlaceSprite(layer, m_pTrack, x, y + m_pButtonA->m_nH);
        ::PlaceSprite(layer, m_pButtonB, x, m_pTrack->m_nY + m_pTrack->m_nH);
    } else {
        ::PlaceSprite(layer, m_pTrack, x + m_pButtonA->m_nW, y);
        ::PlaceSprite(layer, m_pButtonB, m_pTrack->m_nX + m_pTrack->m_nW, y);
    }
    // The thumb follows the bar along the track too, so moving a window carries it along.
    PlaceThumb();
}

void CObjWndScrollBar::PlaceThumb()
{
    if (!m_pTrack || !m_pThumb)
        return;
    // The step is the number of pixels for one position, and the product is cut to whole pixels.
    // With 180 pixels of travel and a range of 7, a step is about 25.71, and position 3 puts the
    // thumb 77 pixels along. Across the bar it is centred on the track.
    int along = (int)(m_fStep * m_fPos);
    int x, y;
    if (m_nVertical) {
        x = m_pTrack->m_nX + (m_pTrack->m_nW - m_pThumb->m_nW) / 2;
        y = m_pTrack->m_nY + along;
    } else {
        x = m_pTrack->m_nX + along;
        y = m_pTrack->m_nY + (m_pTrack->m_nH - m_pThumb->m_nH) / 2;
    }
    ::PlaceSprite(m_bAttached ? m_pLayer : nullptr, m_pThumb, x, y);
}

void CObjWndScrollBar::SetParent(CObjWnd* parent)
{
    CObjWnd::SetParent(parent);
    Layout();
}

void CObjWndScrollBar::Move(int x, int y)
{
    CObjWnd::Move(x, y);
    Layout();
}

bool CObjWndScrollBar::Attach(CLayer* layer, int on)
{
    if (on) {
        if (!m_bAttached) {
            AddSprite(layer, m_pButtonA);
            AddSprite(layer, m_pTrack);
            AddSprite(layer, m_pButtonB);
            // With range 0 there is nothing to scroll, so the thumb stays off the layer until
            // SetRange gives it a range.
            if (m_nRange != 0)
                AddSprite(layer, m_pThumb);
        }
    } else if (m_bAttached) {
        CLayer* from = m_pLayer ? m_pLayer : layer;
        for (CSprite* s : { (CSprite*)m_pButtonA, m_pTrack, (CSprite*)m_pButtonB, m_pThumb })
            RemoveSprite(from, s);
    }
    m_bAttached = on ? 1 : 0;
    m_pLayer = layer;
    AttachChildren(layer, on);
    return true;
}

// Button A steps towards 0 and button B towards the range; other ids are ignored, still with a
// true result.
bool CObjWndScrollBar::OnClick(int buttonId)
{
    if (buttonId == m_nButtonAId)
        Dec();
    else if (buttonId == m_nButtonBId)
        Inc();
    return true;
}

void CObjWndScrollBar::SetRange(int range)
{
    if (range < 0)
        range = 0;
    if (m_bAttached && m_pLayer) {
        // The thumb appears or disappears only when the range changes between zero and non-zero,
        // so this has to compare with the old m_nRange before it is overwritten. A new thumb goes
        // in at button B's place in the order when that button is on the layer.
        if (m_nRange != 0 && range == 0)
            RemoveSprite(m_pLayer, m_pThumb);
        else if (m_nRange == 0 && range != 0)
            AddSprite(m_pLayer, m_pThumb, m_pLayer->Contains(m_pButtonB) ? m_pButtonB : nullptr);
    }
    m_nRange = range;
    m_fStep = 0;
    if (range != 0 && m_pTrack && m_pThumb) {
        // The thumb's own length is taken off, so that the last position ends flush with the
        // track. A track of 200, a thumb of 20 and a range of 9 give a step of 20, and position 9
        // starts at 180, where 20 pixels remain.
        int travel = m_nVertical ? m_pTrack->m_nH - m_pThumb->m_nH : m_pTrack->m_nW - m_pThumb->m_nW;
        m_fStep = (float)travel / (float)range;
    }
    // A position beyond the new range would put the thumb past the track's end.
    SetPos((int)m_fPos);
}

// Clamps to 0 up to the range, so a bar without a range stays at 0; set the range before the
// position.
void CObjWndScrollBar::SetPos(int position)
{
    if (position < 0)
        position = 0;
    if (position > m_nRange)
        position = m_nRange;
    m_fPos = (float)position;
    PlaceThumb();
}

// False with a range of 0. At either end the position is clamped and the call still succeeds.
bool CObjWndScrollBar::Step(int delta)
{
    if (m_nRange == 0)
        return false;
    // While the thumb is off the layer, SetPos changes just its coordinates; adding it back then
    // makes the layer take in the new place.
    bool inLayer = m_bAttached && m_pLayer && m_pLayer->Contains(m_pThumb);
    if (inLayer)
        m_pLayer->RemoveSprite(m_pThumb);
    float p = m_fPos + (float)delta;
    if (p < 0)
        p = 0;
    if (p > (float)m_nRange)
        p = (float)m_nRange;
    SetPos((int)p);
    if (!inLayer)
        return true;
    return m_pLayer->AddSprite(nullptr, m_pThumb) == 1;
}

bool CObjWndScrollBar::Dec()
{
    return Step(-1);
}

bool CObjWndScrollBar::Inc()
{
    return Step(1);
}

// --- the registry --------------------------------------------------------------------------

const char* objwndGetName(int windowId)
{
    for (const WindowName& w : kWindows)
        if (w.id == windowId)
            return w.name;
    return nullptr;
}

// False when the definition cannot be opened or read completely. A loose file is closed here, the
// archive's stream is not.
bool objwndReadWdd(CArcFile* archive, const char* fileName, std::vector<WddRecord>* records)
{
    if (!fileName || !records)
        return false;
    long size = 0;
    bool loose = false;
    FILE* fp = OpenDefinition(archive, "./Data/%s", fileName, &size, &loose);
    if (!fp)
        return false;
    WddError result = wddRead(fp, size, records);
    if (loose)
        fclose(fp);
    return result == WDD_OK;
}

// The class has to agree with the type, because the lookup functions cast by type. An unknown type
// gives null, which makes BuildTree give up the whole window.
CObjWnd* objwndCreatePart(const WddRecord* record)
{
    if (!record)
        return nullptr;
    switch (record->type) {
    case WDD_TYPE_FRAME: return new (std::nothrow) CObjWnd;
    case WDD_TYPE_PICTURE:
    case WDD_TYPE_BUTTON: return new (std::nothrow) CObjWndPicture;
    case WDD_TYPE_SCROLLBAR: return new (std::nothrow) CObjWndScrollBar;
    }
    return nullptr;
}

namespace {

// The whole tree of the file, not registered; null when any part fails.
CObjWnd* BuildTree(CArcFile* archive, const char* fileName)
{
    std::vector<WddRecord> records;
    // The first record is the root, so a file without records gives no window.
    if (!objwndReadWdd(archive, fileName, &records) || records.empty())
        return nullptr;
    CObjWnd* root = objwndCreatePart(&records[0]);
    if (!root)
        return nullptr;
    if (!root->Load(archive, &records[0])) {
        delete root;
        return nullptr;
    }
    for (size_t i = 1; i < records.size(); ++i) {
        const WddRecord& r = records[i];
        CObjWnd* part = objwndCreatePart(&r);
        // Find searches only what is linked so far, so a parent has to stand before its children
        // in the file. A part that cannot be created or loaded also ends up without a parent here.
        CObjWnd* parent = part && part->Load(archive, &r) ? root->Find(r.parentId) : nullptr;
        if (!parent) {
            // The part is not in the tree yet, so deleting the root would not delete it.
            delete part;
            delete root;
            return nullptr;
        }
        part->SetParent(parent);
        parent->AddChild(part);
    }
    // objwndCreate returns -1 for failure, so no window may carry that id.
    if (root->m_nId == -1) {
        delete root;
        return nullptr;
    }
    return root;
}

// The definition file of a table window ("<name>\\<name>.wdd"); false when it does not fit.
bool WindowFile(int windowId, char* file, size_t size)
{
    const char* name = objwndGetName(windowId);
    if (!name)
        return false;
    // Window 105 gives "win_config\\win_config.wdd"; a name that already holds a backslash is
    // taken as a path and only gets the extension.
    int n = strchr(name, '\\') ? snprintf(file, size, "%s.wdd", name)
                               : snprintf(file, size, "%s\\%s.wdd", name, name);
    return n >= 0 && n < (int)size;
}

} // namespace

// Registers the window under the id its file states and returns that id, or -1 on failure.
int objwndCreate(CArcFile* archive, const char* fileName)
{
    CObjWnd* root = BuildTree(archive, fileName);
    if (!root)
        return -1;
    int id = root->m_nId;
    objwndRegist(id, root);
    return id;
}

// Reports failure as 0, unlike objwndCreate with its -1.
int objwndLoad(CArcFile* archive, int windowId)
{
    char file[kPathSize];
    if (!WindowFile(windowId, file, sizeof file))
        return 0;
    int id = objwndCreate(archive, file);
    return id == -1 ? 0 : id;
}

// The window returned is registered but not on a layer; the caller attaches it and later ends it
// with objwndDestroy.
CObjWnd* objwndLoadAs(CArcFile* archive, int windowId)
{
    char file[kPathSize];
    if (!WindowFile(windowId, file, sizeof file))
        return nullptr;
    CObjWnd* root = BuildTree(archive, file);
    if (!root)
        return nullptr;
    // A damaged file's root may claim another window's id, and a window of this id may still be
    // open: registering would push a live window out of the registry while it stays on its layer.
    if (root->m_nId != windowId || objwndGet(windowId)) {
        delete root;
        return nullptr;
    }
    objwndRegist(windowId, root);
    return root;
}

// An entry already under this id is replaced and not deleted, so the id should be free;
// objwndLoadAs checks that first.
void objwndRegist(int id, CObjWnd* root)
{
    objwndMap[id] = root;
}

CObjWnd* objwndGet(int id)
{
    auto it = objwndMap.find(id);
    return it == objwndMap.end() ? nullptr : it->second;
}

// The entry goes before the window is deleted, so a lookup during the deletion finds nothing. An
// unknown id is ignored.
void objwndDestroy(int id)
{
    auto it = objwndMap.find(id);
    if (it == objwndMap.end())
        return;
    CObjWnd* root = it->second;
    objwndMap.erase(it);
    delete root;
}

// Only forgets the window: the object lives on, and whoever holds its pointer has to delete it.
void objwndErase(int id)
{
    objwndMap.erase(id);
}

void objwndDestroyAll()
{
    // Starts from the beginning each time instead of keeping an iterator, so a destructor that
    // changes the map cannot invalidate the loop.
    while (!objwndMap.empty()) {
        auto it = objwndMap.begin();
        CObjWnd* root = it->second;
        objwndMap.erase(it);
        delete root;
    }
}

// A missing window or part, or a part that is no scroll bar, is passed over without an error, as
// in the other scroll functions here.
void objwndSetScrollRange(int window, int part, int range)
{
    if (CObjWndScrollBar* bar = FindScrollBar(window, part))
        bar->SetRange(range);
}

void objwndSetScrollPos(int window, int part, int position)
{
    if (CObjWndScrollBar* bar = FindScrollBar(window, part))
        bar->SetPos(position);
}

// Gives -1 for a missing bar, which cannot be mistaken for a position, as those start at 0.
int objwndGetScrollPos(int window, int part)
{
    CObjWndScrollBar* bar = FindScrollBar(window, part);
    return bar ? bar->GetPos() : -1;
}

void objwndScrollDec(int window, int part)
{
    if (CObjWndScrollBar* bar = FindScrollBar(window, part))
        bar->Dec();
}

void objwndScrollInc(int window, int part)
{
    if (CObjWndScrollBar* bar = FindScrollBar(window, part))
        bar->Inc();
}

CSprite* objwndGetSprite(int window, int part, int raise)
{
    CObjWnd* p = FindPart(window, part);
    if (!p || (p->m_nType != WDD_TYPE_PICTURE && p->m_nType != WDD_TYPE_BUTTON))
        return nullptr;
    CObjWndPicture* picture = static_cast<CObjWndPicture*>(p);
    // Detaching and attaching again makes the part and its children enter the layer anew, above
    // the sprites already there. A part that is not attached stays so.
    if (raise && picture->IsAttached()) {
        CLayer* layer = picture->m_pLayer;
        picture->Attach(layer, 0);
        picture->Attach(layer, 1);
    }
    return picture->GetSprite();
}

CButtonSprite* objwndGetButton(int window, int part, int raise)
{
    CObjWnd* p = FindPart(window, part);
    if (!p || p->m_nType != WDD_TYPE_BUTTON)
        return nullptr;
    // The type check above makes the cast valid: CreateSprite gives a part of this type a
    // CButtonSprite.
    return static_cast<CButtonSprite*>(objwndGetSprite(window, part, raise));
}
