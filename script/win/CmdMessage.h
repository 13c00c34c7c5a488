// The message and choice commands. A message registers msgTask, which types the text into the
// message box frame by frame, waits for the reader (a click, the auto-mode delay, nothing while
// skipping), enters each part in the message log and lets the script go on. The choices are
// written into the eight choice boxes on their sprites of layer 3; InputChoiceTask puts the
// number of the one clicked (1 based) into r64.
#pragma once

#include <stdint.h>

#include "script/ScriptDriver.h"

class CButtonSprite;

enum {
    MSG_TEXT_SIZE = 1024,
    MSG_NAME_SIZE = 128,
    MSG_VOICE_SIZE = 261,
    MSG_VOICENAME_SIZE = 264,
    MSG_KEYNAME_SIZE = 32,
    MSG_KIND_PUT = 0,        // the kind equals the text's argument index
    MSG_KIND_NAME = 1,
    MSG_KIND_VOICE = 3,
    MSG_WHITE = 0xFFFFFF,
    CHOICE_COUNT = 8,
    CHOICE_INPUT_ID = 100,
    CHOICE_TOP = 150,
    CHOICE_GAP = 12,
    CHOICE_PITCH = 24,
    SCREEN_WIDTH_2D = 800,
};

// Typing results of the text boxes.
enum { MSGSTEP_TYPING = 0, MSGSTEP_PAUSED = 1, MSGSTEP_END = 2, MSGSTEP_PAGE = 3 };

extern int msgRevealCounter;
extern char msgVoiceName[MSG_VOICENAME_SIZE];
extern char msgSpeakers[MSG_TEXT_SIZE];
extern int msgNamePending;
// The choices' button sprites (hit ids 1 to 8), made at start-up; a null slot takes no choice.
extern CButtonSprite* choiceSprites[CHOICE_COUNT];

// Registers the message task; the task id, or -1 for a null text or when no task can be had.
int SetupMsgPut(int kind, const char* voice, const char* speakers, const char* name, const char* text);
int msgPut(const char* text);
int msgPutName(const char* name, const char* text);
int msgPutVoice(const char* voice, const char* speakers, const char* name, const char* text);
// Choices (id 100, 1 to 8 texts) or input on a user-interface object; the task id or -1.
int Input(int id, const char* const* texts, int count);
// The hover of item 10000 + id of window 1200: the new one shown lit, the old one off.
void inputHover(int newId, int oldId);
// Takes the choice sprites that are shown off layer 3.
void msgRemoveChoiceSprites();

// One typing step of the message box (see MSGSTEP_*).
int msgRevealStep(int* counter, int interval, int all);
void msgStartLipSync(const char* speakers);
void msgRestoreSpeakers();
// One frame of the message task with everything typed at once, before the message log opens:
// a pause or a full page then waits, or goes on as the reader lets it (skip, the auto delay, a
// pending left click). False when the log could not take the message.
bool msgCommitFrame();

// The message text normalised as a text box does it (txt_Normalize): escapes and line breaks as
// they are, every other character in full width; into out (size bytes, cut at a character
// boundary). False when it was cut.
bool msgConvertText(char* out, int size, const char* text);

// The command handlers.
int cmdMsgClear(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdMlogClear(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdMsgPut(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdMsgPutName(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdMsgPutVoice(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdInput(YxContext* machine, int command, int count, CScriptDriver* driver);
