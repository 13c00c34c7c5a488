#pragma once
// CUpdateFiles: the file system as the updater's copy sees it.
// Paths are absolute Shift-JIS Windows paths without a trailing separator. List names every entry
// of a folder except "." and "..", hidden and system ones included. Stat is false when nothing
// exists at the path. CopyOver writes the file at dst from src, replacing an existing file even
// when it is read-only, hidden or system, and keeps the source's time and its attributes except
// read-only (so that the next update can replace the copy). Every call
// reports failure by its result and leaves nothing half-done that a later call would trust.
#include <cstdint>
#include <string>
#include <vector>

struct UpdFileEntry {
  std::string name;
  bool isFolder;
  uint64_t writeTime;  // 100 ns units; only compared
};

struct UpdFileInfo {
  bool isFolder;
  uint64_t writeTime;
};

class CUpdateFiles {
public:
  virtual ~CUpdateFiles() {}
  virtual bool List(const std::string& folder, std::vector<UpdFileEntry>& entries) = 0;
  virtual bool Stat(const std::string& path, UpdFileInfo& info) = 0;
  virtual bool MakeFolder(const std::string& path) = 0;
  virtual bool CopyOver(const std::string& src, const std::string& dst) = 0;
};
