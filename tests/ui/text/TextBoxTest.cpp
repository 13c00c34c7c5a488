// Text boxes: geometry, typing steps, escapes, pages and appending, through a recording canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/BitmapFont.h"
#include "ui/TextBox.h"

namespace {

// One drawn glyph: its top-left corner in pixels and its two-byte character code. Both recorders
// in these tests keep lists of it.
struct Put {
    int x, y;
    uint16_t code;
};

// Stands in for the screen: the box draws through this canvas, and the tests read back what it
// asked for. Glyphs are kept in drawing order and stay in the list after a clear, so puts.size()
// counts everything typed since the test began.
class CRecorder : public CTextCanvas {
public:
    void PutGlyph(CTextBox*, int x, int y, uint16_t code) override { puts.push_back({x, y, code}); }
    void ClearArea(CTextBox*) override { ++clears; }
    void MarkArea(CTextBox*) override { ++marks; }
    std::vector<Put> puts;
    int clears = 0;
    int marks = 0;
};

// Joins the first two bytes, lead byte high, into the code that PutGlyph receives. This needs a
// literal whose first character takes two bytes, as kana do in Shift-JIS.
uint16_t Code(const char* ch) { return (uint16_t)((uint8_t)ch[0] << 8 | (uint8_t)ch[1]); }

std::string Kana(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "あ";
    return s;
}

// Gives each test a box with a 24-pixel pitch and 29-pixel glyph cells, so neighbouring cells
// overlap by 5 pixels. The font has no glyph sheet loaded; its cell size is set by hand.
class TextBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        font.m_nCellWidth = 29;
        font.m_nCellHeight = 29;
        box.SetFontCanvas(&font, nullptr, &canvas);
        ASSERT_TRUE(box.SetArea(80, 493, 720, 594, 24, 24));   // the message box
    }
    void TearDown() override { font.m_nCellWidth = font.m_nCellHeight = 0; }

    // Steps until a result other than 0; the number of steps taken into *steps.
    int Run(int* steps = nullptr)
    {
        // The step that returns the stopping result is counted too, so three characters and the
        // end make 4. The limit of 10000 turns a box that never stops into a failed expectation
        // instead of a hang.
        int r, n = 0;
        do {
            r = box.Step();
            ++n;
        } while (r == TEXTBOX_TYPED && n < 10000);
        if (steps)
            *steps = n;
        return r;
    }

    // The font and canvas are declared before the box because members are destroyed in reverse
    // order: the box holds pointers to both and has to go first.
    CBitmapFont font;
    CRecorder canvas;
    CTextBox box;
};

}  // namespace

TEST_F(TextBoxTest, AreaGeometry)
{
    // 26 cells take 25 * 24 + 29 = 629 of the 640 pixels, and a 27th would need 653. The 11 pixels
    // left over are split, which puts the origin 5 to the right of 80. Four rows take 3 * 24 + 29
    // = 101, the whole height. A line is typed with one character fewer than there are columns.
    EXPECT_EQ(26, box.m_nColumns);
    EXPECT_EQ(4, box.m_nRows);
    EXPECT_EQ(25, box.m_nLineChars);
    EXPECT_EQ(85, box.m_nOriginX);
    EXPECT_EQ(493, box.m_nOriginY);

    CTextBox name;
    name.SetFontCanvas(&font, nullptr, &canvas);
    ASSERT_TRUE(name.SetArea(80, 440, 309, 469, 24, 24));
    // Nine cells take 8 * 24 + 29 = 221 of 229 pixels, so half of the spare 8 moves the origin
    // from 80 to 84. The height of 29 holds exactly one row.
    EXPECT_EQ(9, name.m_nColumns);
    EXPECT_EQ(1, name.m_nRows);
    EXPECT_EQ(84, name.m_nOriginX);

    CTextBox bare;
    EXPECT_FALSE(bare.SetArea(0, 0, 640, 100, 24, 24));   // no font
    bare.SetFontCanvas(&font, nullptr, &canvas);
    // A second column would need 24 + 29 = 53 pixels. One column is refused because a line holds
    // one character fewer than the columns, which would leave it none.
    EXPECT_FALSE(bare.SetArea(0, 0, 52, 100, 24, 24));    // one column
    EXPECT_FALSE(bare.SetArea(0, 0, 640, 28, 24, 24));    // no row
    EXPECT_FALSE(bare.SetArea(0, 0, 640, 100, 0, 24));    // no pitch
}

