// Scripts assembled at test time, packed into a SCR.ARC in the test's work folder, and a driver
// table whose handlers the test chooses.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "script/ScrArcWriter.h"
#include "script/ScriptDriver.h"
#include "tools/yxasm/YxAsm.h"

typedef std::vector<uint8_t> Bytes;
typedef std::map<std::string, std::string> ScriptSources;   // entry name -> yxasm text or raw data

inline Bytes sdAssemble(const std::string& text)
{
    Bytes image;
    std::string error;
    EXPECT_TRUE(yxasmAssemble(text.data(), text.size(), &image, &error)) << error << "\n" << text;
    return image;
}

// Entries ending in ".YX" are assembled, others are packed as they stand.
inline bool sdPack(const char* path, const ScriptSources& files)
{
    CScrArcWriter writer;
    for (const auto& f : files) {
        bool yx = f.first.size() > 3 && f.first.compare(f.first.size() - 3, 3, ".YX") == 0;
        Bytes data = yx ? sdAssemble(f.second) : Bytes(f.second.begin(), f.second.end());
        if (!writer.Add(f.first.c_str(), data.data(), data.size()))
            return false;
    }
    return writer.Write(path);
}

inline void sdClearMachine()
{
    memset(yxVar, 0, sizeof(yxVar));
    memset(yxReg, 0, sizeof(yxReg));
    memset(yxArg, 0, sizeof(yxArg));
}

inline std::string sdReadFile(const char* path)
{
    std::string s;
    if (FILE* fp = fopen(path, "rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), fp)) > 0)
            s.append(buf, n);
        fclose(fp);
    }
    return s;
}
