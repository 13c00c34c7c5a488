/*
 * Presents one archive entry as a file. OpenEntry uses the archive's shared stream only to learn
 * where the entry starts, then opens a second stream on the same path. Read, the seeks and Tell
 * work on that stream and count from m_lEntryPos, so OpenEntry must succeed first.
 */
#include "core/FileArc.h"

#include "core/ArcFile.h"
#include "core/VFolderPath.h"

CFileArc::CFileArc(CVFolder* folder, CArcFile* archive)
    : CVFile(folder), m_pArchive(archive), m_fp(nullptr), m_lEntryPos(0)
{
}

CFileArc::~CFileArc()
{
    if (m_fp)
        fclose(m_fp);
}

bool CFileArc::OpenEntry(const char* name, const char* archivePath)
{
    if (!m_pArchive || !name || !archivePath)
        return false;
    int size = m_pArchive->GetSize(name);
    if (size < 0)
        return false;
    FILE* shared = nullptr;
    if (!m_pArchive->Seek(name, &shared, nullptr) || !shared)
        return false;
    // This moves the shared stream, so anyone reading another entry through it has to call Seek
    // again.
    long position = ftell(shared);
    if (position < 0)
        return false;
    m_fp = vfpathOpen(archivePath, "rb");
    if (!m_fp)
        return false;
    if (fseek(m_fp, position, SEEK_SET) != 0)
        return false;
    m_nSize = size;
    m_lEntryPos = position;
    // The stored name is preferred to the requested one: a request for "SELECT" may have matched
    // "SELECT.PNG".
    const ArcEntry* entry = m_pArchive->GetEntry(m_pArchive->Find(name));
    SetNameFromPath(entry ? entry->name : name);
    return true;
}

int CFileArc::Read(void* buffer, int itemSize, int count)
{
    if (!m_fp || !buffer)
        return 0;
    // The stream does not stop at the entry's end, so position and size both go into the count.
    int items = ItemsThatFit(Tell(), m_nSize, itemSize, count);
    return items ? (int)fread(buffer, (size_t)itemSize, (size_t)items, m_fp) : 0;
}

// Positions outside the entry are refused: they would read the neighbouring entries.
bool CFileArc::SeekTo(long long position)
{
    if (!m_fp || position < 0 || position > m_nSize)
        return false;
    return fseek(m_fp, m_lEntryPos + (long)position, SEEK_SET) == 0;
}

// Added in 64 bits, so a large offset cannot overflow a 32-bit long before SeekTo checks the
// range.
bool CFileArc::SeekCur(long offset) { return SeekTo((long long)Tell() + offset); }
bool CFileArc::SeekSet(long offset) { return SeekTo(offset); }
bool CFileArc::SeekEnd(long offset) { return SeekTo((long long)m_nSize + offset); }

long CFileArc::Tell()
{
    if (!m_fp)
        return 0;
    long here = ftell(m_fp);
    return here < m_lEntryPos ? 0 : here - m_lEntryPos;
}

bool CFileArc::IsEOF()
{
    return !m_fp || Tell() >= m_nSize;
}
