/*
 * Keeps files and folders in one map from full path to node, so tests can build trees, run the
 * copy on them and look at the result. The overridden calls read and change that map, while the
 * public sets and flag make chosen calls fail. Keys match exactly, so another letter case or a
 * forward slash is a different path.
 */
#pragma once
// An in-memory file system for the tree copy: paths are keys, folders have no content.
#include <map>
#include <new>
#include <set>
#include <string>

#include "update/UpdPath.h"
#include "update/UpdateFiles.h"

class CFakeFiles : public CUpdateFiles {
public:
  struct Node {
    bool isFolder;
    uint64_t time;
    std::string content;
  };

  void Folder(const std::string& path) { m_nodes[path] = Node{true, 0, ""}; }
  void File(const std::string& path, uint64_t time, const std::string& content)
  {
    m_nodes[path] = Node{false, time, content};
  }
  bool Has(const std::string& path) const { return m_nodes.count(path) != 0; }
  const Node& At(const std::string& path) const { return m_nodes.at(path); }

  std::set<std::string> m_failList, m_failCopy, m_failMake;
  bool m_bOutOfMemory = false;
  int m_nCopies = 0;

  bool List(const std::string& folder, std::vector<UpdFileEntry>& entries) override
  {
    if (m_bOutOfMemory)
      throw std::bad_alloc();
    entries.clear();
    if (m_failList.count(folder) || !Has(folder) || !At(folder).isFolder)
      return false;
    std::string prefix = folder + "\\";
    for (const auto& item : m_nodes) {
      const std::string& path = item.first;
      // Keeps direct children only. For C:\pkg the last separator must be at 6: C:\pkg\sub passes,
      // C:\pkg\sub\deep has it at 10 and is skipped.
      if (path.compare(0, prefix.size(), prefix) != 0 || updLastSeparator(path) != folder.size())
        continue;
      entries.push_back(UpdFileEntry{path.substr(prefix.size()), item.second.isFolder, item.second.time});
    }
    return true;
  }
  bool Stat(const std::string& path, UpdFileInfo& info) override
  {
    if (!Has(path))
      return false;
    info = UpdFileInfo{At(path).isFolder, At(path).time};
    return true;
  }
  bool MakeFolder(const std::string& path) override
  {
    std::string parent = path;
    // Stripping shortens parent before the last check reads it, so the order matters.
    if (m_failMake.count(path) || Has(path) || !updStripLastComponent(parent) || !Has(parent))
      return false;
    Folder(path);
    return true;
  }
  bool CopyOver(const std::string& src, const std::string& dst) override
  {
    // Counts refused attempts too.
    ++m_nCopies;
    if (m_failCopy.count(dst) || !Has(src) || (Has(dst) && At(dst).isFolder))
      return false;
    // The time travels with the content, so a later run finds the copy up to date.
    m_nodes[dst] = At(src);
    return true;
  }

private:
  std::map<std::string, Node> m_nodes;
};
