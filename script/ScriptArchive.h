// Reader of the script archive SCR.ARC (directory format): the compiled scripts, text scene
// scripts, "tcharid.h" and the lists of seen graphics.
//
// File, little-endian: a 20-byte header {"ARC1", entry count n, directory offset, 8 unread bytes}
// and a directory of n 24-byte entries {name[16] NUL-terminated, size, offset}. The caller keeps
// the archive record in memory of its own (scrarcGetDirSize says how much); all entries share the
// record's one file stream, so an entry is read in one sequence: open (the seek), size, read, close.
// The graphics and sound archives use the same magic in another layout (shell/ArcFile.h).
//
// With a null archive the entry functions work on a plain file of that name in the current
// directory; the entry is then the plain file's stream.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

enum {
    SCRARC_HEADER_SIZE = 20,
    SCRARC_ENTRY_SIZE = 24,
    SCRARC_NAME_SIZE = 16,          // NUL included: at most 15 characters
    SCRARC_RECORD_HEAD = 16,
    SCRARC_MAX_ENTRIES = 65536,     // more is taken for a damaged count
};

#define SCRARC_MAGIC "ARC1"

struct ScrArcHeader {
    char magic[4];
    uint32_t count;
    uint32_t dirOffset;
    uint8_t reserved[8];
};

struct ScrArcEntry {
    char name[SCRARC_NAME_SIZE];
    uint32_t size;
    uint32_t offset;
};

static_assert(sizeof(ScrArcHeader) == SCRARC_HEADER_SIZE, "ScrArcHeader is a file record");
static_assert(offsetof(ScrArcHeader, count) == 4, "ScrArcHeader layout");
static_assert(offsetof(ScrArcHeader, dirOffset) == 8, "ScrArcHeader layout");
static_assert(sizeof(ScrArcEntry) == SCRARC_ENTRY_SIZE, "ScrArcEntry is a file record");
static_assert(offsetof(ScrArcEntry, size) == 16, "ScrArcEntry layout");
static_assert(offsetof(ScrArcEntry, offset) == 20, "ScrArcEntry layout");

// The archive record in the caller's memory: 16 bytes of head, then the directory.
struct ScrArchive {
    union {
        FILE* fp;
        uint64_t fpSlot;            // keeps the head 16 bytes wide with 8-byte pointers too
    };
    int32_t count;
    uint32_t fileSize;
    ScrArcEntry entries[1];         // count entries
};

static_assert(offsetof(ScrArchive, entries) == SCRARC_RECORD_HEAD, "ScrArchive head");

// An open entry: the directory index, or the plain file's stream in the plain-file mode.
typedef intptr_t ScrArcHandle;
enum { SCRARC_BAD_HANDLE = -1 };

// Memory an archive record needs (n * 24 + 16), or -1 when the file cannot be opened, its header
// cannot be read whole, the magic is not "ARC1" or the directory does not lie inside the file.
int scrarcGetDirSize(const char* path);
// Opens the archive into memory (at least scrarcGetDirSize bytes) and keeps its file open.
// Null when the file is missing or damaged: a directory or an entry's data outside the file,
// or an entry name without its NUL.
ScrArchive* scrarcOpen(const char* path, void* memory, int size);
void scrarcClose(ScrArchive* archive);

// Index of the first entry named `name` without regard to ASCII case, or -1.
int scrarcFind(const ScrArchive* archive, const char* name);
// Finds the entry and moves the shared stream to its data; with a null archive opens the plain
// file. SCRARC_BAD_HANDLE when missing or the seek fails.
ScrArcHandle scrarcOpenEntry(ScrArchive* archive, const char* name);
// The entry's size from the directory, or the plain file's size; -1 for a bad handle.
long scrarcGetSize(const ScrArchive* archive, ScrArcHandle entry);
// 1 when `size` bytes were read from the current position, else 0.
int scrarcRead(ScrArchive* archive, ScrArcHandle entry, void* buffer, size_t size);
// 1; closes the plain file in the plain-file mode.
int scrarcCloseEntry(ScrArchive* archive, ScrArcHandle entry);

// The whole entry in a malloc'd buffer with a NUL after its last byte (the caller frees it), its
// size in *size when size is not null; null when the entry is missing, unreadable or memory short.
char* scrarcReadEntry(ScrArchive* archive, const char* name, long* size);

// ASCII case-insensitive equality of two NUL-terminated names.
bool scrarcNamesEqual(const char* a, const char* b);
