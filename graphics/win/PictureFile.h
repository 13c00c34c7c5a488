// Finding a picture file by name, the way both image loaders do: a loose file ".\data\" + name,
// else the graphics archive's entry, else the name itself as a path.
#pragma once

#include <stddef.h>
#include <stdio.h>

class CArcFile;

enum { PICTURE_PATH_SIZE = 260 };

enum PictureNameResult {
    PICNAME_OK = 0,
    PICNAME_UNSAFE,     // absolute, with a drive, or with a ".." component
    PICNAME_TOO_LONG,   // the path would not fit PICTURE_PATH_SIZE
};

// The loose-file path: ".\data\" put between the name's drive and its directory. Names come from
// scripts and save files, so only relative names without ".." are taken.
PictureNameResult picOverridePath(const char* name, char* out, size_t outSize);

struct PictureStream {
    FILE* fp;
    bool owned;            // opened here (closed by picClose), else the archive's shared stream
    bool fromArchive;
    int size;              // entry size (archive only), else -1
    char path[PICTURE_PATH_SIZE];   // the last path tried
};

// PICNAME_OK with ps->fp null when the name exists nowhere.
PictureNameResult picOpen(CArcFile* archive, const char* name, PictureStream* ps);
void picClose(PictureStream* ps);
