// Normalisation and line breaking of the text boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/LineBreak.h"

namespace {

const int kMessageColumns = 26;   // the message box: 25 ordinary characters a line

std::string Repeat(const char* ch, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += ch;
    return s;
}

std::vector<std::string> Lay(const std::string& text, int columns = kMessageColumns)
{
    std::vector<std::string> lines;
    EXPECT_TRUE(txt_Layout(txt_Normalize(text.c_str()), columns, &lines));
    return lines;
}

// Hiragana あ to ぬ (25 distinct characters) so that moved characters can be told apart.
std::string Hiragana(int n)
{
    static const char* const kana[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ",
                                       "さ", "し", "す", "せ", "そ", "た", "ち", "つ", "て", "と",
                                       "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ"};
    std::string s;
    for (int i = 0; i < n; ++i)
        s += kana[i];
    return s;
}

}  // namespace

TEST(LineBreak, EscapesAndLineEnds)
{
    EXPECT_EQ(2, txt_EscapeLength("\\l"));
    EXPECT_EQ(4, txt_EscapeLength("\\p\\lx"));
    EXPECT_EQ(6, txt_EscapeLength("\\w<12>"));
    EXPECT_EQ(0, txt_EscapeLength("\\w<12"));     // no closing ">": ordinary text
    EXPECT_EQ(0, txt_EscapeLength("\\w<1\r>"));   // not across a line end
    EXPECT_EQ(0, txt_EscapeLength("\\x"));
    EXPECT_EQ(0, txt_EscapeLength("\\"));
    EXPECT_EQ(2, txt_LineEndLength("\r\n"));
    EXPECT_EQ(2, txt_LineEndLength("\n\r"));
    EXPECT_EQ(1, txt_LineEndLength("\r\r"));
    EXPECT_EQ(1, txt_LineEndLength("\n\n"));
    int32_t n = 0;
    EXPECT_TRUE(txt_ParseWait("\\w<-3>", &n));
    EXPECT_EQ(-3, n);
    EXPECT_TRUE(txt_ParseWait("\\w<99999999999>", &n));
    EXPECT_EQ(INT32_MAX, n);
    EXPECT_FALSE(txt_ParseWait("\\p", &n));
}

TEST(LineBreak, NormalizeKeepsDoubleByteCharactersWhole)
{
    // Trail bytes 0x5C ("表", "ソ") and ASCII letters ("ア" 83 41) stay part of their character.
    EXPECT_EQ("表ソ能十ア", txt_Normalize("表ソ能十ア"));
    EXPECT_EQ("表\\p", txt_Normalize("表\\p"));
    // ASCII and half-width katakana become full-width; a voicing mark joins its kana.
    EXPECT_EQ("ＡＢ　１", txt_Normalize("AB 1"));
    EXPECT_EQ("が", txt_Normalize("\xB6\xDE"));
    // A backslash that opens no escape is a character of its own.
    EXPECT_EQ("￥ｘ", txt_Normalize("\\x"));
    EXPECT_EQ("￥ｗ＜３", txt_Normalize("\\w<3"));
    // A lead byte without its trail byte, and control bytes, are dropped.
    EXPECT_EQ("あ", txt_Normalize("あ\x82"));
    EXPECT_EQ("あ\nい", txt_Normalize("あ\x82\nい"));
    EXPECT_EQ("あい", txt_Normalize("あ\tい"));
    EXPECT_EQ("", txt_Normalize(nullptr));
}

TEST(LineBreak, CharacterClasses)
{
    EXPECT_EQ(2, txt_CountNoLineHead("。」あ"));
    EXPECT_EQ(0, txt_CountNoLineHead("あ。"));
    EXPECT_EQ(1, txt_CountNoLineHead("ー\\p。"));   // an escape stops the count
    EXPECT_EQ(2, txt_CountNoLineTail("「『あ"));
    EXPECT_TRUE(txt_IsNoLineTail("￥"));
    // Same trail byte, other lead byte: not the same character.
    EXPECT_FALSE(txt_IsNoLineHead("\x88\x41"));
    EXPECT_EQ(3, txt_CountVisible("あ\\w<5>い\\pう"));
}

TEST(LineBreak, LayoutCases)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"25 characters and 。 hang into the last column", Hiragana(25) + "。",
         {Hiragana(25) + "。"}},
        {"。」 after 25 characters push the 25th down", Hiragana(25) + "。」",
         {Hiragana(24), "の。」"}},
        {"「 in the 25th column starts the next line", Hiragana(24) + "「あ」",
         {Hiragana(24), "「あ」"}},
        {"CR LF CR LF gives no empty line", "あ\r\n\r\nい", {"あ", "い"}},
        {"a final line end gives a last empty line", "あ\r\n", {"あ", ""}},
        {"CR CR counts twice but adds no empty line", "あ\r\rい", {"あ", "い"}},
        {"a pause after the 25th character stays on its line", Hiragana(25) + "\\pい",
         {Hiragana(25) + "\\p", "い"}},
        {"escapes stay where they stand", "\\w<3>あ\\pい", {"\\w<3>あ\\pい"}},
        {"exactly 25 characters: one line, no empty one behind", Hiragana(25), {Hiragana(25)}},
        {"a 26-character line breaks after 25", Hiragana(26), {Hiragana(25), "は"}},
        {"no hang onto a line that ended with a line end", "あ\r\n。い", {"あ", "。い"}},
        {"nor across a line end and an escape", "あ\r\n\\p。い", {"あ", "\\p。い"}},
        {"no push-back across a line end and an escape", "あいう\r\n\\p。」", {"あいう", "\\p。」"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, Lay(c.text)) << c.what;
}

