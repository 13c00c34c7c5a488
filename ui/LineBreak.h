// Japanese line breaking of the text boxes. A text is first normalised (two-byte Shift-JIS
// characters, escapes and line ends only), then cut into lines of a fixed number of character
// cells by the rules for characters that may not start or end a line. Every routine walks the
// text element by element from its start, so a trail byte (0x40-0xFC, which includes the
// backslash and ASCII letters) is never taken for an escape or a line end.
//
// Escapes: "\l" (clear), "\p" (pause), "\w<n>" (typing wait of n steps per character, ending at
// the first ">" before the line's end). Anything else after a backslash is ordinary text.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// Bytes of the escape run at text (several escapes in a row count together); 0 when none.
int txt_EscapeLength(const char* text);
// Bytes of the line end at text: 2 for CR LF or LF CR, 1 for a lone CR or LF, else 0.
int txt_LineEndLength(const char* text);
bool txt_IsTrailByte(uint8_t byte);

// Copies escapes and line ends as they are and turns every other character into its full-width
// two-byte form. A lead byte without a valid trail byte and codes that have no full-width form
// (control bytes, a lone voicing mark) are dropped.
std::string txt_Normalize(const char* text);

// Consecutive two-byte characters from text that may not start (head) or end (tail) a line.
int txt_CountNoLineHead(const char* text);
int txt_CountNoLineTail(const char* text);
bool txt_IsNoLineHead(const char* ch);
bool txt_IsNoLineTail(const char* ch);

// Characters of a laid-out line (escapes and line ends do not count).
int txt_CountVisible(const std::string& line);

// Appends c (two bytes) to line; false when line is shorter than 2 bytes or ends just after a
// line end.
bool txt_HangPunctuation(std::string* line, const char* c);
// Cuts line before its last character so that the character, every escape behind it and every
// character before it that may not end a line move to the next line; the bytes removed, or 0 when
// the line cannot give anything up.
int txt_PushBackBreak(std::string* line);

// Lays out normalised text into lines of lineChars ordinary characters (one more when a
// character hangs into the last column); columns = lineChars + 1. Always true.
bool txt_Layout(const std::string& normalized, int columns, std::vector<std::string>* lines);

// n of a wait escape at text ("\w<n>"), read as a signed decimal number (clamped to 32 bits);
// false when text does not start with a wait escape.
bool txt_ParseWait(const char* text, int32_t* n);
