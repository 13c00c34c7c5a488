/*
 * Holds a folder's directory and name as owned strings and provides the path joining and splitting
 * that folders and files use. The path functions work in caller buffers of VFOLDER_PATH_SIZE bytes
 * and check the length, terminator included, before copying.
 */
#include "core/VFolder.h"

#include <new>
#include <stdarg.h>
#include <string.h>

#include "core/VFolderPath.h"

namespace {

char* copyText(const char* text)
{
    if (!text)
        return nullptr;
    size_t len = strlen(text);
    char* copy = new (std::nothrow) char[len + 1];
    if (copy)
        memcpy(copy, text, len + 1);
    return copy;
}

} // namespace

CVFolder::CVFolder(const char* path) : m_pszDir(nullptr), m_pszName(nullptr)
{
    char dir[VFOLDER_PATH_SIZE];
    char name[VFOLDER_PATH_SIZE];
    // When the path is null or cannot be split, both strings stay null.
    if (path && SplitPath(path, dir, name)) {
        m_pszDir = copyText(dir);
        m_pszName = copyText(name);
    }
}

CVFolder::~CVFolder()
{
    delete[] m_pszDir;
    delete[] m_pszName;
}

CVFile* CVFolder::OpenFile(const char* /*fileName*/, const char* /*mode*/)
{
    return nullptr;
}

void CVFolder::SetDir(const char* text)
{
    delete[] m_pszDir;
    m_pszDir = copyText(text);
}

void CVFolder::SetName(const char* text)
{
    delete[] m_pszName;
    m_pszName = copyText(text);
}

// Joins with one backslash between the two sides: "data" and "bg", or "data\" and "\bg", both give
// "data\bg". Returns the new length, or -1 with path unchanged; a part holding a colon is refused.
int CVFolder::AppendPath(char* path, const char* part)
{
    if (!path || !part || strchr(part, ':'))
        return -1;
    size_t len = strlen(path);
    bool pathSep = vfpathEndsWithSeparator(path, len);
    bool partSep = part[0] == '\\';
    const char* tail = part;
    const char* joint = "";
    if (pathSep && partSep)
        ++tail;
    else if (!pathSep && !partSep)
        joint = "\\";
    size_t total = len + strlen(joint) + strlen(tail);
    if (total + 1 > VFOLDER_PATH_SIZE)
        return -1;
    memcpy(path + len, joint, strlen(joint));
    memcpy(path + len + strlen(joint), tail, strlen(tail) + 1);
    return (int)total;
}

// The arguments must end with a null pointer, which stops the loop. Returns the length, -1 for a
// null or empty first part, and 0 when a part is refused or does not fit; out then keeps what was
// joined before it.
int CVFolder::MakePath(char* out, const char* first, ...)
{
    if (!out || !first || !*first)
        return -1;
    size_t len = strlen(first);
    if (len + 1 > VFOLDER_PATH_SIZE)
        return 0;
    memcpy(out, first, len + 1);
    va_list args;
    va_start(args, first);
    int result = (int)len;
    for (const char* part = va_arg(args, const char*); part; part = va_arg(args, const char*)) {
        result = AppendPath(out, part);
        if (result < 0) {
            result = 0;
            break;
        }
    }
    va_end(args);
    return result;
}

bool CVFolder::SplitPath(const char* path, char* dir, char* name)
{
    // Cleared before any check, so a failed split leaves empty strings in the buffers it was
    // given.
    if (dir)
        dir[0] = 0;
    if (name)
        name[0] = 0;
    if (!path || !dir || !name)
        return false;
    size_t len = strlen(path);
    long sep = vfpathLastSeparator(path, len);
    if (sep < 0) {
        if (len >= VFOLDER_PATH_SIZE)
            return false;
        memcpy(name, path, len + 1);
        return true;
    }
    // A run of backslashes counts as one separator.
    size_t dirLen = vfpathRunStart(path, (size_t)sep);
    // Counted from the last backslash, while dirLen stops at the start of its run. A path ending
    // in that backslash gives an empty name and still succeeds.
    size_t nameLen = len - (size_t)sep - 1;
    if (dirLen > VFOLDER_PATH_SIZE - 1 || nameLen >= VFOLDER_PATH_SIZE)
        return false;
    memcpy(dir, path, dirLen);
    dir[dirLen] = 0;
    memcpy(name, path + sep + 1, nameLen + 1);
    return true;
}

bool CVFolder::SplitExt(const char* path, char* stem, char* ext)
{
    enum { EXT_LIMIT = 256 };
    if (stem)
        stem[0] = 0;
    if (ext)
        ext[0] = 0;
    if (!path || !stem || !ext)
        return false;
    size_t len = strlen(path);
    long dot = vfpathExtensionDot(path, len);
    if (dot < 0) {
        if (len >= VFOLDER_PATH_SIZE)
            return false;
        memcpy(stem, path, len + 1);
        return true;
    }
    size_t stemLen = (size_t)dot;
    // The dot belongs to the extension: "title.bmp" has its dot at 5, so the stem is 5 bytes and
    // ".bmp" is 9 - 5 = 4.
    size_t extLen = len - stemLen;
    // The extension has its own smaller limit of 255 bytes plus the terminator, so ext needs room
    // for 256.
    if (stemLen > VFOLDER_PATH_SIZE - 1 || extLen >= EXT_LIMIT)
        return false;
    memcpy(stem, path, stemLen);
    stem[stemLen] = 0;
    memcpy(ext, path + dot, extLen + 1);
    return true;
}
