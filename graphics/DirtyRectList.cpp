/*
 * Keeps rectangles and their areas in two parallel arrays, so a change to one must be mirrored in
 * the other. Add fills them up to the limit and then joins a pair, while Merge shrinks the list on
 * request. The order of entries is not preserved, since gaps are filled from the end.
 */
#include "graphics/DirtyRectList.h"

void CDirtyRectList::Add(const RECT* r)
{
    if (r)
        Add(r->left, r->top, r->right, r->bottom);
}

void CDirtyRectList::Add(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    rects[count] = rect_Make(left, top, right, bottom);
    areas[count] = rect_Area(rects[count]);
    if (count < MAX_RECTS) {
        ++count;
        return;
    }
    // Full: the new one sits in the spare; join the cheapest pair (first found wins a tie).
    int bestI = 0, bestJ = 1;
    int64_t bestCost = 0;
    RECT bestU = rects[0];
    bool found = false;
    for (int i = 0; i < MAX_RECTS; ++i) {
        for (int j = i + 1; j <= MAX_RECTS; ++j) {
            RECT u = rect_Union(rects[i], rects[j]);
            // The extra area a joined pair would cover; overlap lowers it, even below zero. Two
            // 10x10 squares 10 apart give 300 - 100 - 100 = 100.
            int64_t cost = (int64_t)rect_Area(u) - areas[i] - areas[j];
            if (!found || cost < bestCost) {
                found = true;
                bestCost = cost;
                bestI = i;
                bestJ = j;
                bestU = u;
            }
        }
    }
    rects[bestI] = bestU;
    areas[bestI] = rect_Area(bestU);
    // If the spare was in the pair, the union already holds it; otherwise it moves into the freed
    // place. Either way count stays at ten.
    if (bestJ != MAX_RECTS) {
        rects[bestJ] = rects[MAX_RECTS];
        areas[bestJ] = areas[MAX_RECTS];
    }
}

int32_t CDirtyRectList::Remove(const RECT* r)
{
    return r ? Remove(r->left, r->top, r->right, r->bottom) : count;
}

int32_t CDirtyRectList::Remove(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    for (int i = 0; i < count; ++i) {
        const RECT& e = rects[i];
        if (e.left == left && e.top == top && e.right == right && e.bottom == bottom) {
            if (i != count - 1) {
                rects[i] = rects[count - 1];
                areas[i] = areas[count - 1];
            }
            return --count;
        }
    }
    return count;
}

int32_t CDirtyRectList::Merge()
{
    int n = count;
    bool again = true;
    while (again) {
        again = false;
        for (int j = 0; j < n && !again; ++j) {
            for (int k = j + 1; k < n; ++k) {
                RECT u = rect_Union(rects[j], rects[k]);
                // Touching 10x10 squares give 200 - 200 = 0 and join; shifted by (5, 5) they give
                // 225 - 200 = 25 and stay apart.
                if ((int64_t)rect_Area(u) - areas[k] - areas[j] <= 0) {
                    rects[j] = u;
                    areas[j] = rect_Area(u);
                    if (k != n - 1) {
                        rects[k] = rects[n - 1];
                        areas[k] = areas[n - 1];
                    }
                    --n;
                    again = true;   // start over from the pair (0, 1)
                    break;
                }
            }
        }
    }
    count = n;
    return n;
}
