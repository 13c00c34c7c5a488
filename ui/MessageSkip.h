// The registry of read messages: per script name (module) the numbers of the messages the player
// has been shown, kept from run to run in Save\MSKIP.DAT.
//
// MSKIP.DAT, little-endian: "SKIP", int32 version 1, int32 module count, then per module its 32
// name bytes (NUL-terminated), int32 n and n int32 ids.
//
// A file that exists but could not be read whole is never written over: the history it holds
// stays for a later run, and Save reports failure instead.
#pragma once

#include <stdint.h>

#include <vector>

enum {
    MSKIP_NAME_SIZE = 32,
    MSKIP_VERSION = 1,
    MSKIP_HEADER_SIZE = 12,
    MSKIP_MODULE_HEAD_SIZE = MSKIP_NAME_SIZE + 4,
};

enum {
    MSKIP_UNREAD = 0,
    MSKIP_READ = 1,
    MSKIP_NO_MODULE = 2,
};

struct MsgSkipModule {
    char name[MSKIP_NAME_SIZE];   // at most 31 characters, zero-filled behind them
    std::vector<int32_t> ids;
};

class CMessageSkip {
public:
    CMessageSkip();
    ~CMessageSkip();

    // 1 when the module holds the id; else 0, marking it first when mark is set; 2 when the
    // module is missing and cannot be made. A missing module is made in any case.
    int Check(const char* name, int32_t id, bool mark);
    // Empties the registry, then reads Save/<file name>; true when at least one module was read.
    bool Load(const char* fileName);
    // Writes Save/<file name> through Save/_mskip.tmp; the old file stays when anything fails.
    bool Save(const char* fileName);
    // The same with an explicit folder (the tests' own).
    bool LoadFrom(const char* folder, const char* fileName);
    bool SaveTo(const char* folder, const char* fileName);

    MsgSkipModule* FindModule(const char* name) const;
    MsgSkipModule* AddModule(const char* name);
    bool PushModule(MsgSkipModule* module);
    bool PushId(MsgSkipModule* module, int32_t id);
    void Clear();

    // Set by a load that met a file it could not read whole; cleared by a clean load.
    bool m_bKeepFile;
    std::vector<MsgSkipModule*> m_modules;
};

// Names compared without regard to ASCII case, over the 31 characters a name field holds; the
// second byte of a Shift-JIS character is compared as it is.
bool mskip_NamesEqual(const char* a, const char* b);

extern CMessageSkip msgSkip;
