// Saving and loading a game, the game reset that a load and a return to the title start with,
// and the subsystems' parts of a save. The file layout is ui/SaveFile.h's; a file is read and
// checked whole before anything of the running game changes.
#pragma once

#include <stdio.h>

#include "ui/SaveFile.h"

// The parts of a save that belong to other subsystems, called through this table so that the
// tests can stand in for them; each starts as the subsystem's own. A hook left null: the
// script's block cannot be saved (the save fails) and nothing is restarted on a load; an empty
// message log is written and a stored one is skipped; the choices and the effects are left.
struct SaveDataHooks {
    // The resume block's size; fills block when it is not null.
    int (*scriptSaveState)(void* block);
    // Reset the script driver and open it at "main" on the block (null: a fresh start).
    bool (*scriptRestart)(const void* block, int size);
    // Close the running script (a text scene script with it) before the game state is replaced,
    // so that nothing it tears down touches the restored state.
    void (*scriptRetire)();
    bool (*logWrite)(FILE* fp);
    bool (*logRead)(FILE* fp);
    // Take the eight choice sprites off layer 3 (installed by the set-up that makes them).
    void (*removeChoices)();
    // The background animation and the particle set-up that the stored game state names.
    void (*restoreEffects)(const GameState* state);
};
extern SaveDataHooks savedataHooks;

enum {
    SAVEDATA_LOAD_FAILED = 0,       // nothing of the game was touched (the log at most)
    SAVEDATA_LOAD_BROKEN = 1,       // failed after the reset: the game cannot go on
    SAVEDATA_LOAD_DONE = 2,
};

// 1 saved; 0 failed, the previous file back under its own name.
int savedataSave(const char* path, const char* title);
int savedataLoad(const char* path);
// True when the file would be taken by savedataLoad (read and checked whole; nothing changes).
bool savedataCheck(const char* path);
extern const char kTextLoadFailed[];   // "ロード処理に失敗しました。"
bool GameReset();
// The title of an existing file replaced (not filtered); 1 when the 64 bytes were written.
int savedataRewriteTitle(const char* path, const char* title);

// The pieces of the writer, each false on a short write.
FILE* savedataCreate(const char* path, const char* title);
bool savedataWriteHeader(FILE* fp);
bool savedataWriteTitle(FILE* fp, const char* title);
// The fixed records after the title, as the live objects hold them; false when a sound channel
// cannot give its state.
bool savedataGather(SaveImage* image);
bool savedataWriteScript(FILE* fp);
