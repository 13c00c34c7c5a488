#include "update/WinUpdateFiles.h"

#include <windows.h>

#include <cstring>

#include "update/UpdPath.h"

static uint64_t FileTimeValue(const FILETIME& t)
{
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

bool CWinUpdateFiles::List(const std::string& folder, std::vector<UpdFileEntry>& entries)
{
  entries.clear();
  std::string pattern = updJoinPath(folder, "*");
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0)
      continue;
    UpdFileEntry entry;
    entry.name = found.cFileName;
    entry.isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.writeTime = FileTimeValue(found.ftLastWriteTime);
    entries.push_back(entry);
  } while (FindNextFileA(find, &found));
  bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(find);
  return complete;
}

bool CWinUpdateFiles::Stat(const std::string& path, UpdFileInfo& info)
{
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
    return false;
  info.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info.writeTime = FileTimeValue(data.ftLastWriteTime);
  return true;
}

bool CWinUpdateFiles::MakeFolder(const std::string& path)
{
  return CreateDirectoryA(path.c_str(), NULL) != 0;
}

bool CWinUpdateFiles::CopyOver(const std::string& src, const std::string& dst)
{
  // CopyFileA refuses to replace a read-only file, and a hidden or system one may be refused too:
  // clear those first and put them back when the copy fails.
  const DWORD guarded = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  DWORD old = GetFileAttributesA(dst.c_str());
  bool cleared = old != INVALID_FILE_ATTRIBUTES && (old & guarded) != 0;
  DWORD plain = old & ~guarded;
  if (cleared && !SetFileAttributesA(dst.c_str(), plain ? plain : FILE_ATTRIBUTE_NORMAL))
    return false;
  if (CopyFileA(src.c_str(), dst.c_str(), FALSE)) {
    // The copy takes the source's attributes, read-only excepted, so the next update can
    // replace it (the copy call itself does not carry every attribute everywhere).
    DWORD wanted = GetFileAttributesA(src.c_str());
    if (wanted != INVALID_FILE_ATTRIBUTES) {
      wanted &= ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
      SetFileAttributesA(dst.c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL);
    }
    return true;
  }
  if (cleared)
    SetFileAttributesA(dst.c_str(), old);
  return false;
}
