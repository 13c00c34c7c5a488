/*
 * Defines the two global archive pointers, both null at program start.
 */
#include "shell/GameArchives.h"

CArcFile* grpArchive = nullptr;
CArcFile* sndArchive = nullptr;
