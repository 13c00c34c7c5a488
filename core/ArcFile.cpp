/*
 * Opens an archive by walking its chunks in file order and keeps the entry table in memory for
 * lookups by name. Open runs CheckHeader, SkipData and ReadHead on one stream, and each starts
 * where the one before left the position, so their order is fixed. If a step fails, Open ends in
 * Close, which leaves the object ready for another Open. Seek moves that same stream, so a
 * position obtained from it holds only until the next Seek.
 */
#include "core/ArcFile.h"

#include <limits.h>
#include <new>
#include <stdlib.h>
#include <string.h>

#include "core/VFolderPath.h"
#include "core/LittleEndian.h"
#include "core/SjisText.h"

namespace {

const char kMagic[4] = {'A', 'R', 'C', '1'};
const char kDataId[4] = {'D', 'A', 'T', 'A'};
const char kHeadId[4] = {'H', 'E', 'A', 'D'};
const long kHeaderSize = 8;      // magic, version
const long kChunkHeadSize = 8;   // id, length

// On success the stream stands on the first byte of the chunk's contents; on failure *length is
// left untouched.
bool readChunkHead(FILE* fp, const char id[4], uint32_t* length)
{
    uint8_t head[kChunkHeadSize];
    if (fread(head, 1, sizeof(head), fp) != sizeof(head))
        return false;
    if (memcmp(head, id, 4) != 0)
        return false;
    *length = leRead32(head + 4);
    return true;
}

// Returns null when memory runs out; the caller frees the copy with delete[].
char* copyText(const char* text)
{
    size_t len = strlen(text);
    char* copy = new (std::nothrow) char[len + 1];
    if (copy)
        memcpy(copy, text, len + 1);
    return copy;
}

} // namespace

CArcFile::CArcFile()
    : m_fp(nullptr), m_nCount(0), m_pEntries(nullptr), m_pszPath(nullptr), m_lFileSize(0),
      m_eLastError(ARC_OK)
{
}

CArcFile::~CArcFile()
{
    Close();
}

bool CArcFile::Fail(ArcError error)
{
    m_eLastError = error;
    return false;
}

bool CArcFile::Open(const char* path)
{
    // Refused before any member but the error code changes, so the archive that is already open
    // stays usable.
    if (m_fp)
        return Fail(ARC_ERR_ALREADY_OPEN);
    if (!path)
        return Fail(ARC_ERR_OPEN);
    m_fp = vfpathOpen(path, "rb");
    if (!m_fp)
        return Fail(ARC_ERR_OPEN);
    bool ok = fseek(m_fp, 0, SEEK_END) == 0;
    long size = ok ? ftell(m_fp) : -1;
    // Entry sizes are handed out as int, so an archive stays below 2 GiB.
    ok = size >= 0 && (unsigned long)size <= (unsigned long)INT_MAX && fseek(m_fp, 0, SEEK_SET) == 0;
    // Must be set before the chunk steps below: SkipData and ReadHead check lengths and offsets
    // against it.
    m_lFileSize = size;
    if (!ok)
        m_eLastError = ARC_ERR_OPEN;
    if (ok)
        ok = CheckHeader() && SkipData() && ReadHead();
    if (ok) {
        // The path is copied because callers may pass a local buffer, as CFolderList does through
        // CFolderArcCreate. CFolderArc later uses it to open further streams on the archive.
        m_pszPath = copyText(path);
        if (!m_pszPath) {
            m_eLastError = ARC_ERR_MEMORY;
            ok = false;
        }
    }
    if (!ok) {
        ArcError error = m_eLastError;
        Close();
        m_eLastError = error;
        return false;
    }
    m_eLastError = ARC_OK;
    return true;
}

bool CArcFile::CheckHeader()
{
    uint8_t head[kHeaderSize];
    if (fread(head, 1, sizeof(head), m_fp) != sizeof(head) || memcmp(head, kMagic, 4) != 0)
        return Fail(ARC_ERR_MAGIC);
    if (leRead32(head + 4) != ARC_VERSION)
        return Fail(ARC_ERR_VERSION);
    return true;
}

bool CArcFile::SkipData()
{
    uint32_t length;
    if (!readChunkHead(m_fp, kDataId, &length))
        return Fail(ARC_ERR_DATA);
    long here = ftell(m_fp);
    // The eight bytes just read lie inside the file, so the difference is not negative. A length
    // that passes is below 2 GiB, and the cast to long in the seek keeps its value.
    if (here < 0 || length > (uint32_t)(m_lFileSize - here))
        return Fail(ARC_ERR_DATA);
    if (fseek(m_fp, here + (long)length, SEEK_SET) != 0)
        return Fail(ARC_ERR_DATA);
    return true;
}

