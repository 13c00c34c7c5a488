/*
 * Compares names without regard to ASCII case and widens one character at a time to a two-byte
 * Shift-JIS code. The widening returns the bytes it used, so a caller walks a string by adding
 * that result until it is 0.
 */
#include "core/SjisText.h"

#include <stdint.h>

bool asciiEqualNoCase(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    for (; *a && *b; ++a, ++b) {
        if (asciiFold((unsigned char)*a) != asciiFold((unsigned char)*b))
            return false;
    }
    // At least one string has ended here, so this holds only when both have: "ab" against "abc" is
    // false.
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

// --- full-width conversion ------------------------------------------------------------------

namespace {

// Full-width forms of ASCII 0x20-0x7E (double quote, apostrophe, backslash and tilde as
// JIS X 0201 reads them) and of the half-width katakana 0xA1-0xDD as hiragana; the literals are
// Shift-JIS at run time, two bytes a character.
const char kAsciiFull[] =
    "　！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？"
    "＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ［￥］＾＿"
    "｀ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝￣";
const char kKanaFull[] =
    "。「」、・をぁぃぅぇぉゃゅょっーあいうえおかきくけこさしすせそたちつてと"
    "なにぬねのはひふへほまみむめもやゆよらりるれろわん";

// The lookup needs exactly two bytes a character; literals built in a wider encoding stop the
// build here.
static_assert(sizeof(kAsciiFull) == 2 * (0x7F - 0x20) + 1, "one full-width character per ASCII");
static_assert(sizeof(kKanaFull) == 2 * (0xDE - 0xA1) + 1, "one hiragana per half-width kana");

uint16_t TableCode(const char* table, int index)
{
    // The uint8_t casts keep bytes from 0x80 up from sign-extending into the high half.
    return (uint16_t)((uint8_t)table[2 * index] << 8 | (uint8_t)table[2 * index + 1]);
}

}  // namespace

int sjisGetFullWidth(const char* text, uint16_t* code)
{
    uint16_t out = 0;
    int used = 0;
    const uint8_t* p = (const uint8_t*)text;
    if (!p || !p[0]) {
        used = 0;
    } else if ((p[0] >= 0x80 && p[0] <= 0x9F) || p[0] >= 0xE0) {
        out = (uint16_t)(p[0] << 8 | p[1]);
        // A lead byte cut off by the terminator uses 1 byte, so the caller's next step lands on
        // the terminator, not past it.
        used = p[1] ? 2 : 1;
    } else if (p[0] >= 0x20 && p[0] <= 0x7E) {
        out = TableCode(kAsciiFull, p[0] - 0x20);
        used = 1;
    } else if (p[0] >= 0xA1 && p[0] <= 0xDD) {
        out = TableCode(kKanaFull, p[0] - 0xA1);
        used = 1;
        if (p[1] == 0xDE || p[1] == 0xDF) {
            // Shift-JIS places voiced forms right after the plain kana: 0xB6 0xDE gives 0x82A9 + 1
            // = 0x82AA.
            out = (uint16_t)(out + (p[1] == 0xDE ? 1 : 2));
            used = 2;
        }
    } else {
        out = p[0];
        used = 1;
    }
    if (code)
        *code = out;
    return used;
}
