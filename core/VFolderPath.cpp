#include "core/VFolderPath.h"
#include "core/SjisText.h"

#include <stdint.h>
#include <string.h>

namespace {

// Walks the characters of path, calling fn(index, byte) for each single-byte character.
template <class Fn> void forEachSingle(const char* path, size_t len, Fn fn)
{
    for (size_t i = 0; i < len; ++i) {
        uint8_t c = (uint8_t)path[i];
        if (sjisIsLeadByte(c) && i + 1 < len) {
            ++i;
            continue;
        }
        fn(i, c);
    }
}

} // namespace

bool vfpathEndsWithSeparator(const char* path, size_t len)
{
    long last = vfpathLastSeparator(path, len);
    return len > 0 && last == (long)(len - 1);
}

long vfpathLastSeparator(const char* path, size_t len)
{
    long last = -1;
    forEachSingle(path, len, [&](size_t i, uint8_t c) {
        if (c == '\\')
            last = (long)i;
    });
    return last;
}

size_t vfpathRunStart(const char* path, size_t sep)
{
    // Earlier backslashes of the run are single-byte characters too: a lead byte never precedes
    // a backslash that itself follows a backslash.
    size_t start = sep;
    while (start > 0 && path[start - 1] == '\\' && vfpathLastSeparator(path, start) == (long)(start - 1))
        --start;
    return start;
}

long vfpathExtensionDot(const char* path, size_t len)
{
    long dot = -1;
    forEachSingle(path, len, [&](size_t i, uint8_t c) {
        if (c == '.')
            dot = (long)i;
        else if (c == '\\')
            dot = -1;
    });
    return dot;
}

FILE* vfpathOpen(const char* path, const char* mode)
{
#ifdef _WIN32
    return fopen(path, mode);
#else
    char local[1024];
    size_t len = strlen(path);
    if (len >= sizeof(local))
        return nullptr;
    memcpy(local, path, len + 1);
    forEachSingle(local, len, [&](size_t i, uint8_t c) {
        if (c == '\\')
            local[i] = '/';
    });
    return fopen(local, mode);
#endif
}