TEST_F(TextBoxTest, ColoursAreColourWords)
{
    // A new box types in white with a black edge, before any colour is set.
    EXPECT_EQ(0x00FFFFFFu, box.GetTextColor());
    EXPECT_EQ(0u, box.GetEdgeColor());
    box.SetTextColor(0x996633);
    // The colour word has red in its low byte, so 0x996633 is stored as the bytes 0x33, 0x66, 0x99
    // and reads back unchanged.
    EXPECT_EQ(0x33, box.m_textColor[0]);
    EXPECT_EQ(0x66, box.m_textColor[1]);
    EXPECT_EQ(0x99, box.m_textColor[2]);
    EXPECT_EQ(0x996633u, box.GetTextColor());
}

TEST_F(TextBoxTest, TypesOneCharacterPerStepAcrossLines)
{
    EXPECT_EQ(TEXTBOX_END, box.Step());   // nothing to type
    EXPECT_FALSE(box.SetText(""));
    EXPECT_FALSE(box.SetText(nullptr));
    // 25 characters fill the first line and the 26th wraps to the second. The \r\n then counts as
    // a single line end; counted twice, it would put the last character on the fourth line.
    ASSERT_TRUE(box.SetText((Kana(26) + "\r\nい").c_str()));
    int steps = 0;
    EXPECT_EQ(TEXTBOX_END, Run(&steps));
    ASSERT_EQ(27u, canvas.puts.size());
    EXPECT_EQ(28, steps);   // one per character, then the end
    EXPECT_EQ(85, canvas.puts[0].x);
    EXPECT_EQ(85 + 24 * 24, canvas.puts[24].x);
    EXPECT_EQ(493, canvas.puts[24].y);
    EXPECT_EQ(85, canvas.puts[25].x);   // 26th on the second line
    EXPECT_EQ(493 + 24, canvas.puts[25].y);
    EXPECT_EQ(493 + 48, canvas.puts[26].y);   // after the line end, the third line
    EXPECT_EQ(Code("い"), canvas.puts[26].code);
    EXPECT_EQ(TEXTBOX_END, box.Step());   // stays ended
}

TEST_F(TextBoxTest, WaitEscapeCountsSteps)
{
    ASSERT_TRUE(box.SetText("\\w<3>あいう"));
    std::vector<int> typedAt;
    for (int step = 1; step <= 10; ++step) {
        size_t before = canvas.puts.size();
        box.Step();
        if (canvas.puts.size() > before)
            typedAt.push_back(step);
    }
    // A wait of 3 draws on the first step and then on every third one. The escape itself costs no
    // step, since the first character already appears on step 1.
    EXPECT_EQ((std::vector<int>{1, 4, 7}), typedAt);
    EXPECT_EQ(3, box.m_nTypingWait);
}

TEST_F(TextBoxTest, PauseThenClearEndsTheText)
{
    ASSERT_TRUE(box.SetText("あい\\p\\l"));
    // The pause stops typing after both characters without wiping them. The next step goes past
    // it, runs the clear and finds nothing more to type, so it returns the end at once.
    EXPECT_EQ(TEXTBOX_PAUSED, Run());
    EXPECT_EQ(2u, canvas.puts.size());
    EXPECT_EQ(0, canvas.clears);
    EXPECT_EQ(TEXTBOX_END, box.Step());
    EXPECT_EQ(1, canvas.clears);
    EXPECT_TRUE(box.m_strText.empty());
    // The log text keeps the escapes as they were given and outlives the clear, which empties only
    // the text being typed. The next SetText then replaces the log text, because no typed text
    // remained to append to.
    EXPECT_EQ("あい\\p\\l", box.m_strLogText);
    // The next text starts afresh at the first cell.
    ASSERT_TRUE(box.SetText("う"));
    EXPECT_EQ(TEXTBOX_TYPED, box.Step());
    EXPECT_EQ(85, canvas.puts.back().x);
    EXPECT_EQ(493, canvas.puts.back().y);
    EXPECT_EQ("う", box.m_strLogText);
}

TEST_F(TextBoxTest, PauseAfterTheLastColumnStaysOnItsLine)
{
    ASSERT_TRUE(box.SetText((Kana(25) + "\\pい").c_str()));
    EXPECT_EQ(TEXTBOX_PAUSED, Run());
    EXPECT_EQ(25u, canvas.puts.size());
    EXPECT_EQ(0, box.m_nLineIndex);
    EXPECT_EQ(TEXTBOX_TYPED, box.Step());
    EXPECT_EQ(493 + 24, canvas.puts.back().y);
}

