// The sources are UTF-8 and every literal must come out as Shift-JIS bytes,
// including the characters whose trail byte is a backslash.
#include <gtest/gtest.h>
#include <cstring>

TEST(Charset, LiteralsAreShiftJis)
{
    struct Case { const char* text; const char* bytes; };
    const Case cases[] = {
        { "表", "\x95\x5C" },
        { "ソ", "\x83\x5C" },
        { "能", "\x94\x5C" },
        { "十", "\x8F\x5C" },
        { "～", "\x81\x60" },
        { "ファイル(F)", "\x83\x74\x83\x40\x83\x43\x83\x8B(F)" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.bytes, c.text) << c.bytes;
}

TEST(Charset, RecordLayoutAssumptions)
{
    // On-disk records rely on these sizes in both trees.
    EXPECT_EQ(4u, sizeof(int));
    EXPECT_EQ(2u, sizeof(short));
}
