#include "ui/SystemData.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "script/YxVm.h"

const char kSystemDataFile[] = "save\\system.dat";

bool rawvarRead(const char* path, int16_t* dst, int count)
{
    if (!path || !dst || count <= 0)
        return false;
    FILE* fp = fopen(path, "rb");
    if (!fp)
        return false;
    std::vector<uint8_t> raw((size_t)count * 2);
    bool whole = fread(raw.data(), 1, raw.size(), fp) == raw.size();
    fclose(fp);
    if (!whole)
        return false;
    for (int i = 0; i < count; ++i)
        dst[i] = (int16_t)(uint16_t)(raw[2 * i] | raw[2 * i + 1] << 8);
    return true;
}

bool rawvarWrite(const char* path, const int16_t* src, int count)
{
    if (!path || !src || count <= 0)
        return false;
    std::vector<uint8_t> raw((size_t)count * 2);
    for (int i = 0; i < count; ++i) {
        raw[2 * i] = (uint8_t)src[i];
        raw[2 * i + 1] = (uint8_t)((uint16_t)src[i] >> 8);
    }
    FILE* fp = fopen(path, "wb");
    if (!fp)
        return false;
    bool whole = fwrite(raw.data(), 1, raw.size(), fp) == raw.size();
    whole = fclose(fp) == 0 && whole;
    return whole;
}

bool sysdataSave(const char* path)
{
    return rawvarWrite(path, yxVar + SYSDATA_FIRST, SYSDATA_COUNT);
}

bool sysdataMerge(const char* path)
{
    // Without the file 8000-9999 hold the script's own values: nothing to merge.
    if (!rawvarRead(path, yxVar + SYSDATA_SCRATCH, SYSDATA_COUNT))
        return false;
    for (int k = 0; k < SYSDATA_COUNT; ++k)
        yxVar[SYSDATA_FIRST + k] = (int16_t)(yxVar[SYSDATA_FIRST + k] | yxVar[SYSDATA_SCRATCH + k]);
    return true;
}
