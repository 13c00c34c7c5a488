/*
 * Joins the folder's directory, its name and the requested file name into a disk path and opens
 * that as a CFileDir, after refusing modes and names it does not allow.
 */
#include "core/FolderDir.h"

#include <new>
#include <stdio.h>
#include <string.h>

#include "core/FileDir.h"
#include "core/PathUtil.h"
#include "core/VFolderPath.h"

CFolderDir::CFolderDir(const char* path) : CVFolder(path)
{
}

CVFile* CFolderDir::OpenFile(const char* fileName, const char* mode)
{
    if (!fileName || !mode || !m_pszName)
        return nullptr;
    // Names can come from save files: nothing outside the folder, nothing made or truncated.
    if (mode[0] == 'w' || mode[0] == 'a' || !pathNameSafe(fileName))
        return nullptr;
    char path[VFOLDER_PATH_SIZE];
    int len = (m_pszDir && *m_pszDir) ? MakePath(path, m_pszDir, m_pszName, fileName, (const char*)nullptr)
                                      : MakePath(path, m_pszName, fileName, (const char*)nullptr);
    if (len <= 0)
        return nullptr;
    // A mode such as "r+" gets this far, so an existing file can be written in place.
    FILE* fp = vfpathOpen(path, mode);
    if (!fp)
        return nullptr;
    CFileDir* file = new (std::nothrow) CFileDir(this, fp);
    if (!file) {
        // The stream has no other owner until the CFileDir exists.
        fclose(fp);
        return nullptr;
    }
    file->SetNameFromPath(path);
    return file;
}
