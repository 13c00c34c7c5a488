// The text rules every subsystem shares: Shift-JIS (code page 932) character boundaries and the
// ASCII-only case folding of names. Bytes 0x80-0xFF never fold, so a two-byte character can never
// compare equal to another through its trail byte.
#pragma once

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

// Equal but for ASCII case; false when either is null.
bool asciiEqualNoCase(const char* a, const char* b);
// a starts with prefix but for ASCII case; false when either is null.
bool asciiStartsNoCase(const char* a, const char* prefix);
