#pragma once
// CUpdateHost: what the updater's run needs of the system. Ask is the one way a message reaches
// the player: a box without owner under the updater's caption, with the buttons of type
// (UPD_MB_OK or UPD_MB_OKCANCEL); it returns the button pressed (UPD_ID_OK for OK, anything else
// otherwise). ReadInstallPath and BrowseForFolder fill a NUL-terminated path of at most size bytes
// and are false when there is none. IsFolder is true only for an absolute path of an existing
// folder. SourceFolder gives the folder of the updater's own program file.
#include <cstddef>
#include <string>

#include "update/UpdCopy.h"

const unsigned UPD_MB_OK = 0x0;
const unsigned UPD_MB_OKCANCEL = 0x1;
const int UPD_ID_OK = 1;
const int UPD_ID_CANCEL = 2;

class CUpdateHost {
public:
  virtual ~CUpdateHost() {}
  virtual int Ask(const char* text, unsigned type) = 0;
  virtual bool ReadInstallPath(char* buffer, size_t size) = 0;
  virtual bool BrowseForFolder(const char* title, char* buffer, size_t size) = 0;
  virtual bool IsFolder(const char* path) = 0;
  virtual bool SourceFolder(std::string& folder) = 0;
  virtual UpdCopyResult CopyTree(const std::string& src, const std::string& dst) = 0;
};
