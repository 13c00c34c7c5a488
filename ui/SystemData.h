// Raw variable files (signed 16-bit little-endian values, no header) and the system data file
// save\system.dat, which keeps the system variables 6000-7999 from run to run.
#pragma once

#include <stdint.h>

enum {
    SYSDATA_FIRST = 6000,     // system variables
    SYSDATA_SCRATCH = 8000,   // where the file is read before it is merged
    SYSDATA_COUNT = 2000,
    SYSDATA_FILE_SIZE = SYSDATA_COUNT * 2,
};

extern const char kSystemDataFile[];   // "save\system.dat"

// Script variables 6000-7999 written to the file.
bool sysdataSave(const char* path);
// The file read into 8000-9999, then each OR-ed into the variable 2000 places lower. False, and
// nothing changed, when the file is missing or short.
bool sysdataMerge(const char* path);
