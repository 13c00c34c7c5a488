/*
 * Checks and reads save files, writes their first two parts, and builds the titles and paths that
 * go with them. A file is a SaveImage stored as raw memory, a 4-byte length with the script block,
 * and a message log in the form CMessageLog writes, and the parts must be written in that order.
 * savefileReadStream gathers the bytes for savefileParse, which works on a copy of the image and
 * fills the result only after its checks have passed. Writes and closes share the counter
 * savefileFailStep, which can make a chosen step fail.
 */
#include "ui/SaveFile.h"

#include <string.h>

#include <new>

#include "core/PathUtil.h"
#include "core/LittleEndian.h"
#include "core/SjisText.h"

namespace {

const char kSaveMagic[4] = { 'S', 'A', 'V', 'E' };
const char kLogMagic[4] = { 'M', 'L', 'O', 'G' };
enum { kLogHeader = 12, kLogModuleName = 32 };

// Bytes of the character at p: 2 for a lead byte with its trail, else 1 (0 at the end).
size_t CharLength(const char* p)
{
    if (!*p)
        return 0;
    // A lead byte right before the NUL counts as 1, so a walk by this length never steps over the
    // end.
    if (sjisIsLeadByte((unsigned char)*p) && p[1])
        return 2;
    return 1;
}

void EndName(char* field, size_t size)
{
    field[size - 1] = 0;
}

void SanitizeImage(SaveImage* image)
{
    gameStateSanitize(&image->state);
    // Ending each name at its last byte lets NamesUsable read it as a C string, so savefileParse
    // must sanitize before it checks names.
    for (CharRecord& c : image->chars)
        EndName(c.base.name, sizeof c.base.name);
    for (BgRecord& b : image->bgs)
        EndName(b.name, sizeof b.name);
    for (ParticleEmitter& p : image->particles) {
        EndName(p.textureName, sizeof p.textureName);
        // Handles belong to the run that made them, never to a file.
        p.particles = 0;
        p.texture = 0;
    }
}

// One length-prefixed string of the log block; false when it runs past the end.
bool SkipString(const uint8_t* data, size_t size, size_t* pos)
{
    // The callers keep pos within size, so size - pos cannot wrap; comparing n with the rest
    // instead of adding it to pos avoids overflow too.
    if (size - *pos < 4)
        return false;
    int32_t n = leReadS32(data + *pos);
    *pos += 4;
    if (n < 0 || (size_t)n > size - *pos)
        return false;
    *pos += (size_t)n;
    return true;
}

bool Write(FILE* fp, const void* p, size_t n)
{
    return n == 0 || savefileWrite(fp, p, n);
}

// True when the seam says this step fails.
bool SeamFails()
{
    // With savefileFailStep at 3 the next two steps pass and the third fails; the counter then
    // stands at 0, which turns the seam off.
    if (savefileFailStep <= 0)
        return false;
    return --savefileFailStep == 0;
}

bool Format(char* out, size_t outSize, const char* format, const char* dir, int n)
{
    if (!out || outSize == 0 || !dir)
        return false;
    int written = snprintf(out, outSize, format, dir, n);
    // A path that does not fit is emptied, so out never holds a cut path.
    if (written < 0 || (size_t)written >= outSize) {
        out[0] = 0;
        return false;
    }
    return true;
}

bool SoundStatesValid(const SaveImage& image)
{
    if (!sndstateIsValid(&image.voice))
        return false;
    for (int i = 0; i < SAVE_CHANNELS; ++i)
        if (!sndstateIsValid(&image.se[i]) || !sndstateIsValid(&image.bgm[i]))
            return false;
    return true;
}

bool NameUsable(const char* name)
{
    return !name[0] || pathNameSafe(name);
}

// After SanitizeImage: every name field ends in a NUL.
bool NamesUsable(const SaveImage& image)
{
    for (const CharRecord& c : image.chars)
        if (!NameUsable(c.base.name))
            return false;
    for (const BgRecord& b : image.bgs)
        if (!NameUsable(b.name))
            return false;
    for (int i = 0; i < SAVE_CHANNELS; ++i)
        if (!NameUsable(image.se[i].szName) || !NameUsable(image.bgm[i].szName))
            return false;
    for (const ParticleEmitter& p : image.particles)
        if (!NameUsable(p.textureName))
            return false;
    return NameUsable(image.state.animName) && NameUsable(image.state.particleImage);
}

bool OrderValid(const int32_t order[9])
{
    // Nine values, each 0 to 8 and none twice, can only be a permutation. The range tests come
    // before seen is indexed; 0 1 2 3 4 5 6 7 7 fails at the last value.
    bool seen[9] = {};
    for (int i = 0; i < 9; ++i) {
        if (order[i] < 0 || order[i] >= 9 || seen[order[i]])
            return false;
        seen[order[i]] = true;
    }
    return true;
}

} // namespace

