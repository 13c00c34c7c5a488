// The readable form of the definition files, one statement a line ('#' starts a comment):
//
//   version 1|2
//   part <id> <type> <x> <y> <w> <h> <originX> <originY> <parent> <name>   (name "-" for none)
//   sbd <vertical> <buttonA> <buttonB> <buttonA image> <track> <buttonB image> <thumb>
//
// A text with "part" lines is a window definition (version 2 unless told); one "sbd" line is a
// scroll-bar definition. Names hold no blanks.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// The file's bytes, or false with a message naming the line.
bool wddtextCompile(const std::string& text, std::vector<uint8_t>* out, std::string* error);
// A definition file back as text; false when it is neither kind.
bool wddtextDescribe(const std::vector<uint8_t>& file, std::string* text);
