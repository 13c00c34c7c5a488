/*
 * Reads entries by name from a script archive, or plain files when the archive pointer is null.
 * scrarcOpen checks the directory and copies it into memory the caller supplies. scrarcOpenEntry
 * then finds a name and moves the archive's single stream to its data, and scrarcRead goes on from
 * there. Opening another entry moves that stream too, so entries must be read one after the other.
 */
#include "script/ScriptArchive.h"
#include "core/LittleEndian.h"
#include "core/SjisText.h"

#include <stdlib.h>
#include <string.h>

namespace {


// Folds only a to z, whatever the locale, so bytes of Shift-JIS characters stay as they are.
unsigned char FoldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? (unsigned char)(c - 32) : c; }

// Size of an open stream, or -1; the position is kept.
long StreamSize(FILE* fp)
{
    long here = ftell(fp);
    if (here < 0 || fseek(fp, 0, SEEK_END) != 0)
        return -1;
    long size = ftell(fp);
    if (fseek(fp, here, SEEK_SET) != 0)
        return -1;
    return size;
}

// Reads and checks the header; the entry count and the file size through the out values.
bool ReadHeader(FILE* fp, ScrArcHeader* header, long* fileSize)
{
    uint8_t raw[SCRARC_HEADER_SIZE];
    if (fread(raw, 1, sizeof(raw), fp) != sizeof(raw) || memcmp(raw, SCRARC_MAGIC, 4) != 0)
        return false;
    memcpy(header->magic, raw, 4);
    header->count = leRead32(raw + 4);
    header->dirOffset = leRead32(raw + 8);
    memcpy(header->reserved, raw + 12, 8);
    *fileSize = StreamSize(fp);
    if (*fileSize < 0 || header->count > SCRARC_MAX_ENTRIES)
        return false;
    // The directory must lie inside the file.
    uint64_t dirEnd = (uint64_t)header->dirOffset + (uint64_t)header->count * SCRARC_ENTRY_SIZE;
    // Summed in 64 bits, because a large dirOffset plus the directory size could wrap around in 32
    // and pass the test.
    return dirEnd <= (uint64_t)*fileSize;
}

// Without an archive the handle is the FILE pointer itself; with one it is an index into the
// entries.
FILE* PlainFile(ScrArcHandle entry) { return (FILE*)entry; }

bool ValidIndex(const ScrArchive* archive, ScrArcHandle entry)
{
    return archive && entry >= 0 && entry < archive->count;
}

}  // namespace

bool scrarcNamesEqual(const char* a, const char* b)
{
    const unsigned char* p = (const unsigned char*)a;
    const unsigned char* q = (const unsigned char*)b;
    for (;;) {
        // Leaving at the first difference means both strings reach their terminator together, so
        // neither pointer runs past its end.
        if (FoldAscii(*p) != FoldAscii(*q))
            return false;
        if (*p == 0)
            return true;
        // The second byte of a Shift-JIS character is compared as it stands.
        if (sjisIsLeadByte(*p)) {
            // Folding here would mix up characters: 0x83 0x41 and 0x83 0x61 differ only by the 32
            // that FoldAscii takes off.
            ++p, ++q;
            if (*p != *q)
                return false;
            // A lead byte may be the last one before the terminator; going on would read beyond
            // the string.
            if (*p == 0)
                return true;
        }
        ++p, ++q;
    }
}

// Gives the number of bytes that scrarcOpen needs as memory, or -1 if the file is missing or its
// header is not valid.
int scrarcGetDirSize(const char* path)
{
    if (!path)
        return -1;
    FILE* fp = fopen(path, "rb");
    if (!fp)
        return -1;
    ScrArcHeader header;
    long fileSize = 0;
    bool ok = ReadHeader(fp, &header, &fileSize);
    fclose(fp);
    return ok ? (int)(header.count * SCRARC_ENTRY_SIZE + SCRARC_RECORD_HEAD) : -1;
}

