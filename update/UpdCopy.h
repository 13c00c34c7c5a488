#pragma once
// The copy of an update over the installed game: every file and folder below the source, empty
// folders included; a file only when the destination lacks it or holds an older one; read-only,
// hidden and system files alike, replaced without asking. An error is counted and the copy goes
// on with the next entry; the result is a failure when anything could not be copied.
#include <string>

#include "update/UpdateFiles.h"

enum UpdCopyResult {
  UPD_COPY_OK,
  UPD_COPY_FAILED,
  UPD_COPY_NO_MEMORY,
};

struct UpdCopyStats {
  int copied;
  int upToDate;  // destination as new or newer: left alone
  int failed;
};

// src and dst: existing folders. A destination that is the source or lies inside it is refused
// (the copy would feed on itself).
UpdCopyResult updCopyTree(CUpdateFiles& files, const std::string& src, const std::string& dst,
                          UpdCopyStats* stats);
