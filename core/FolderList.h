// Several folders tried in order; the first that has a file opens it. Owns its sub-folders.
#pragma once

#include "core/VFolder.h"

class CArcFile;

class CFolderList : public CVFolder {
public:
    // [CFolderDir(path), CFolderArcCreate(path cut to 255 characters + ".arc")].
    explicit CFolderList(const char* path);
    // [CFolderDir(archive path without extension), CFolderArc(archive)]; ".\Data\SND.ARC" gives
    // the loose folder ".\Data\SND" first.
    explicit CFolderList(CArcFile* archive);
    ~CFolderList() override;

    CVFile* OpenFile(const char* fileName, const char* mode) override;

    // Appends a folder (owned); a null folder is left out.
    void Add(CVFolder* folder);
    int GetCount() const { return m_nCount; }
    CVFolder* GetFolder(int index) const;

private:
    enum { MAX_FOLDERS = 8 };
    CVFolder* m_pFolders[MAX_FOLDERS];
    int m_nCount;
};
