#include "update/UpdMain.h"

#include <cstdio>

#include "update/UpdPath.h"
#include "update/UpdText.h"

namespace {

// The install folder from the registry, or from the folder question when the value is missing or
// names no existing folder (a value left behind by an uninstall, an empty or relative one). A value
// with a refused character is kept here so that the caller turns it down.
bool FindInstallFolder(CUpdateHost& host, char* folder, size_t size)
{
  if (host.ReadInstallPath(folder, size) && (updHasRefusedChar(folder) || host.IsFolder(folder)))
    return true;
  folder[0] = '\0';
  if (host.Ask(UPD_TEXT_NO_INSTALL_INFO, UPD_MB_OKCANCEL) != UPD_ID_OK)
    return false;
  return host.BrowseForFolder(UPD_TEXT_BROWSE_TITLE, folder, size);
}

bool Confirm(CUpdateHost& host, const char* folder)
{
  char text[sizeof(UPD_TEXT_CONFIRM) + UPD_PATH_SIZE];
  std::snprintf(text, sizeof(text), UPD_TEXT_CONFIRM, folder);
  return host.Ask(text, UPD_MB_OKCANCEL) == UPD_ID_OK;
}

const char* CopyOver(CUpdateHost& host, const char* folder)
{
  std::string source;
  if (!host.SourceFolder(source))
    return UPD_TEXT_COPY_FAILED;
  switch (host.CopyTree(source, folder)) {
  case UPD_COPY_OK:
    return UPD_TEXT_DONE;
  case UPD_COPY_NO_MEMORY:
    return UPD_TEXT_NO_MEMORY;
  default:
    return UPD_TEXT_COPY_FAILED;
  }
}

}  // namespace

int updRun(CUpdateHost& host)
{
  char folder[UPD_PATH_SIZE] = "";
  if (!FindInstallFolder(host, folder, sizeof(folder)) || updHasRefusedChar(folder) ||
      !host.IsFolder(folder)) {
    host.Ask(UPD_TEXT_NOT_FOUND, UPD_MB_OK);
    return 0;
  }
  if (!Confirm(host, folder)) {
    host.Ask(UPD_TEXT_CANCELLED, UPD_MB_OK);
    return 0;
  }
  host.Ask(CopyOver(host, folder), UPD_MB_OK);
  return 0;
}
