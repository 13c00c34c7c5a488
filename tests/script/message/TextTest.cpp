// Full-width conversion of message text and the clearing commands.
#include <gtest/gtest.h>

#include <string.h>

#include "script/win/CmdMessage.h"
#include "ui/MessageLog.h"
#include "ui/TextBox.h"

namespace {

struct ConvertCase {
    const char* text;
    const char* expected;
};

TEST(CmdMsgText, ConvertKeepsEscapesAndBreaks)
{
    const ConvertCase cases[] = {
        { "", "" },
        { "AB", "ＡＢ" },
        { "あい", "あい" },
        { "A\\pB", "Ａ\\pＢ" },
        { "A\\lB", "Ａ\\lＢ" },
        { "\\w30>A", "\\w30>Ａ" },
        { "A\\w30", "Ａ\\w30" },           // an open \w runs to the end
        { "\\xA", "￥ｘＡ" },               // no escape: converted as text
        { "A\x82", "Ａ" },                 // a cut lead byte is dropped
        { "A\r\nB", "Ａ\r\nＢ" },
        { "A\n\rB", "Ａ\n\rＢ" },
        { "A\n\nB", "Ａ\n\nＢ" },
    };
    for (const ConvertCase& c : cases) {
        char out[MSG_TEXT_SIZE];
        ASSERT_TRUE(msgConvertText(out, sizeof out, c.text)) << c.text;
        EXPECT_STREQ(c.expected, out) << c.text;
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
