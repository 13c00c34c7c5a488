/*
 * Runs the script-level sound commands against a fake driver that records its calls, and checks
 * both what each command returns and which driver calls follow. A recorded call is looked up by
 * its text, such as "StreamPlay 0", so an empty result shows that the driver was never asked. The
 * fixture extends the sound buffer tests' own and creates the buffers before each test.
 */
#include <gtest/gtest.h>

#include "script/CmdSound.h"
#include "shell/GameState.h"
#include "soundbuf/BufferFixture.h"
#include "sound/SoundBuffers.h"

namespace {

class CmdSoundTest : public SoundBufferTest {
protected:
    void SetUp() override
    {
        SoundBufferTest::SetUp();
        CreateAll();
    }
};

TEST_F(CmdSoundTest, BadArgumentsAreRefusedWithoutTouchingTheDriver)
{
    // Drops whatever set-up recorded, so that the empty checks at the end speak for the commands
    // below alone.
    fakeDriver.calls.clear();
    struct Case { const char* what; int result; int expected; };
    // The commands run while this table is being filled; the loop only compares stored results. A
    // refusal is 0 for most commands but -1 for the fades.
    const Case cases[] = {
        { "bgmLoad channel 8", bgmLoad(8, "a.bgm"), 0 },
        { "bgmLoad channel -1", bgmLoad(-1, "a.bgm"), 0 },
        { "bgmLoad ..", bgmLoad(0, ".."), 0 },
        { "bgmPlay channel 8", bgmPlay(8), 0 },
        { "bgmFadeIn channel 8", bgmFadeIn(8, 100), -1 },
        { "bgmFadeOut negative time", bgmFadeOut(0, -5), -1 },
        { "bgmVolume 128", bgmVolume(0, 128), 0 },
        { "seLoad channel 8", seLoad(8, "door"), 0 },
        { "seLoad ..", seLoad(0, "se\\..\\..\\x"), 0 },
        { "seLoad absolute", seLoad(0, "C:\\x.wav"), 0 },
        { "seVolume -1", seVolume(0, -1), 0 },
        { "voicePlay ..", voicePlay("..\\v"), 0 },
        { "voiceVolume 200", voiceVolume(200), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.result) << c.what;
    EXPECT_TRUE(fakeDriver.Matching("StreamPlay").empty());
    EXPECT_TRUE(fakeDriver.Matching("SELoad").empty());
    EXPECT_TRUE(fakeDriver.Matching("VoiceLoad").empty());
}

TEST_F(CmdSoundTest, StopsOnSilentChannels)
{
    EXPECT_EQ(1, bgmStop(0));
    // Effects differ here: stopping a silent one returns 0, while music and voice return 1.
    EXPECT_EQ(0, seStop(0));
    EXPECT_EQ(1, voiceStop());
}

TEST_F(CmdSoundTest, VoiceInSkipModePlaysNothingAndSucceeds)
{
    gameState.skip = 1;
    EXPECT_EQ(1, voicePlay(kArcOnly));
    EXPECT_TRUE(fakeDriver.Matching("VoicePlay").empty());
    // The flag is global, so it is put back for the tests that follow.
    gameState.skip = 0;
}

TEST_F(CmdSoundTest, NamesAreShapedPerChannelKind)
{
    EXPECT_EQ(1, bgmLoad(0, "bgm\\theme.bgm"));
    EXPECT_EQ(1, bgmPlay(0));
    EXPECT_FALSE(fakeDriver.Matching("StreamPlay 0").empty());
    EXPECT_NE(std::string::npos, fakeDriver.Matching("StreamPlay 0")[0].find("theme.bgm"));
    // The name already carries its folder, which must not be added a second time.
    EXPECT_EQ(std::string::npos, fakeDriver.Matching("StreamPlay 0")[0].find("bgm\\bgm"));
    EXPECT_EQ(1, seLoad(2, "se\\door"));
    CSoundState states[SNDBUF_SE_CHANNELS];
    sebuf_GetStates(states);
    EXPECT_STREQ("se\\door.wav", states[2].szName);
}

TEST_F(CmdSoundTest, CrossFadeFromASilentChannelStartsTheOtherAndFails)
{
    ASSERT_EQ(1, bgmLoad(1, "b.bgm"));
    // Channel 0 has nothing loaded, so the result is -1, yet channel 1 still starts and both fade
    // modes are set.
    EXPECT_EQ(-1, bgmXFade(0, 1, 2000));
    EXPECT_FALSE(fakeDriver.Matching("StreamPlay 1").empty());
    EXPECT_EQ(1, bgmbuf_GetFadeMode(1));
    EXPECT_EQ(2, bgmbuf_GetFadeMode(0));
}

TEST_F(CmdSoundTest, SeParamSucceeds)
{
    EXPECT_EQ(1, cmdSeParam(nullptr, 0xB8, 2, nullptr));
}

} // namespace
