/*
 * Loads one background animation into the global ganiFrames and sets its progress to the first
 * entry. gani_Load picks the stream, gani_Read checks and reads it, and gani_Free must run before
 * another load is accepted.
 */
#include "graphics/AnimFrames.h"

#include <stdlib.h>
#include <string.h>

#include "core/ArcFile.h"
#include "core/LittleEndian.h"

GaniEntry* ganiFrames = nullptr;

namespace {

}  // namespace

int gani_Read(FILE* fp, long available, GaniProgress* progress)
{
    if (ganiFrames || !fp || !progress)
        return 0;
    uint8_t h[GANI_HEADER_SIZE];
    if (available < GANI_HEADER_SIZE || fread(h, 1, sizeof(h), fp) != sizeof(h))
        return 0;
    uint32_t count = leRead32(h + 8), perFrame = leRead32(h + 12);
    // A zero perFrame must be refused here, before the remainder below divides by it.
    if (memcmp(h, "GANI", 4) != 0 || leRead32(h + 4) != GANI_VERSION || count == 0 || perFrame == 0)
        return 0;
    // The task applies whole frames; a partial last frame would read past the block.
    if (count % perFrame != 0 || count > GANI_MAX_ENTRIES ||
        (uint64_t)count * GANI_ENTRY_SIZE > (uint64_t)(available - GANI_HEADER_SIZE))
        return 0;
    // Entries stay local until fully read, so a failure leaves ganiFrames null and progress
    // untouched. Eight entries take 8 * 300 = 2400 bytes after the 16-byte header.
    GaniEntry* entries = (GaniEntry*)malloc((size_t)count * GANI_ENTRY_SIZE);
    if (!entries)
        return 0;
    if (fread(entries, GANI_ENTRY_SIZE, count, fp) != count) {
        free(entries);
        return 0;
    }
    // Names come from the file and may lack a NUL.
    for (uint32_t i = 0; i < count; ++i)
        entries[i].name[GANI_NAME_SIZE - 1] = '\0';
    ganiFrames = entries;
    progress->count = count;
    progress->perFrame = perFrame;
    progress->next = 0;
    return 1;
}

int gani_Load(CArcFile* archive, const char* name, GaniProgress* progress)
{
    if (ganiFrames || !name)
        return 0;
    char path[512];
    int n = snprintf(path, sizeof(path), "./Data/%s", name);
    // A path too long for the buffer skips the loose file and tries the archive.
    if (n > 0 && n < (int)sizeof(path)) {
        FILE* fp = fopen(path, "rb");
        if (fp) {
            long size = -1;
            if (fseek(fp, 0, SEEK_END) == 0)
                size = ftell(fp);
            // Once a loose file opens, its result is final: a malformed one fails the load without
            // trying the archive.
            int ok = size >= 0 && fseek(fp, 0, SEEK_SET) == 0 && gani_Read(fp, size, progress);
            fclose(fp);
            return ok;
        }
    }
    FILE* fp = nullptr;
    int size = 0;
    if (archive && archive->Seek(name, &fp, &size) && fp)
        return gani_Read(fp, size, progress);   // the archive's shared stream stays open
    return 0;
}

void gani_Free()
{
    free(ganiFrames);
    // Null again, or the next gani_Read would refuse.
    ganiFrames = nullptr;
}
