// The reader's line splitting, the tokenizer and the option records of the text scene script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/DefineTable.h"
#include "script/ScriptLineQueue.h"
#include "script/TextSceneParams.h"
#include "script/TextSceneUtil.h"
#include "script/Tokenizer.h"

namespace {

// Shift-JIS characters whose second byte is a backslash (0x5C).
#define SJ_HYO "\x95\x5C"   // 表
// Code that looks at single bytes would take the second byte for an escape or a folder separator,
// so these characters appear wherever a backslash has a meaning.
#define SJ_SO "\x83\x5C"    // ソ

// Collects the tokens by index up to GetCount. An index past that gives a null pointer, which must
// not reach the string vector.
std::vector<std::string> Tokens(const char* text, const char* separators)
{
    CTokenizer tokens(text, separators);
    std::vector<std::string> out;
    for (int i = 0; i < tokens.GetCount(); ++i)
        out.push_back(tokens.GetToken(i));
    return out;
}

// Runs a whole text through the queue and returns the lines it kept, in order.
std::vector<std::string> Lines(const std::string& text)
{
    CScriptLineQueue queue;
    queue.LoadText(text.data(), text.size());
    std::vector<std::string> out;
    for (int i = 0; i < queue.GetLineCount(); ++i)
        out.push_back(queue.GetLine(i));
    return out;
}

typedef std::vector<std::string> V;

struct TokenCase {
    const char* text;
    const char* separators;
    V expected;
};

// Blanks before a token are skipped, and so are those between a token and the next separator. Two
// commas in a row give an empty token, but a run of blanks or a CR LF pair used as separators
// gives none, and a separator at the very end adds no token. CR and LF end the whole text unless
// they are listed as separators, which is why "a\r\nb" yields one token and the option text with
// ",\r\n" yields three.
TEST(Tokenizer, Table)
{
    const TokenCase cases[] = {
        { "a,,b", ",", { "a", "", "b" } },
        { "a,", ",", { "a" } },
        { "", ",", {} },
        { "  a  ,  b  ", ",", { "a", "b  " } },          // the last token keeps its blanks
        { "\"x,y\",z", ",", { "x,y", "z" } },
        { "\"a\\\"b\",c", ",", { "a\"b", "c" } },        // backslash takes the next byte
        { "\"a\"\"b\"", ",", { "ab" } },                  // two quotes in a row continue it
        { "\"open", ",", { "open" } },                    // the end of the text ends the quote
        { "a\\b,c", ",", { "a\\b", "c" } },               // plain tokens keep backslashes
        { SJ_HYO ",b", ",", { SJ_HYO, "b" } },
        { "\"" SJ_SO "\",b", ",", { SJ_SO, "b" } },       // 0x5C trail byte is no escape
        { SJ_SO "\\,x", ",", { SJ_SO "\\", "x" } },
        { "a\r\nb", ",", { "a" } },                       // a line end ends the tokens
        { "a b\tc", " \t", { "a", "b", "c" } },
        { "#define  NAME   \"x y\"  ", " \t", { "#define", "NAME", "x y" } },
        { "in,white\r\ntime=5", ",\r\n", { "in", "white", "time=5" } },
        { "time=5", "=", { "time", "5" } },
        { "time=", "=", { "time" } },
        { "\x81", ",", { "\x81" } },                      // a lone lead byte at the end
    };
    for (const TokenCase& c : cases)
        EXPECT_EQ(Tokens(c.text, c.separators), c.expected) << c.text;
}

// A missing token is a null pointer and so differs from an empty one. A null text behaves like a
// text without tokens.
TEST(Tokenizer, AbsentToken)
{
    CTokenizer tokens("a", ",");
    EXPECT_EQ(tokens.GetToken(1), nullptr);
    EXPECT_EQ(tokens.GetToken(-1), nullptr);
    CTokenizer none(nullptr, ",");
    EXPECT_EQ(none.GetCount(), 0);
}

struct LineCase {
    // A std::string rather than a char pointer, so that a row can hold a NUL byte: the row of
    // length 5 ends at its fourth byte and loses the "c".
    std::string text;
    V expected;
};

// Empty lines and lines starting with two slashes are dropped, labels are kept. Inside quotes a
// line end belongs to the line, and an escaped quote does not close them, so the row with a\" runs
// on to the next real quote.
TEST(LineSplit, Table)
{
    const LineCase cases[] = {
        { "a,b\r\n//c\r\n\r\n:L1\r\nd\r\n", { "a,b", ":L1", "d" } },
        { "a\rb\nc\n\rd\r\re", { "a", "b", "c", "d", "e" } },   // CR CR is two line ends
        { "a\n\nb", { "a", "b" } },
        { "x,\"1\r\n2\",y\nz", { "x,\"1\r\n2\",y", "z" } },      // a quoted line end stays
        { "x,\"a\\\"\r\nb\"\nz", { "x,\"a\\\"\r\nb\"", "z" } },
        { "m," SJ_SO "\nn", { "m," SJ_SO, "n" } },
        { "\"" SJ_SO "\"\nn", { "\"" SJ_SO "\"", "n" } },
        { "last", { "last" } },
        { "a\tb\nc", { "a\tb", "c" } },                            // tabs stay inside lines
        { std::string("a\nb\x01rest\nmore"), { "a", "b" } },       // other control bytes end it
        { std::string("a\nb\0c", 5), { "a", "b" } },
        { "//only\n", {} },
        { "/x\n", { "/x" } },
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(Lines(c.text), c.expected) << c.text;
}

// A line one byte over the limit is dropped whole instead of being cut, and its neighbours
// survive: four lines go in and three come out. A line of exactly TS_LINE_MAX bytes is still
// taken.
TEST(LineSplit, LongLineRefused)
{
    std::string text = "a\n" + std::string(TS_LINE_MAX + 1, 'x') + "\nb\n" +
                       std::string(TS_LINE_MAX, 'y');
    const V lines = Lines(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");
    EXPECT_EQ(lines[2].size(), (size_t)TS_LINE_MAX);
}

// The directive is matched in any case and may follow a tab, but the names are case-sensitive. C
// has no value and D stands in a comment, so neither is found, and the second A does not replace
// the first.
TEST(Defines, FirstWinsAndQuotedValues)
{
    const std::string text = "#define A \"x, y\"\r\n#DEFINE B b1\n#define A other\n"
                             "#define C\n// #define D d\nint x;\n\t#define  E  e\n";
    CDefineTable table;
    table.LoadText(text.data(), text.size());
    ASSERT_NE(table.Lookup("A"), nullptr);
    EXPECT_STREQ(table.Lookup("A"), "x, y");
    EXPECT_STREQ(table.Lookup("B"), "b1");
    EXPECT_STREQ(table.Lookup("E"), "e");
    EXPECT_EQ(table.Lookup("C"), nullptr);
    EXPECT_EQ(table.Lookup("D"), nullptr);
    EXPECT_EQ(table.Lookup("a"), nullptr);   // names keep their case
}

TEST(Util, NamesAndNumbers)
{
    // Absolute paths, drive letters, control bytes and empty names are refused, and so is ".."
    // anywhere, even inside "a..b". The character with the 0x5C byte has to pass as plain text.
    const struct { const char* name; bool safe; } names[] = {
        { "bg01", true }, { "chara\\ai.png", true }, { "se/door", true }, { SJ_HYO ".png", true },
        { "", false }, { nullptr, false }, { "\\abs", false }, { "/abs", false },
        { "C:bg", false }, { "c:\\bg", false }, { "..\\x", false }, { "a\\..\\b", false },
        { "a..b", false }, { "a\x01", false },
    };
    for (const auto& n : names)
        EXPECT_EQ(tsNameIsSafe(n.name), n.safe) << (n.name ? n.name : "(null)");

    // Only a dot in the last path part starts an extension, so the dot in the folder name "a.b"
    // stays.
    EXPECT_EQ(tsStripExtension("chara\\ai.cdd"), "chara\\ai");
    EXPECT_EQ(tsStripExtension("a.b\\c"), "a.b\\c");
    EXPECT_EQ(tsStripExtension(SJ_SO ".png"), SJ_SO);   // the 0x5C byte is no folder
    EXPECT_EQ(tsStripExtension("x"), "x");

    int32_t v = 0;
    // Parsing skips the blank, takes the sign and stops at the first byte that is no digit. Too
    // large a number is held at INT32_MAX and still counts as parsed; only a text without digits
    // fails.
    EXPECT_TRUE(tsParseInt(" -12x", &v));
    EXPECT_EQ(v, -12);
    EXPECT_TRUE(tsParseInt("99999999999", &v));
    EXPECT_EQ(v, INT32_MAX);
    EXPECT_FALSE(tsParseInt("x", &v));

    // The text has four bytes and the limit of 2 falls inside the double-byte character, so the
    // cut goes back to one byte. The literal is written in pieces because a "b" right after \x5C
    // would be read as part of the hex escape.
    std::string cut = "a" SJ_HYO "b";
    EXPECT_TRUE(tsCutText(&cut, 2));
    EXPECT_EQ(cut, "a");
}

// The number is multiplied by the time unit, so "5" becomes 500. Zero, negative and unreadable
// values become 1, so a time is never 0, and large ones are held at the maximum number of steps.
TEST(Params, Times)
{
    EXPECT_EQ(parseTimeParam("5"), 500);
    EXPECT_EQ(parseTimeParam("0"), 1);
    EXPECT_EQ(parseTimeParam("-3"), 1);
    EXPECT_EQ(parseTimeParam("x"), 1);
    EXPECT_EQ(parseTimeParam("999999999"), TS_MAX_TIME_STEPS * TS_TIME_UNIT);
}

TEST(Params, Fade)
{
    // A null column leaves the defaults in place. The default time of 30 is a final value and is
    // not multiplied by the unit.
    CFadeParam d;
    d.Parse(nullptr);
    EXPECT_EQ(d.kind, TS_FADE_CROSS);
    EXPECT_EQ(d.time, 30);
    EXPECT_EQ(d.clickable, 1);

    CFadeParam f;
    // Words match in any case and with blanks around them. flashtime=9 would be 900 but may not
    // exceed the time of 500.
    f.Parse("OUT, White ,time=5,flashtime=9,async,disable_click");
    EXPECT_EQ(f.kind, TS_FADE_OUT);
    EXPECT_EQ(f.colour, TS_COLOUR_WHITE);
    EXPECT_EQ(f.time, 500);
    EXPECT_EQ(f.flashTime, 500);    // cut to the time
    EXPECT_EQ(f.async, 1);
    EXPECT_EQ(f.clickable, 0);

    // When several kinds are named, the last one counts.
    CFadeParam last;
    last.Parse("in,flash");
    EXPECT_EQ(last.kind, TS_FADE_FLASH);
}

TEST(Params, QuakeScrollWait)
{
    // The parser knows the spelling "horizonal". An empty column and "random" both end up as
    // direction 2.
    const struct { const char* column; int direction; } quakes[] = {
        { "", 2 }, { "normal", 2 }, { "vertical", 1 }, { "horizonal", 0 }, { "random", 2 },
    };
    for (const auto& q : quakes) {
        CQuakeParam p;
        p.Parse(q.column);
        EXPECT_EQ(p.Direction(), q.direction) << q.column;
        EXPECT_EQ(p.amplitude, 64);
    }
    CScrollParam s;
    s.Parse("left,distance=-300,time=2,async");
    EXPECT_EQ(s.direction, TS_SCROLL_LEFT);
    EXPECT_EQ(s.distance, -300);
    EXPECT_EQ(s.time, 200);
    EXPECT_EQ(s.async, 1);
    // "end" overrides a direction given before it.
    CScrollParam e;
    e.Parse("up,end");
    EXPECT_EQ(e.direction, TS_SCROLL_NONE);

    CWaitParam w;
    w.Parse("time=0,click");
    EXPECT_EQ(w.time, 1);
    EXPECT_EQ(w.click, 1);
    EXPECT_EQ(w.start, 0);
}

TEST(Params, Sound)
{
    CSoundParam p;
    p.Parse("theme,volume=64");
    EXPECT_EQ(p.action, TS_SOUND_PLAY);
    EXPECT_EQ(p.name, "theme");
    EXPECT_EQ(p.volume, 64);

    // The last plain word is the name, so "b" replaces "a", while "wait" and "async" are not taken
    // for names. The volume is limited to 127.
    CSoundParam f;
    f.Parse("a,b,fadein=1500,volume=300,wait,async");
    EXPECT_EQ(f.action, TS_SOUND_FADEIN);
    EXPECT_EQ(f.name, "b");
    EXPECT_EQ(f.time, 1500);        // fades are in milliseconds
    EXPECT_EQ(f.volume, 127);

    CSoundParam o;
    o.Parse("OFF");
    EXPECT_EQ(o.action, TS_SOUND_OFF);
    EXPECT_TRUE(o.name.empty());
    CSoundParam out;
    out.Parse("fadeout=200");
    EXPECT_EQ(out.action, TS_SOUND_FADEOUT);
    EXPECT_EQ(out.time, 200);
}

TEST(Params, PictureAndDefine)
{
    CPictureParam p;
    p.Parse("bg01,x=100,y=-20");
    EXPECT_EQ(p.name, "bg01");
    EXPECT_TRUE(p.positioned);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, -20);

    // "x=left" has no number and sets no position. "y=a=b" has two equals signs, so it is no
    // option but a plain word, and as the last one it replaces bg_x01 as the name.
    CPictureParam q;
    q.Parse("x=left,bg_x01,y=a=b");
    EXPECT_FALSE(q.positioned);
    EXPECT_EQ(q.name, "y=a=b");

    CDefineParam d;
    d.Parse("x=10,y=20,z=3");
    EXPECT_EQ(d.x, 10);
    EXPECT_EQ(d.y, 20);
    EXPECT_EQ(d.z, 3);
    EXPECT_EQ(d.s, 300);
}

TEST(Params, SelectAndParticle)
{
    // The words alternate between label and item. Without a selector word in front the selector is
    // -1, and the player is asked.
    CSelectParam c;
    c.Parse("L1," SJ_HYO ",L2,no");
    EXPECT_EQ(c.selector, -1);
    EXPECT_EQ(c.labels, (V{ "L1", "L2" }));
    EXPECT_EQ(c.items, (V{ SJ_HYO, "no" }));

    // Variable numbers run from 0 to 9999 and the prefix matches in any case. Anything outside
    // that, or a rand of 0, is marked invalid rather than read as a label.
    const struct { const char* column; int selector; } selectors[] = {
        { "gflg100,L1,0", 100 }, { "GFLG9999", 9999 }, { "gflg10000", TS_SELECT_INVALID },
        { "gflg-1", TS_SELECT_INVALID }, { "gflgx", TS_SELECT_INVALID },
        { "rand=0", TS_SELECT_INVALID }, { "rand=1", 0 },
    };
    for (const auto& s : selectors) {
        CSelectParam p;
        p.Parse(s.column);
        EXPECT_EQ(p.selector, s.selector) << s.column;
    }

    CParticleParam d;
    EXPECT_EQ(d.motion[0], 20);
    EXPECT_EQ(d.motion[12], 800);
    EXPECT_EQ(d.num, 400);
    // "before" picks slot 1 and each named value lands at its own index of the motion array, here
    // 2 and 12. Motion values may be negative, but a negative num becomes 0.
    CParticleParam p;
    p.Parse("before,add,snow.png,windvel=7,bias_y=-1,num=-5");
    EXPECT_EQ(p.slot, 1);
    EXPECT_EQ(p.blend, TS_BLEND_ADD);
    EXPECT_EQ(p.image, "snow.png");
    EXPECT_EQ(p.motion[2], 7);
    EXPECT_EQ(p.motion[12], -1);
    EXPECT_EQ(p.num, 0);
}

} // namespace
