/*
 * Checks that ids run from 1 to 256, that a full pool gives -1, and that releasing an id outside
 * the range frees nothing.
 */
#include <gtest/gtest.h>

#include "graphics/IdPool.h"

TEST(IdPool, HandsOutTheLowestFreeId)
{
    CIdPool pool;
    for (int i = 1; i <= 256; ++i)
        ASSERT_EQ(i, pool.Acquire());
    EXPECT_EQ(-1, pool.Acquire());
    pool.Release(0);
    pool.Release(257);
    pool.Release(-1);
    EXPECT_EQ(-1, pool.Acquire());
    // Released 200 first, yet 3 comes back first.
    pool.Release(200);
    pool.Release(3);
    EXPECT_FALSE(pool.IsUsed(3));
    EXPECT_EQ(3, pool.Acquire());
    EXPECT_EQ(200, pool.Acquire());
    pool.Clear();
    EXPECT_FALSE(pool.IsUsed(256));
    EXPECT_EQ(1, pool.Acquire());
    EXPECT_TRUE(pool.IsUsed(1));
    EXPECT_FALSE(pool.IsUsed(0));
}
