/*
 * Collects entries in memory and lays them out as one archive: Add checks and copies an entry,
 * Build makes the bytes, and Write puts them into a file.
 */
#include "script/ScrArcWriter.h"

#include "script/ScriptArchive.h"
#include "core/LittleEndian.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace {

}  // namespace

bool CScrArcWriter::Add(const char* name, const void* data, size_t size)
{
    // The length limit leaves a zero byte in the fixed name field, which scrarcOpen demands. Null
    // data is accepted for an empty entry.
    if (!name || !*name || strlen(name) >= SCRARC_NAME_SIZE || size > 0x7FFFFFFFu ||
        (size && !data))
        return false;
    Entry entry;
    entry.name = name;
    entry.data.assign((const unsigned char*)data, (const unsigned char*)data + size);
    m_entries.push_back(entry);
    return true;
}

std::vector<unsigned char> CScrArcWriter::Build() const
{
    std::vector<unsigned char> out;
    uint64_t dataSize = 0;
    for (const Entry& e : m_entries)
        dataSize += e.data.size();
    uint64_t dirOffset = SCRARC_HEADER_SIZE + dataSize;
    // Empty output means failure to Write; an archive without entries still has its header.
    if (dirOffset + (uint64_t)m_entries.size() * SCRARC_ENTRY_SIZE > 0xFFFFFFFFu)
        return out;
    out.resize(SCRARC_HEADER_SIZE, 0);
    memcpy(out.data(), SCRARC_MAGIC, 4);
    leWrite32(out.data() + 4, (uint32_t)m_entries.size());
    leWrite32(out.data() + 8, (uint32_t)dirOffset);
    for (const Entry& e : m_entries)
        out.insert(out.end(), e.data.begin(), e.data.end());
    // Must follow the order in which the data was appended: entries of 100 and 50 bytes start 0
    // and 100 bytes after the header.
    uint32_t offset = SCRARC_HEADER_SIZE;
    for (const Entry& e : m_entries) {
        char name[SCRARC_NAME_SIZE] = {};
        memcpy(name, e.name.data(), e.name.size());
        out.insert(out.end(), name, name + SCRARC_NAME_SIZE);
        leAppend32(out, (uint32_t)e.data.size());
        leAppend32(out, offset);
        offset += (uint32_t)e.data.size();
    }
    return out;
}

bool CScrArcWriter::Write(const char* path) const
{
    std::vector<unsigned char> bytes = Build();
    if (bytes.empty() || !path)
        return false;
    FILE* fp = fopen(path, "wb");
    if (!fp)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    // Closes the file even after a failed write; a partial file is then removed.
    ok = (fclose(fp) == 0) && ok;
    if (!ok)
        remove(path);
    return ok;
}
