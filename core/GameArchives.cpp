/*
 * Defines the shared archive pointers; nothing here opens or deletes the archives.
 */
#include "core/GameArchives.h"

CArcFile* grpArchive = nullptr;
CArcFile* sndArchive = nullptr;
