// Splits Shift-JIS text into tokens at a set of separator bytes. Text scene scripts use it for the
// columns of a line (","), the options inside a column (",\r\n"), option values ("=") and the
// lines of "tcharid.h" (" \t").
//
// Blanks and tabs before a token are skipped. A token in double quotes keeps separators; inside it
// a backslash takes the next byte literally and two double quotes in a row are dropped. A plain
// token runs to a separator, CR, LF or the end. A token ended by a separator loses its trailing
// blanks and tabs, and the separator and the blanks after it are consumed. A line end that is no
// separator ends the tokens. The second byte of a two-byte character is never looked at.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

// The lead bytes of two-byte Shift-JIS characters as the script reader takes them.
inline bool tsIsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x84) || (c >= 0x88 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEE);
}

class CTokenizer {
public:
    CTokenizer(const char* text, const char* separators);
    virtual ~CTokenizer() {}

    int GetCount() const { return (int)m_tokens.size(); }
    // Token i, or null when there is none.
    const char* GetToken(int i) const;

private:
    bool IsSeparator(unsigned char c) const;
    // One token from *pos; false when nothing was consumed.
    bool Take(const char* text, size_t* pos);

    std::string m_separators;
    std::vector<std::string> m_tokens;
};
