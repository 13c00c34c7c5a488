/*
 * Connects the updater's run to Windows: boxes, registry and dialog calls pass through to the
 * helpers, while the folder checks and the copy's preparation are done here. CopyTree brings both
 * paths to full form before updCopyTree compares and walks them.
 */
#include "update/WinUpdateHost.h"

#include "update/UpdPath.h"
#include "update/UpdText.h"
#include "update/UpdWin.h"
#include "update/WinUpdateFiles.h"

// The host's numbers go to MessageBoxA and come back from it unconverted, so they must equal the
// Windows ones.
static_assert(UPD_MB_OK == MB_OK && UPD_MB_OKCANCEL == MB_OKCANCEL, "box types");
static_assert(UPD_ID_OK == IDOK && UPD_ID_CANCEL == IDCANCEL, "box results");

int updMessageBox(const char* text, UINT type)
{
  // No owner: the box is brought to the front so it cannot open behind another program.
  return MessageBoxA(NULL, text, UPD_CAPTION, type | MB_SETFOREGROUND);
}

int CWinUpdateHost::Ask(const char* text, unsigned type)
{
  return updMessageBox(text, type);
}

bool CWinUpdateHost::ReadInstallPath(char* buffer, size_t size)
{
  return updReadInstallPath(UPD_MAKER, UPD_PRODUCT, UPD_VALUE_NAME, buffer, static_cast<DWORD>(size));
}

bool CWinUpdateHost::BrowseForFolder(const char* title, char* buffer, size_t size)
{
  return updBrowseForFolder(NULL, "", title, buffer, size);
}

bool CWinUpdateHost::IsFolder(const char* path)
{
  // A relative path would be looked up from the current directory, so it is refused first.
  if (!updIsAbsolutePath(path))
    return false;
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CWinUpdateHost::SourceFolder(std::string& folder)
{
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(NULL, path, sizeof(path));
  // A result equal to the buffer size means the path was cut.
  if (length == 0 || length >= sizeof(path))
    return false;
  folder.assign(path, length);
  return updStripLastComponent(folder);
}

// The full form of a path, so that the copy compares like with like ("C:\a\..\b", "c:/b\").
static bool FullPath(const std::string& path, std::string& full)
{
  char buffer[MAX_PATH];
  DWORD length = GetFullPathNameA(path.c_str(), sizeof(buffer), buffer, NULL);
  // When the buffer is too small the call returns the size it needs, so a large result is a
  // failure too.
  if (length == 0 || length >= sizeof(buffer))
    return false;
  full.assign(buffer, length);
  updTrimSeparator(full);
  return true;
}

UpdCopyResult CWinUpdateHost::CopyTree(const std::string& src, const std::string& dst)
{
  std::string from, to;
  if (!FullPath(src, from) || !FullPath(dst, to))
    return UPD_COPY_FAILED;
  CWinUpdateFiles files;
  return updCopyTree(files, from, to, NULL);
}
