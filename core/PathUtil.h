// Path-string helpers shared by the shell and the other subsystems. They make no platform
// call, and they walk Shift-JIS text a character at a time: a second byte may be 0x5C,
// which is the backslash, so a byte-wise search would split names such as "ソフト".
#pragma once
#include <cstddef>

#include "core/SjisText.h"


// Ends the text at its last '.', returning that index; -1 (text unchanged) when there is none.
int CutExtension(char* text);

// The text after the last backslash, or the whole path when there is none.
const char* GetFileNamePart(const char* path);

// The path after its drive ("X:"), or the whole path when it has none.
const char* pathSkipDrive(const char* path);

// Where the file name of a path starts (after its last '\\', '/' or ':') and where the name's last
// '.' stands (kNoDot when it has none).
enum : size_t { kNoDot = (size_t)-1 };
void pathNameParts(const char* path, size_t* start, size_t* dot);

// Writes the drive and directory of the path (a directory keeps its trailing backslash) into
// out, cut to outSize - 1 bytes on a character boundary. Does nothing when a pointer is null
// or outSize is 0.
void GetDirPart(const char* path, char* out, size_t outSize);

// The program's folder may hold at most this many characters (trailing backslash included):
// the game builds paths of up to 40 more characters into 256-byte buffers.
enum { kMaxProgramDirLength = 216 };
bool ProgramDirFits(const char* dir);

// Offset that centres a span of size inside a span of screen (halved by an arithmetic shift).
int CenterOffset(int screen, int size);

// A name that reaches a file path from a script or a save file: not empty, relative (no drive,
// no leading separator, no ':' at all) and without a ".." component, so it stays inside the
// folder it is looked up in. Every loader by name asks this one rule.
bool pathNameSafe(const char* name);

// Cuts the text to at most maxBytes bytes without splitting a two-byte character.
void sjisCut(char* text, size_t maxBytes);
