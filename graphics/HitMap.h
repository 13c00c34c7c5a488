// Pixel-exact hit testing for one layer: an 800x600 byte map naming the region that owns each
// pixel, the regions in the order they were added (the keyboard walks them), and the caller's ids.
//
// Cells are column-major (x * 600 + y) and hold the region's pool slot; where regions overlap the
// later one owns the pixel, and removing a region repaints the rest so the earlier one regains it.
// The selection is an index into the region list and is kept valid when regions go away.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <map>
#include <vector>

#include "graphics/IdPool.h"

class CArcFile;

class CHitMap {
public:
    enum { MAP_WIDTH = 800, MAP_HEIGHT = 600 };

    CHitMap();
    ~CHitMap();

    // 1 added; 0 outside the map, no slot free or no memory for the mask; -1 no memory for the
    // region. Nothing changes on failure. The mask is w*h bytes, row-major, non-zero = inside.
    int AddRegion(int x, int y, int w, int h, int id, const uint8_t* mask);
    // 1 removed, 0 when no region answers to the id.
    int RemoveRegion(int id);
    void RemoveAll();

    // The id owning the pixel, 0 for none; with select the selection follows (a point outside
    // the map leaves it alone, an empty pixel clears it).
    int HitTest(int x, int y, int select);
    int Select(int id);
    int SelectPrev();
    int SelectNext();
    int GetSelectedId() const;
    int GetSelectedRegion(int* x, int* y, int* w, int* h) const;
    int GetSelectedPoint(int* x, int* y) const;
    void Redraw();

    int GetRegionCount() const { return (int)m_regions.size(); }
    int GetSelectedIndex() const { return m_nSelected; }

    // Reads a 1-bit BMP mask: the archive entry when the archive holds it, else "./Data/<name>".
    // Returns w*h bytes of 0/1, row-major, top row first (malloc; the caller frees), or null.
    static uint8_t* LoadMask(CArcFile* archive, const char* name, int* w, int* h);
    // The same from a stream positioned anywhere; base is the file offset of the BMP's first byte.
    static uint8_t* ReadMask(FILE* fp, long base, int* w, int* h);

private:
    struct HitRegion {
        uint8_t slot;
        int x, y, w, h;
        uint8_t* mask;
    };

    uint8_t& Cell(int x, int y) { return m_pMap[x * MAP_HEIGHT + y]; }
    uint8_t CellAt(int x, int y) const { return m_pMap[x * MAP_HEIGHT + y]; }
    void Paint(const HitRegion& r);
    bool FindIdOfSlot(int slot, int* id) const;
    int IdOfSlot(int slot) const;   // 0 when no id names the slot
    bool HasSelection() const { return m_nSelected >= 0 && m_nSelected < (int)m_regions.size(); }

    uint8_t* m_pMap;
    int m_nWidth;
    int m_nHeight;
    int m_nSelected;
    std::vector<HitRegion*> m_regions;
    CIdPool m_pool;
    std::map<int, int> m_ids;   // caller's id -> slot
};
