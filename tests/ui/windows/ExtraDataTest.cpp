// The seen-graphics map of the script's extra data and its name table.
#include <gtest/gtest.h>

#include "ui/ExtraData.h"

TEST(ExtraData, NamesAreNormalisedOnBothSides)
{
    CExtraData extra(nullptr, "extra");
    extra.AddGraphic("cg\\event\\ev01.jpg", 7);
    EXPECT_EQ(7, extra.FindGraphic("EV01.PNG"));
    EXPECT_EQ(7, extra.FindGraphic("other\\dir/ev01.Png"));
    EXPECT_EQ(0, extra.FindGraphic("ev01.jpg"));   // the lookup keeps the extension it gets
    extra.AddGraphic("ev01.bmp", 9);               // the same normalised name: the first flag stays
    EXPECT_EQ(7, extra.FindGraphic("ev01.png"));
    extra.AddGraphic("noext", 3);
    EXPECT_EQ(3, extra.FindGraphic("NOEXT.png"));
    extra.AddGraphic("d.x\\keep.PNG", 4);
    EXPECT_EQ(4, extra.FindGraphic("keep.png"));
    EXPECT_EQ(0, extra.FindGraphic("unknown.png"));
    EXPECT_EQ(3, extra.GetCount());
    EXPECT_EQ("表.PNG", CExtraData::Normalize("a\\表.png", false));   // 0x5C trail byte kept
    EXPECT_TRUE(extra.Load("SYSCONFIG.INI"));
}

TEST(NameTable, LookupInsertsZero)
{
    CNameTable table;
    EXPECT_EQ(0, table.Lookup("a"));
    table.Lookup("b") = 5;
    EXPECT_EQ(5, table.Lookup("b"));
    EXPECT_TRUE(table.Contains("a"));
    EXPECT_FALSE(table.Contains("A"));   // byte by byte
    EXPECT_EQ(2, table.GetCount());
}
