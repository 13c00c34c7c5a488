/*
 * Reads and writes two little-endian binary formats, window definitions and scroll-bar
 * definitions. The readers check size, magic and version before using the contents and report
 * failure through a WddError. For a loose file the size can come from wddRemaining, which has to
 * run before the read because it counts from the current position. The builders produce the same
 * byte layouts in memory and check nothing.
 */
#include "ui/WddFile.h"
#include "core/LittleEndian.h"

#include <string.h>

#include <new>

namespace {

const uint8_t kWddMagic[4] = { 'W', 'D', 'D', 0 };
const uint8_t kSbdMagic[4] = { 'S', 'B', 'D', 0 };

void PutBytes(std::vector<uint8_t>* out, const char* p, size_t n)
{
    out->insert(out->end(), (const uint8_t*)p, (const uint8_t*)p + n);
}

// The record's fields from its file bytes (names excluded).
void DecodeFields(const uint8_t* p, WddRecord* r)
{
    // The pointers stand in file order; 11 values of 4 bytes end at 44, where the name begins.
    int32_t* f[11] = { &r->id, &r->type, &r->x, &r->y, &r->w, &r->h, &r->originX, &r->originY,
                       &r->reserved1, &r->reserved2, &r->parentId };
    for (int i = 0; i < 11; ++i)
        *f[i] = leReadS32(p + 4 * i);
}

} // namespace

long wddRemaining(FILE* fp)
{
    long start = ftell(fp);
    if (start < 0 || fseek(fp, 0, SEEK_END) != 0)
        return -1;
    long end = ftell(fp);
    if (fseek(fp, start, SEEK_SET) != 0 || end < start)
        return -1;
    return end - start;
}

// Records collect in a local list and join the caller's only when all have passed, so a failure
// leaves that list as it was.
WddError wddRead(FILE* fp, long size, std::vector<WddRecord>* records)
{
    uint8_t head[WDD_HEADER_SIZE];
    if (!fp || size < WDD_HEADER_SIZE || fread(head, 1, sizeof head, fp) != sizeof head)
        return WDD_ERR_SHORT;
    if (memcmp(head, kWddMagic, 4) != 0)
        return WDD_ERR_MAGIC;
    int32_t version = leReadS32(head + 4);
    if (version != 1 && version != 2)
        return WDD_ERR_VERSION;
    // A negative count turns into a huge one here and fails the size test, whose 64-bit product
    // cannot wrap. A version-2 file of 356 bytes leaves 344 for records, so a count of 2 fits and
    // 3 does not.
    uint32_t count = (uint32_t)leReadS32(head + 8);
    size_t recordSize = version == 1 ? WDD_RECORD_V1_SIZE : WDD_RECORD_SIZE;
    // The count is checked against the bytes the file holds before anything is allocated.
    if (count == 0 || (uint64_t)count * recordSize > (uint64_t)(size - WDD_HEADER_SIZE))
        return WDD_ERR_COUNT;

    std::vector<WddRecord> read;
    try {
        // With the room reserved, push_back below does not allocate.
        read.reserve(count);
    } catch (const std::bad_alloc&) {
        return WDD_ERR_MEMORY;
    }
    uint8_t raw[WDD_RECORD_SIZE];
    for (uint32_t i = 0; i < count; ++i) {
        if (fread(raw, 1, recordSize, fp) != recordSize)
            return WDD_ERR_SHORT;
        WddRecord r;
        memset(&r, 0, sizeof r);
        DecodeFields(raw, &r);
        // 108 - 44 leaves 64 name bytes for version 1, 172 - 44 leaves 128 for version 2.
        size_t nameSize = recordSize - offsetof(WddRecord, name);
        memcpy(r.name, raw + offsetof(WddRecord, name), nameSize);
        // A version-1 name may fill its 64 bytes: the zeroed rest ends it. A version-2 name
        // must end inside its field.
        if (version == 2 && memchr(r.name, 0, WDD_NAME_SIZE) == nullptr)
            return WDD_ERR_NAME;
        read.push_back(r);
    }
    try {
        records->insert(records->end(), read.begin(), read.end());
    } catch (const std::bad_alloc&) {
        return WDD_ERR_MEMORY;
    }
    return WDD_OK;
}

WddError sbdRead(FILE* fp, long size, SbdDef* def)
{
    uint8_t raw[SBD_HEADER_SIZE + SBD_BODY_SIZE];
    if (!fp || size < (long)sizeof raw || fread(raw, 1, sizeof raw, fp) != sizeof raw)
        return WDD_ERR_SHORT;
    if (memcmp(raw, kSbdMagic, 4) != 0)
        return WDD_ERR_MAGIC;
    if (leReadS32(raw + 4) != 1)
        return WDD_ERR_VERSION;
    const uint8_t* body = raw + SBD_HEADER_SIZE;
    // The caller's def is written only from here on, after the checks, so a refused file leaves it
    // unchanged.
    def->vertical = leReadS32(body);
    def->buttonA = leReadS32(body + 4);
    def->buttonB = leReadS32(body + 8);
    char* names[4] = { def->buttonAImage, def->trackImage, def->buttonBImage, def->thumbImage };
    for (int i = 0; i < 4; ++i) {
        memcpy(names[i], body + 12 + SBD_IMAGE_SIZE * i, SBD_IMAGE_SIZE);
        // At most 63 characters survive; a name filling all 64 bytes loses its last.
        names[i][SBD_IMAGE_SIZE - 1] = 0;
    }
    return WDD_OK;
}

// An empty list gives a bare 12-byte header, which wddRead refuses for its zero count.
std::vector<uint8_t> wddBuild(int version, const std::vector<WddRecord>& records)
{
    std::vector<uint8_t> out(kWddMagic, kWddMagic + 4);
    leAppend32(out, (uint32_t)version);
    leAppend32(out, (uint32_t)records.size());
    size_t nameSize = version == 1 ? WDD_NAME_V1_SIZE : WDD_NAME_SIZE;
    for (const WddRecord& r : records) {
        for (int32_t v : { r.id, r.type, r.x, r.y, r.w, r.h, r.originX, r.originY, r.reserved1,
                           r.reserved2, r.parentId })
            leAppend32(out, (uint32_t)v);
        PutBytes(&out, r.name, nameSize);
    }
    return out;
}

// The images must follow in the order sbdRead takes them: button A, track, button B, thumb.
std::vector<uint8_t> sbdBuild(const SbdDef& def)
{
    std::vector<uint8_t> out(kSbdMagic, kSbdMagic + 4);
    leAppend32(out, 1);
    leAppend32(out, (uint32_t)def.vertical);
    leAppend32(out, (uint32_t)def.buttonA);
    leAppend32(out, (uint32_t)def.buttonB);
    PutBytes(&out, def.buttonAImage, SBD_IMAGE_SIZE);
    PutBytes(&out, def.trackImage, SBD_IMAGE_SIZE);
    PutBytes(&out, def.buttonBImage, SBD_IMAGE_SIZE);
    PutBytes(&out, def.thumbImage, SBD_IMAGE_SIZE);
    return out;
}
