// Small text helpers and limits shared by the text scene script's reader and interpreter.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "core/SjisText.h"

enum {
    TS_LINE_MAX = 4096,         // bytes of one stored line; longer lines are refused
    TS_MESSAGE_MAX = 1023,      // text of a message with its escapes, as the message command takes it
    TS_NAME_MAX = 127,          // speaker name
    TS_FILE_NAME_MAX = 259,     // picture, sound and voice names
    TS_SPEAKERS_MAX = 1023,     // speaker list of "tcharid.h"
};

// A decimal integer like atoi (blanks, sign, digits), saturated to the int32 range; false when no
// digit follows the sign.
bool tsParseInt(const char* text, int32_t* value);

// A name from a script that may be handed to a file lookup: not empty, not absolute (no leading
// slash or backslash, no drive), no "..", no control byte.
bool tsNameIsSafe(const char* name);

// The name without the extension of its last component (Shift-JIS aware); folders are kept.
std::string tsStripExtension(const char* name);

// Cuts text to at most max bytes without splitting a two-byte character; true when it was cut.
bool tsCutText(std::string* text, size_t max);
