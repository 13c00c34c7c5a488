// The four background slots and the nine character slots with the functions over all of them.
// Every function ignores empty slot pointers.
#pragma once

#include <windows.h>

#include "graphics/win/Background.h"
#include "graphics/CharOrder.h"
#include "graphics/win/Character.h"

extern CBackground* bgbuf[BG_SLOT_COUNT];
extern CCharacter* charbuf[CHAR_SLOT_COUNT];

int bgbuf_Create();
void bgbuf_Cleanup();
void bgbuf_GetRecords(BgRecord* records);
void bgbuf_SaveBasePosition();
void bgbuf_Offset(int dx, int dy);
// 1 when any loaded background (attached or not) meets the rectangle.
int bgbuf_HitTest(const RECT* rect);

int charbuf_Create();
void charbuf_Cleanup();
void charbuf_GetRecords(CharRecord* records);
void charbuf_SaveBasePosition();
void charbuf_Offset(int dx, int dy);
void charbuf_StartEyeAnim();
void charbuf_StopEyeAnim();
void charbuf_StopMouthAnim();
int charbuf_IsEyeAnimPlaying();
int charbuf_IsMouthAnimPlaying();
int charbuf_IsEyeTimerPaused();
void charbuf_PauseEyeTimers();
void charbuf_ResumeEyeTimers();
void charbuf_HoldEyeTick();
// Of several characters with the name, the highest slot; compared without regard to case.
CCharacter* charbuf_Find(const char* name);
// The body of the first attached character in front of the position, or null.
CSprite* charbuf_GetNextAttachedPicture(int position);