TEST(LineBreak, PushBackCarriesOpeningBracketsAndEscapes)
{
    // 23 characters, 「, の, then 。」: の and the bracket before it move together.
    std::vector<std::string> lines = Lay(Hiragana(23) + "「の。」");
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(Hiragana(23), lines[0]);
    EXPECT_EQ("「の。」", lines[1]);

    std::string line = Hiragana(3) + "\\w<12>";
    EXPECT_EQ(2 + 6, txt_PushBackBreak(&line));
    EXPECT_EQ(Hiragana(2), line);
    std::string shortLine = "あ";
    EXPECT_EQ(0, txt_PushBackBreak(&shortLine));
    std::string two = "「あ";   // only the first character could stay: nothing moves
    EXPECT_EQ(0, txt_PushBackBreak(&two));
}

TEST(LineBreak, PushBackNeverSplitsCharactersWithBackslashTrailBytes)
{
    // Every character here has 0x5C as its second byte; a byte-wise scan for backslashes or ">"
    // would cut one of them apart.
    std::string text = Repeat("表", 23) + "ソ\\w<3>能" + "。」";
    std::vector<std::string> lines = Lay(text);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(Repeat("表", 23) + "ソ", lines[0]);
    EXPECT_EQ("\\w<3>能。」", lines[1]);
    for (const std::string& l : lines)
        EXPECT_EQ(l, txt_Normalize(l.c_str())) << "a line holds a broken character";
}

TEST(LineBreak, TerminatesOnHostileTexts)
{
    // A pause between the 25th character and a run of closing marks made the layout hang the
    // moved character back and push it down again for ever.
    std::string text = Hiragana(24) + "、\\p。」";
    std::vector<std::string> lines = Lay(text);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(Hiragana(23), lines[0]);
    EXPECT_EQ("ね、\\p。」", lines[1]);   // 、 may not start the line: ね goes with it

    // Two columns: every line holds one character; brackets and closing marks must not loop.
    for (const char* t : {"「「「「", "。。。。", "あ「い」。、", "\\p。\\p「"}) {
        std::vector<std::string> l = Lay(t, 2);
        EXPECT_FALSE(l.empty()) << t;
        int visible = 0;
        for (const std::string& s : l) {
            EXPECT_LE(txt_CountVisible(s), 2) << t;
            visible += txt_CountVisible(s);
        }
        EXPECT_EQ(txt_CountVisible(txt_Normalize(t)), visible) << t;
    }

    // Long texts of closing marks and brackets keep every character once and no line too long.
    std::string mixed;
    for (int i = 0; i < 400; ++i)
        mixed += (i % 3 == 0) ? "「" : (i % 3 == 1) ? "。" : "あ";
    std::vector<std::string> l = Lay(mixed);
    int visible = 0;
    for (const std::string& s : l) {
        EXPECT_LE(txt_CountVisible(s), kMessageColumns);
        visible += txt_CountVisible(s);
    }
    EXPECT_EQ(400, visible);
}

TEST(LineBreak, RandomTextsKeepEveryElementInOrder)
{
    // Ordinary characters (some with backslash or letter trail bytes), closing marks, opening
    // brackets, escapes, line ends and stray bytes, in random order and box widths.
    static const char* const pieces[] = {"あ", "表", "ソ", "ア", "。", "、", "」", "ー", "っ", "「",
                                         "（", "\\p", "\\l", "\\w<2>", "\r\n", "\n", "\r", "\\",
                                         "x", "\x82", "\t"};
    const int n = (int)(sizeof pieces / sizeof pieces[0]);
    uint32_t seed = 12345;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int len = 1 + (int)(seed % 60);
        for (int i = 0; i < len; ++i) {
            seed = seed * 1664525u + 1013904223u;
            text += pieces[(seed >> 16) % n];
        }
        seed = seed * 1664525u + 1013904223u;
        int columns = 2 + (int)((seed >> 16) % 26);
        std::string normalized = txt_Normalize(text.c_str());
        std::vector<std::string> lines;
        ASSERT_TRUE(txt_Layout(normalized, columns, &lines));
        std::string joined, expected;
        for (const std::string& l : lines) {
            ASSERT_LE(txt_CountVisible(l), columns) << text;
            ASSERT_EQ(l, txt_Normalize(l.c_str())) << "a line cuts an element: " << text;
            joined += l;
        }
        for (size_t i = 0; i < normalized.size();) {
            int k = txt_EscapeLength(normalized.c_str() + i);
            if (!k && txt_LineEndLength(normalized.c_str() + i)) {
                i += (size_t)txt_LineEndLength(normalized.c_str() + i);
                continue;
            }
            if (!k)
                k = 2;
            expected.append(normalized, i, (size_t)k);
            i += (size_t)k;
        }
        ASSERT_EQ(expected, joined) << "columns " << columns << ": " << text;
    }
}
