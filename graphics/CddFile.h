// Character definition files (".cdd"): the speaker name, the body, eye and mouth pictures with
// their offsets, the eye mode and the two frame lists. Little-endian:
//   0 "CDD\0", 4 version 1, 8/40/72/104 four char[32] names, 136..156 six int32 offsets,
//   160 eye mode, 164 n, 168 n x AnimFrame, then m and m x AnimFrame.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "graphics/SceneRecords.h"

class CArcFile;

enum { CDD_NAME_SIZE = 32, CDD_HEADER_SIZE = 164, CDD_VERSION = 1, CDD_MAX_FRAMES = 4096 };

struct CddRecord {
    char characterName[CDD_NAME_SIZE];
    char bodyName[CDD_NAME_SIZE];
    char eyeName[CDD_NAME_SIZE];     // "" for none
    char mouthName[CDD_NAME_SIZE];   // "" for none
    int32_t bodyOffsetX, bodyOffsetY;
    int32_t eyeX, eyeY;
    int32_t mouthX, mouthY;
    int32_t eyeMode;
    std::vector<AnimFrame> eyeFrames;
    std::vector<AnimFrame> mouthFrames;
};

// Reads a definition from the stream's current position; available is the number of bytes the
// definition may take (the entry or file size), which bounds the frame counts. False on a short
// file, a wrong magic or version, or frame counts that do not fit.
bool cdd_Read(FILE* fp, long available, CddRecord* out);

// The archive entry when the archive holds it, else the loose file ".\Data\<path>".
bool cdd_Load(CArcFile* archive, const char* path, CddRecord* out);

// Cuts a name read into a fixed field so that it ends in NUL and no Shift-JIS lead byte is left
// without its second byte (it would swallow a following path separator).
void sjis_TerminateField(char* field, int size);