TEST_F(TextBoxTest, FifthLineFillsThePage)
{
    ASSERT_TRUE(box.SetText("あ\nい\nう\nえ\nお"));
    // The fourth line end finds no row left. The cursor has already returned to the first cell
    // when the full page is reported, so the next step draws the fifth line at the top.
    EXPECT_EQ(TEXTBOX_PAGE_FULL, Run());
    EXPECT_EQ(4u, canvas.puts.size());
    EXPECT_EQ(493, box.m_nCursorY);
    EXPECT_EQ(85, box.m_nCursorX);
    EXPECT_EQ(TEXTBOX_TYPED, box.Step());
    EXPECT_EQ(493, canvas.puts.back().y);
    EXPECT_EQ(Code("お"), canvas.puts.back().code);
}

TEST_F(TextBoxTest, FourFullLinesEndWithoutAnEmptyPage)
{
    // 4 lines of 25 characters fill the page to its last place. A full page is reported only when
    // more text needs room, so Run, which stops at the first result other than typed, has to see
    // the end here.
    ASSERT_TRUE(box.SetText(Kana(100).c_str()));
    EXPECT_EQ(TEXTBOX_END, Run());
    EXPECT_EQ(100u, canvas.puts.size());
}

TEST_F(TextBoxTest, PausedByteAndFlush)
{
    ASSERT_TRUE(box.SetText("\\w<1000000000>あい\\pう"));
    // While the flag is set, a step reports a pause and draws nothing, even though the text has
    // not reached its own pause escape.
    box.m_bPaused = 1;
    EXPECT_EQ(TEXTBOX_PAUSED, box.Step());
    EXPECT_TRUE(canvas.puts.empty());
    box.m_bPaused = 0;
    // A flush ignores the typing wait and draws up to the pause at once.
    EXPECT_EQ(TEXTBOX_PAUSED, box.Flush());
    EXPECT_EQ(2u, canvas.puts.size());
    EXPECT_EQ(1, canvas.marks);
    // The second flush carries on behind the pause and draws the remaining character.
    EXPECT_EQ(TEXTBOX_END, box.Flush());
    EXPECT_EQ(3u, canvas.puts.size());
}

TEST_F(TextBoxTest, SetTextAppendsWhileTextRemains)
{
    ASSERT_TRUE(box.SetText("あい"));
    // Reaching the end does not empty the text; only a clear does. The next SetText therefore
    // appends, and typing goes on in the third cell, 2 * 24 = 48 pixels from the origin.
    EXPECT_EQ(TEXTBOX_END, Run());
    ASSERT_TRUE(box.SetText("う"));
    EXPECT_EQ(TEXTBOX_TYPED, box.Step());
    ASSERT_EQ(3u, canvas.puts.size());
    EXPECT_EQ(85 + 48, canvas.puts[2].x);
    EXPECT_EQ(Code("う"), canvas.puts[2].code);
    EXPECT_EQ("あいう", box.m_strLogText);
    // The log text and the typed text are separate: emptying one leaves the other, so the box can
    // still be typed again from its start.
    box.ClearLogText();
    EXPECT_TRUE(box.m_strLogText.empty());
    EXPECT_EQ("あいう", box.m_strText);
    // ResetCursor types the same text again from its start.
    box.ResetCursor();
    EXPECT_EQ(TEXTBOX_TYPED, box.Step());
    EXPECT_EQ(85, canvas.puts.back().x);
    box.ClearText();
    EXPECT_EQ(TEXTBOX_END, box.Step());
}

TEST_F(TextBoxTest, LongAndBrokenTextsTypeToTheEnd)
{
    std::string text;
    // Mixes a backslash before a character that is no escape, a character whose second byte is
    // itself a backslash in Shift-JIS, a wait escape with neither number nor closing bracket, and
    // a lone lead byte that pairs with the backslash of the next round. The last part, i = 699, is
    // such a lead byte, so the text ends in half a character.
    for (int i = 0; i < 700; ++i)
        text += (i % 5 == 0) ? "\\" : (i % 5 == 1) ? "表" : (i % 5 == 2) ? "\\w<" : (i % 5 == 3) ? "。" : "\x82";
    ASSERT_TRUE(box.SetText(text.c_str()));
    int results[4] = {};
    int guard = 0;
    // The caller turns the page here, as a reader's click would. The guard bounds the loop in case
    // the box stops advancing.
    for (int r; (r = box.Step()) != TEXTBOX_END && guard < 100000; ++guard) {
        ++results[r];
        if (r == TEXTBOX_PAGE_FULL)
            box.ClearArea();
    }
    EXPECT_LT(guard, 100000);
    EXPECT_GT(canvas.puts.size(), 400u);
    // Each glyph's full 29-pixel cell has to lie inside the area, and each code has to be a
    // two-byte one: lead byte from 0x81, second byte from 0x40. A misread half character would
    // fall outside these ranges.
    for (const Put& p : canvas.puts) {
        EXPECT_GE(p.x, 80);
        EXPECT_LE(p.x + 29, 720);
        EXPECT_GE(p.y, 493);
        EXPECT_LE(p.y + 29, 594);
        EXPECT_GE(p.code >> 8, 0x81);
        EXPECT_GE(p.code & 0xFF, 0x40);
    }
}

