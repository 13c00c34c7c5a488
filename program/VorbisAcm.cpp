#include "program/VorbisAcm.h"

#include "core/Log.h"
#include "core/PathUtil.h"

#include <windows.h>
#include <mmreg.h>
#include <msacm.h>
#include <string.h>

namespace {

const char kDriverFile[] = "vorbis.acm";
const char kDriverProcName[] = "DriverProc";
const char kLogLoadFailed[] = "vorbis.acm がロードできませんでした。\n";
const char kLogAddFailed[] = "vorbis.acm のドライバ追加に失敗しました。\n";

HMODULE vorbisModule = nullptr;
HACMDRIVERID vorbisDriverId = nullptr;

// The driver is loaded by its full path in the program's folder, never through the search
// path, so a file of that name in the current or a system folder is not picked up.
bool DriverPath(char* path, size_t size)
{
    char module[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
    if (length == 0 || length >= sizeof module)
        return false;
    GetDirPart(module, path, size);
    size_t folder = strlen(path);
    if (folder == 0 || folder + sizeof(kDriverFile) > size)
        return false;
    memcpy(path + folder, kDriverFile, sizeof(kDriverFile));
    return true;
}

} // namespace

bool InstallVorbisAcm()
{
    if (vorbisModule)
        return false;
    char path[MAX_PATH];
    HMODULE module = DriverPath(path, sizeof(path)) ? LoadLibraryA(path) : nullptr;
    if (!module) {
        ErrorLog(kLogLoadFailed);
        return false;
    }
    FARPROC proc = GetProcAddress(module, kDriverProcName);
    HACMDRIVERID id = nullptr;
    if (!proc || acmDriverAddA(&id, module, (LPARAM)proc, 0,
                               ACM_DRIVERADDF_FUNCTION | ACM_DRIVERADDF_GLOBAL) != MMSYSERR_NOERROR) {
        ErrorLog(kLogAddFailed);
        FreeLibrary(module);
        return false;
    }
    vorbisModule = module;
    vorbisDriverId = id;
    return true;
}

void RemoveVorbisAcm()
{
    if (vorbisDriverId) {
        // While the ACM still holds the driver its code must stay loaded; a later call retries.
        if (acmDriverRemove(vorbisDriverId, 0) != MMSYSERR_NOERROR)
            return;
        vorbisDriverId = nullptr;
    }
    if (vorbisModule) {
        FreeLibrary(vorbisModule);
        vorbisModule = nullptr;
    }
}
