/*
 * Maps pixels to caller ids through small slot numbers. Adding a region takes a slot from the
 * pool, copies the mask, ties the id to the slot and paints the slot into the byte map; a hit test
 * reads the cell and looks the id up in reverse. The region list, id table, pool and map describe
 * the same regions and have to change together. Masks can come from 1-bit BMP files, decoded into
 * the byte-per-pixel form that AddRegion takes.
 */
#include "graphics/HitMap.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#include "core/ArcFile.h"
#include "core/LittleEndian.h"

namespace {

const int kFileHeaderSize = 14;
const int kInfoHeaderSize = 40;
const int kMaxSlot = 255;   // a cell is one byte; slot 256 could not be told from an empty cell

}  // namespace

CHitMap::CHitMap()
    : m_pMap(new uint8_t[MAP_WIDTH * MAP_HEIGHT]), m_nWidth(MAP_WIDTH), m_nHeight(MAP_HEIGHT), m_nSelected(-1)
{
    memset(m_pMap, 0, MAP_WIDTH * MAP_HEIGHT);
    m_pool.Clear();
}

CHitMap::~CHitMap()
{
    RemoveAll();
    delete[] m_pMap;
}

int CHitMap::AddRegion(int x, int y, int w, int h, int id, const uint8_t* mask)
{
    // From here on each failure has to hand the slot back, or the pool would run dry.
    int slot = m_pool.Acquire();
    if (slot < 0)
        return 0;
    // Comparing w with the room right of x avoids an overflowing x + w; at x = 700 a width of 100
    // fits and 101 does not.
    if (slot > kMaxSlot || x < 0 || y < 0 || w < 0 || h < 0 || w > m_nWidth - x || h > m_nHeight - y) {
        m_pool.Release(slot);
        return 0;
    }
    size_t bytes = (size_t)w * (size_t)h;
    // An empty region still gets one byte, so null can only mean that memory ran out.
    uint8_t* copy = (uint8_t*)malloc(bytes ? bytes : 1);
    if (!copy) {
        m_pool.Release(slot);
        return 0;
    }
    if (bytes)
        memcpy(copy, mask, bytes);
    HitRegion* r = new (std::nothrow) HitRegion;
    if (!r) {
        free(copy);
        m_pool.Release(slot);
        return -1;
    }
    r->slot = (uint8_t)slot;
    r->x = x;
    r->y = y;
    r->w = w;
    r->h = h;
    r->mask = copy;
    // An id used before now names the new slot. The older region stays in the list and keeps its
    // remaining pixels, but they answer as empty.
    m_ids[id] = slot;
    m_regions.push_back(r);
    Paint(*r);
    return 1;
}

void CHitMap::Paint(const HitRegion& r)
{
    // Pixels with a zero mask byte keep their present owner, so painting in list order puts later
    // regions on top.
    for (int row = 0; row < r.h; ++row) {
        const uint8_t* m = r.mask + (size_t)row * r.w;
        for (int col = 0; col < r.w; ++col) {
            if (m[col])
                Cell(r.x + col, r.y + row) = r.slot;
        }
    }
}