TEST_F(TextBoxTest, ResetForgetsEverything)
{
    box.SetText("あ");
    box.SetTextColor(0x123456);
    box.Reset();
    // Reset drops the font, the area and its lines and restores the white text colour. Stepping
    // such an empty box is allowed and simply reports the end.
    EXPECT_EQ(nullptr, box.m_pFont);
    EXPECT_EQ(0, box.m_nColumns);
    EXPECT_TRUE(box.m_lines.empty());
    EXPECT_EQ(0x00FFFFFFu, box.GetTextColor());
    EXPECT_EQ(TEXTBOX_END, box.Step());
}

namespace {

// Keeps what stands on the area: a clear wipes it.
class CScreenRecorder : public CTextCanvas {
public:
    // Unlike CRecorder, the list holds only the glyphs drawn since the last clear, so two boxes
    // can be compared by what their pages show.
    void PutGlyph(CTextBox*, int x, int y, uint16_t code) override { shown.push_back({x, y, code}); }
    void ClearArea(CTextBox*) override { shown.clear(); }
    void MarkArea(CTextBox*) override {}
    std::vector<Put> shown;
};

}  // namespace

// A box typed again from another box's state shows exactly what that box shows, however far its
// typing went: within a part, at a pause, on a full page that waits, after the page was turned.
TEST_F(TextBoxTest, ReplayPageShowsWhatTheSourceShows)
{
    // Script: S one step, R steps to the next stop, W the reader waits (pause flag set),
    // A the message goes on (a full page is cleared, the pause flag cleared).
    struct Case {
        const char* text;
        const char* script;
    } cases[] = {
        { "あいう\\pえお", "" },
        { "あいう\\pえお", "SS" },
        { "あいう\\pえお", "RW" },
        { "あいう\\pえお", "RWAS" },
        { "あいう\\pえお", "RWARW" },
        { "あ\nい\nう\nえ\nお", "RW" },
        { "あ\nい\nう\nえ\nお", "RWAS" },
        { "あ\nい\nう\nえ\nお\nか\nき\nく\nけ", "RWARW" },
    };
    // Thirty characters make 25 on the first line and 5 on the second, with no stop on the way.
    // Running this text through every script covers wrapped lines and a source that has reached
    // its end.
    std::string kana30 = Kana(30);
    for (const Case& c : cases) {
        for (const char* text : { c.text, kana30.c_str() }) {
            CScreenRecorder screen;
            CTextBox source;
            source.SetFontCanvas(&font, nullptr, &screen);
            ASSERT_TRUE(source.SetArea(80, 493, 720, 594, 24, 24));
            ASSERT_TRUE(source.SetText(text));
            // Keeps the latest step result across the W, because A must know whether the stop was
            // a full page. After a mere pause the page is left standing and typing goes on behind
            // it.
            int last = TEXTBOX_TYPED;
            for (const char* p = c.script; *p; ++p) {
                if (*p == 'S') {
                    last = source.Step();
                } else if (*p == 'R') {
                    int n = 0;
                    do
                        last = source.Step();
                    while (last == TEXTBOX_TYPED && ++n < 1000);
                } else if (*p == 'W') {
                    source.m_bPaused = 1;
                } else if (*p == 'A') {
                    if (last == TEXTBOX_PAGE_FULL)
                        source.ClearArea();
                    source.m_bPaused = 0;
                }
            }
            CScreenRecorder again;
            CTextBox copy;
            copy.SetFontCanvas(&font, nullptr, &again);
            ASSERT_TRUE(copy.SetArea(80, 493, 720, 594, 24, 24));
            copy.ReplayPage(source);
            SCOPED_TRACE(std::string(text == c.text ? c.text : "30 kana") + " / " + c.script);
            ASSERT_EQ(screen.shown.size(), again.shown.size());
            for (size_t i = 0; i < again.shown.size(); ++i) {
                EXPECT_EQ(screen.shown[i].x, again.shown[i].x) << i;
                EXPECT_EQ(screen.shown[i].y, again.shown[i].y) << i;
                EXPECT_EQ(screen.shown[i].code, again.shown[i].code) << i;
            }
        }
    }
}
