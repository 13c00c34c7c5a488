#pragma once
// Path text of the updater: Shift-JIS Windows paths, handled without any platform call.
// A trail byte of a double-byte character can be 0x5C ('\\'), so every scan that looks for a
// separator walks the text character by character from its start.
#include <cstddef>
#include <string>

// Longest path the updater handles, with its NUL (the shell's and the registry buffer's size).
const size_t UPD_PATH_SIZE = 260;

// A byte that separates path components, seen at a character boundary.
bool updIsSeparator(char c);
// True when the text holds a character that the updater refuses in a folder path (" or %).
bool updHasRefusedChar(const char* path);
// "X:\..." or "\\server\share...".
bool updIsAbsolutePath(const char* path);
// Offset of the last separator at a character boundary, or npos.
size_t updLastSeparator(const std::string& path);
// Drops a trailing separator, except the one of a drive root ("C:\").
void updTrimSeparator(std::string& path);
// Removes the last component and its separator ("C:\a\b.exe" -> "C:\a", "C:\b.exe" -> "C:\");
// false when there is none.
bool updStripLastComponent(std::string& path);
// folder + "\" + name, with no doubled separator.
std::string updJoinPath(const std::string& folder, const std::string& name);
// True when inner is outer itself or lies below it (letters compared without case, '/' as '\').
bool updPathIsWithin(const std::string& inner, const std::string& outer);
