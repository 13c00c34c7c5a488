// The script driver: opens the script archive, owns the one virtual-machine context, runs the
// compiled scenario from its start label one host command a frame, turns each host command into a
// call of the engine's script API through the command table, and saves and restores the
// script's position for the save files. One instance, scriptDriver.
//
// A command that takes time registers a callback task and clears m_bRun; the task sets it again
// when it ends. Step never runs inside itself: the nested frames of a command that waits see the
// re-entry guard and give 0.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "script/YxVm.h"

class CScriptDriver;
class CExtraData;
class CTextScript;

// A command handler: count is the instruction's argument count minus one; the arguments are
// r64 onwards (yxArg); non-zero for success.
typedef int (*ScriptHandler)(YxContext* machine, int command, int count, CScriptDriver* driver);

struct ScriptCommand {
    unsigned command;
    ScriptHandler handler;
};

enum {
    SCRIPT_TABLE_END = 0xFFFF,       // the pair {SCRIPT_TABLE_END, null} ends a table
    SCRIPT_COMMAND_SLOTS = YX_HOST_MAX + 1,
    SCRIPT_RPD2_SIZE = 20076,
    SCRIPT_RPD2_VARS = 76,          // the variables' offset in an "RPD2" block
    SCRIPT_STRING_SIZE = 260,       // the usual buffer of a string argument
};

enum {
    SCRIPT_STEP_OK = 0,             // nothing more this frame
    SCRIPT_STEP_END = 1,            // the script has ended
    SCRIPT_STEP_FAIL = 2,           // a command or an instruction failed
};

#define SCRIPT_RPD2_MAGIC "RPD2"

class CScriptDriver {
public:
    CScriptDriver();
    ~CScriptDriver();

    // Resets, fills the command table from scriptOpcodeTable, opens the archive, creates the
    // machine and the extra data, and pushes the start frame (label in the file of that name) or
    // resumes from the block (blockSize bytes). False, everything released, on any failure.
    bool Open(const char* path, const char* label, const void* block, size_t blockSize = 0);
    // Saves the system variables through the extra data, then releases everything.
    void Reset();
    // SCRIPT_STEP_*; 0 while closed, waiting, re-entered or right after a load.
    int Step();
    // Enters every pair up to {SCRIPT_TABLE_END, null}; false for a command outside 1 to 511 or
    // a null handler (the table is then left empty).
    bool LoadCommandTable(const ScriptCommand* table);
    // 1 when the handler of the command succeeded; 0 for a foreign context, a command that the
    // table does not hold, or a failed handler.
    static int Dispatch(YxContext* machine, int command, int count, CScriptDriver* driver);
    // The size of the resume block; fills block when not null. 0 while closed.
    int SaveState(void* block);
    // An "RPD1" or "RPD2" block of blockSize bytes: 0, or 2 when refused.
    int Resume(const void* block, size_t blockSize, const char* label);
    // The key of the message under way: the current frame's file name and, when out is not
    // null, the value of r64 + index; while a text scene script runs, its entry name and the
    // number of lines it has taken (index unused).
    void GetMessageKey(char* nameBuf, int len, int* out, int index);

    bool IsOpen() const { return m_pMachine != nullptr; }
    YxContext* GetMachine() const { return m_pMachine; }
    ScrArchive* GetArchive() const { return m_pArchive; }
    CExtraData* GetExtraData() const { return m_pExtra; }
    const void* GetStoredTextBlock() const { return m_pTextBlock; }
    ScriptHandler GetHandler(int command) const;
    int StepOnce();
    // True the first time the command is to be logged since the last Reset.
    bool FirstLog(int command);

    void* m_pDirMemory;
    void* m_pMachineMemory;
    ScrArchive* m_pArchive;
    YxContext* m_pMachine;
    char m_szStartLabel[YX_NAME_SIZE];
    ScriptHandler m_table[SCRIPT_COMMAND_SLOTS];
    int m_bRun;
    CTextScript* m_pTextScript;
    uint8_t m_bInStep;
    void* m_pTextBlock;
    CExtraData* m_pExtra;
    // Commands already named in the error log as unknown or not built since the last Reset: a
    // script that repeats one logs it once.
    uint32_t m_dwLogged[SCRIPT_COMMAND_SLOTS / 32];
};

extern CScriptDriver scriptDriver;

// The table Open fills the command table from. The game installs its full table at start-up;
// until then it holds the commands that make no platform call.
extern const ScriptCommand* scriptOpcodeTable;
// True when a load has replaced the game in this frame (the game installs the frame's flag).
extern bool (*scriptReloadedProbe)();
// The commands that make no platform call (variables, files, seen graphics, save switch); every
// other slot holds scriptNotBuilt.
extern const ScriptCommand scriptCoreCommands[];

// The callback given to the machine: Dispatch with count = argc - 1; fails with a null user.
int scriptHostCommand(YxContext* machine, int command, int argc, void* user);

// Handler of a command this build does not provide: an error-log line, and the command fails
// as an unknown one does.
int scriptNotBuilt(YxContext* machine, int command, int count, CScriptDriver* driver);

// The whole entry of the driver's archive with a NUL after it (freed with free()), or null.
char* scriptReadEntry(const char* name);

// String argument i (a0 = 0) of the command under way, copied into dst (size bytes, at least 1).
// False, dst empty, when the argument is not there or the string does not fit.
bool scriptStringArg(YxContext* machine, int count, int i, char* dst, int size);
// Argument i when the instruction carries it, else 0.
int32_t scriptArg(int count, int i);
