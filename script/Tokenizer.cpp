#include "script/Tokenizer.h"

#include <string.h>

namespace {

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(unsigned char c) { return c == '\r' || c == '\n'; }

// Copies a two-byte character (or a lone lead byte at the end) and moves past it.
void CopyChar(const char* text, size_t* pos, std::string* out)
{
    out->push_back(text[*pos]);
    ++*pos;
    if (text[*pos] != '\0') {
        out->push_back(text[*pos]);
        ++*pos;
    }
}

} // namespace

CTokenizer::CTokenizer(const char* text, const char* separators)
    : m_separators(separators ? separators : "")
{
    if (!text)
        return;
    size_t pos = 0;
    while (Take(text, &pos)) {
    }
}

const char* CTokenizer::GetToken(int i) const
{
    if (i < 0 || i >= (int)m_tokens.size())
        return nullptr;
    return m_tokens[i].c_str();
}

bool CTokenizer::IsSeparator(unsigned char c) const
{
    return c != '\0' && m_separators.find((char)c) != std::string::npos;
}

bool CTokenizer::Take(const char* text, size_t* pos)
{
    const size_t start = *pos;
    size_t p = *pos;
    while (IsBlank((unsigned char)text[p]))
        ++p;
    unsigned char c = (unsigned char)text[p];
    if (IsLineEnd(c) && !IsSeparator(c))
        return false;

    std::string token;
    size_t keep = 0;        // bytes that came from inside quotes: never trimmed
    if (c == '"') {
        ++p;
        while (text[p] != '\0') {
            c = (unsigned char)text[p];
            if (tsIsLeadByte(c)) {
                CopyChar(text, &p, &token);
            } else if (c == '\\') {
                ++p;
                if (text[p] != '\0')
                    token.push_back(text[p++]);
            } else if (c == '"') {
                if (text[p + 1] == '"') {
                    p += 2;
                    continue;
                }
                ++p;
                break;
            } else {
                token.push_back(text[p++]);
            }
        }
        keep = token.size();
    }
    // A plain token, or what follows the closing quote up to the separator.
    while (text[p] != '\0') {
        c = (unsigned char)text[p];
        if (IsSeparator(c) || IsLineEnd(c))
            break;
        if (tsIsLeadByte(c))
            CopyChar(text, &p, &token);
        else
            token.push_back(text[p++]);
    }

    c = (unsigned char)text[p];
    if (IsSeparator(c)) {
        ++p;
        // A CR LF or LF CR pair is one line end, also as a separator.
        const unsigned char n = (unsigned char)text[p];
        if (IsLineEnd(c) && IsLineEnd(n) && n != c && IsSeparator(n))
            ++p;
        while (IsBlank((unsigned char)text[p]))
            ++p;
        while (token.size() > keep && IsBlank((unsigned char)token.back()))
            token.pop_back();
    }
    if (p == start)
        return false;
    *pos = p;
    m_tokens.push_back(token);
    return true;
}