bool CArcFile::ReadHead()
{
    uint32_t length;
    if (!readChunkHead(m_fp, kHeadId, &length))
        return Fail(ARC_ERR_HEAD);
    // A length of 600 gives 2 entries, and only their 592 bytes have to be present.
    uint32_t count = length / ARC_ENTRY_SIZE;
    long here = ftell(m_fp);
    // The table must lie inside the file before anything is allocated for it.
    if (here < 0 || (uint64_t)count * ARC_ENTRY_SIZE > (uint64_t)(m_lFileSize - here))
        return Fail(ARC_ERR_TABLE);
    // An empty table leaves m_pEntries null and Open still succeeds; Find then answers -1.
    if (count > 0) {
        m_pEntries = new (std::nothrow) ArcEntry[count];
        if (!m_pEntries)
            return Fail(ARC_ERR_MEMORY);
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t raw[ARC_ENTRY_SIZE];
        if (fread(raw, 1, sizeof(raw), m_fp) != sizeof(raw))
            return Fail(ARC_ERR_TABLE);
        ArcEntry& entry = m_pEntries[i];
        memcpy(entry.name, raw, ARC_NAME_SIZE);
        // A name that fills the whole field loses its last byte here, so that entry.name can be
        // used as a C string.
        entry.name[ARC_NAME_SIZE - 1] = 0;
        entry.size = leRead32(raw + 264);
        entry.offset = leRead32(raw + 268);
        memcpy(entry.reserved, raw + 272, sizeof(entry.reserved));
        // The sum is made in 64 bits because two 32-bit values could wrap to a small number. An
        // entry ending exactly at the end of the file passes. The check also keeps the later casts
        // of size to int and offset to long lossless.
        if ((uint64_t)entry.offset + entry.size > (uint64_t)m_lFileSize)
            return Fail(ARC_ERR_ENTRY);
    }
    // Set only after the whole table has passed, so GetEntry and Find never see a half-read one.
    m_nCount = (int)count;
    return true;
}

// May be called repeatedly or on an archive that was never opened. Pointers from GetEntry, GetPath
// and GetStream are invalid afterwards; the last error is kept.
void CArcFile::Close()
{
    delete[] m_pEntries;
    m_pEntries = nullptr;
    delete[] m_pszPath;
    m_pszPath = nullptr;
    if (m_fp)
        fclose(m_fp);
    m_fp = nullptr;
    m_nCount = 0;
    m_lFileSize = 0;
}

bool CArcFile::NamesMatch(const char* entryName, const char* name)
{
    size_t entryLen = strnlen(entryName, ARC_NAME_SIZE);
    size_t nameLen = strlen(name);
    size_t n = entryLen < nameLen ? entryLen : nameLen;
    bool trail = false;
    for (size_t i = 0; i < n; ++i) {
        uint8_t a = (uint8_t)entryName[i];
        uint8_t b = (uint8_t)name[i];
        // The second byte of a Shift-JIS character can have the value of an ASCII letter, so it
        // must match exactly. Folding would make 83 41 and 83 61, two different characters, equal.
        if (trail) {
            if (a != b)
                return false;
            trail = false;
            continue;
        }
        if (a != b && asciiFold(a) != asciiFold(b))
            return false;
        trail = sjisIsLeadByte(a);
    }
    return true;
}

int CArcFile::Find(const char* name) const
{
    if (!m_pEntries || !name)
        return -1;
    for (int i = 0; i < m_nCount; ++i) {
        if (NamesMatch(m_pEntries[i].name, name))
            return i;
    }
    return -1;
}

bool CArcFile::Seek(const char* name, FILE** stream, int* size)
{
    if (!m_fp)
        return false;
    int index = Find(name);
    if (index < 0)
        return false;
    const ArcEntry& entry = m_pEntries[index];
    if (fseek(m_fp, (long)entry.offset, SEEK_SET) != 0)
        return false;
    // The out pointers are written only on success. The stream still belongs to the archive, so
    // the caller must not close it.
    if (stream)
        *stream = m_fp;
    if (size)
        *size = (int)entry.size;
    return true;
}

int CArcFile::GetSize(const char* name) const
{
    if (!m_fp)
        return -1;
    int index = Find(name);
    return index < 0 ? -1 : (int)m_pEntries[index].size;
}

// An index of -1 gives null, so a result of Find can be passed in unchecked.
const ArcEntry* CArcFile::GetEntry(int index) const
{
    if (index < 0 || index >= m_nCount)
        return nullptr;
    return &m_pEntries[index];
}

const char* CArcFile::ErrorText(ArcError error)
{
    switch (error) {
    case ARC_OK: return "no error";
    case ARC_ERR_ALREADY_OPEN: return "archive already open";
    case ARC_ERR_OPEN: return "cannot open the file";
    case ARC_ERR_MAGIC: return "not an ARC1 archive";
    case ARC_ERR_VERSION: return "unsupported archive version";
    case ARC_ERR_DATA: return "DATA chunk missing or cut short";
    case ARC_ERR_HEAD: return "HEAD chunk missing";
    case ARC_ERR_TABLE: return "entry table cut short";
    case ARC_ERR_ENTRY: return "an entry lies past the end of the file";
    case ARC_ERR_MEMORY: return "out of memory";
    }
    return "unknown error";
}
