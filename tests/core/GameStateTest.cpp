/*
 * Pins the saved game state block to its byte layout and checks how a state is reset and repaired.
 * The same values are built twice, as raw bytes and as a struct, and converted in both directions,
 * so a field that moves in either form fails the comparison. The last tests check the reset values
 * and the limits put on a loaded block.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "core/GameState.h"
#include "TestFiles.h"

namespace {

// The block laid out from the documented offsets alone, one distinct value per field.
Bytes goldenBlock()
{
    // Bytes that get no value, such as 60 to 67, stay zero and must come out as zero too.
    Bytes b(GAMESTATE_SIZE, 0);
    auto put = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = (uint8_t)(v >> (8 * i));
    };
    for (size_t at = 0; at <= 56; at += 4)
        put(at, 0x01000000u + (uint32_t)at);
    put(68, 5);
    memcpy(&b[72], "anime01", 7);
    put(336, 1);
    put(340, 2);
    for (int i = 0; i < 4; ++i) {
        put(344 + 8 * i, 0x100 + i);
        put(348 + 8 * i, 0x200 + i);
    }
    for (int i = 0; i < 9; ++i) {
        // Negative values, so the sign must survive as well. The nine pairs fill bytes 376 to 447,
        // right up to the next field.
        put(376 + 8 * i, (uint32_t)-(10 + i));
        put(380 + 8 * i, 0x300 + i);
    }
    put(448, 1);
    put(452, 1);
    put(456, 300);
    put(460, 1);
    memcpy(&b[464], "\x90\xe1.png", 6);   // a Shift-JIS name
    return b;
}

GameState goldenState()
{
    GameState s;
    // Clears unused string tails too, since whole structs are compared with memcmp.
    memset(&s, 0, sizeof(s));
    // Walks the first 15 fields as one array, so they must stay adjacent 32-bit values in file
    // order; word 6 is mode, at byte 24.
    int32_t* words = &s.saveAllowed;
    for (int i = 0; i < 15; ++i)
        words[i] = 0x01000000 + 4 * i;
    s.choices = 5;
    strcpy(s.animName, "anime01");
    s.animLoop = 1;
    s.scroll = 2;
    for (int i = 0; i < 4; ++i)
        s.bgTarget[i] = GamePoint{0x100 + i, 0x200 + i};
    for (int i = 0; i < 9; ++i)
        s.charTarget[i] = GamePoint{-(10 + i), 0x300 + i};
    s.particleSet = 1;
    s.particleShown = 1;
    s.particleCount = 300;
    s.particleBlend = 1;
    strcpy(s.particleImage, "\x90\xe1.png");
    return s;
}

} // namespace

TEST(GameStateBlock, FieldsSitAtTheirFileOffsets)
{
    GameState s = goldenState();
    EXPECT_EQ(0x01000000 + 24, s.mode);
    EXPECT_EQ(0x01000000 + 56, s.effectParam3);
    uint8_t bytes[GAMESTATE_SIZE];
    gameStateToBytes(&s, bytes);
    Bytes golden = goldenBlock();
    EXPECT_EQ(0, memcmp(golden.data(), bytes, GAMESTATE_SIZE));
    GameState back;
    gameStateFromBytes(&back, golden.data());
    EXPECT_EQ(0, memcmp(&s, &back, sizeof(s)));
}

TEST(GameStateBlock, ResetClearsAllButTheTransitionTime)
{
    GameState s = goldenState();
    gameStateReset(&s);
    EXPECT_EQ(750, s.transitionTime);
    // With the one non-zero field cleared, the rest can be compared with an all-zero struct.
    s.transitionTime = 0;
    GameState zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(0, memcmp(&zero, &s, sizeof(s)));
    gameStateReset(&gameState);
    EXPECT_EQ(750, gameState.transitionTime);
}

TEST(GameStateBlock, SanitizeMakesALoadedBlockSafe)
{
    GameState s = goldenState();
    s.mode = GAMEMODE_SAVE;
    EXPECT_TRUE(gameStateSanitize(&s));
    GameState same = s;
    EXPECT_EQ(0, memcmp(&same, &s, sizeof(s)));

    // Choices are clamped to 0 to 8, so 9 becomes 8 and -1 becomes 0. A mode that is not accepted
    // becomes GAMEMODE_SAVE; 10 passes although 9 and 11 do not.
    const struct { int choices; int mode; int wantChoices; int wantMode; } cases[] = {
        {8, 0, 8, 0},
        {9, 1, 8, 1},
        {-1, 10, 0, 10},
        {3, 9, 3, GAMEMODE_SAVE},     // the movie mode would stop every frame
        {3, 11, 3, GAMEMODE_SAVE},
        {3, -2, 3, GAMEMODE_SAVE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choices * 100 + c.mode);
        GameState t = goldenState();
        t.choices = c.choices;
        t.mode = c.mode;
        gameStateSanitize(&t);
        EXPECT_EQ(c.wantChoices, t.choices);
        EXPECT_EQ(c.wantMode, t.mode);
    }

    GameState t = goldenState();
    // A valid mode, so that the false result comes from the unterminated names or the reserved
    // word.
    t.mode = GAMEMODE_SAVE;
    memset(t.animName, 'A', sizeof(t.animName));
    memset(t.particleImage, 'P', sizeof(t.particleImage));
    t.reserved[3] = 7;
    EXPECT_FALSE(gameStateSanitize(&t));
    EXPECT_EQ(263u, strlen(t.animName));
    EXPECT_EQ(263u, strnlen(t.particleImage, sizeof(t.particleImage)));
    EXPECT_EQ(0, t.reserved[3]);
}
