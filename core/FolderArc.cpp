#include "core/FolderArc.h"

#include <new>

#include "core/ArcFile.h"
#include "core/FileArc.h"

CFolderArc::CFolderArc(CArcFile* archive)
    : CVFolder(archive ? archive->GetPath() : nullptr), m_pArchive(archive)
{
}

CFolderArc::CFolderArc(const char* path, CArcFile* archive) : CVFolder(path), m_pArchive(archive)
{
}

CVFile* CFolderArc::OpenFile(const char* fileName, const char* /*mode*/)
{
    if (!m_pArchive || !m_pArchive->IsOpen() || !fileName)
        return nullptr;
    CFileArc* file = new (std::nothrow) CFileArc(this, m_pArchive);
    if (!file)
        return nullptr;
    // The archive's own path names the same file that dir and name were split from.
    if (!file->OpenEntry(fileName, m_pArchive->GetPath())) {
        delete file;
        return nullptr;
    }
    return file;
}