int savefileFailStep = 0;

bool savefileWrite(FILE* fp, const void* p, size_t n)
{
    if (SeamFails())
        return false;
    return fwrite(p, 1, n, fp) == n;
}

bool savefileClose(FILE* fp)
{
    // Asked first, but fclose runs either way, so fp is closed even when the seam fails the step.
    bool failed = SeamFails();
    // The close flushes the last bytes: a full disk shows here.
    return fclose(fp) == 0 && !failed;
}

bool savefileCheckLog(const uint8_t* data, size_t size)
{
    if (size < kLogHeader || memcmp(data, kLogMagic, 4) != 0 || leReadS32(data + 4) != 1)
        return false;
    int32_t modules = leReadS32(data + 8);
    if (modules < 0)
        return false;
    size_t pos = kLogHeader;
    for (int32_t m = 0; m < modules; ++m) {
        if (size - pos < kLogModuleName + 4)
            return false;
        // The product below is taken in 64 bits: 400000000 entries need 4800000000 bytes, which
        // would wrap to a smaller number in a 32-bit size_t and pass.
        int32_t entries = leReadS32(data + pos + kLogModuleName);
        pos += kLogModuleName + 4;
        // Each entry takes at least its three lengths.
        if (entries < 0 || (uint64_t)entries * 12 > size - pos)
            return false;
        for (int32_t e = 0; e < entries; ++e)
            for (int s = 0; s < 3; ++s)
                if (!SkipString(data, size, &pos))
                    return false;
    }
    return true;
}

SaveError savefileParse(const uint8_t* data, size_t size, SaveContents* out)
{
    if (size < 8)
        return SAVE_ERR_SHORT;
    // Magic and version are tested before the full length, so a short file of another kind or
    // version is reported as that and not as cut short.
    if (memcmp(data, kSaveMagic, 4) != 0)
        return SAVE_ERR_MAGIC;
    if (leReadS32(data + 4) != SAVE_VERSION)
        return SAVE_ERR_VERSION;
    if (size < SAVE_SCRIPT_OFFSET)
        return SAVE_ERR_SHORT;
    SaveImage image;
    memcpy(&image, data, sizeof image);
    if (!SoundStatesValid(image))
        return SAVE_ERR_SOUND;
    int32_t n = leReadS32(data + SAVE_FIXED_SIZE);
    size_t rest = size - SAVE_SCRIPT_OFFSET;
    // With 100 bytes behind the length, n = 101 or n = -1 is a short file and n = 2 a damaged
    // block; the tag compared next needs at least 4 bytes.
    if (n < 4 || (size_t)n > rest)
        return n < 0 || (size_t)n > rest ? SAVE_ERR_SHORT : SAVE_ERR_SCRIPT;
    const uint8_t* block = data + SAVE_SCRIPT_OFFSET;
    if (memcmp(block, "RPD1", 4) != 0 && memcmp(block, "RPD2", 4) != 0)
        return SAVE_ERR_SCRIPT;
    size_t logOffset = SAVE_SCRIPT_OFFSET + (size_t)n;
    if (!savefileCheckLog(data + logOffset, size - logOffset))
        return SAVE_ERR_LOG;
    SanitizeImage(&image);
    if (!NamesUsable(image))
        return SAVE_ERR_NAME;
    if (!OrderValid(image.charOrder))
        return SAVE_ERR_ORDER;
    try {
        // The step that can run out of memory comes first, so its failure leaves the image and the
        // log offsets in out untouched.
        out->script.assign(block, block + n);
    } catch (const std::bad_alloc&) {
        return SAVE_ERR_MEMORY;
    }
    out->image = image;
    out->logOffset = logOffset;
    out->logSize = size - logOffset;
    return SAVE_OK;
}

SaveError savefileReadStream(FILE* fp, SaveContents* out)
{
    if (!fp)
        return SAVE_ERR_OPEN;
    std::vector<uint8_t> data;
    uint8_t chunk[16384];
    size_t got;
    try {
        while ((got = fread(chunk, 1, sizeof chunk, fp)) > 0) {
            // Tested before the insert, so data never grows beyond SAVE_MAX_FILE. fp is left open
            // on every path and stays the caller's to close.
            if (data.size() + got > SAVE_MAX_FILE)
                return SAVE_ERR_TOOBIG;
            data.insert(data.end(), chunk, chunk + got);
        }
    } catch (const std::bad_alloc&) {
        return SAVE_ERR_MEMORY;
    }
    if (ferror(fp))
        return SAVE_ERR_SHORT;
    return savefileParse(data.data(), data.size(), out);
}

