// The lines of a text scene script that have not run yet, with the tokens of the line being run,
// the script's entry name and the number of lines taken so far. The pair (entry name, count when
// a line was taken) is the message key of that line's message, and the "RPD2" resume block
// carries it across a save.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <string>

#include "script/ScriptArchive.h"
#include "script/Tokenizer.h"

enum {
    TS_RPD2_SIZE = 20076,
    TS_RPD2_NAME_SIZE = 64,
    TS_RPD2_NAME = 8,
    TS_RPD2_COUNT = 72,
    TS_RPD2_VARS = 76,
};
#define TS_RPD2_MAGIC "RPD2"

// The block's layout (little-endian on disk and in memory on the target).
struct TsRpd2Block {
    char magic[4];
    uint32_t size;
    char entryName[TS_RPD2_NAME_SIZE];
    int32_t executedCount;
    int16_t vars[10000];
};
static_assert(sizeof(TsRpd2Block) == TS_RPD2_SIZE, "RPD2 block is a file record");
static_assert(offsetof(TsRpd2Block, size) == 4, "RPD2 layout");
static_assert(offsetof(TsRpd2Block, entryName) == TS_RPD2_NAME, "RPD2 layout");
static_assert(offsetof(TsRpd2Block, executedCount) == TS_RPD2_COUNT, "RPD2 layout");
static_assert(offsetof(TsRpd2Block, vars) == TS_RPD2_VARS, "RPD2 layout");

// Why a resume block was not taken.
enum TsRestoreResult {
    TS_RESTORE_DONE = 0,        // lines skipped, variables copied
    TS_RESTORE_OTHER_NAME = 1,  // a block of another script: ignored
    TS_RESTORE_DAMAGED = 2,     // refused: short, wrong magic or size, name unterminated, bad count
};

class CScriptLineQueue {
public:
    CScriptLineQueue() : m_pTokenizer(nullptr), m_nExecuted(0) {}
    ~CScriptLineQueue();

    // Reads the entry through the script archive and stores its lines; a missing entry leaves the
    // queue empty (false). The entry name is kept in either case.
    bool Load(ScrArchive* archive, const char* entryName);
    // Splits text (size bytes, no NUL needed) into the queue after the lines already there.
    void LoadText(const char* text, size_t size);
    void SetEntryName(const char* entryName) { m_entryName = entryName ? entryName : ""; }

    // Takes the front line: its text and its columns; false when the queue is empty. Both stay
    // valid until the next Step or the queue's end.
    bool Step(const char** line, const CTokenizer** tokens);

    // The entry name cut to len - 1 bytes, and the count.
    void GetPosition(char* nameBuf, int len, int32_t* count) const;
    // The "RPD2" block's size (20076), filling block when not null; 0 without an entry name.
    int SaveState(void* block) const;
    // Takes a block of blockSize bytes: see TsRestoreResult.
    TsRestoreResult Restore(const void* block, size_t blockSize);

    int GetLineCount() const { return (int)m_lines.size(); }
    const char* GetLine(int i) const { return m_lines[i].c_str(); }
    int32_t GetExecutedCount() const { return m_nExecuted; }
    const char* GetEntryName() const { return m_entryName.c_str(); }

private:
    void Store(const char* text, size_t length);

    std::deque<std::string> m_lines;
    std::string m_current;
    CTokenizer* m_pTokenizer;
    std::string m_entryName;
    int32_t m_nExecuted;
};
