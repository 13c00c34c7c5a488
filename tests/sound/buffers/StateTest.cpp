// The channel state record as a file record, the checks on records from outside, and the
// volume curves.
#include <gtest/gtest.h>

#include <string.h>

#include "sound/SoundState.h"
#include "sound/SoundVolume.h"

namespace {

// The value goes out lowest byte first, whatever the host's byte order. The cast to unsigned comes
// before the shift so that negative values give their two's complement bytes: -3 becomes FD FF FF
// FF.
void PutLE32(uint8_t* p, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t)((uint32_t)v >> (8 * i));
}

} // namespace

TEST(SoundState, NewRecordHoldsTheInitialValues)
{
    CSoundState state;
    EXPECT_EQ(127, state.nVolume);
    EXPECT_EQ(0, state.nPan);
    EXPECT_EQ(0, state.bPlaying);
    EXPECT_EQ(0, state.nFadeMode);
    EXPECT_EQ(-1, state.nFadeTaskId);
    // The whole array has to be zero, not just its first character, because the record is copied
    // to and from file bytes as it stands.
    for (char c : state.szName)
        EXPECT_EQ(0, c);
    EXPECT_TRUE(sndstateIsValid(&state));
}

TEST(SoundState, FileRecordBytesReadBackFieldByField)
{
    // A record as a save file holds it, built byte by byte.
    uint8_t bytes[SOUNDSTATE_SIZE] = {};
    PutLE32(bytes + 0, 100);
    PutLE32(bytes + 4, -3);
    bytes[8] = 1;
    PutLE32(bytes + 12, 2);
    // The 15 bytes are the characters alone; the terminating NUL comes from the zeroed array. The
    // name field runs from offset 16 up to the task id at 280, which makes 264 bytes.
    memcpy(bytes + 16, ".\\bgm\\theme.bgm", 15);
    PutLE32(bytes + 280, 42);

    CSoundState state;
    memcpy(&state, bytes, sizeof(state));
    EXPECT_EQ(100, state.nVolume);
    EXPECT_EQ(-3, state.nPan);
    EXPECT_EQ(1, state.bPlaying);
    EXPECT_EQ(2, state.nFadeMode);
    EXPECT_STREQ(".\\bgm\\theme.bgm", state.szName);
    EXPECT_EQ(42, state.nFadeTaskId);

    uint8_t back[SOUNDSTATE_SIZE];
    memcpy(back, &state, sizeof(back));
    // Comparing whole records also covers bytes the field checks skip, such as the tail of the
    // name.
    EXPECT_EQ(0, memcmp(bytes, back, sizeof(back)));
}

TEST(SoundState, DamagedRecordsAreNotValid)
{
    struct Case {
        const char* what;
        void (*damage)(CSoundState*);
        bool valid;
    };
    const Case cases[] = {
        {"intact", [](CSoundState*) {}, true},
        {"name fills the field without a NUL", [](CSoundState* s) { memset(s->szName, 'a', sizeof(s->szName)); }, false},
        {"name of 263 characters", [](CSoundState* s) { memset(s->szName, 'a', sizeof(s->szName) - 1); }, true},
        {"volume -1", [](CSoundState* s) { s->nVolume = -1; }, false},
        {"volume 128", [](CSoundState* s) { s->nVolume = 128; }, false},
        {"volume 0", [](CSoundState* s) { s->nVolume = 0; }, true},
        {"fade mode 3", [](CSoundState* s) { s->nFadeMode = 3; }, false},
        {"fade mode -1", [](CSoundState* s) { s->nFadeMode = -1; }, false},
        {"playing flag 2", [](CSoundState* s) { s->bPlaying = 2; }, false},
        {"any pan", [](CSoundState* s) { s->nPan = -123456; }, true},
        {"any fade task id", [](CSoundState* s) { s->nFadeTaskId = 77; }, true},
    };
    for (const Case& c : cases) {
        // A fresh record for each case keeps the damage to one field, so a refusal has one cause.
        // It also supplies the final NUL that makes the 263-character name valid.
        CSoundState state;
        c.damage(&state);
        EXPECT_EQ(c.valid, sndstateIsValid(&state)) << c.what;
    }
    EXPECT_FALSE(sndstateIsValid(nullptr));
}

// A product that divides evenly by 127 comes out one lower: 70 x 127 / 127 gives 69, not 70.
// Others just lose their fraction, as 70 x 100 / 127 = 55.1 gives 55. Plain integer division would
// fail the first kind.
TEST(SoundVolume, ScaleTruncatesBelowExactProducts)
{
    struct Case {
        int master, volume, expected;
    };
    const Case cases[] = {
        {127, 127, 126}, {70, 127, 69}, {127, 64, 63}, {127, 1, 0}, {70, 100, 55},
        {0, 127, 0}, {127, 0, 0}, {1, 127, 0}, {64, 64, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, sndvolScale(c.master, c.volume)) << c.master << " x " << c.volume;
}

// Arguments are target, duration and elapsed time. Fractions are dropped, so 100 x 1999 / 2000 =
// 99.95 gives 99, and the target is reached only at the full duration.
TEST(SoundVolume, RampRisesToItsValueAndStaysThere)
{
    EXPECT_EQ(0, sndvolRamp(100, 2000, 0));
    EXPECT_EQ(50, sndvolRamp(100, 2000, 1000));
    EXPECT_EQ(99, sndvolRamp(100, 2000, 1999));
    EXPECT_EQ(100, sndvolRamp(100, 2000, 2000));
    EXPECT_EQ(100, sndvolRamp(100, 2000, 5000));
    EXPECT_EQ(100, sndvolRamp(100, 0, 0));          // no duration: at once
    // A fade of many hours: the product would not fit in 32 bits.
    EXPECT_EQ(63, sndvolRamp(126, 0xF0000000u, 0x78000000u));
}