const char* savefileErrorText(SaveError error)
{
    switch (error) {
    case SAVE_OK: return "ok";
    case SAVE_ERR_OPEN: return "cannot be opened";
    case SAVE_ERR_SHORT: return "cut short";
    case SAVE_ERR_MAGIC: return "not a save file";
    case SAVE_ERR_VERSION: return "wrong version";
    case SAVE_ERR_SCRIPT: return "damaged resume block";
    case SAVE_ERR_LOG: return "damaged message log";
    case SAVE_ERR_SOUND: return "damaged sound channel state";
    case SAVE_ERR_MEMORY: return "out of memory";
    case SAVE_ERR_TOOBIG: return "too large";
    case SAVE_ERR_NAME: return "a name outside the game's folders";
    case SAVE_ERR_ORDER: return "damaged draw order";
    }
    return "?";
}

bool savefileWriteImage(FILE* fp, const SaveImage& image)
{
    return Write(fp, &image, sizeof image);
}

bool savefileWriteScript(FILE* fp, const void* block, int32_t size)
{
    uint8_t n[4];
    leWrite32(n, (uint32_t)size);
    return size >= 0 && Write(fp, n, 4) && Write(fp, block, (size_t)size);
}

void savedataFilterTitle(const char* text, char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return;
    size_t o = 0;
    const char* p = text ? text : "";
    // Moves by whole characters, so a second byte of 0x5C is never taken for a backslash.
    // "Hi\w5>you\p!" becomes "Hiyou!": a wait escape goes up to its ">", any other loses just the
    // character behind the backslash.
    while (*p) {
        size_t n = CharLength(p);
        if (n == 1 && (*p == '\r' || *p == '\n')) {
            ++p;
            continue;
        }
        if (n == 1 && *p == '\\') {
            ++p;
            size_t m = CharLength(p);
            if (m == 0)
                break;   // a backslash at the very end ends the title
            bool wait = m == 1 && *p == 'w';
            p += m;
            if (wait) {
                const char* q = p;
                while (*q && !(CharLength(q) == 1 && *q == '>'))
                    q += CharLength(q);
                if (!*q)
                    break;   // a wait escape without its ">" ends the title
                p = q + 1;
            }
            continue;
        }
        // Keeps one byte for the NUL and never splits a character: with outSize 4 and 2 bytes
        // already out, a two-byte character no longer fits.
        if (o + n >= outSize)
            break;
        memcpy(out + o, p, n);
        o += n;
        p += n;
    }
    out[o] = 0;
}

bool savedataBackupName(const char* path, char* out, size_t outSize)
{
    if (!path || !out || outSize == 0)
        return false;
    size_t len = strlen(path);
    size_t name = 0, dot = 0;
    pathNameParts(path, &name, &dot);
    bool hasExt = dot != kNoDot;
    if (!hasExt)
        dot = len;
    if (len + (hasExt ? 0 : 5) >= SAVE_PATH_SIZE)
        return false;
    // The first dot bytes are kept, and ".bak" with its NUL takes 5: for "save01.dat" dot is 6, so
    // 11 bytes are needed.
    if (dot + 5 > outSize)
        return false;
    memcpy(out, path, dot);
    memcpy(out + dot, ".bak", 5);
    return true;
}

bool savedataFolderPath(const char* saveDir, int folder, char* out, size_t outSize)
{
    // Folders count from 1 but slots from 0: folder 3 gives "Folder03", slot 0 gives "save00.dat".
    if (folder < 1 || folder > SAVE_FOLDER_COUNT)
        return false;
    return Format(out, outSize, "%s\\Folder%02d", saveDir, folder);
}

bool savedataSlotPath(const char* folderPath, int slot, char* out, size_t outSize)
{
    if (slot < 0 || slot >= SAVE_SLOT_COUNT)
        return false;
    return Format(out, outSize, "%s\\save%02d.dat", folderPath, slot);
}

bool savedataThumbPath(const char* folderPath, int slot, char* out, size_t outSize)
{
    if (slot < 0 || slot >= SAVE_SLOT_COUNT)
        return false;
    return Format(out, outSize, "%s\\ss%02d.dat", folderPath, slot);
}
