/*
 * Sets the inherited m_pArchive only after Open has succeeded, so the destructor deletes either an
 * open archive or null.
 */
#include "core/FolderArcCreate.h"

#include <new>

#include "core/ArcFile.h"

CFolderArcCreate::CFolderArcCreate(const char* path) : CFolderArc(path, nullptr)
{
    CArcFile* archive = new (std::nothrow) CArcFile;
    if (!archive)
        return;
    if (!path || !archive->Open(path)) {
        delete archive;
        return;
    }
    m_pArchive = archive;
}

CFolderArcCreate::~CFolderArcCreate()
{
    delete m_pArchive;
}
