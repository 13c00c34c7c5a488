/*
 * Answers display questions through a short-lived information context and file questions through
 * stat. A display value is 0 when no context can be made, and a null path counts as not there.
 */
#include "core/win/SystemInfo.h"

#include <windows.h>
#include <sys/stat.h>

namespace {

unsigned DisplayCaps(int index)
{
    HDC ic = CreateICA("Display", nullptr, nullptr, nullptr);
    if (!ic)
        return 0;
    unsigned value = (unsigned)GetDeviceCaps(ic, index);
    DeleteDC(ic);
    return value;
}

} // namespace

unsigned GetDisplayWidth() { return DisplayCaps(HORZRES); }
unsigned GetDisplayHeight() { return DisplayCaps(VERTRES); }
unsigned GetDisplayBpp() { return DisplayCaps(BITSPIXEL); }

bool FileExists(const char* path)
{
    struct stat st;
    return path && stat(path, &st) == 0;
}

bool DirExists(const char* path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && (st.st_mode & S_IFDIR);
}

bool CreateDir(const char* path)
{
    // Tested first because CreateDirectoryA fails on an existing folder; it makes only the last
    // level, so the parent must exist.
    return DirExists(path) || CreateDirectoryA(path, nullptr);
}
