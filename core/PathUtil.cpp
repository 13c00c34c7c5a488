/*
 * Checks, splits and cuts path strings inside the caller's buffers. The loops step by whole
 * characters, so a trail byte that looks like a separator is passed over. The functions differ in
 * what they split at: GetFileNamePart knows the backslash alone, GetDirPart also '/', and
 * pathNameParts also ':'.
 */
#include "core/PathUtil.h"

#include <cstring>

// Steps over one character; a lead byte at the very end counts alone.
static const char* NextChar(const char* p)
{
    // Without the test of p[1], a lone lead byte would carry the walk past the terminating NUL.
    if (sjisIsLeadByte((unsigned char)*p) && p[1] != '\0')
        return p + 2;
    return p + 1;
}

bool pathNameSafe(const char* name)
{
    if (!name || !*name || *name == '\\' || *name == '/')
        return false;
    const char* component = name;
    for (const char* p = name;; p = NextChar(p)) {
        if (*p == '\0' || *p == '\\' || *p == '/') {
            // Runs at each separator and at the end, so "a\..\b" and "a\.." are both refused,
            // while a component "..." has length 3 and passes.
            if (p - component == 2 && component[0] == '.' && component[1] == '.')
                return false;
            if (*p == '\0')
                return true;
            component = p + 1;
        } else if (*p == ':') {
            return false;   // a drive, or a stream of a file
        }
    }
}

int CutExtension(char* text)
{
    if (!text)
        return -1;
    char* dot = nullptr;
    // A folder's dot counts too: "a.b\c" becomes "a" and the result is 1.
    for (char* p = text; *p; p = (char*)NextChar(p))
        if (*p == '.')
            dot = p;
    if (!dot)
        return -1;
    *dot = '\0';
    return (int)(dot - text);
}

const char* GetFileNamePart(const char* path)
{
    if (!path)
        return nullptr;
    const char* name = path;
    for (const char* p = path; *p; p = NextChar(p))
        if (*p == '\\')
            name = p + 1;
    return name;
}

const char* pathSkipDrive(const char* path)
{
    const char c = path[0];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // path[1] is read only after a letter, so an empty path is not read past its NUL.
    return letter && path[1] == ':' ? path + 2 : path;
}

void GetDirPart(const char* path, char* out, size_t outSize)
{
    if (!path || !out || outSize == 0)
        return;
    // Drive and directory end after the last separator; a bare "X:" keeps its drive.
    const char* end = pathSkipDrive(path);
    for (const char* p = path; *p; p = NextChar(p))
        if (*p == '\\' || *p == '/')
            end = p + 1;
    size_t n = 0;
    for (const char* p = path; p < end;) {
        const char* next = NextChar(p);
        // One byte stays reserved for the NUL: with outSize 4, "C:\a\b" gives "C:\".
        if ((size_t)(next - path) > outSize - 1)
            break;
        n = (size_t)(next - path);
        p = next;
    }
    memcpy(out, path, n);
    out[n] = '\0';
}

bool ProgramDirFits(const char* dir)
{
    return dir && strlen(dir) <= kMaxProgramDirLength;
}

int CenterOffset(int screen, int size)
{
    // The shift rounds down where division would round towards zero: 100 and 103 give -2, not -1.
    return (screen - size) >> 1;
}

void sjisCut(char* text, size_t maxBytes)
{
    if (!text)
        return;
    char* p = text;
    while (*p) {
        const char* next = NextChar(p);
        // maxBytes leaves out the NUL: 3 bytes of two-byte characters keep one character.
        if ((size_t)(next - text) > maxBytes)
            break;
        p = (char*)next;
    }
    *p = '\0';
}

void pathNameParts(const char* path, size_t* start, size_t* dot)
{
    *start = 0;
    *dot = kNoDot;
    // Each separator forgets the dot found before it, so "a.b\c" gives start 4 and kNoDot, and
    // "a.b\c.d" gives 4 and 5.
    for (size_t i = 0; path[i];) {
        unsigned char c = (unsigned char)path[i];
        if (sjisIsLeadByte(c) && path[i + 1]) {
            i += 2;
            continue;
        }
        if (c == '\\' || c == '/' || c == ':') {
            *start = i + 1;
            *dot = kNoDot;
        } else if (c == '.') {
            *dot = i;
        }
        ++i;
    }
}
