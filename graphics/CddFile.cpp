/*
 * Loads a CDD record, a fixed header followed by two frame lists, from the archive or, when that
 * lookup fails, from a loose file under Data. Both routes end in cdd_Read, which carries a count
 * of the bytes left through the header and both lists. A false result can leave the record partly
 * overwritten.
 */
#include "graphics/CddFile.h"

#include <string.h>

#include "core/ArcFile.h"
#include "core/LittleEndian.h"
#include "core/SjisText.h"

namespace {


// Reads a count and that many frames; counts of 0 or less mean none.
bool ReadFrames(FILE* fp, long* available, std::vector<AnimFrame>* frames)
{
    uint8_t b[4];
    // The stream may run on past this record inside the archive, so the remaining count, not end
    // of file, marks the limit.
    if (*available < 4 || fread(b, 1, 4, fp) != 4)
        return false;
    *available -= 4;
    int32_t n = leReadS32(b);
    // Cleared before the early return, so a reused record doesn't keep old frames when the count
    // is 0.
    frames->clear();
    if (n <= 0)
        return true;
    // Checked before the resize, so a corrupt count can't trigger a huge allocation.
    if (n > CDD_MAX_FRAMES || (long)n * (long)sizeof(AnimFrame) > *available)
        return false;
    frames->resize((size_t)n);
    for (int i = 0; i < n; ++i) {
        uint8_t f[20];
        if (fread(f, 1, sizeof(f), fp) != sizeof(f))
            return false;
        AnimFrame& a = (*frames)[i];
        a.left = leReadS32(f);
        a.top = leReadS32(f + 4);
        a.right = leReadS32(f + 8);
        a.bottom = leReadS32(f + 12);
        a.duration = (uint32_t)leReadS32(f + 16);
    }
    *available -= (long)n * 20;
    return true;
}

}  // namespace

void sjis_TerminateField(char* field, int size)
{
    // Guarantees that the scan below ends; size must be at least 1.
    field[size - 1] = '\0';
    int i = 0;
    while (field[i]) {
        if (sjisIsLeadByte((uint8_t)field[i])) {
            // A lead byte whose partner was cut off is dropped. With size 32, a lead byte at index
            // 30 meets the forced zero at 31 and becomes the terminator itself.
            if (!field[i + 1]) {
                field[i] = '\0';
                break;
            }
            i += 2;
        } else {
            ++i;
        }
    }
}

bool cdd_Read(FILE* fp, long available, CddRecord* out)
{
    uint8_t h[CDD_HEADER_SIZE];
    if (!fp || available < CDD_HEADER_SIZE || fread(h, 1, sizeof(h), fp) != sizeof(h))
        return false;
    if (memcmp(h, "CDD\0", 4) != 0 || leReadS32(h + 4) != CDD_VERSION)
        return false;
    available -= CDD_HEADER_SIZE;
    char* names[4] = {out->characterName, out->bodyName, out->eyeName, out->mouthName};
    for (int i = 0; i < 4; ++i) {
        memcpy(names[i], h + 8 + i * CDD_NAME_SIZE, CDD_NAME_SIZE);
        sjis_TerminateField(names[i], CDD_NAME_SIZE);
    }
    out->bodyOffsetX = leReadS32(h + 136);
    out->bodyOffsetY = leReadS32(h + 140);
    out->eyeX = leReadS32(h + 144);
    out->eyeY = leReadS32(h + 148);
    out->mouthX = leReadS32(h + 152);
    out->mouthY = leReadS32(h + 156);
    out->eyeMode = leReadS32(h + 160);
    // Eye frames come first in the stream, and the mouth list gets only the bytes they left.
    return ReadFrames(fp, &available, &out->eyeFrames) && ReadFrames(fp, &available, &out->mouthFrames);
}

bool cdd_Load(CArcFile* archive, const char* path, CddRecord* out)
{
    if (!path)
        return false;
    FILE* fp = nullptr;
    int size = 0;
    if (archive && archive->Seek(path, &fp, &size) && fp)
        return cdd_Read(fp, size, out);   // the archive's shared stream stays open
    char loose[512];
    int n = snprintf(loose, sizeof(loose), ".\\Data\\%s", path);
    // snprintf returns the full length needed, so 512 or more means the path was cut.
    if (n < 0 || n >= (int)sizeof(loose))
        return false;
    fp = fopen(loose, "rb");
#ifndef _WIN32
    if (!fp) {   // the native tests have no drive syntax: try the same path with slashes
        for (char* p = loose; *p; ++p)
            if (*p == '\\')
                *p = '/';
        fp = fopen(loose, "rb");
    }
#endif
    if (!fp)
        return false;
    // Stays -1 if the seek fails, which makes the load fail below while still closing the file.
    long size2 = -1;
    if (fseek(fp, 0, SEEK_END) == 0)
        size2 = ftell(fp);
    bool ok = size2 >= 0 && fseek(fp, 0, SEEK_SET) == 0 && cdd_Read(fp, size2, out);
    fclose(fp);
    return ok;
}
