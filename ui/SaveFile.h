// The save file save%02d.dat (little-endian, every record as the game holds it in memory):
//
//   0      "SAVE", int32 version 2
//   8      SYSTEMTIME of saving (eight uint16)     24  title, 64 bytes, NUL-padded
//   88     GameState (728)                        816  draw order, nine int32
//   852    nine CharRecord                       3516  four BgRecord
//   4668   voice CSoundState                     4952  eight sound-effect CSoundState
//   7224   eight music CSoundState               9496  two ParticleEmitter
//   10216  int32 n, then the script's n-byte resume block ("RPD1" or "RPD2")
//   10220+n the message log, an "MLOG" block, to the end of the file
//
// This module knows the layout only; the game side gathers and restores the live objects. A file
// is parsed and checked whole before anything of the game is touched.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "graphics/SceneRecords.h"
#include "core/GameState.h"
#include "sound/SoundState.h"

enum {
    SAVE_VERSION = 2,
    SAVE_TITLE_SIZE = 64,
    SAVE_CHANNELS = 8,
    SAVE_FIXED_SIZE = 10216,        // everything before the resume block's size
    SAVE_SCRIPT_OFFSET = 10220,     // the resume block's first byte
    SAVE_FOLDER_COUNT = 9,          // Folder01 to Folder09
    SAVE_SLOT_COUNT = 20,           // save00 to save19
    SAVE_MAX_FILE = 64 << 20,       // a larger file is not a save of this game
    SAVE_PATH_SIZE = 260,
    THUMB_WIDTH = 80,
    THUMB_HEIGHT = 60,
    THUMB_IMAGE_SIZE = THUMB_WIDTH * 3 * THUMB_HEIGHT,
    THUMB_FILE_SIZE = THUMB_IMAGE_SIZE + 54,
};

struct SaveTime {   // the SYSTEMTIME layout
    uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
static_assert(sizeof(SaveTime) == 16, "SaveTime is a file record");

// Everything of a save file before the resume block's size, as one record.
struct SaveImage {
    char magic[4];
    int32_t version;
    SaveTime time;
    char title[SAVE_TITLE_SIZE];
    GameState state;
    int32_t charOrder[9];
    CharRecord chars[9];
    BgRecord bgs[4];
    CSoundState voice;
    CSoundState se[SAVE_CHANNELS];
    CSoundState bgm[SAVE_CHANNELS];
    ParticleEmitter particles[2];
};
static_assert(sizeof(SaveImage) == SAVE_FIXED_SIZE, "SaveImage is a file record");
static_assert(offsetof(SaveImage, version) == 4, "SaveImage layout");
static_assert(offsetof(SaveImage, time) == 8, "SaveImage layout");
static_assert(offsetof(SaveImage, title) == 24, "SaveImage layout");
static_assert(offsetof(SaveImage, state) == 88, "SaveImage layout");
static_assert(offsetof(SaveImage, charOrder) == 816, "SaveImage layout");
static_assert(offsetof(SaveImage, chars) == 852, "SaveImage layout");
static_assert(offsetof(SaveImage, bgs) == 3516, "SaveImage layout");
static_assert(offsetof(SaveImage, voice) == 4668, "SaveImage layout");
static_assert(offsetof(SaveImage, se) == 4952, "SaveImage layout");
static_assert(offsetof(SaveImage, bgm) == 7224, "SaveImage layout");
static_assert(offsetof(SaveImage, particles) == 9496, "SaveImage layout");

// A save file checked whole: the fixed part made safe to use, and where the two blocks lie.
struct SaveContents {
    SaveImage image;
    std::vector<uint8_t> script;   // the resume block
    size_t logOffset;              // the "MLOG" block's first byte in the file
    size_t logSize;
};

// Why a file was refused.
enum SaveError {
    SAVE_OK = 0,
    SAVE_ERR_OPEN,
    SAVE_ERR_SHORT,     // cut inside the fixed part or the resume block
    SAVE_ERR_MAGIC,
    SAVE_ERR_VERSION,
    SAVE_ERR_SCRIPT,    // a resume block size past the end, or no "RPD1"/"RPD2" block
    SAVE_ERR_LOG,       // the message log block is damaged
    SAVE_ERR_SOUND,     // a sound channel's state is no valid record
    SAVE_ERR_MEMORY,
    SAVE_ERR_TOOBIG,
    SAVE_ERR_NAME,      // a picture, sound or effect name that would leave its folder
    SAVE_ERR_ORDER,     // the characters' draw order is not the nine slots once each
};

// Checks a whole file held in memory and fills out; out is untouched on failure. The sound
// states must be valid records; every other name field is forced to end in a NUL, the game state
// goes through gameStateSanitize and the particle handle words are cleared. Every name that the
// load turns into a path must pass pathNameSafe (empty names are no names), and the draw order
// must hold each character slot once.
SaveError savefileParse(const uint8_t* data, size_t size, SaveContents* out);
// Reads the whole stream (at most SAVE_MAX_FILE bytes) and parses it.
SaveError savefileReadStream(FILE* fp, SaveContents* out);
const char* savefileErrorText(SaveError error);

// True when the bytes are a complete "MLOG" block: magic, version 1, every module's 32 name
// bytes and entry count and every length-prefixed string inside the block.
bool savefileCheckLog(const uint8_t* data, size_t size);

// Every write of a save file and its final close go through these two. savefileFailStep is a
// test seam: when it is n > 0, the n-th write or close from then on fails (a close still closes)
// and the seam switches itself off.
extern int savefileFailStep;
bool savefileWrite(FILE* fp, const void* p, size_t n);
bool savefileClose(FILE* fp);

// The fixed part as written: the header, time and title are the caller's.
bool savefileWriteImage(FILE* fp, const SaveImage& image);
bool savefileWriteScript(FILE* fp, const void* block, int32_t size);

// Title filter: CR and LF dropped; a backslash escape dropped with its character, "\w" up to
// and including the next ">"; an escape without its end ends the title. Shift-JIS characters
// are kept whole. out receives at most outSize - 1 bytes and a NUL.
void savedataFilterTitle(const char* text, char* out, size_t outSize);

// The same path with the extension ".bak"; false when the path (plus 5 without an extension)
// is 260 bytes or longer.
bool savedataBackupName(const char* path, char* out, size_t outSize);

// "%s\\Folder%02d" (folder 1 to 9) and "%s\\save%02d.dat" / "%s\\ss%02d.dat" (slot 0 to 19);
// false when the numbers are out of range or the result does not fit.
bool savedataFolderPath(const char* saveDir, int folder, char* out, size_t outSize);
bool savedataSlotPath(const char* folderPath, int slot, char* out, size_t outSize);
bool savedataThumbPath(const char* folderPath, int slot, char* out, size_t outSize);

