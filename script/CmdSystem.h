// The script's bookkeeping commands: block operations on the variables, raw variable files,
// lookups in the seen-graphics map, the save-and-load switch, the menu, skip and auto mode, and
// the timed and click waits. Ranges are given as first variable and count and must lie within
// 0-9999: a range that leaves it changes nothing and fails the command. Names of variable files
// are relative paths below the current directory (no drive, no leading separator, no "..").
//
// What needs the platform (the input of the frame, the menu, the message window's buttons) is
// reached through scriptHost, which the game fills at start-up; its defaults do nothing.
#pragma once

#include <stdint.h>

#include "script/ScriptDriver.h"
#include "core/Timer.h"

struct ScriptHost {
    // A left click in this frame: consumes the frame's input and gives true.
    bool (*takeLeftClick)();
    // The left button is down in this frame (not consumed).
    bool (*leftButtonDown)();
    // Greys (0) or enables the return to the title in the main menu.
    void (*enableMenu)(int enable);
    // CButtonSprite::SetLock (locked, state) of a button of the message window (window 100).
    void (*lockMessageButton)(int buttonId, int locked, int state);
    // The speakers' lip sync starts again after a transition (the message commands).
    void (*restoreSpeakers)();
};

extern ScriptHost scriptHost;

enum {
    MSGWND_ID = 100,
    MSGBTN_FIRST = 1100,   // 1100 to 1103: the message window's buttons
    MSGBTN_LOG = 1101,
    MSGBTN_AUTO = 1103,
    MSGBTN_LAST = 1103,
    WAIT_NONE = 0,
    WAIT_TIMED = 1,
    WAIT_CLICK = 2,
    RAWVAR_PATH_SIZE = 260,
};

// Measures the timed wait from waitStart.
extern CTimer waitTimer;

// True when first .. first + count - 1 lies within the variables (count 0 too).
bool varRangeValid(int first, int count);
// A name that may be used as a path below the current directory; its path into out (size bytes).
bool varMakePath(const char* name, char* out, int size);

// A raw variable file: count little-endian 16-bit values. Reading puts them into buffer; false,
// buffer unchanged, when the file cannot be opened, holds fewer than count * 2 bytes or count <= 0.
bool varReadRaw(const char* path, int16_t* buffer, int count);
// Writes count values, replacing the file; false when it cannot be written whole or count <= 0.
bool varWriteRaw(const char* path, const int16_t* buffer, int count);

bool varCopy(int dst, int src, int count);
bool varFill(int first, int value, int count);
bool varLoadFile(const char* name, int first, int count);
bool varSaveFile(const char* name, int first, int count);
bool varSort(int first, int count, int descending);
// False when no variable of the range holds 0 (then nothing is stored).
bool varPutFree(int first, int value, int count);
int varCountSet(int first, int count);
// pairs holds pairCount {key, value} pairs.
int varLookupPair(const int32_t* pairs, int pairCount, int key);
bool varSetList(int first, int count, const int32_t* values);

void cgmapAdd(const char* name);
int cgmapFind(const char* name);
int cgmapCount(YxContext* machine, int first, int count);

void sysSetSaveEnable(int value);
void sysEnableMenu(int enable);
int sysIs2D();
void autoSkipOff();

bool waitStart();
int execWait(uint32_t time, int clickable);
int Click();

// Skip mode, auto mode and the left click as the effects and waits see them.
bool scriptIsSkip();
bool scriptIsAuto();

// Handlers of the command table.
int cmdWaitStart(YxContext* m, int command, int count, CScriptDriver* d);
int cmdExecWait(YxContext* m, int command, int count, CScriptDriver* d);
int cmdClick(YxContext* m, int command, int count, CScriptDriver* d);
int cmdNop(YxContext* m, int command, int count, CScriptDriver* d);
int cmdVarCopy(YxContext* m, int command, int count, CScriptDriver* d);
int cmdVarFill(YxContext* m, int command, int count, CScriptDriver* d);
int cmdVarLoadFile(YxContext* m, int command, int count, CScriptDriver* d);
int cmdVarSaveFile(YxContext* m, int command, int count, CScriptDriver* d);
int cmdVarSort(YxContext* m, int command, int count, CScriptDriver* d);
int cmdSysSetSaveEnable(YxContext* m, int command, int count, CScriptDriver* d);
int cmdSysEnableMenu(YxContext* m, int command, int count, CScriptDriver* d);
int cmdSysIs2D(YxContext* m, int command, int count, CScriptDriver* d);
int cmdCgmapAdd(YxContext* m, int command, int count, CScriptDriver* d);
int cmdCgmapFind(YxContext* m, int command, int count, CScriptDriver* d);
int cmdAutoSkipOff(YxContext* m, int command, int count, CScriptDriver* d);
int cmdCgmapCount(YxContext* m, int command, int count, CScriptDriver* d);
int cmdVarPutFree(YxContext* m, int command, int count, CScriptDriver* d);
int cmdVarCountSet(YxContext* m, int command, int count, CScriptDriver* d);
int cmdVarLookupPair(YxContext* m, int command, int count, CScriptDriver* d);
int cmdVarSetList(YxContext* m, int command, int count, CScriptDriver* d);
