// Shift-JIS aware scanning of backslash paths for the virtual folders: a 0x5C byte that is the
// second byte of a double-byte character is no separator.
#pragma once

#include <stddef.h>
#include <stdio.h>

// True when the last character of path (len bytes) is a backslash.
bool vfpathEndsWithSeparator(const char* path, size_t len);
// Index of the last backslash, or -1.
long vfpathLastSeparator(const char* path, size_t len);
// Start of the run of backslashes that ends at index sep.
size_t vfpathRunStart(const char* path, size_t sep);
// Index of the dot that starts the extension of the last component, or -1.
long vfpathExtensionDot(const char* path, size_t len);
// fopen for a backslash path; other systems get their own separator.
FILE* vfpathOpen(const char* path, const char* mode);
