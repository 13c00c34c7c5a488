/*
 * Supplies the base of the stream classes: stream calls here move nothing and report 0, false or
 * null until a derived class overrides them. The shared parts are the owned name and extension and
 * the item arithmetic.
 */
#include "core/VFile.h"

#include <new>
#include <string.h>

#include "core/VFolder.h"

CVFile::CVFile(CVFolder* folder) : m_pFolder(folder), m_pszName(nullptr), m_pszExt(nullptr), m_nSize(0)
{
}

CVFile::~CVFile()
{
    delete[] m_pszName;
    delete[] m_pszExt;
}

int CVFile::Read(void*, int, int) { return 0; }
int CVFile::Write(const void*, int, int) { return 0; }
bool CVFile::SeekCur(long) { return false; }
bool CVFile::SeekSet(long) { return false; }
bool CVFile::SeekEnd(long) { return false; }
long CVFile::Tell() { return 0; }
bool CVFile::IsEOF() { return false; }
int CVFile::GetSize() { return 0; }
FILE* CVFile::GetFP() { return nullptr; }

bool CVFile::SetNameFromPath(const char* path)
{
    char dir[VFOLDER_PATH_SIZE];
    char name[VFOLDER_PATH_SIZE];
    char stem[VFOLDER_PATH_SIZE];
    char ext[VFOLDER_PATH_SIZE];
    if (!CVFolder::SplitPath(path, dir, name) || !CVFolder::SplitExt(name, stem, ext))
        return false;
    // Both copies are made before the old strings are freed, so a failure leaves the previous name
    // and extension in place.
    char* newName = new (std::nothrow) char[strlen(stem) + 1];
    char* newExt = new (std::nothrow) char[strlen(ext) + 1];
    if (!newName || !newExt) {
        delete[] newName;
        delete[] newExt;
        return false;
    }
    strcpy(newName, stem);
    strcpy(newExt, ext);
    delete[] m_pszName;
    delete[] m_pszExt;
    m_pszName = newName;
    m_pszExt = newExt;
    return true;
}

int CVFile::ItemsThatFit(long position, long size, int itemSize, int count)
{
    // An item size or count of 0 moves nothing (and divides nothing).
    if (itemSize <= 0 || count <= 0 || position < 0 || position >= size)
        return 0;
    // Division drops a partial item: position 10, size 100 and items of 40 bytes give 90 / 40 = 2,
    // even when count is 5.
    long items = (size - position) / itemSize;
    return items < count ? (int)items : count;
}
