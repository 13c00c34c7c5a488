#pragma once
#include "update/UpdateHost.h"

// CUpdateHost on Windows: message boxes, the registry value, the shell's folder dialog and the
// copy on the Windows file calls. The program's own folder is the source.
class CWinUpdateHost : public CUpdateHost {
public:
  int Ask(const char* text, unsigned type) override;
  bool ReadInstallPath(char* buffer, size_t size) override;
  bool BrowseForFolder(const char* title, char* buffer, size_t size) override;
  bool IsFolder(const char* path) override;
  bool SourceFolder(std::string& folder) override;
  UpdCopyResult CopyTree(const std::string& src, const std::string& dst) override;
};
