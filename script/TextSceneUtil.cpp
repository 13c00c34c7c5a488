/*
 * Reads numbers, judges and trims file names, and shortens text for the text scene scripts. No
 * function keeps state between calls. The loops over names and text take a two-byte character as
 * one step, so a second byte equal to a backslash is not mistaken for a separator.
 */
#include "script/TextSceneUtil.h"

#include <string.h>

#include "script/Tokenizer.h"
#include "core/PathUtil.h"

bool tsParseInt(const char* text, int32_t* value)
{
    *value = 0;
    if (!text)
        return false;
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    if (!isdigit((unsigned char)*text))
        return false;
    int64_t v = 0;
    for (; isdigit((unsigned char)*text); ++text) {
        v = v * 10 + (*text - '0');
        // The cap is one above INT32_MAX so that -2147483648 survives the negation below; capping
        // in each round keeps v from overflowing on a long run of digits.
        if (v > INT32_MAX + (int64_t)1)
            v = INT32_MAX + (int64_t)1;
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX)
        v = INT32_MAX;
    *value = (int32_t)v;
    return true;
}

bool tsNameIsSafe(const char* name)
{
    if (!pathNameSafe(name))
        return false;
    // Stricter for the scene scripts' own names: no ".." anywhere, no control bytes.
    if (strstr(name, ".."))
        return false;
    for (const unsigned char* p = (const unsigned char*)name; *p; ++p) {
        if (*p < 0x20)
            return false;
        if (tsIsLeadByte(*p) && p[1])
            ++p;
    }
    return true;
}

std::string tsStripExtension(const char* name)
{
    std::string out(name ? name : "");
    size_t dot = std::string::npos;
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = (unsigned char)out[i];
        if (tsIsLeadByte(c)) {
            ++i;
        } else if (c == '\\' || c == '/' || c == ':') {
            // A dot in a folder name does not count: a.b/c stays whole, while a.b/c.d becomes
            // a.b/c.
            dot = std::string::npos;
        } else if (c == '.') {
            dot = i;
        }
    }
    if (dot != std::string::npos)
        out.erase(dot);
    return out;
}

bool tsCutText(std::string* text, size_t max)
{
    if (text->size() <= max)
        return false;
    size_t end = 0;
    for (size_t i = 0; i < text->size();) {
        const size_t len = tsIsLeadByte((unsigned char)(*text)[i]) ? 2 : 1;
        // Two two-byte characters with max 3 end at 2, not 3.
        if (i + len > max)
            break;
        i += len;
        end = i;
    }
    text->erase(end);
    return true;
}
