// Background animation frames ("GANI" files): a list of 300-byte entries, each moving one
// background picture, applied a fixed number per frame by the background animation task.
//   0 "GANI", 4 version 1, 8 entries, 12 entries per frame, 16 entries x GaniEntry.
// One animation runs at a time; its entries stay in ganiFrames until it ends.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "graphics/SceneRecords.h"

class CArcFile;

enum { GANI_VERSION = 1, GANI_HEADER_SIZE = 16, GANI_MAX_ENTRIES = 1 << 20 };

struct GaniProgress {
    uint32_t count;      // entries
    uint32_t perFrame;   // entries applied per frame
    int32_t next;        // index of the next entry
};

extern GaniEntry* ganiFrames;

// available bounds what the file may hold (the entry or file size from the stream's position).
// Refused: another animation still held, a wrong magic or version, a zero count, a count that is
// not a whole multiple of the entries per frame, or a file shorter than its entries.
int gani_Read(FILE* fp, long available, GaniProgress* progress);
// The loose file "./Data/<name>" first, then the archive entry.
int gani_Load(CArcFile* archive, const char* name, GaniProgress* progress);
// Frees the entries (the task's end, a game reset and the shutdown).
void gani_Free();
