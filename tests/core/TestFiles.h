// Files written and read in a test's work folder, for the tests of every folder (logs such as
// REPORT.log and ERRORLOG.TXT are read with readText).
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <string>
#include <vector>

#include "core/LittleEndian.h"

typedef std::vector<uint8_t> Bytes;

inline bool writeBytes(const std::string& path, const Bytes& bytes)
{
    FILE* fp = fopen(path.c_str(), "wb");
    if (!fp)
        return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    return fclose(fp) == 0 && ok;
}

inline bool writeText(const std::string& path, const std::string& text)
{
    return writeBytes(path, Bytes(text.begin(), text.end()));
}

inline Bytes readBytes(const std::string& path)
{
    Bytes bytes;
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp)
        return bytes;
    uint8_t buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), fp)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    fclose(fp);
    return bytes;
}

inline std::string readText(const std::string& path)
{
    Bytes b = readBytes(path);
    return std::string(b.begin(), b.end());
}

// A scratch stream holding bytes, at its start, for readers and writers that take a FILE*: a new
// file of the test's work folder opened for update. Not tmpfile(): under Wine it names its files
// in the drive's root, and test programs running side by side there get none (a null stream).
inline FILE* scratchStream(const Bytes& bytes = Bytes())
{
    static unsigned count = 0;
    std::string name = "scratch-" + std::to_string(count++) + ".bin";
    FILE* fp = fopen(name.c_str(), "w+b");
    if (!fp)
        return nullptr;
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), fp);
    rewind(fp);
    return fp;
}

inline bool fileExists(const std::string& path)
{
    FILE* fp = fopen(path.c_str(), "rb");
    if (fp)
        fclose(fp);
    return fp != nullptr;
}

inline void putLE32(Bytes& b, uint32_t v) { leAppend32(b, v); }

inline void putText(Bytes& b, const char* text)
{
    while (*text)
        b.push_back((uint8_t)*text++);
}

// The platform's spelling of a relative backslash path.
inline std::string localPath(std::string path)
{
#ifndef _WIN32
    for (char& c : path)
        if (c == '\\')
            c = '/';
#endif
    return path;
}

inline void makeDir(const char* path);
#ifdef _WIN32
#include <direct.h>
inline void makeDir(const char* path) { _mkdir(localPath(path).c_str()); }
#else
#include <sys/stat.h>
inline void makeDir(const char* path) { mkdir(localPath(path).c_str(), 0755); }
#endif
