/*
 * Rearranges the nine slot numbers held in one global array, which has to stay a permutation of
 * 0..8 because lookups search it by value. Moves and swaps only shuffle entries, and a loaded
 * order is checked in a local copy before it replaces the array.
 */
#include "graphics/CharOrder.h"

#include <string.h>

int32_t charOrder[CHAR_SLOT_COUNT] = {0, 1, 2, 3, 4, 5, 6, 7, 8};

namespace {

bool InRange(int v) { return v >= 0 && v < CHAR_SLOT_COUNT; }

int PositionOf(int slot)
{
    for (int i = 0; i < CHAR_SLOT_COUNT; ++i)
        if (charOrder[i] == slot)
            return i;
    return 0;
}

}  // namespace

void charbuf_ResetOrder()
{
    for (int i = 0; i < CHAR_SLOT_COUNT; ++i)
        charOrder[i] = i;
}

int charbuf_GetOrderIndex(int slot) { return InRange(slot) ? PositionOf(slot) : 0; }
int charbuf_GetOrder(int position) { return InRange(position) ? charOrder[position] : 0; }
int charbuf_GetBackmost() { return charOrder[0]; }
int charbuf_GetFrontmost() { return charOrder[CHAR_SLOT_COUNT - 1]; }

int charbuf_MoveOrder(int reference, int slot, int after)
{
    if (!InRange(reference) || !InRange(slot))
        return 0;
    // t is the slot's final position, counted with the slot already taken out, hence the shift by
    // one when it crosses the reference. From 0..8, slot 5 in front of 2 gives p = 2, q = 5, t = 3
    // and the order 0 1 2 5 3 4 6 7 8.
    int p = PositionOf(reference), q = PositionOf(slot);
    int t;
    if (p == q)
        t = after ? (p + 1 > 8 ? 8 : p + 1) : (p - 1 < 0 ? 0 : p - 1);
    else if (after)
        t = p > q ? p : p + 1;
    else
        t = p < q ? p : p - 1;
    int32_t rest[CHAR_SLOT_COUNT - 1];
    int n = 0;
    for (int i = 0; i < CHAR_SLOT_COUNT; ++i)
        if (i != q)
            rest[n++] = charOrder[i];
    for (int i = 0, k = 0; i < CHAR_SLOT_COUNT; ++i)
        charOrder[i] = (i == t) ? slot : rest[k++];
    return 1;
}

void charbuf_SetOrder(int slot, int priority)
{
    int target = 8 - priority;
    if (!InRange(slot) || !InRange(target))
        return;
    int p = PositionOf(slot);
    int32_t other = charOrder[target];
    charOrder[target] = slot;
    charOrder[p] = other;
}

void charbuf_SaveOrder(void* dst) { memcpy(dst, charOrder, sizeof(charOrder)); }

int charbuf_LoadOrder(const void* src)
{
    int32_t order[CHAR_SLOT_COUNT];
    // Copying first means src needs no alignment.
    memcpy(order, src, sizeof(order));
    bool seen[CHAR_SLOT_COUNT] = {};
    for (int i = 0; i < CHAR_SLOT_COUNT; ++i) {
        if (!InRange(order[i]) || seen[order[i]])
            return 0;
        seen[order[i]] = true;
    }
    memcpy(charOrder, order, sizeof(order));
    return 1;
}
