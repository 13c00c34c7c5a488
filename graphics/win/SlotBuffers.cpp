/*
 * Keeps the background and character objects behind two global arrays of pointers and runs each
 * operation over a whole array. The create functions fill every slot with a fresh object and the
 * cleanup functions delete and null them, so the functions in between test each pointer before
 * using it. Callers reach characters by slot, by name or through charOrder, which turns a position
 * into a slot number. The arrays own their objects, so a pointer obtained from them dies with the
 * next create or cleanup.
 */
#include "graphics/win/SlotBuffers.h"

#include <string.h>

#include <new>

CBackground* bgbuf[BG_SLOT_COUNT];
CCharacter* charbuf[CHAR_SLOT_COUNT];

int bgbuf_Create()
{
    // Deleting null does nothing, so a first call and a repeated call take the same path. If an
    // allocation fails, that slot is left null, the earlier slots hold new objects and the later
    // ones keep their old contents.
    for (int i = 0; i < BG_SLOT_COUNT; ++i) {
        delete bgbuf[i];
        if (!(bgbuf[i] = new (std::nothrow) CBackground))
            return 0;
    }
    return 1;
}

void bgbuf_Cleanup()
{
    for (int i = 0; i < BG_SLOT_COUNT; ++i) {
        delete bgbuf[i];
        bgbuf[i] = nullptr;
    }
}

void bgbuf_GetRecords(BgRecord* records)
{
    for (int i = 0; i < BG_SLOT_COUNT; ++i) {
        if (bgbuf[i])
            bgbuf[i]->GetRecord(&records[i]);
        else
            memset(&records[i], 0, sizeof(records[i]));
    }
}

void bgbuf_SaveBasePosition()
{
    for (int i = 0; i < BG_SLOT_COUNT; ++i)
        if (bgbuf[i])
            bgbuf[i]->SaveBasePosition();
}

void bgbuf_Offset(int dx, int dy)
{
    // The target is computed from the base, not from the current position: with m_nBaseX 100, dx 5
    // gives 105 wherever the background stood before.
    for (int i = 0; i < BG_SLOT_COUNT; ++i)
        if (bgbuf[i])
            bgbuf[i]->SetPosition(bgbuf[i]->m_nBaseX + dx, bgbuf[i]->m_nBaseY + dy);
}

int bgbuf_HitTest(const RECT* rect)
{
    for (int i = 0; i < BG_SLOT_COUNT; ++i) {
        if (!bgbuf[i] || !bgbuf[i]->m_bLoaded)
            continue;
        RECT r, c;
        bgbuf[i]->GetRect(&r);
        if (rect_Intersect(&c, r, *rect))
            return 1;
    }
    return 0;
}

int charbuf_Create()
{
    for (int i = 0; i < CHAR_SLOT_COUNT; ++i) {
        delete charbuf[i];
        if (!(charbuf[i] = new (std::nothrow) CCharacter))
            return 0;
    }
    // Reached only once every slot is filled; after a failed allocation the order stays as it was.
    charbuf_ResetOrder();
    return 1;
}

void charbuf_Cleanup()
{
    for (int i = 0; i < CHAR_SLOT_COUNT; ++i) {
        delete charbuf[i];
        charbuf[i] = nullptr;
    }
}

void charbuf_GetRecords(CharRecord* records)
{
    for (int i = 0; i < CHAR_SLOT_COUNT; ++i) {
        if (charbuf[i])
            charbuf[i]->GetRecord(&records[i]);
        else
            memset(&records[i], 0, sizeof(records[i]));
    }
}

// The argument is pasted after the arrow, and the caller supplies the closing semicolon.
#define EACH_CHARACTER(call)                      \
    for (int i = 0; i < CHAR_SLOT_COUNT; ++i)     \
        if (charbuf[i])                           \
            charbuf[i]->call

void charbuf_SaveBasePosition() { EACH_CHARACTER(SaveBasePosition()); }
void charbuf_StartEyeAnim() { EACH_CHARACTER(SetEyeAnim(1)); }
void charbuf_StopEyeAnim() { EACH_CHARACTER(SetEyeAnim(0)); }
void charbuf_StopMouthAnim() { EACH_CHARACTER(SetMouthAnim(0)); }
void charbuf_PauseEyeTimers() { EACH_CHARACTER(PauseEyeTimer()); }
void charbuf_ResumeEyeTimers() { EACH_CHARACTER(ResumeEyeTimer()); }
void charbuf_HoldEyeTick() { EACH_CHARACTER(HoldEyeTick()); }

void charbuf_Offset(int dx, int dy)
{
    for (int i = 0; i < CHAR_SLOT_COUNT; ++i)
        if (charbuf[i])
            charbuf[i]->SetPosition(charbuf[i]->m_nBaseX + dx, charbuf[i]->m_nBaseY + dy);
}

namespace {

// Stops at the first character whose query is nonzero and returns 1, not the query's own value.
int AnyCharacter(int (CCharacter::*query)() const)
{
    for (int i = 0; i < CHAR_SLOT_COUNT; ++i)
        if (charbuf[i] && (charbuf[i]->*query)())
            return 1;
    return 0;
}

}  // namespace

int charbuf_IsEyeAnimPlaying() { return AnyCharacter(&CCharacter::IsEyeAnimPlaying); }
int charbuf_IsMouthAnimPlaying() { return AnyCharacter(&CCharacter::IsMouthAnimPlaying); }
int charbuf_IsEyeTimerPaused() { return AnyCharacter(&CCharacter::IsEyeTimerPaused); }

CCharacter* charbuf_Find(const char* name)
{
    if (!name)
        return nullptr;
    for (int i = CHAR_SLOT_COUNT - 1; i >= 0; --i)
        if (charbuf[i] && lstrcmpiA(charbuf[i]->m_characterName.c_str(), name) == 0)
            return charbuf[i];
    return nullptr;
}

CSprite* charbuf_GetNextAttachedPicture(int position)
{
    // The position indexes charOrder, not charbuf. The last position has nothing after it, so with
    // nine slots only 0 to 7 pass.
    if (position < 0 || position > CHAR_SLOT_COUNT - 2)
        return nullptr;
    for (int p = position + 1; p < CHAR_SLOT_COUNT; ++p) {
        // The entry is range-checked before it indexes charbuf, so an out-of-range value is
        // skipped like an empty slot.
        int slot = charOrder[p];
        if (slot >= 0 && slot < CHAR_SLOT_COUNT && charbuf[slot] && charbuf[slot]->m_bAttached)
            return charbuf[slot]->GetBody();
    }
    return nullptr;
}
