// The message log: the messages the player has read, with speaker and voice, for the message-log
// window, carried by save files as an "MLOG" block. Entries are grouped in named modules; only
// "MLOGMODULE" is used. A position is (module index, entry index); module -1 means none yet.
//
// "MLOG" block, little-endian: magic, int32 version 1, int32 module count, then per module its
// 32 name bytes, int32 entry count and per entry three strings (name, text, voice), each an
// int32 byte length and that many bytes without a NUL. Entry ids are not stored.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

enum {
    MSGLOG_NAME_SIZE = 32,
    MSGLOG_VERSION = 1,
    MSGLOG_NO_ID = INT32_MIN,   // the id of an entry read back from a save file
};

struct MsgLogEntry {
    int32_t id;
    std::string name;
    std::string text;
    std::string voice;
};

struct MsgLogModule {
    char name[MSGLOG_NAME_SIZE];   // NUL-terminated, zero-filled behind the name
    std::vector<MsgLogEntry*> entries;
};

struct MsgLogPos {
    int32_t module;   // -1: no position yet
    int32_t entry;
};

class CMessageLog {
public:
    CMessageLog();
    ~CMessageLog();

    // Adds to "MLOGMODULE" unless the first entry with this id has the same text (true then too);
    // false only when memory runs out. Null speaker or voice become empty.
    bool Add(int32_t id, const char* keyName, const char* speaker, const char* text, const char* voice);
    void Clear();
    int Count() const;
    bool Prev(MsgLogPos* pos, const MsgLogEntry** entry) const;
    bool Next(MsgLogPos* pos, const MsgLogEntry** entry) const;
    bool IsTop(const MsgLogPos& pos) const;
    bool IsLast(const MsgLogPos& pos) const;
    MsgLogModule* FindModule(const char* name) const;
    MsgLogModule* AddModule(const char* name);
    bool FindEntry(const MsgLogModule* module, int32_t id, const char* text) const;

    bool Write(FILE* file) const;
    // Replaces the log with the block at the file's position. A damaged block gives false and
    // keeps the modules read whole before the damage.
    bool Read(FILE* file);

    std::vector<MsgLogModule*> m_modules;
};

extern CMessageLog msgLog;
