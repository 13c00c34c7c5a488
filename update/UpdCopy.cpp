/*
 * Copies a folder tree by mutual recursion: CopyFolder lists a folder and CopyEntry handles each
 * entry, going back to CopyFolder for subfolders. One CopyJob travels through the whole walk and
 * gathers the counts. updCopyTree starts the walk and turns the counts into a result.
 */
#include "update/UpdCopy.h"

#include <new>

#include "update/UpdPath.h"

namespace {

struct CopyJob {
  CUpdateFiles& files;
  UpdCopyStats stats;
};

bool FitsPath(const std::string& path)
{
  return path.size() < UPD_PATH_SIZE;
}

void CopyFolder(CopyJob& job, const std::string& src, const std::string& dst);

void CopyEntry(CopyJob& job, const UpdFileEntry& entry, const std::string& src, const std::string& dst)
{
  std::string from = updJoinPath(src, entry.name);
  std::string to = updJoinPath(dst, entry.name);
  if (!FitsPath(from) || !FitsPath(to)) {
    ++job.stats.failed;
    return;
  }
  UpdFileInfo there;
  bool exists = job.files.Stat(to, there);
  if (entry.isFolder) {
    // An existing folder is reused; a file in its place, or a failed creation, counts once and
    // skips the subtree.
    if (exists ? !there.isFolder : !job.files.MakeFolder(to)) {
      ++job.stats.failed;
      return;
    }
    CopyFolder(job, from, to);
    return;
  }
  // Equal times count as up to date: a source time of 100 leaves a destination of 100 alone but
  // replaces one of 99.
  if (exists && there.isFolder) {
    ++job.stats.failed;
  } else if (exists && there.writeTime >= entry.writeTime) {
    ++job.stats.upToDate;
  } else if (job.files.CopyOver(from, to)) {
    ++job.stats.copied;
  } else {
    ++job.stats.failed;
  }
}

void CopyFolder(CopyJob& job, const std::string& src, const std::string& dst)
{
  std::vector<UpdFileEntry> entries;
  if (!job.files.List(src, entries)) {
    ++job.stats.failed;
    return;
  }
  for (const UpdFileEntry& entry : entries)
    CopyEntry(job, entry, src, dst);
}

}  // namespace

UpdCopyResult updCopyTree(CUpdateFiles& files, const std::string& src, const std::string& dst,
                          UpdCopyStats* stats)
{
  CopyJob job{files, {0, 0, 0}};
  UpdCopyResult result = UPD_COPY_OK;
  if (updPathIsWithin(dst, src)) {
    ++job.stats.failed;
  } else {
    try {
      CopyFolder(job, src, dst);
    } catch (const std::bad_alloc&) {
      // Running out of memory ends the whole walk; the counts so far still reach stats.
      result = UPD_COPY_NO_MEMORY;
    }
  }
  if (result == UPD_COPY_OK && job.stats.failed > 0)
    result = UPD_COPY_FAILED;
  if (stats)
    *stats = job.stats;
  return result;
}
