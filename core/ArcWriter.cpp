/*
 * Collects entries in memory as private copies and writes them as one archive in the layout
 * CArcFile reads. AddFile loads a file and hands it to Add, which appends to a growing array;
 * Write then puts out the header, the entry bytes and the table. Offsets are not stored in the
 * items but worked out in Write, so its loops over the data and the table must keep the same
 * order.
 */
#include "core/ArcWriter.h"

#include <new>
#include <stdio.h>
#include <string.h>

#include "core/ArcFile.h"
#include "core/LittleEndian.h"

namespace {

bool writeAll(FILE* fp, const void* data, size_t size)
{
    return size == 0 || fwrite(data, 1, size, fp) == size;
}

bool writeChunkHead(FILE* fp, const char* id, uint32_t length)
{
    uint8_t head[8];
    memcpy(head, id, 4);
    leWrite32(head + 4, length);
    return writeAll(fp, head, sizeof(head));
}

const uint64_t kMaxArchive = 0x7FFFFFFF;   // readers keep sizes in int

} // namespace

CArcWriter::CArcWriter() : m_pItems(nullptr), m_nCount(0), m_nCapacity(0)
{
}

CArcWriter::~CArcWriter()
{
    for (int i = 0; i < m_nCount; ++i) {
        delete[] m_pItems[i].name;
        delete[] m_pItems[i].data;
    }
    delete[] m_pItems;
}

bool CArcWriter::Add(const char* name, const void* data, size_t size)
{
    if (!name || strlen(name) >= ARC_NAME_SIZE || (size && !data) || size > kMaxArchive)
        return false;
    if (m_nCount == m_nCapacity) {
        // Capacity goes 16, 32, 64 and so on. The items hold plain pointers, so copying them
        // bytewise hands over the buffers, and only the old array itself is deleted.
        int capacity = m_nCapacity ? m_nCapacity * 2 : 16;
        Item* items = new (std::nothrow) Item[capacity];
        if (!items)
            return false;
        if (m_nCount)
            memcpy(items, m_pItems, sizeof(Item) * m_nCount);
        delete[] m_pItems;
        m_pItems = items;
        m_nCapacity = capacity;
    }
    size_t nameLen = strlen(name);
    Item item;
    item.name = new (std::nothrow) char[nameLen + 1];
    // An empty entry still gets one byte, so a null pointer here means only that memory ran out.
    item.data = new (std::nothrow) uint8_t[size ? size : 1];
    item.size = size;
    // One of the two allocations may have succeeded; delete[] on the null one does nothing.
    if (!item.name || !item.data) {
        delete[] item.name;
        delete[] item.data;
        return false;
    }
    memcpy(item.name, name, nameLen + 1);
    if (size)
        memcpy(item.data, data, size);
    m_pItems[m_nCount++] = item;
    return true;
}

bool CArcWriter::AddFile(const char* name, const char* path)
{
    FILE* fp = fopen(path, "rb");
    if (!fp)
        return false;
    bool ok = fseek(fp, 0, SEEK_END) == 0;
    long size = ok ? ftell(fp) : -1;
    ok = size >= 0 && (uint64_t)size <= kMaxArchive && fseek(fp, 0, SEEK_SET) == 0;
    uint8_t* data = ok ? new (std::nothrow) uint8_t[size ? size : 1] : nullptr;
    ok = data && (size == 0 || fread(data, 1, (size_t)size, fp) == (size_t)size);
    fclose(fp);
    if (ok)
        ok = Add(name, data, (size_t)size);
    // Freed whatever Add returned, since Add keeps a copy of its own.
    delete[] data;
    return ok;
}

bool CArcWriter::Write(const char* path) const
{
    uint64_t dataLength = 0;
    for (int i = 0; i < m_nCount; ++i)
        dataLength += m_pItems[i].size;
    const uint64_t tableLength = (uint64_t)m_nCount * ARC_ENTRY_SIZE;
    // 24 is the archive header plus two chunk heads of 8 bytes each. The test comes before fopen,
    // so an oversized archive does not truncate a file already at path, and it keeps the 32-bit
    // casts below lossless.
    if (24 + dataLength + tableLength > kMaxArchive)
        return false;

    FILE* fp = fopen(path, "wb");
    if (!fp)
        return false;
    uint8_t header[8];
    memcpy(header, "ARC1", 4);
    leWrite32(header + 4, ARC_VERSION);
    bool ok = writeAll(fp, header, sizeof(header)) && writeChunkHead(fp, "DATA", (uint32_t)dataLength);
    for (int i = 0; ok && i < m_nCount; ++i)
        ok = writeAll(fp, m_pItems[i].data, m_pItems[i].size);
    ok = ok && writeChunkHead(fp, "HEAD", (uint32_t)tableLength);
    // The data starts after the 8-byte header and the 8-byte DATA head. Entries of 10 and 5 bytes
    // get the offsets 16 and 26.
    uint32_t offset = 16;
    for (int i = 0; ok && i < m_nCount; ++i) {
        uint8_t raw[ARC_ENTRY_SIZE];
        // The zeros terminate the name, which Add limits to 263 bytes, and fill the reserved
        // bytes.
        memset(raw, 0, sizeof(raw));
        memcpy(raw, m_pItems[i].name, strlen(m_pItems[i].name));
        leWrite32(raw + 264, (uint32_t)m_pItems[i].size);
        leWrite32(raw + 268, offset);
        offset += (uint32_t)m_pItems[i].size;
        ok = writeAll(fp, raw, sizeof(raw));
    }
    // Closing flushes buffered bytes, so a full disk may show up only here.
    if (fclose(fp) != 0)
        ok = false;
    if (!ok)
        remove(path);
    return ok;
}
