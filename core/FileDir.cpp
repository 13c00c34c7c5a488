/*
 * Puts the CVFile interface on a stdio stream and closes that stream on destruction. The length
 * measured in the constructor, m_nSize, is the limit used by Read, Write, SeekEnd and IsEOF, while
 * GetSize measures again at each call.
 */
#include "core/FileDir.h"

CFileDir::CFileDir(CVFolder* folder, FILE* fp) : CVFile(folder), m_fp(fp)
{
    // Needs m_fp to be set already; inside the constructor the virtual call reaches this class's
    // own GetSize.
    m_nSize = GetSize();
}

CFileDir::~CFileDir()
{
    if (m_fp)
        fclose(m_fp);
}

int CFileDir::Read(void* buffer, int itemSize, int count)
{
    if (!m_fp || !buffer)
        return 0;
    int items = ItemsThatFit(ftell(m_fp), m_nSize, itemSize, count);
    return items ? (int)fread(buffer, (size_t)itemSize, (size_t)items, m_fp) : 0;
}

int CFileDir::Write(const void* buffer, int itemSize, int count)
{
    if (!m_fp || !buffer)
        return 0;
    int items = ItemsThatFit(ftell(m_fp), m_nSize, itemSize, count);
    if (!items)
        return 0;
    // A stream that was read last must be positioned before it may be written.
    fseek(m_fp, 0, SEEK_CUR);
    return (int)fwrite(buffer, (size_t)itemSize, (size_t)items, m_fp);
}

bool CFileDir::SeekCur(long offset)
{
    return m_fp && fseek(m_fp, offset, SEEK_CUR) == 0;
}

bool CFileDir::SeekSet(long offset)
{
    return m_fp && fseek(m_fp, offset, SEEK_SET) == 0;
}

bool CFileDir::SeekEnd(long offset)
{
    return m_fp && fseek(m_fp, (long)m_nSize + offset, SEEK_SET) == 0;
}

long CFileDir::Tell()
{
    return m_fp ? ftell(m_fp) : 0;
}

bool CFileDir::IsEOF()
{
    return !m_fp || ftell(m_fp) >= m_nSize;
}

int CFileDir::GetSize()
{
    if (!m_fp)
        return 0;
    long here = ftell(m_fp);
    if (here < 0 || fseek(m_fp, 0, SEEK_END) != 0)
        return 0;
    long size = ftell(m_fp);
    // Puts the position back, so the size can be asked for in the middle of reading.
    fseek(m_fp, here, SEEK_SET);
    return size < 0 ? 0 : (int)size;
}
