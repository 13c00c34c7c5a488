// The settings files through the Windows profile calls.
#include "core/Settings.h"

#include <windows.h>
#include <stdio.h>

namespace {

const char kSaveFolder[] = "Save";

// Keeps only the pointer to the path, so the caller's buffer must outlive the object; the
// functions below hold both as locals.
class CProfileIni : public CIniAccess {
public:
    explicit CProfileIni(const char* path) : m_pszPath(path) {}

    int ReadInt(const char* section, const char* key) override
    {
        // The default of -1 marks a missing key, so a stored -1 cannot be told from an absent one.
        UINT value = GetPrivateProfileIntA(section, key, -1, m_pszPath);
        return value == (UINT)-1 ? -1 : (int)value;
    }

    void ReadString(const char* section, const char* key, char* buf, int size) override
    {
        GetPrivateProfileStringA(section, key, "", buf, (DWORD)size, m_pszPath);
    }

    bool WriteString(const char* section, const char* key, const char* value) override
    {
        return WritePrivateProfileStringA(section, key, value, m_pszPath) != 0;
    }

private:
    const char* m_pszPath;
};

// Builds an absolute path because the profile calls look for a bare file name in the Windows
// directory. It follows the current directory at the time of each call.
bool saveFolderPath(char* out, int size)
{
    char dir[MAX_PATH];
    DWORD len = GetCurrentDirectoryA(sizeof(dir), dir);
    // Zero is a failure; a directory too long for the buffer returns the size needed instead,
    // which is at least sizeof(dir).
    if (len == 0 || len >= sizeof(dir))
        return false;
    int n = snprintf(out, (size_t)size, "%s\\%s", dir, kSaveFolder);
    return n > 0 && n < size;
}

bool ensureSaveFolder()
{
    char path[MAX_PATH];
    if (!saveFolderPath(path, sizeof(path)))
        return false;
    DWORD attr = GetFileAttributesA(path);
    // A plain file named Save blocks the folder, so this gives false rather than trying to create
    // it.
    if (attr != INVALID_FILE_ATTRIBUTES)
        return (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return CreateDirectoryA(path, nullptr) != 0;
}

} // namespace

bool SettingsPath(const char* fileName, char* out, int size)
{
    if (!fileName || !out || size <= 0)
        return false;
    char folder[MAX_PATH];
    if (!saveFolderPath(folder, sizeof(folder)))
        return false;
    int n = snprintf(out, (size_t)size, "%s\\%s", folder, fileName);
    // snprintf returns the untruncated length, so a cut path is refused; the MAX_PATH limit holds
    // even when the caller's buffer is larger.
    return n > 0 && n < size && n < MAX_PATH;
}

bool SysConfigLoad(const char* fileName)
{
    char path[MAX_PATH];
    if (!SettingsPath(fileName, path, sizeof(path)))
        return false;
    CProfileIni ini(path);
    return SysConfigRead(&ini, &sysConfig);
}

bool ConfigLoad(const char* fileName)
{
    char path[MAX_PATH];
    if (!SettingsPath(fileName, path, sizeof(path)))
        return false;
    CProfileIni ini(path);
    return ConfigRead(&ini, &config);
}

bool SysConfigSave(const char* fileName)
{
    char path[MAX_PATH];
    // The folder must exist before the write, since the profile call creates a missing file but
    // not its directory. Loading skips this step and so never creates the folder.
    if (!ensureSaveFolder() || !SettingsPath(fileName, path, sizeof(path)))
        return false;
    CProfileIni ini(path);
    return SysConfigWrite(&ini, &sysConfig);
}

bool ConfigSave(const char* fileName)
{
    char path[MAX_PATH];
    if (!ensureSaveFolder() || !SettingsPath(fileName, path, sizeof(path)))
        return false;
    CProfileIni ini(path);
    return ConfigWrite(&ini, &config);
}
