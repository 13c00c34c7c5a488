/*
 * Shows the shell's folder dialog and hands the chosen folder back as path text, copied to the
 * caller's buffer only once it is known to fit.
 */
#include <shlobj.h>

#include <cstring>

#include "update/UpdWin.h"

int CALLBACK updBrowseCallback(HWND wnd, UINT message, LPARAM lParam, LPARAM data)
{
  // The dialog takes a selection only once it is initialized; TRUE marks data as path text, not an
  // item list.
  if (message == BFFM_INITIALIZED)
    SendMessageA(wnd, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

static void FreeItemList(LPITEMIDLIST item)
{
  IMalloc* allocator = NULL;
  if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator) {
    allocator->Free(item);
    allocator->Release();
  }
}

bool updBrowseForFolder(HWND owner, const char* initialSelection, const char* title, char* buffer,
                        size_t size)
{
  char displayName[MAX_PATH] = "";
  BROWSEINFOA info;
  std::memset(&info, 0, sizeof(info));
  info.hwndOwner = owner;
  info.pidlRoot = NULL;
  info.pszDisplayName = displayName;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = updBrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(initialSelection);
  LPITEMIDLIST item = SHBrowseForFolderA(&info);
  if (!item)
    return false;
  char path[MAX_PATH] = "";
  BOOL havePath = SHGetPathFromIDListA(item, path);
  // The item list belongs to the caller, so it is freed before the checks that can return early.
  FreeItemList(item);
  // A cut path would name another folder: it is no choice at all.
  size_t length = std::strlen(path);
  if (!havePath || length == 0 || length >= size)
    return false;
  std::memcpy(buffer, path, length + 1);
  return true;
}
