#include "core/SjisText.h"

bool asciiEqualNoCase(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    for (; *a && *b; ++a, ++b) {
        if (asciiFold((unsigned char)*a) != asciiFold((unsigned char)*b))
            return false;
    }
    return *a == *b;
}

bool asciiStartsNoCase(const char* a, const char* prefix)
{
    if (!a || !prefix)
        return false;
    for (; *prefix; ++a, ++prefix) {
        if (*a == '\0' || asciiFold((unsigned char)*a) != asciiFold((unsigned char)*prefix))
            return false;
    }
    return true;
}