int CHitMap::RemoveRegion(int id)
{
    std::map<int, int>::iterator it = m_ids.find(id);
    if (it == m_ids.end())
        return 0;
    int index = -1;
    for (int i = 0; i < (int)m_regions.size(); ++i) {
        if (m_regions[i]->slot == it->second) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return 0;
    HitRegion* r = m_regions[index];
    m_regions.erase(m_regions.begin() + index);
    m_pool.Release(r->slot);
    free(r->mask);
    delete r;
    m_ids.erase(it);
    // Keep the selection on the same region, or drop it with the region.
    if (m_nSelected == index)
        m_nSelected = -1;
    else if (m_nSelected > index)
        --m_nSelected;
    // Cells do not remember what lay beneath, so the map is rebuilt from the regions left.
    Redraw();
    return 1;
}

void CHitMap::RemoveAll()
{
    memset(m_pMap, 0, MAP_WIDTH * MAP_HEIGHT);
    for (size_t i = 0; i < m_regions.size(); ++i) {
        free(m_regions[i]->mask);
        delete m_regions[i];
    }
    m_regions.clear();
    m_nSelected = -1;
    m_pool.Clear();
    m_ids.clear();
}

void CHitMap::Redraw()
{
    memset(m_pMap, 0, MAP_WIDTH * MAP_HEIGHT);
    for (size_t i = 0; i < m_regions.size(); ++i)
        Paint(*m_regions[i]);
}

// Walks the table entry by entry, since it is keyed by id; a slot has at most one id, so the first
// match is the answer.
bool CHitMap::FindIdOfSlot(int slot, int* id) const
{
    for (std::map<int, int>::const_iterator it = m_ids.begin(); it != m_ids.end(); ++it) {
        if (it->second == slot) {
            *id = it->first;
            return true;
        }
    }
    return false;
}

int CHitMap::IdOfSlot(int slot) const
{
    int id = 0;
    return FindIdOfSlot(slot, &id) ? id : 0;
}

int CHitMap::HitTest(int x, int y, int select)
{
    if (x < 0 || x >= m_nWidth || y < 0 || y >= m_nHeight)
        return 0;
    int cell = CellAt(x, y);
    int id = 0;
    // 0 is a valid id, so "no region" and "a region whose id went to a newer one" are told apart
    // by the lookup, not by the id; both count as an empty pixel.
    bool owned = cell != 0 && FindIdOfSlot(cell, &id);
    if (select) {
        if (owned)
            Select(id);
        else
            m_nSelected = -1;
    }
    return owned ? id : 0;
}

int CHitMap::Select(int id)
{
    // An unknown id leaves the selection as it was.
    std::map<int, int>::const_iterator it = m_ids.find(id);
    if (it == m_ids.end())
        return 0;
    for (int i = 0; i < (int)m_regions.size(); ++i) {
        if (m_regions[i]->slot == it->second) {
            m_nSelected = i;
            return 1;
        }
    }
    return 0;
}

int CHitMap::SelectPrev()
{
    int n = (int)m_regions.size();
    if (n == 0)
        return 0;
    // With three regions, index 0 or no selection leads to 2; SelectNext mirrors this, going from
    // 2 or none to 0.
    m_nSelected = (!HasSelection() || m_nSelected == 0) ? n - 1 : m_nSelected - 1;
    return GetSelectedId();
}

int CHitMap::SelectNext()
{
    int n = (int)m_regions.size();
    if (n == 0)
        return 0;
    m_nSelected = (!HasSelection() || m_nSelected == n - 1) ? 0 : m_nSelected + 1;
    return GetSelectedId();
}

int CHitMap::GetSelectedId() const
{
    return HasSelection() ? IdOfSlot(m_regions[m_nSelected]->slot) : 0;
}

int CHitMap::GetSelectedRegion(int* x, int* y, int* w, int* h) const
{
    const HitRegion* r = HasSelection() ? m_regions[m_nSelected] : nullptr;
    if (x) *x = r ? r->x : 0;
    if (y) *y = r ? r->y : 0;
    if (w) *w = r ? r->w : 0;
    if (h) *h = r ? r->h : 0;
    return r ? IdOfSlot(r->slot) : 0;
}

int CHitMap::GetSelectedPoint(int* x, int* y) const
{
    if (!HasSelection()) {
        if (x) *x = 0;
        if (y) *y = 0;
        return 0;
    }
    const HitRegion& r = *m_regions[m_nSelected];
    // Scans for the first pixel the region still owns, as its corner may lie outside the mask or
    // under a later region. A fully covered region answers 0 and leaves x and y unwritten.
    for (int py = r.y; py < r.y + r.h; ++py) {
        for (int px = r.x; px < r.x + r.w; ++px) {
            if (CellAt(px, py) == r.slot) {
                if (x) *x = px;
                if (y) *y = py;
                return 1;
            }
        }
    }
    return 0;
}

uint8_t* CHitMap::ReadMask(FILE* fp, long base, int* w, int* h)
{
    uint8_t head[kFileHeaderSize + kInfoHeaderSize];
    if (!fp || fread(head, 1, sizeof(head), fp) != sizeof(head))
        return nullptr;
    if (head[0] != 'B' || head[1] != 'M')
        return nullptr;
    const uint8_t* info = head + kFileHeaderSize;
    uint32_t offBits = leRead32(head + 10);
    int32_t width = (int32_t)leRead32(info + 4);
    // A negative height marks a top-down BMP, which the range check below refuses, so rows can be
    // taken as bottom-up.
    int32_t height = (int32_t)leRead32(info + 8);
    if (leRead16(info + 14) != 1)
        return nullptr;
    // A mask covers at most the screen; anything else is a broken file.
    if (width <= 0 || height <= 0 || width > MAP_WIDTH || height > MAP_HEIGHT)
        return nullptr;
    if (offBits > 0x7FFFFFFF || fseek(fp, base + (long)offBits, SEEK_SET) != 0)
        return nullptr;

    // BMP rows are padded to 4 bytes: width 32 gives 7 & ~3 = 4, width 33 gives 8 & ~3 = 8.
    size_t stride = (size_t)(((width + 31) / 8) & ~3);
    uint8_t* rowBuf = (uint8_t*)malloc(stride);
    uint8_t* out = (uint8_t*)malloc((size_t)width * height);
    if (!rowBuf || !out) {
        free(rowBuf);
        free(out);
        return nullptr;
    }
    for (int stored = 0; stored < height; ++stored) {
        if (fread(rowBuf, 1, stride, fp) != stride) {
            free(rowBuf);
            free(out);
            return nullptr;
        }
        uint8_t* dst = out + (size_t)(height - 1 - stored) * width;   // rows are bottom-up
        // The leftmost pixel is the highest bit: column 10 is bit 5 of byte 1.
        for (int c = 0; c < width; ++c)
            dst[c] = (rowBuf[c >> 3] >> (7 - (c & 7))) & 1;
    }
    free(rowBuf);
    *w = width;
    *h = height;
    return out;
}

uint8_t* CHitMap::LoadMask(CArcFile* archive, const char* name, int* w, int* h)
{
    if (!name)
        return nullptr;
    FILE* fp = nullptr;
    // The position after Seek serves as the BMP's start, from which the pixel offset in its header
    // counts. A bad entry gives null without trying the loose file.
    if (archive && archive->Seek(name, &fp, nullptr) && fp)
        return ReadMask(fp, ftell(fp), w, h);   // the archive's shared stream stays open
    char path[512];
    int n = snprintf(path, sizeof(path), "./Data/%s", name);
    // A name too long for the buffer is refused, since the cut path could name another file.
    if (n < 0 || n >= (int)sizeof(path))
        return nullptr;
    fp = fopen(path, "rb");
    if (!fp)
        return nullptr;
    uint8_t* mask = ReadMask(fp, 0, w, h);
    fclose(fp);
    return mask;
}
