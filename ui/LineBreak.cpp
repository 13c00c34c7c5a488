#include "ui/LineBreak.h"

#include <limits.h>
#include <stdint.h>
#include <string.h>

#include "core/SjisText.h"

namespace {

enum : uint8_t { kBackslash = 0x5C, kCR = 0x0D, kLF = 0x0A };

// Characters that may not start a line: closing brackets, punctuation, small kana, marks.
const uint16_t kNoLineHead[] = {
    0x8141, 0x8142, 0x8143, 0x8144, 0x8145, 0x8146, 0x8147, 0x8148, 0x8149, 0x814A, 0x814B,
    0x8166, 0x8168, 0x818C, 0x818D, 0x816A, 0x816C, 0x816E, 0x8170, 0x8172, 0x8174, 0x8176,
    0x8178, 0x817A, 0x8184, 0x8193, 0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82E1, 0x82E3,
    0x82E5, 0x82C1, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362,
    0x8158, 0x8154, 0x8155, 0x8152, 0x8153, 0x815B, 0x8160, 0x849F, 0x8163,
};
// Characters that may not end a line: opening brackets and the currency signs.
const uint16_t kNoLineTail[] = {
    0x8165, 0x8167, 0x8169, 0x816B, 0x816D, 0x816F, 0x8171, 0x8173, 0x8175, 0x8177, 0x8179,
    0x8183, 0x8190, 0x818F,
};
static_assert(sizeof kNoLineHead / sizeof kNoLineHead[0] == 53, "53 characters may not start a line");
static_assert(sizeof kNoLineTail / sizeof kNoLineTail[0] == 14, "14 characters may not end a line");

bool InSet(const uint16_t* set, size_t n, const char* ch)
{
    const uint8_t* p = (const uint8_t*)ch;
    if (!sjisIsLeadByte(p[0]) || !p[1])
        return false;
    uint16_t code = (uint16_t)(p[0] << 8 | p[1]);
    for (size_t i = 0; i < n; ++i) {
        if (set[i] == code)
            return true;
    }
    return false;
}

bool IsLineEndByte(uint8_t b) { return b == kCR || b == kLF; }

// Length of the one escape at p, 0 when none stands there.
int OneEscape(const char* p)
{
    if ((uint8_t)p[0] != kBackslash)
        return 0;
    if (p[1] == 'l' || p[1] == 'p')
        return 2;
    if (p[1] == 'w' && p[2] == '<') {
        for (const char* q = p + 3; *q && !IsLineEndByte((uint8_t)*q); ++q) {
            if (*q == '>')
                return (int)(q - p) + 1;
        }
    }
    return 0;
}

// One element of a laid-out line: an escape run or a two-byte character.
struct Element {
    size_t start;
    int length;
    bool escape;
};

void Elements(const std::string& line, std::vector<Element>* out)
{
    out->clear();
    const char* s = line.c_str();
    size_t i = 0;
    while (i < line.size()) {
        int e = txt_EscapeLength(s + i);
        if (e > 0) {
            out->push_back({i, e, true});
            i += (size_t)e;
        } else {
            int k = i + 1 < line.size() ? 2 : 1;
            out->push_back({i, k, false});
            i += (size_t)k;
        }
    }
}

void AppendCode(std::string* out, uint16_t code)
{
    out->push_back((char)(code >> 8));
    out->push_back((char)(code & 0xFF));
}

}  // namespace


