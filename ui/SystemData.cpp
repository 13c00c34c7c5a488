/*
 * Keeps a fixed range of script variables across runs by writing it to a raw file and merging that
 * file back through a scratch range.
 */
#include "ui/SystemData.h"

#include <stdio.h>
#include <string.h>

#include "script/CmdSystem.h"
#include "script/YxVm.h"

const char kSystemDataFile[] = "save\\system.dat";

bool sysdataSave(const char* path)
{
    return varWriteRaw(path, yxVar + SYSDATA_FIRST, SYSDATA_COUNT);
}

bool sysdataMerge(const char* path)
{
    // Without the file 8000-9999 hold the script's own values: nothing to merge.
    if (!varReadRaw(path, yxVar + SYSDATA_SCRATCH, SYSDATA_COUNT))
        return false;
    // A bit set on either side survives: 1 merged with 4 gives 5.
    for (int k = 0; k < SYSDATA_COUNT; ++k)
        yxVar[SYSDATA_FIRST + k] = (int16_t)(yxVar[SYSDATA_FIRST + k] | yxVar[SYSDATA_SCRATCH + k]);
    return true;
}
