// The game's two open archives, for every subsystem that loads by name. The program opens them at
// set-up and deletes them at shutdown; they are null before and after that.
#pragma once

class CArcFile;

extern CArcFile* grpArchive;    // .\Data\GRP.ARC
extern CArcFile* sndArchive;    // .\Data\SND.ARC; null when missing or broken