bool txt_IsTrailByte(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

int txt_EscapeLength(const char* text)
{
    int total = 0;
    for (int e; (e = OneEscape(text + total)) > 0;)
        total += e;
    return total;
}

int txt_LineEndLength(const char* text)
{
    uint8_t a = (uint8_t)text[0];
    if (!IsLineEndByte(a))
        return 0;
    uint8_t b = (uint8_t)text[1];
    return IsLineEndByte(b) && b != a ? 2 : 1;
}

std::string txt_Normalize(const char* text)
{
    std::string out;
    if (!text)
        return out;
    size_t i = 0;
    while (text[i]) {
        const char* p = text + i;
        int n = txt_EscapeLength(p);
        if (!n)
            n = txt_LineEndLength(p);
        if (n) {
            out.append(p, (size_t)n);
            i += (size_t)n;
            continue;
        }
        uint8_t b = (uint8_t)p[0];
        if (b >= 0x80 && !(b >= 0xA1 && b <= 0xDF)) {
            // Two-byte character: kept only with a valid trail byte; a broken lead byte goes alone.
            if (sjisIsLeadByte(b) && txt_IsTrailByte((uint8_t)p[1])) {
                out.append(p, 2);
                i += 2;
            } else {
                i += 1;
            }
            continue;
        }
        uint16_t code = 0;
        int used = sjisGetFullWidth(p, &code);
        if (used <= 0)
            used = 1;
        if (code > 0xFF)
            AppendCode(&out, code);
        i += (size_t)used;
    }
    return out;
}

bool txt_IsNoLineHead(const char* ch) { return InSet(kNoLineHead, sizeof kNoLineHead / sizeof kNoLineHead[0], ch); }

bool txt_IsNoLineTail(const char* ch) { return InSet(kNoLineTail, sizeof kNoLineTail / sizeof kNoLineTail[0], ch); }

int txt_CountNoLineHead(const char* text)
{
    int n = 0;
    while (txt_IsNoLineHead(text + 2 * n))
        ++n;
    return n;
}

int txt_CountNoLineTail(const char* text)
{
    int n = 0;
    while (txt_IsNoLineTail(text + 2 * n))
        ++n;
    return n;
}

int txt_CountVisible(const std::string& line)
{
    std::vector<Element> elements;
    Elements(line, &elements);
    int n = 0;
    for (const Element& e : elements) {
        if (!e.escape && !txt_LineEndLength(line.c_str() + e.start))
            ++n;
    }
    return n;
}

bool txt_HangPunctuation(std::string* line, const char* c)
{
    if (line->size() < 2 || IsLineEndByte((uint8_t)(*line)[line->size() - 2]))
        return false;
    line->append(c, 2);
    return true;
}

int txt_PushBackBreak(std::string* line)
{
    size_t size = line->size();
    if (size <= 2 || IsLineEndByte((uint8_t)(*line)[size - 2]))
        return 0;
    std::vector<Element> elements;
    Elements(*line, &elements);
    int last = (int)elements.size() - 1;
    while (last >= 0 && elements[last].escape)
        --last;
    if (last < 0)
        return 0;
    // The last character always moves; so do the escapes and opening brackets before it. The
    // first character of the line stays.
    for (int j = last - 1; j >= 0; --j) {
        const Element& e = elements[j];
        if (e.start < 2)
            break;
        if (e.escape || txt_IsNoLineTail(line->c_str() + e.start))
            continue;
        size_t cut = e.start + (size_t)e.length;
        line->resize(cut);
        return (int)(size - cut);
    }
    return 0;
}

bool txt_Layout(const std::string& text, int columns, std::vector<std::string>* lines)
{
    lines->clear();
    const char* n = text.c_str();
    const size_t size = text.size();
    const int lineChars = columns - 1;
    size_t pos = 0, lineStart = 0, prev = 0;
    int col = 1;
    // After a pushed-back break the moved characters start the line: hanging the first of them
    // back onto the line it just left would undo the break for ever, so a closing mark there
    // pushes the break further back instead.
    bool pushed = false;
    bool afterLineEnd = false;
    // Where the last line ends in the text. Hanging and pushing back only join the current line to
    // a last line that ends right where it starts: never across a line end (moving characters
    // back over one would lose them).
    size_t lastLineEnd = SIZE_MAX;
    // Every path through the loop either consumes input or shortens the last line; the guard only
    // stops a text that would defeat that.
    size_t guard = 16 * size + 64;
    while (true) {
        if (pos >= size || --guard == 0) {
            // The rest is a line; an empty rest only after a line end (or for an empty text), so a
            // text that fills its last line exactly does not end in an empty page.
            if (pos > lineStart || lines->empty() || afterLineEnd)
                lines->push_back(text.substr(lineStart));
            return true;
        }
        int k = txt_EscapeLength(n + pos);
        if (k > 0) {
            prev = pos;
            pos += (size_t)k;
            continue;
        }
        k = txt_LineEndLength(n + pos);
        if (k > 0) {
            if (pos > lineStart)
                lines->push_back(text.substr(lineStart, pos - lineStart));
            col = 1;
            prev = pos;
            pos += (size_t)k;
            lineStart = pos;
            pushed = false;
            afterLineEnd = true;
            lastLineEnd = SIZE_MAX;
            continue;
        }
        afterLineEnd = false;
        int g;
        if (!txt_LineEndLength(n + prev) && col == 1 && !lines->empty() && lastLineEnd == lineStart &&
            (g = txt_CountNoLineHead(n + pos)) > 0) {
            std::string last = lines->back();
            if (g == 1 && !pushed) {
                if (txt_CountVisible(last) < columns && txt_HangPunctuation(&last, n + pos)) {
                    lines->back() = last;
                    pos += 2;
                    lineStart = lastLineEnd = pos;
                    continue;
                }
            } else {
                // Two or more closing marks, or one that a pushed-back break just moved down:
                // more of the last line moves with them.
                int h = txt_PushBackBreak(&last);
                if (h > 0 && (size_t)h <= lineStart) {
                    lines->back() = last;
                    pos = lineStart = lastLineEnd = lineStart - (size_t)h;
                    col = 1;
                    pushed = true;
                    continue;
                }
            }
        }
        pushed = false;
        if (col < lineChars) {
            prev = pos;
            pos += 2;
            ++col;
            continue;
        }
        if (col > 1 && txt_IsNoLineTail(n + pos)) {
            // An opening bracket in the last ordinary column starts the next line instead.
            lines->push_back(text.substr(lineStart, pos - lineStart));
            lineStart = lastLineEnd = pos;
            col = 1;
            continue;
        }
        size_t end = pos + 2;
        end += (size_t)txt_EscapeLength(n + end);
        lines->push_back(text.substr(lineStart, end - lineStart));
        prev = pos;
        pos = lineStart = lastLineEnd = end;
        col = 1;
    }
}

bool txt_ParseWait(const char* text, int32_t* n)
{
    int len = OneEscape(text);
    if (len < 4 || text[1] != 'w')
        return false;
    const char* p = text + 3;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        if (v > (int64_t)INT_MAX + 1)
            v = (int64_t)INT_MAX + 1;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        v = INT_MAX;
    *n = (int32_t)v;
    return true;
}
