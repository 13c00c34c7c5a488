// Window-definition files (".wdd") and scroll-bar definition files ("SBD"): the records an object
// window is built from. Both are read from a stream whose byte count is known (an archive entry or
// a loose file), so every count and name is checked against the file before it is used.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <vector>

enum {
    WDD_HEADER_SIZE = 12,
    WDD_RECORD_SIZE = 172,       // version 2, and the in-memory record of both versions
    WDD_RECORD_V1_SIZE = 108,
    WDD_NAME_SIZE = 128,
    WDD_NAME_V1_SIZE = 64,
    WDD_TYPE_FRAME = 1,
    WDD_TYPE_PICTURE = 2,
    WDD_TYPE_BUTTON = 3,
    WDD_TYPE_SCROLLBAR = 4,
    SBD_HEADER_SIZE = 8,
    SBD_BODY_SIZE = 268,
    SBD_IMAGE_SIZE = 64,
};

struct WddRecord {
    int32_t id;          // part id; the first record's id is the window id
    int32_t type;        // WDD_TYPE_*
    int32_t x, y;        // relative to the parent's child origin (the root's: screen position)
    int32_t w, h;
    int32_t originX;     // child origin, added to the position of every child
    int32_t originY;
    int32_t reserved1;   // carried, never used
    int32_t reserved2;
    int32_t parentId;    // ignored for the first record
    char name[WDD_NAME_SIZE];   // image of a picture or button, SBD file of a scroll bar
};
static_assert(sizeof(WddRecord) == WDD_RECORD_SIZE, "WddRecord is a file record");
static_assert(offsetof(WddRecord, type) == 4, "WddRecord layout");
static_assert(offsetof(WddRecord, originX) == 24, "WddRecord layout");
static_assert(offsetof(WddRecord, reserved1) == 32, "WddRecord layout");
static_assert(offsetof(WddRecord, parentId) == 40, "WddRecord layout");
static_assert(offsetof(WddRecord, name) == 44, "WddRecord layout");
static_assert(offsetof(WddRecord, name) + WDD_NAME_V1_SIZE == WDD_RECORD_V1_SIZE, "WddRecord v1 layout");

struct SbdDef {
    int32_t vertical;    // 0 horizontal, other vertical
    int32_t buttonA;     // id of the button that steps back
    int32_t buttonB;     // id of the button that steps forward
    char buttonAImage[SBD_IMAGE_SIZE];
    char trackImage[SBD_IMAGE_SIZE];
    char buttonBImage[SBD_IMAGE_SIZE];
    char thumbImage[SBD_IMAGE_SIZE];
};
static_assert(sizeof(SbdDef) == SBD_BODY_SIZE, "SbdDef is a file record");
static_assert(offsetof(SbdDef, buttonAImage) == 12, "SbdDef layout");
static_assert(offsetof(SbdDef, trackImage) == 76, "SbdDef layout");
static_assert(offsetof(SbdDef, buttonBImage) == 140, "SbdDef layout");
static_assert(offsetof(SbdDef, thumbImage) == 204, "SbdDef layout");

// Why the last read failed.
enum WddError {
    WDD_OK = 0,
    WDD_ERR_SHORT,      // the file ends inside the header or a record
    WDD_ERR_MAGIC,
    WDD_ERR_VERSION,
    WDD_ERR_COUNT,      // no records, or more than the file holds
    WDD_ERR_NAME,       // a version-2 name without its NUL
    WDD_ERR_MEMORY,
};

// Reads a window definition of size bytes from the stream's current position; records are
// appended to the list (a version-1 record into a zeroed full record). Nothing is appended on
// failure.
WddError wddRead(FILE* fp, long size, std::vector<WddRecord>* records);
// Reads a scroll-bar definition; the four image names are cut to end in a NUL.
WddError sbdRead(FILE* fp, long size, SbdDef* def);

// The byte count from the current position to the end of a loose file, or -1.
long wddRemaining(FILE* fp);

// Writers (the data tool and the tests' fixtures).
std::vector<uint8_t> wddBuild(int version, const std::vector<WddRecord>& records);
std::vector<uint8_t> sbdBuild(const SbdDef& def);
