// An open archive as a virtual folder; the archive is not owned.
#pragma once

#include "core/VFolder.h"

class CArcFile;

class CFolderArc : public CVFolder {
public:
    explicit CFolderArc(CArcFile* archive);

    // The entry of that name as a CFileArc; the mode is not used.
    CVFile* OpenFile(const char* fileName, const char* mode) override;

    CArcFile* GetArchive() const { return m_pArchive; }

protected:
    CFolderArc(const char* path, CArcFile* archive);

    CArcFile* m_pArchive;
};

#include "core/FolderArcCreate.h"
