// Reader of the chunked archives (GRP.ARC, SND.ARC).
//
// Format, all numbers 32-bit little-endian: "ARC1", version 1, "DATA" + L + L bytes of entry data,
// "HEAD" + H + H / 296 entries (a remainder is ignored). The entry table is read into memory at
// Open; Seek positions the archive's one shared stream on an entry, and the caller reads the entry
// from that stream before the next Seek. Lookups compare names without regard to ASCII case over
// the length of the shorter name, so "SELECT" finds "SELECT.PNG"; the first match in table order wins.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

enum {
    ARC_NAME_SIZE = 264,
    ARC_ENTRY_SIZE = 296,
    ARC_VERSION = 1,
};

struct ArcEntry {
    char name[ARC_NAME_SIZE];   // NUL-terminated entry name with its extension
    uint32_t size;              // bytes
    uint32_t offset;            // first byte, from the start of the file
    uint8_t reserved[24];
};

static_assert(sizeof(ArcEntry) == ARC_ENTRY_SIZE, "ArcEntry is a file record");
static_assert(offsetof(ArcEntry, size) == 264, "ArcEntry layout");
static_assert(offsetof(ArcEntry, offset) == 268, "ArcEntry layout");
static_assert(offsetof(ArcEntry, reserved) == 272, "ArcEntry layout");

// Why the last Open failed.
enum ArcError {
    ARC_OK = 0,
    ARC_ERR_ALREADY_OPEN,
    ARC_ERR_OPEN,        // the file cannot be opened
    ARC_ERR_MAGIC,       // not "ARC1"
    ARC_ERR_VERSION,     // version is not 1
    ARC_ERR_DATA,        // no "DATA" chunk, or it runs past the end
    ARC_ERR_HEAD,        // no "HEAD" chunk
    ARC_ERR_TABLE,       // the entry table is cut short
    ARC_ERR_ENTRY,       // an entry lies past the end of the file
    ARC_ERR_MEMORY,
};

class CArcFile {
public:
    CArcFile();
    ~CArcFile();

    // False when already open or on any error (GetLastError says which).
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return m_fp != nullptr; }

    // Index of the first entry matching name, or -1.
    int Find(const char* name) const;
    // Positions the shared stream at the entry's first byte; either out pointer may be null.
    bool Seek(const char* name, FILE** stream, int* size);
    // The entry's size, or -1 when not open or not found.
    int GetSize(const char* name) const;

    const char* GetPath() const { return m_pszPath; }
    FILE* GetStream() const { return m_fp; }
    int GetCount() const { return m_nCount; }
    const ArcEntry* GetEntry(int index) const;
    ArcError GetLastError() const { return m_eLastError; }

    // Case-insensitive prefix compare over the shorter name; folds ASCII only and steps over
    // the second byte of a Shift-JIS character.
    static bool NamesMatch(const char* entryName, const char* name);
    static const char* ErrorText(ArcError error);

private:
    bool CheckHeader();
    bool SkipData();
    bool ReadHead();
    bool Fail(ArcError error);

    FILE* m_fp;
    int m_nCount;
    ArcEntry* m_pEntries;
    char* m_pszPath;
    long m_lFileSize;
    ArcError m_eLastError;
};
