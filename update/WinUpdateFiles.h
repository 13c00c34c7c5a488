/*
 * Binds the updater's copy to the real disk; the class holds no state, so a call works from its
 * arguments alone.
 */
#pragma once
#include "update/UpdateFiles.h"

// CUpdateFiles on the Windows file calls (ANSI).
class CWinUpdateFiles : public CUpdateFiles {
public:
  bool List(const std::string& folder, std::vector<UpdFileEntry>& entries) override;
  bool Stat(const std::string& path, UpdFileInfo& info) override;
  bool MakeFolder(const std::string& path) override;
  bool CopyOver(const std::string& src, const std::string& dst) override;
};
