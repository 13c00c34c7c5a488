/*
 * Chains folders so that a loose file on disk is found before the archive entry of the same name.
 * Both constructors add the disk folder ahead of the archive folder, and OpenFile asks them in
 * that order until one returns a file.
 */
#include "core/FolderList.h"

#include <new>
#include <stdio.h>
#include <string.h>

#include "core/ArcFile.h"
#include "core/FolderArc.h"
#include "core/FolderDir.h"

namespace {
const size_t kArchiveStemMax = 255;   // leaves room for ".arc" and the NUL
}

CFolderList::CFolderList(const char* path) : CVFolder(path), m_nCount(0)
{
    Add(new (std::nothrow) CFolderDir(path));
    if (!path)
        return;
    char arcPath[VFOLDER_PATH_SIZE];
    // ".\Data\SND" becomes ".\Data\SND.arc"; cutting the stem first keeps the extension whole on a
    // long path.
    snprintf(arcPath, sizeof(arcPath), "%.*s.arc", (int)kArchiveStemMax, path);
    Add(new (std::nothrow) CFolderArcCreate(arcPath));
}

CFolderList::CFolderList(CArcFile* archive) : CVFolder(nullptr), m_nCount(0)
{
    if (!archive || !archive->GetPath())
        return;
    char stem[VFOLDER_PATH_SIZE];
    char ext[VFOLDER_PATH_SIZE];
    if (SplitExt(archive->GetPath(), stem, ext)) {
        CFolderDir* loose = new (std::nothrow) CFolderDir(stem);
        if (loose) {
            // The base was built without a path, so the list takes its directory and name from the
            // loose folder.
            SetDir(loose->GetDir());
            SetName(loose->GetName());
            Add(loose);
        }
    }
    Add(new (std::nothrow) CFolderArc(archive));
}

CFolderList::~CFolderList()
{
    for (int i = 0; i < m_nCount; ++i)
        delete m_pFolders[i];
}

void CFolderList::Add(CVFolder* folder)
{
    if (!folder)
        return;
    // Ownership passes with the call, so a ninth folder is deleted here and the caller must not
    // use its pointer afterwards.
    if (m_nCount == MAX_FOLDERS) {
        delete folder;
        return;
    }
    m_pFolders[m_nCount++] = folder;
}

CVFolder* CFolderList::GetFolder(int index) const
{
    return index >= 0 && index < m_nCount ? m_pFolders[index] : nullptr;
}

CVFile* CFolderList::OpenFile(const char* fileName, const char* mode)
{
    for (int i = 0; i < m_nCount; ++i) {
        CVFile* file = m_pFolders[i]->OpenFile(fileName, mode);
        if (file)
            return file;
    }
    return nullptr;
}
