// The text rules every subsystem shares: Shift-JIS (code page 932) character boundaries and the
// ASCII-only case folding of names, and the full-width form of a character. Bytes 0x80-0xFF never
// fold, so a two-byte character can never compare equal to another through its trail byte.
#pragma once

#include <stdint.h>

// True for the first byte of a two-byte Shift-JIS character (0x81-0x9F, 0xE0-0xFC).
inline bool sjisIsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// 'a'-'z' to 'A'-'Z'; every other byte as it is.
inline unsigned char asciiFold(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? (unsigned char)(c - 'a' + 'A') : c;
}

// One character of Shift-JIS text as its full-width code; the bytes used (0 at the end). Lead
// bytes here are 0x80-0x9F and 0xE0-0xFF, as the script machine has always read them.
int sjisGetFullWidth(const char* text, uint16_t* code);

// Equal but for ASCII case; false when either is null.
bool asciiEqualNoCase(const char* a, const char* b);
// a starts with prefix but for ASCII case; false when either is null.
bool asciiStartsNoCase(const char* a, const char* prefix);
