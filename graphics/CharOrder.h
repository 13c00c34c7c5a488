// The draw order of the nine character slots: slot numbers from the back (position 0) to the
// front (position 8). Its 36 bytes go into save files.
#pragma once

#include <stdint.h>

enum { CHAR_SLOT_COUNT = 9, BG_SLOT_COUNT = 4 };

extern int32_t charOrder[CHAR_SLOT_COUNT];

void charbuf_ResetOrder();   // 0, 1, ..., 8
int charbuf_GetOrderIndex(int slot);   // 0 for a slot outside 0..8
int charbuf_GetOrder(int position);    // 0 outside 0..8
int charbuf_GetBackmost();
int charbuf_GetFrontmost();
// Moves slot directly in front of (after) or behind the reference slot; the same slot steps one
// place. 0 when either is outside 0..8.
int charbuf_MoveOrder(int reference, int slot, int after);
// Swaps the slot with the one at position 8 - priority (priority 0 is the front).
void charbuf_SetOrder(int slot, int priority);
void charbuf_SaveOrder(void* dst);
// Takes a saved order only when it is a permutation of 0..8; otherwise keeps the current order
// and answers 0.
int charbuf_LoadOrder(const void* src);