// The archive is built inside memory, which stays the caller's and must outlive it. On success the
// file stays open until scrarcClose.
ScrArchive* scrarcOpen(const char* path, void* memory, int size)
{
    if (!path || !memory)
        return nullptr;
    FILE* fp = fopen(path, "rb");
    if (!fp)
        return nullptr;
    ScrArcHeader header;
    long fileSize = 0;
    if (!ReadHeader(fp, &header, &fileSize) ||
        size < (int)(header.count * SCRARC_ENTRY_SIZE + SCRARC_RECORD_HEAD) ||
        fseek(fp, (long)header.dirOffset, SEEK_SET) != 0) {
        fclose(fp);
        return nullptr;
    }
    ScrArchive* archive = (ScrArchive*)memory;
    memset(archive, 0, SCRARC_RECORD_HEAD);
    for (uint32_t i = 0; i < header.count; ++i) {
        uint8_t raw[SCRARC_ENTRY_SIZE];
        ScrArcEntry* entry = &archive->entries[i];
        // Each name must contain a zero byte, since scrarcNamesEqual reads until it finds one.
        if (fread(raw, 1, sizeof(raw), fp) != sizeof(raw) ||
            !memchr(raw, 0, SCRARC_NAME_SIZE)) {
            fclose(fp);
            return nullptr;
        }
        memcpy(entry->name, raw, SCRARC_NAME_SIZE);
        entry->size = leRead32(raw + 16);
        entry->offset = leRead32(raw + 20);
        // Checked once here, again in 64 bits, so later seeks to an entry start inside the file.
        if ((uint64_t)entry->offset + entry->size > (uint64_t)fileSize) {
            fclose(fp);
            return nullptr;
        }
    }
    // Set only after every entry has passed. After an earlier failure fp is still null in the
    // memory, and scrarcClose does nothing with it.
    archive->fp = fp;
    archive->count = (int32_t)header.count;
    archive->fileSize = (uint32_t)fileSize;
    return archive;
}

void scrarcClose(ScrArchive* archive)
{
    if (archive && archive->fp) {
        fclose(archive->fp);
        // Makes a second close harmless and lets scrarcOpenEntry and scrarcRead refuse a closed
        // archive. The memory is not freed.
        archive->fp = nullptr;
    }
}

// Searches in directory order, so the first of several equal names wins. The index also serves as
// the entry's handle.
int scrarcFind(const ScrArchive* archive, const char* name)
{
    if (!archive || !name)
        return -1;
    for (int i = 0; i < archive->count; ++i)
        if (scrarcNamesEqual(archive->entries[i].name, name))
            return i;
    return -1;
}

ScrArcHandle scrarcOpenEntry(ScrArchive* archive, const char* name)
{
    if (!name)
        return SCRARC_BAD_HANDLE;
    if (!archive) {
        FILE* fp = fopen(name, "rb");
        return fp ? (ScrArcHandle)fp : (ScrArcHandle)SCRARC_BAD_HANDLE;
    }
    int index = scrarcFind(archive, name);
    if (index < 0 || !archive->fp ||
        fseek(archive->fp, (long)archive->entries[index].offset, SEEK_SET) != 0)
        return SCRARC_BAD_HANDLE;
    return index;
}

long scrarcGetSize(const ScrArchive* archive, ScrArcHandle entry)
{
    if (!archive)
        return entry == SCRARC_BAD_HANDLE ? -1 : StreamSize(PlainFile(entry));
    return ValidIndex(archive, entry) ? (long)archive->entries[entry].size : -1;
}

// Does not seek: it reads from where scrarcOpenEntry or the previous read left the stream. A short
// read gives 0, though buffer may already be partly filled.
int scrarcRead(ScrArchive* archive, ScrArcHandle entry, void* buffer, size_t size)
{
    if (entry == SCRARC_BAD_HANDLE || (size && !buffer))
        return 0;
    FILE* fp = archive ? archive->fp : PlainFile(entry);
    if (!fp || (archive && !ValidIndex(archive, entry)))
        return 0;
    return fread(buffer, 1, size, fp) == size ? 1 : 0;
}

int scrarcCloseEntry(ScrArchive* archive, ScrArcHandle entry)
{
    // An archive entry has nothing of its own to close, as its stream is shared.
    if (!archive && entry != SCRARC_BAD_HANDLE)
        fclose(PlainFile(entry));
    return 1;
}

// Returns the whole entry in a block from malloc that the caller must free. On failure size is
// left unchanged.
char* scrarcReadEntry(ScrArchive* archive, const char* name, long* size)
{
    ScrArcHandle entry = scrarcOpenEntry(archive, name);
    if (entry == SCRARC_BAD_HANDLE)
        return nullptr;
    long bytes = scrarcGetSize(archive, entry);
    // The extra byte holds the terminator, so the data can be used as text. An empty entry gives
    // an empty string, not null.
    char* data = bytes >= 0 ? (char*)malloc((size_t)bytes + 1) : nullptr;
    if (data && !scrarcRead(archive, entry, data, (size_t)bytes)) {
        free(data);
        data = nullptr;
    }
    // Reached after failed reads as well, so a plain file is not left open.
    scrarcCloseEntry(archive, entry);
    if (!data)
        return nullptr;
    data[bytes] = 0;
    if (size)
        *size = bytes;
    return data;
}
