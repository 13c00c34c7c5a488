// A list of at most ten rectangles that need redrawing. When an eleventh arrives, the pair whose
// union adds the least area is joined, so the list never grows and a frame never redraws more
// than ten areas. The rectangles may overlap: users that blend must split them (rect_Disjoint).
#pragma once

#include <stdint.h>

#include "graphics/PixelRect.h"

class CDirtyRectList {
public:
    enum { MAX_RECTS = 10 };

    CDirtyRectList() { Clear(); }

    void Add(const RECT* r);
    void Add(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Removes the first entry equal to the rectangle; returns the new count (the old one when
    // nothing matched). The last entry takes the removed one's place.
    int32_t Remove(const RECT* r);
    int32_t Remove(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Joins every pair whose union is no larger than the two areas together; returns the count.
    int32_t Merge();
    void Clear() { count = 0; }

    // Read directly by the users that walk the list; entry 10 is the spare used while adding.
    RECT rects[MAX_RECTS + 1];
    int32_t areas[MAX_RECTS + 1];
    int32_t count;
};
