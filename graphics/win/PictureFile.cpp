#include "graphics/win/PictureFile.h"

#include <string.h>

#include "core/ArcFile.h"
#include "core/PathUtil.h"

static const char kDataFolder[] = ".\\data\\";

PictureNameResult picOverridePath(const char* name, char* out, size_t outSize)
{
    if (!name || !out || outSize == 0)
        return PICNAME_UNSAFE;
    out[0] = '\0';
    // Names reach here from scripts and save files: only relative names inside the game folder.
    if (!pathNameSafe(name))
        return PICNAME_UNSAFE;
    size_t need = strlen(kDataFolder) + strlen(name) + 1;
    if (need > outSize || need > PICTURE_PATH_SIZE)
        return PICNAME_TOO_LONG;
    strcpy(out, kDataFolder);
    strcat(out, name);
    return PICNAME_OK;
}

PictureNameResult picOpen(CArcFile* archive, const char* name, PictureStream* ps)
{
    ps->fp = nullptr;
    ps->owned = false;
    ps->fromArchive = false;
    ps->size = -1;
    ps->path[0] = '\0';
    PictureNameResult res = picOverridePath(name, ps->path, sizeof(ps->path));
    if (res != PICNAME_OK)
        return res;
    ps->fp = fopen(ps->path, "rb");
    if (ps->fp) {
        ps->owned = true;
        return PICNAME_OK;
    }
    FILE* shared = nullptr;
    int size = 0;
    if (archive && archive->Seek(name, &shared, &size)) {
        ps->fp = shared;   // the archive's stream, positioned at the entry; it stays open
        ps->fromArchive = true;
        ps->size = size;
        return PICNAME_OK;
    }
    strcpy(ps->path, name);   // fits: shorter than the override path
    ps->fp = fopen(ps->path, "rb");
    ps->owned = ps->fp != nullptr;
    return PICNAME_OK;
}

void picClose(PictureStream* ps)
{
    if (ps->fp && ps->owned)
        fclose(ps->fp);
    ps->fp = nullptr;
    ps->owned = false;
}
