// Full-width conversion of message text and the clearing commands.
#include <gtest/gtest.h>

#include <string.h>

#include "script/win/CmdMessage.h"
#include "ui/LineBreak.h"
#include "ui/MessageLog.h"
#include "ui/TextBox.h"

namespace {

struct ConvertCase {
    const char* text;
    const char* expected;
};

// One table of escapes for the speaker names and the text boxes: both read a text by one rule.
TEST(CmdMsgText, ConvertKeepsEscapesAndBreaks)
{
    const ConvertCase cases[] = {
        { "", "" },
        { "AB", "ＡＢ" },
        { "あい", "あい" },
        { "A\\pB", "Ａ\\pＢ" },
        { "A\\lB", "Ａ\\lＢ" },
        { "\\w<30>A", "\\w<30>Ａ" },
        { "\\p\\w<2>\\lA", "\\p\\w<2>\\lＡ" },   // a run of escapes
        { "\\w30>A", "￥ｗ３０＞Ａ" },        // a wait without "<" is text, as the box types it
        { "A\\w30", "Ａ￥ｗ３０" },
        { "A\\w<30", "Ａ￥ｗ＜３０" },         // no closing ">"
        { "\\w<3\r\n>", "￥ｗ＜３\r\n＞" },    // not across a line end
        { "\\xA", "￥ｘＡ" },                 // no escape: converted as text
        { "A\\", "Ａ￥" },
        { "A\x82", "Ａ" },                    // a cut lead byte is dropped
        { "A\x82 B", "Ａ　Ｂ" },               // so is one without its trail byte
        { "A\tB", "ＡＢ" },                    // a control byte has no full-width form
        { "\xB6\xDE", "が" },                 // a voicing mark joins its half-width kana
        { "A\r\nB", "Ａ\r\nＢ" },
        { "A\n\rB", "Ａ\n\rＢ" },
        { "A\n\nB", "Ａ\n\nＢ" },
    };
    for (const ConvertCase& c : cases) {
        char out[MSG_TEXT_SIZE];
        ASSERT_TRUE(msgConvertText(out, sizeof out, c.text)) << c.text;
        EXPECT_STREQ(c.expected, out) << c.text;
        EXPECT_EQ(txt_Normalize(c.text), out) << c.text;
    }
}

TEST(CmdMsgText, ConvertRefusesShortBufferWithoutSplittingCharacters)
{
    char out[4];
    memset(out, 'x', sizeof out);
    EXPECT_FALSE(msgConvertText(out, sizeof out, "ABC"));
    EXPECT_STREQ("Ａ", out);   // the second character would not fit with its NUL
    EXPECT_FALSE(msgConvertText(out, 0, "A"));
    EXPECT_TRUE(msgConvertText(out, sizeof out, nullptr));
    EXPECT_STREQ("", out);
}

TEST(CmdMsgText, ClearCommandsSucceed)
{
    EXPECT_EQ(1, cmdMlogClear(nullptr, 0x3B, 0, nullptr));
    EXPECT_EQ(0, msgLog.Count());
    EXPECT_EQ(1, cmdMsgClear(nullptr, 0x34, 0, nullptr));
}

} // namespace
