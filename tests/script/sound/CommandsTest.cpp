/*
 * Checks the music, effect and voice commands against a fake driver that records its calls, on a
 * clock set by hand. A command acts on its channel at once; a fade or a sync also registers a task
 * in tcbList, which does its work when FrameAt moves the clock and runs the list. The results are
 * read from the driver's volumes, playing flags and recorded calls, and from the fade mode and
 * task id stored for the channel. The volume settings, gameState.skip and scriptDriver.m_bRun are
 * globals shared by commands and tests, so the order of steps inside a test matters.
 */
#include <gtest/gtest.h>

#include "script/win/CmdSound.h"
#include "script/ScrArcWriter.h"
#include "script/ScriptArchive.h"
#include "script/ScriptDriver.h"
#include "script/win/TextSceneGame.h"
#include "script/YxVm.h"
#include "core/GameState.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/TCBList.h"
#include "sound/buffers/BufferFixture.h"
#include "sound/SoundBuffers.h"
#include "sound/SoundVolume.h"

namespace {

class CmdSoundTest : public SoundBufferTest {
protected:
    // The base fixture comes first, then the buffers. The script is marked as running so that a
    // sync command's change of m_bRun to 0 can be seen.
    void SetUp() override
    {
        SoundBufferTest::SetUp();
        CreateAll();
        scriptDriver.m_bRun = 1;
    }
    void TearDown() override
    {
        // Tasks still registered are dropped before the base fixture is taken down, so an
        // unfinished fade cannot run on in the next test.
        tcbList.Clear();
        SoundBufferTest::TearDown();
    }
    // One frame of the callback tasks at time ms after the set-up's start.
    void FrameAt(uint32_t ms)
    {
        // The list runs once however far the clock jumps: going from 100 to 400 gives a task one
        // call, not one per frame in between.
        fakeNow = 1000 + ms;
        tcbList.Exec();
    }
    // An effect loaded and, when asked, playing.
    void Effect(int channel, bool playing)
    {
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_EQ(1, seLoad(channel, kArcOnly));
        if (playing) {
            ASSERT_EQ(1, sePlay(channel));
        }
    }
    // Refused commands return -1, so the sign is tested before the id is looked up in the task
    // list.
    static bool Alive(int id) { return id > 0 && tcbList.GetState(id) == TCB_RUNNING; }
};

// The driver volume for a channel at 127 under a setting of 127: the peak against which the effect
// ramps are measured.
int Full() { return sndvolScale(127, 127); }

TEST_F(CmdSoundTest, BadArgumentsAreRefusedWithoutTouchingTheDriver)
{
    fakeDriver.calls.clear();
    struct Case { const char* what; int result; int expected; };
    // The calls run while this table is being filled, so the recorded calls must be cleared before
    // it. Loads, plays and volumes refuse with 0, fades with -1, because a fade's normal result is
    // a task id.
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
    // Stopping a silent channel counts as success for music and voice, but gives 0 for an effect.
    EXPECT_EQ(1, bgmStop(0));
    EXPECT_EQ(0, seStop(0));
    EXPECT_EQ(1, voiceStop());
}

TEST_F(CmdSoundTest, VoiceInSkipModePlaysNothingAndSucceeds)
{
    gameState.skip = 1;
    EXPECT_EQ(1, voicePlay(kArcOnly));
    EXPECT_TRUE(fakeDriver.Matching("VoicePlay").empty());
    gameState.skip = 0;
}

TEST_F(CmdSoundTest, NamesAreShapedPerChannelKind)
{
    EXPECT_EQ(1, bgmLoad(0, "bgm\\theme.bgm"));
    EXPECT_EQ(1, bgmPlay(0));
    EXPECT_FALSE(fakeDriver.Matching("StreamPlay 0").empty());
    EXPECT_NE(std::string::npos, fakeDriver.Matching("StreamPlay 0")[0].find("theme.bgm"));
    // The name already carries its folder, and the music folder must not be put in front a second
    // time.
    EXPECT_EQ(std::string::npos, fakeDriver.Matching("StreamPlay 0")[0].find("bgm\\bgm"));
    EXPECT_EQ(1, seLoad(2, "se\\door"));
    CSoundState states[SNDBUF_SE_CHANNELS];
    sebuf_GetStates(states);
    EXPECT_STREQ("se\\door.wav", states[2].szName);
}

// "ソ" ends in the byte of a backslash: the names are split a character at a time.
TEST_F(CmdSoundTest, ShiftJisNamesAreSplitAtCharacters)
{
    EXPECT_EQ(1, bgmLoad(0, "bgm\\ソナタ.bgm"));
    CSoundState music[SNDBUF_BGM_CHANNELS];
    bgmbuf_GetStates(music);
    EXPECT_STREQ(".\\bgm\\ソナタ.bgm", music[0].szName);   // the music folder, then the name
    // Split byte by byte, the second byte of "ソ" would pass for a folder separator after the dot,
    // and the name would seem to have no extension.
    EXPECT_EQ(1, seLoad(2, "se\\a.ソ"));   // has an extension: nothing added
    CSoundState effects[SNDBUF_SE_CHANNELS];
    sebuf_GetStates(effects);
    EXPECT_STREQ("se\\a.ソ", effects[2].szName);
}

TEST_F(CmdSoundTest, CrossFadeFromASilentChannelStartsTheOtherAndFails)
{
    ASSERT_EQ(1, bgmLoad(1, "b.bgm"));
    // The -1 does not mean that nothing was done: channel 1 has been started, and the fade modes
    // stay set, 1 for the channel coming in and 2 for the one going out.
    EXPECT_EQ(-1, bgmXFade(0, 1, 2000));
    EXPECT_FALSE(fakeDriver.Matching("StreamPlay 1").empty());
    EXPECT_EQ(1, bgmbuf_GetFadeMode(1));
    EXPECT_EQ(2, bgmbuf_GetFadeMode(0));
}

TEST_F(CmdSoundTest, SeParamSucceeds)
{
    EXPECT_EQ(1, cmdSeParam(nullptr, 0xB8, 2, nullptr));
}

TEST_F(CmdSoundTest, MusicLevelsFollowTheTable)
{
    struct Case { int level; int result; int volumeAfter; int levelAfter; };
    // The rows depend on their order: 10 and -1 are refused, so they must still show the 127 and
    // level 9 left by the row before them.
    const Case cases[] = {
        { 5, 1, 70, 5 }, { 0, 1, 0, 0 }, { 9, 1, 127, 9 }, { 10, 0, 127, 9 }, { -1, 0, 127, 9 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, bgmSetLevel(c.level)) << c.level;
        EXPECT_EQ(c.volumeAfter, VolumeBGM) << c.level;
        EXPECT_EQ(c.levelAfter, bgmGetLevel()) << c.level;
    }
    VolumeBGM = 69;
    EXPECT_EQ(0, bgmGetLevel()) << "a value not in the table";
    // A value the command would not produce, so that the 0 read afterwards proves it wrote its
    // result here.
    yxArg[0] = -7;
    EXPECT_EQ(1, cmdBgmGetLevel(nullptr, 0x12, 0, nullptr));
    EXPECT_EQ(0, yxArg[0]);
}

TEST_F(CmdSoundTest, ALevelChangeIsHeardAtOnceExceptOnFadingMusic)
{
    ASSERT_EQ(1, bgmLoad(0, "a.bgm"));
    ASSERT_EQ(1, bgmLoad(1, "b.bgm"));
    ASSERT_EQ(1, bgmPlay(0));
    ASSERT_EQ(1, bgmVolume(0, 100));
    // No frame is run after this, so channel 1 is still fading when the level changes.
    ASSERT_NE(-1, bgmFadeIn(1, 5000));
    fakeDriver.calls.clear();
    ASSERT_EQ(1, bgmSetLevel(5));
    // Level 5 sets the music volume to 70, which is scaled with the channel's own volume of 100.
    EXPECT_TRUE(fakeDriver.Has("StreamSetVolume 0 " + std::to_string(sndvolScale(70, 100))));
    EXPECT_TRUE(fakeDriver.Matching("StreamSetVolume 1").empty()) << "channel 1 keeps its fade volume";
}

// The effect fade tasks ramp between silence and the channel's volume on their own clocks, end
// at their time and leave the channel's fade mode and task id clear.
TEST_F(CmdSoundTest, EffectFadesRampAndEndOnTheirOwnClocks)
{
    Effect(0, false);
    Effect(1, true);
    int in = seFadeIn(0, 1000);
    ASSERT_TRUE(Alive(in));
    EXPECT_EQ(1, fakeDriver.sePlaying[0]) << "a silent channel starts muted";
    EXPECT_EQ(0, fakeDriver.seVolume[0]);
    EXPECT_EQ(in, sebuf_GetFadeTaskId(0));
    EXPECT_EQ(1, sebuf_GetFadeMode(0));
    // A fade counts its time from the first frame that runs it, so this frame is the zero point of
    // the 1000 ms ramp.
    FrameAt(0);
    EXPECT_EQ(0, fakeDriver.seVolume[0]);

    // A second fade starting later does not move the first one's ramp.
    FrameAt(500);
    int out = seFadeOut(1, 1000);
    ASSERT_TRUE(Alive(out));
    // The fade-out was registered at 500 but first runs here, so its clock starts at 600: at 1100
    // it has done 500 of 1000 ms, and it ends at 1600.
    FrameAt(600);
    EXPECT_EQ(sndvolRamp(Full(), 1000, 600), fakeDriver.seVolume[0]);
    FrameAt(1100);
    EXPECT_EQ(Full() - sndvolRamp(Full(), 1000, 500), fakeDriver.seVolume[1]);
    EXPECT_FALSE(Alive(in));
    EXPECT_EQ(Full(), fakeDriver.seVolume[0]);
    EXPECT_EQ(0, sebuf_GetFadeMode(0));
    EXPECT_EQ(-1, sebuf_GetFadeTaskId(0));
    EXPECT_TRUE(Alive(out));
    FrameAt(1600);
    EXPECT_FALSE(Alive(out));
    EXPECT_EQ(0, fakeDriver.seVolume[1]);
    EXPECT_EQ(0, fakeDriver.sePlaying[1]) << "the faded-out effect is stopped";
    EXPECT_EQ(-1, sebuf_GetFadeTaskId(1));

}

TEST_F(CmdSoundTest, CrossFadeAndVoiceFadeOut)
{
    Effect(2, true);
    Effect(3, false);
    // One task drives both channels, so both hold the same task id, with mode 2 on the one fading
    // out and 1 on the one coming in.
    int x = seXFade(2, 3, 400);
    ASSERT_TRUE(Alive(x));
    EXPECT_EQ(x, sebuf_GetFadeTaskId(2));
    EXPECT_EQ(x, sebuf_GetFadeTaskId(3));
    EXPECT_EQ(2, sebuf_GetFadeMode(2));
    EXPECT_EQ(1, sebuf_GetFadeMode(3));
    FrameAt(0);
    FrameAt(100);
    EXPECT_EQ(Full() - sndvolRamp(Full(), 400, 100), fakeDriver.seVolume[2]);
    EXPECT_EQ(sndvolRamp(Full(), 400, 100), fakeDriver.seVolume[3]);
    FrameAt(400);
    EXPECT_FALSE(Alive(x));
    EXPECT_EQ(0, fakeDriver.sePlaying[2]);
    EXPECT_EQ(1, fakeDriver.sePlaying[3]);
    EXPECT_EQ(Full(), fakeDriver.seVolume[3]);
    for (int ch : {2, 3}) {
        EXPECT_EQ(0, sebuf_GetFadeMode(ch));
        EXPECT_EQ(-1, sebuf_GetFadeTaskId(ch));
    }

    ASSERT_EQ(1, voicePlay(kArcOnly));
    VolumeVOICE = 100;
    EXPECT_EQ(1, voiceFadeOut(200));
    // voiceFadeOut returns success rather than an id, so the task is found through the voice
    // buffer.
    int v = voicebuf_GetFadeTaskId();
    ASSERT_TRUE(Alive(v));
    // The last frame was at 400, but the fade's clock starts with this one: 1100 is half of the
    // 200 ms and 1200 its end.
    FrameAt(1000);
    FrameAt(1100);
    int top = sndvolScale(100, 127);
    EXPECT_EQ(top - sndvolRamp(top, 200, 100), fakeDriver.voiceVolume);
    FrameAt(1200);
    EXPECT_FALSE(Alive(v));
    EXPECT_EQ(0, fakeDriver.voicePlaying);
    EXPECT_EQ(1, voiceFadeOut(200)) << "a silent voice: no task, still success";
    EXPECT_EQ(-1, voicebuf_GetFadeTaskId());
}

// A fade ends early in skip mode and when the channel fading out has stopped by itself.
TEST_F(CmdSoundTest, FadesEndAtOnceInSkipModeOrWhenTheSoundHasEnded)
{
    Effect(0, true);
    int out = seFadeOut(0, 5000);
    FrameAt(0);
    // Plays the part of an effect that reaches its end by itself, 10 ms into a fade of 5000.
    fakeDriver.sePlaying[0] = 0;
    FrameAt(10);
    EXPECT_FALSE(Alive(out));
    EXPECT_EQ(0, fakeDriver.seVolume[0]);

    Effect(1, false);
    int in = seFadeIn(1, 5000);
    FrameAt(20);
    gameState.skip = 1;
    FrameAt(30);
    EXPECT_FALSE(Alive(in));
    // Skip mode does not freeze the ramp where it stands; the volume jumps to the fade's final
    // value.
    EXPECT_EQ(Full(), fakeDriver.seVolume[1]);
    gameState.skip = 0;
}

// Every later command on the channel ends its fade; a cross-fade is ended for both channels; an id
// that names some other task (as a save file's may) is left alone.
TEST_F(CmdSoundTest, LaterCommandsEndTheChannelsFade)
{
    struct Case { const char* what; int (*command)(int channel); };
    const Case cases[] = {
        { "seVolume", [](int ch) { return seVolume(ch, 50); } },
        { "seStop", [](int ch) { return seStop(ch); } },
        { "seLoad", [](int ch) { return seLoad(ch, kArcOnly); } },
        { "seFadeIn", [](int ch) { return seFadeIn(ch, 100); } },
        { "seFadeOut", [](int ch) { return seFadeOut(ch, 100); } },
    };
    for (const Case& c : cases) {
        Effect(4, true);
        Effect(5, true);
        int x = seXFade(4, 5, 1000);
        ASSERT_TRUE(Alive(x)) << c.what;
        // The command goes to channel 5 only, yet the shared task must end and channel 4 must lose
        // its id too.
        c.command(5);
        EXPECT_FALSE(Alive(x)) << c.what;
        EXPECT_NE(x, sebuf_GetFadeTaskId(4)) << c.what;
        // Compared with the old id and not with -1, since seFadeIn and seFadeOut may have put a
        // new task on the channel.
        EXPECT_NE(x, sebuf_GetFadeTaskId(5)) << c.what;
        tcbList.Clear();
    }

    ASSERT_EQ(1, voicePlay(kArcOnly));
    // The unary plus turns each lambda into a plain function pointer; without it the list would
    // hold different closure types and no common type could be deduced.
    for (int (*command)() : {+[] { return voiceVolume(10); }, +[] { return voiceStop(); },
                             +[] { return voicePlay(kArcOnly); }}) {
        ASSERT_EQ(1, voicePlay(kArcOnly));
        voiceFadeOut(1000);
        int v = voicebuf_GetFadeTaskId();
        ASSERT_TRUE(Alive(v));
        command();
        EXPECT_FALSE(Alive(v));
    }

    int stranger = tcbList.Regist([](int, int*, void*) { return 1; }, nullptr);
    ASSERT_TRUE(Alive(stranger));
    sebuf_SetFadeTaskId(6, stranger);
    voicebuf_SetFadeTaskId(stranger);
    EXPECT_EQ(1, seVolume(6, 10));
    EXPECT_EQ(1, voiceVolume(10));
    EXPECT_TRUE(Alive(stranger));
    // The channel forgets the foreign id even though the task itself is left running.
    EXPECT_EQ(-1, sebuf_GetFadeTaskId(6));
}

TEST_F(CmdSoundTest, FadeCommandsRefuseWhatTheyCannotFade)
{
    Effect(0, false);
    fakeDriver.playResult = 0;
    EXPECT_EQ(-1, seFadeIn(0, 100)) << "the muted start failed";
    EXPECT_EQ(-1, seXFade(1, 0, 100));
    fakeDriver.playResult = 1;
    EXPECT_EQ(-1, seFadeOut(0, 100)) << "nothing plays";
    // The refused fade-out still leaves the channel's mode at 2.
    EXPECT_EQ(2, sebuf_GetFadeMode(0));
    EXPECT_EQ(-1, seFadeIn(8, 100));
    EXPECT_EQ(-1, seXFade(0, 0, 100));
    EXPECT_EQ(-1, seFadeOut(0, -1));
    // None of the refusals above may leave a task behind.
    EXPECT_EQ(0, tcbList.GetCount());
    EXPECT_EQ(0, cmdSeFadeOut(nullptr, 0xB5, 1, nullptr));

    // No free task id: the error log names the command.
    Effect(1, true);
    // Fills the task list until registering fails. Channel 1 has to be playing, or seFadeOut would
    // be refused for silence before it ever asked for a task.
    while (tcbList.Regist([](int, int*, void*) { return 1; }, nullptr) >= 0) {
    }
    ClearErrorLog();
    EXPECT_EQ(-1, seFadeOut(1, 100));
    EXPECT_EQ(-1, seSync(1));
    // With no task to start it again, a script stopped by seSync would hang, so it must still be
    // running.
    EXPECT_EQ(1, scriptDriver.m_bRun);
    std::string log = readText(ErrorLogPath());
    EXPECT_NE(std::string::npos, log.find("seFadeOut()")) << log;
    EXPECT_NE(std::string::npos, log.find("seSync( )")) << log;
}

// The sync commands stop the script until their task has waited for the end of the sound.
TEST_F(CmdSoundTest, SyncsHoldTheScriptUntilTheSoundHasEnded)
{
    EXPECT_EQ(-1, bgmSync(0)) << "silent music";
    EXPECT_EQ(-1, seSync(0));
    EXPECT_EQ(-1, voiceSync());
    // The script command reports as 0 what the function reports as -1.
    EXPECT_EQ(0, cmdVoiceSync(nullptr, 0x81, 0, nullptr));
    EXPECT_EQ(1, scriptDriver.m_bRun);

    struct Case { const char* what; bool skip; const char* wait; };
    for (const Case& c : {Case{"play", false, "StreamStopWait 0"}, Case{"skip", true, nullptr}}) {
        ASSERT_EQ(1, bgmLoad(0, "a.bgm"));
        ASSERT_EQ(1, bgmPlay(0));
        Effect(3, true);
        gameState.skip = c.skip;
        fakeDriver.calls.clear();
        for (int (*sync)() : {+[] { return bgmSync(0); }, +[] { return seSync(3); }}) {
            int id = sync();
            ASSERT_TRUE(Alive(id)) << c.what;
            // The script is held by the command itself, before its task has run for the first
            // time.
            EXPECT_EQ(0, scriptDriver.m_bRun) << c.what;
            // One frame is enough for music and effects, because their task waits inside the
            // driver; in skip mode it ends without that wait.
            FrameAt(0);
            EXPECT_FALSE(Alive(id)) << c.what;
            EXPECT_EQ(1, scriptDriver.m_bRun) << c.what;
        }
        EXPECT_EQ(c.wait != nullptr, fakeDriver.Has("StreamStopWait 0")) << c.what;
        EXPECT_EQ(c.wait != nullptr, fakeDriver.Has("SEWait 3")) << c.what;
        gameState.skip = 0;
    }

    ASSERT_EQ(1, voicePlay(kArcOnly));
    int v = voiceSync();
    ASSERT_TRUE(Alive(v));
    // The voice task looks at the playing flag on each frame instead, so it stays alive until the
    // flag drops.
    FrameAt(0);
    EXPECT_EQ(0, scriptDriver.m_bRun) << "the voice still plays";
    fakeDriver.voicePlaying = 0;
    FrameAt(20);
    EXPECT_FALSE(Alive(v));
    EXPECT_EQ(1, scriptDriver.m_bRun);
}

// A text scene line with columns 16 to 19 (effect channels 0 to 3), the rest empty.
std::string EffectLine(const char* keyword, const std::vector<std::string>& effects)
{
    // Column 0 is empty and the keyword is column 1. The loop's 14 commas open columns 2 to 15, so
    // the first effect lands in column 16.
    std::string line = std::string(",") + keyword;
    for (int column = 2; column < 16; ++column)
        line += ",";
    for (const std::string& effect : effects)
        line += "," + effect;
    return line + "\n";
}

// The effect columns of a text scene script play, fade in and fade out named effects through the
// script's own commands.
TEST_F(CmdSoundTest, TextSceneEffectColumnsPlayAndFade)
{
    // The fade-in entry is quoted because it holds a comma, which would otherwise split it into
    // two columns.
    const std::string scene = EffectLine("anim", {kArcOnly, std::string("\"fadein=300,") + kArcOnly + "\""}) +
                              EffectLine("anim", {"fadeout=200", "", "off"});
    CScrArcWriter writer;
    writer.Add("scene", scene.data(), (int)scene.size());
    ASSERT_TRUE(writer.Write("SCR.ARC"));
    // The archive works with memory supplied here, and this string stays in scope until after
    // scrarcClose.
    std::string memory(scrarcGetDirSize("SCR.ARC"), '\0');
    ScrArchive* archive = scrarcOpen("SCR.ARC", &memory[0], (int)memory.size());
    ASSERT_NE(archive, nullptr);
    CTextScript* script = tsCreateGameScript(archive, "scene", nullptr);

    Effect(2, true);
    EXPECT_EQ(TS_RUN_GOES_ON, script->Run());
    EXPECT_TRUE(fakeDriver.Has("SEPlay 0"));
    EXPECT_TRUE(fakeDriver.Has("SEPlay 1")) << "started muted for its fade-in";
    int in = sebuf_GetFadeTaskId(1);
    EXPECT_TRUE(Alive(in));
    EXPECT_EQ(0, fakeDriver.seVolume[1]);

    // The second line: channel 0 fades out, the empty column leaves channel 1 to its fade-in, and
    // "off" stops channel 2, which the test itself had started.
    script->Run();
    int out = sebuf_GetFadeTaskId(0);
    EXPECT_TRUE(Alive(out));
    EXPECT_EQ(0, fakeDriver.sePlaying[2]) << "off stops channel 2";
    // Both fades start counting here, so the 200 ms and the 300 ms one are over by the frame at
    // 300.
    FrameAt(0);
    FrameAt(300);
    EXPECT_FALSE(Alive(in));
    EXPECT_FALSE(Alive(out));
    EXPECT_EQ(0, fakeDriver.sePlaying[0]);
    EXPECT_EQ(1, fakeDriver.sePlaying[1]);
    // The script was created on the archive, so it goes first.
    delete script;
    scrarcClose(archive);
}

} // namespace
