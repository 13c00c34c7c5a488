// A directory on disk as a virtual folder.
#pragma once

#include "core/VFolder.h"

class CFolderDir : public CVFolder {
public:
    explicit CFolderDir(const char* path);

    // dir\name\fileName as a CFileDir. Modes that would create or truncate a file ("w", "a")
    // are refused: a file opened here never grows, so they could only destroy it.
    CVFile* OpenFile(const char* fileName, const char* mode) override;
};
