// The channel buffers with a fake driver: creation and cleanup, loading through the folders,
// playing, volumes, states and the checks on names and records from save files.
#include "sound/buffers/BufferFixture.h"

#include <string.h>

#include "core/Settings.h"
#include "core/Task.h"
#include "sound/SoundBuffers.h"

// Buffer ids go up in steps of two, which leaves the odd number after a music buffer for its fade:
// channel 0 is 3040 and its fade 3041. The total of 17 is one voice, eight effects and eight music
// channels.
TEST_F(SoundBufferTest, CreationPutsSeventeenBuffersUnderTheRootWithTheirIds)
{
    CreateAll();
    EXPECT_EQ(17, taskRoot.GetChildCount());
    EXPECT_EQ(voiceBuffer, taskRoot.FindChild(3000));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(seBuffers[i], taskRoot.FindChild(3010 + 2 * i)) << i;
        EXPECT_EQ(bgmBuffers[i], taskRoot.FindChild(3040 + 2 * i)) << i;
        EXPECT_EQ(i, bgmBuffers[i]->GetChannel());
        EXPECT_EQ(TASK_RUNNING, bgmBuffers[i]->GetState());
    }
    // Every slot filled: nothing more to make.
    EXPECT_EQ(0, voicebuf_Create(&m_archive));
    // The create functions return 0 both when no slot was empty and when making a buffer failed,
    // so the child count below is what shows that nothing was added or replaced.
    EXPECT_EQ(0, sebuf_Create(&m_archive));
    EXPECT_EQ(0, bgmbuf_Create(".\\bgm"));
    EXPECT_EQ(17, taskRoot.GetChildCount());
}

TEST_F(SoundBufferTest, WithoutSoundArchiveNoEffectOrVoiceBufferIsMade)
{
    // A null archive ends in a return value of 0 here, not in an exception that reaches the
    // caller, and the slot stays null.
    EXPECT_EQ(0, voicebuf_Create(nullptr));
    EXPECT_EQ(nullptr, voiceBuffer);
    EXPECT_EQ(0, sebuf_Create(nullptr));
    for (CSoundSEBuffer* buffer : seBuffers)
        EXPECT_EQ(nullptr, buffer);
    // The failed constructors took their tasks out of the tree again.
    EXPECT_EQ(0, taskRoot.GetChildCount());
    // Music needs no archive.
    EXPECT_EQ(1, bgmbuf_Create(".\\bgm"));
}

TEST_F(SoundBufferTest, EffectChannelOutsideRangeThrowsItsText)
{
    try {
        // Channels run from 0 to 7, so 8 is the first one past the end. The constructor throws a
        // plain string pointer, which is why the handler catches const char* and not an exception
        // class.
        CSoundSEBuffer buffer(&taskRoot, &m_archive, 1, 8);
        FAIL() << "no exception";
    } catch (const char* text) {
        EXPECT_STREQ("CSoundSEBuffer : チャンネル数が不正です。", text);
    }
    // The object never came to life, yet its task base had already joined the root; unwinding the
    // base must take it out again.
    EXPECT_EQ(0, taskRoot.GetChildCount());
}

TEST_F(SoundBufferTest, CleanupStopsAndLogsEveryChannel)
{
    CreateAll();
    ASSERT_EQ(1, bgmbuf_Load(3, "song"));
    ASSERT_EQ(1, bgmbuf_Play(3, 0));
    // Drops the calls made by the load and the play, so that the counts below cover the cleanup
    // alone.
    fakeDriver.calls.clear();
    voicebuf_Cleanup();
    sebuf_Cleanup();
    bgmbuf_Cleanup();
    EXPECT_EQ(0, taskRoot.GetChildCount());
    EXPECT_EQ(nullptr, voiceBuffer);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(nullptr, seBuffers[i]);
        EXPECT_EQ(nullptr, bgmBuffers[i]);
    }
    EXPECT_EQ(2u, fakeDriver.Matching("VoiceStop").size());      // Stop, then the destructor
    // Eight channels with two stops each. The fake driver logs a call before it checks the number,
    // so music channels 4 to 7 count here for StreamStop too, although they have no stream.
    EXPECT_EQ(16u, fakeDriver.Matching("SEStop").size());
    EXPECT_EQ(16u, fakeDriver.Matching("StreamStop").size());

    // The log is written in text mode: line ends as the platform has them.
    std::string log;
    for (char c : readText("REPORT.log")) {
        if (c != '\r')
            log += c;
    }
    EXPECT_NE(std::string::npos, log.find("[voicebuf_Cleanup]: システム唯一のボイスチャンネルを停止しています。\n"));
    for (int i = 0; i < 8; ++i) {
        // These two bytes are a full-width digit in Shift-JIS: 0x82 0x4F is zero, so channel 3
        // gives 0x82 0x52. The Japanese literals joined to it must be compiled in the same
        // encoding or the search finds nothing.
        const char digit[3] = {(char)0x82, (char)(0x4F + i), 0};
        EXPECT_NE(std::string::npos, log.find(std::string("[sebuf_Cleanup]: ") + digit + "番のＳＥを停止しています。\n")) << i;
        EXPECT_NE(std::string::npos, log.find(std::string("[bgmbuf_Cleanup]: ") + digit + "番のＢＧＭを停止しています。\n")) << i;
    }
    // The digit for channel 0 is the full-width zero.
    EXPECT_NE(std::string::npos, log.find("[bgmbuf_Cleanup]: ０番"));
    // The first search takes the whole sentence and the later ones just its tag; starting at + 1
    // steps past the hit just counted. One voice, eight effects and eight music buffers make 17.
    size_t deleted = 0;
    for (size_t at = log.find("[CSoundBuffer]: サウンドバッファを削除しています。\n"); at != std::string::npos;
         at = log.find("[CSoundBuffer]", at + 1))
        ++deleted;
    EXPECT_EQ(17u, deleted);
}

TEST_F(SoundBufferTest, MusicLoadBuildsThePathInTheMusicFolder)
{
    CreateAll();
    struct Case {
        const char* name;
        int result;
        const char* stored;   // what the channel then holds
    };
    // The rows depend on their order, since they all load into channel 0. A refused name leaves
    // the path of the last good row, "sub\\piece", in place. The extension is added only when the
    // name has none, so song.wav keeps its own.
    const Case cases[] = {
        {"song", 1, ".\\bgm\\song.bgm"},
        {"song.wav", 1, ".\\bgm\\song.wav"},
        {"sub\\piece", 1, ".\\bgm\\sub\\piece.bgm"},
        {"..\\outside", 0, ".\\bgm\\sub\\piece.bgm"},          // nothing outside the folder
        {"sub\\..\\..\\x.bgm", 0, ".\\bgm\\sub\\piece.bgm"},
        {"../x", 0, ".\\bgm\\sub\\piece.bgm"},
        {"C:\\Windows\\x.bgm", 0, ".\\bgm\\sub\\piece.bgm"},  // no drive
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, bgmbuf_Load(0, c.name)) << c.name;
        EXPECT_STREQ(c.stored, bgmBuffers[0]->GetName()) << c.name;
    }
    // Too long for a path.
    std::string longName(300, 'a');
    EXPECT_EQ(0, bgmbuf_Load(0, longName.c_str()));
    // The folder puts 6 characters in front and ".bgm" adds 4, so 255 characters grow to 265. The
    // length has to be checked on the finished path, not just on the name given.
    EXPECT_EQ(0, bgmbuf_Load(0, std::string(255, 'b').c_str()));   // fits, the folder does not
    EXPECT_STREQ(".\\bgm\\sub\\piece.bgm", bgmBuffers[0]->GetName());
    // No file is opened: the driver reads music itself.
    EXPECT_TRUE(fakeDriver.calls.empty());
}

TEST_F(SoundBufferTest, EffectsReadTheLooseFileBeforeTheArchive)
{
    CreateAll();
    struct Case {
        const char* name;
        int result;
        bool loose;
    };
    const Case cases[] = {{kLooseOnly, 1, true}, {kArcOnly, 1, false}, {kBoth, 1, true}};
    for (const Case& c : cases) {
        // Emptied before each load, so that bytes from the row before cannot pass for the result
        // of this one.
        fakeDriver.lastData.clear();
        EXPECT_EQ(c.result, sebuf_Load(2, c.name)) << c.name;
        EXPECT_EQ(FixtureBytes(c.name, c.loose), fakeDriver.lastData) << c.name;
        EXPECT_STREQ(c.name, seBuffers[2]->GetName());
    }
    // The size also tells the sources apart: "loose:both.wav" has 14 bytes, so the call reads
    // "SELoad 2 14", where the archive's copy would give 16.
    EXPECT_TRUE(fakeDriver.Has("SELoad 2 " + std::to_string(FixtureBytes(kBoth, true).size())));
    // The driver's answer is not the result.
    fakeDriver.loadResult = 0;
    EXPECT_EQ(1, sebuf_Load(1, kArcOnly));
}

// Effects store the name before they look for the data, so a failed load still changes GetName.
// Music does the reverse and keeps its old path when it refuses a name.
TEST_F(SoundBufferTest, EffectLoadFailuresKeepTheNewNameAndSendNothing)
{
    CreateAll();
    // "..\\SND.ARC" leads from the loose folder to the archive file that the set-up wrote. That
    // file exists, so this row fails only if names that climb out of the folder are turned down.
    const char* names[] = {"missing.wav", kEmpty, "..\\SND.ARC", "..\\Data\\SND\\loose.wav"};
    for (const char* name : names) {
        fakeDriver.calls.clear();
        EXPECT_EQ(0, sebuf_Load(0, name)) << name;
        EXPECT_STREQ(name, seBuffers[0]->GetName()) << name;
        // An empty file in particular never reaches the driver, which takes size 0 for a file name.
        EXPECT_TRUE(fakeDriver.Matching("SELoad").empty()) << name;
    }
}

TEST_F(SoundBufferTest, VoiceLoadAddsWavAndNeedsTheDriversYes)
{
    CreateAll();
    // The name has no extension, so ".wav" is added before the lookup and is part of the stored
    // name. A name that brings its own, like "arc.wav" below, is used as it is.
    EXPECT_EQ(1, voicebuf_Load("loose"));
    EXPECT_STREQ("loose.wav", voiceBuffer->GetName());
    EXPECT_EQ(FixtureBytes(kLooseOnly, true), fakeDriver.lastData);
    EXPECT_EQ(1, voicebuf_Load("arc.wav"));
    EXPECT_EQ(FixtureBytes(kArcOnly, false), fakeDriver.lastData);
    fakeDriver.loadResult = 0;
    // Unlike an effect, a voice counts as loaded only if the driver accepts the data; the same
    // loadResult of 0 leaves sebuf_Load at 1.
    EXPECT_EQ(0, voicebuf_Load("loose"));
    // Back to success, so that the empty file below can fail only for its own reason and not
    // through the driver's answer.
    fakeDriver.loadResult = 1;
    fakeDriver.calls.clear();
    EXPECT_EQ(0, voicebuf_Load("empty"));
    EXPECT_TRUE(fakeDriver.Matching("VoiceLoad").empty());
}

TEST_F(SoundBufferTest, NamesWithoutEndWithinTheStateFieldAreRefused)
{
    CreateAll();
    // A name field of a damaged save record: 264 bytes and no NUL, followed by more text.
    char unterminated[400];
    memset(unterminated, 'a', sizeof(unterminated));
    // The array does end in a NUL, but at index 399, well past the name field. A plain strlen
    // would therefore succeed, and only a search limited to the field's size notices the damage.
    unterminated[sizeof(unterminated) - 1] = 0;
    EXPECT_EQ(0, sebuf_Load(0, unterminated));
    EXPECT_EQ(0, bgmbuf_Load(0, unterminated));
    EXPECT_EQ(0, voicebuf_Load(unterminated));
    // The refusal comes before the name is stored, which sets it apart from a file that is merely
    // missing.
    EXPECT_STREQ("", seBuffers[0]->GetName());
    EXPECT_EQ(0, sebuf_Load(0, nullptr));
    EXPECT_EQ(0, voicebuf_Load(nullptr));
}

TEST_F(SoundBufferTest, MusicPlaysAtTheScaledVolumeOrMuted)
{
    CreateAll();
    VolumeBGM = 70;
    EXPECT_EQ(0, bgmbuf_Play(0, 0));          // nothing loaded
    EXPECT_TRUE(fakeDriver.calls.empty());
    ASSERT_EQ(1, bgmbuf_Load(0, "song"));
    ASSERT_EQ(1, bgmbuf_Play(0, 0));
    // The volume goes out before the play call, so the stream does not start at an old loudness.
    // The value fits channel volume times setting over 128, rounded down: 127 * 70 / 128 = 69.
    EXPECT_EQ(std::vector<std::string>({"StreamSetVolume 0 69", "StreamPlay 0 .\\bgm\\song.bgm"}), fakeDriver.calls);
    EXPECT_TRUE(bgmBuffers[0]->IsMarkedPlaying());
    EXPECT_EQ(1, bgmbuf_IsPlaying(0));
    fakeDriver.calls.clear();
    // The second argument mutes: the stream plays on at volume 0, which is how a fade-in begins.
    // The channel's stored volume is not what reaches the driver here.
    ASSERT_EQ(1, bgmbuf_Play(0, 1));
    EXPECT_TRUE(fakeDriver.Has("StreamSetVolume 0 0"));
    EXPECT_EQ(1, bgmbuf_Stop(0));
    EXPECT_FALSE(bgmBuffers[0]->IsMarkedPlaying());
    EXPECT_EQ(0, bgmbuf_IsPlaying(0));
    // Channels 4 to 7 have no stream.
    ASSERT_EQ(1, bgmbuf_Load(5, "song"));
    // The load before it succeeds because it only builds and stores a path. The missing stream
    // shows up at the play, and a failed play must not leave the channel marked as playing.
    EXPECT_EQ(0, bgmbuf_Play(5, 0));
    EXPECT_FALSE(bgmBuffers[5]->IsMarkedPlaying());
}

TEST_F(SoundBufferTest, EffectsAndVoicePlayStopAndSetVolumes)
{
    CreateAll();
    VolumeSE = 70;
    VolumeVOICE = 127;
    ASSERT_EQ(1, sebuf_Load(1, kArcOnly));
    fakeDriver.calls.clear();
    EXPECT_EQ(1, sebuf_Play(1, 0));
    EXPECT_EQ(std::vector<std::string>({"SESetVolume 1 69", "SEPlay 1"}), fakeDriver.calls);
    EXPECT_EQ(1, sebuf_IsPlaying(1));
    EXPECT_EQ(1, sebuf_SetVolume(1, 64));
    // A new volume is sent at once, scaled by the setting: 64 * 70 / 128 = 35. The getter below
    // still returns the unscaled 64.
    EXPECT_EQ(35, fakeDriver.seVolume[1]);
    EXPECT_EQ(64, sebuf_GetVolume(1));
    EXPECT_EQ(1, sebuf_Stop(1));
    EXPECT_EQ(0, sebuf_IsPlaying(1));
    fakeDriver.stopResult = 0;
    EXPECT_EQ(0, sebuf_Stop(1));

    ASSERT_EQ(1, voicebuf_Load("loose"));
    EXPECT_EQ(1, voicebuf_Play(1));
    EXPECT_EQ(0, fakeDriver.voiceVolume);
    EXPECT_EQ(1, voicebuf_IsPlaying());
    EXPECT_EQ(1, voicebuf_SetVolume(127));
    EXPECT_EQ(126, fakeDriver.voiceVolume);
    // The return value and the state are separate: the fake driver clears its playing flag and
    // then answers stopResult, so a stop that reports 0 has still silenced the voice.
    EXPECT_EQ(0, voicebuf_Stop());          // the driver's answer (stopResult 0)
    EXPECT_EQ(0, voicebuf_IsPlaying());
}

TEST_F(SoundBufferTest, VolumesFromOutsideAreKeptInRange)
{
    CreateAll();
    struct Case {
        int given, stored;
    };
    // Values outside 0 to 127 are pulled to the nearer end and the call still returns 1. This
    // differs from SetState, which turns down a whole record for a volume of 300.
    const Case cases[] = {{-5, 0}, {0, 0}, {127, 127}, {128, 127}, {1000000, 127}};
    for (const Case& c : cases) {
        EXPECT_EQ(1, bgmbuf_SetVolume(0, c.given));
        EXPECT_EQ(c.stored, bgmbuf_GetVolume(0)) << c.given;
        EXPECT_EQ(1, sebuf_SetVolume(0, c.given));
        EXPECT_EQ(c.stored, sebuf_GetVolume(0)) << c.given;
        EXPECT_EQ(1, voicebuf_SetVolume(c.given));
        EXPECT_EQ(c.stored, voicebuf_GetVolume()) << c.given;
    }
    // Fade modes other than none, in and out are refused.
    EXPECT_EQ(1, bgmbuf_SetFadeMode(0, 2));
    EXPECT_EQ(0, bgmbuf_SetFadeMode(0, 3));
    EXPECT_EQ(0, sebuf_SetFadeMode(0, -1));
    // The refused mode 3 did not overwrite the 2 set before it.
    EXPECT_EQ(2, bgmbuf_GetFadeMode(0));
    // Pan is stored and reported as not applied.
    EXPECT_EQ(0, bgmbuf_SetPan(0, 12));
    EXPECT_EQ(0, sebuf_SetPan(0, 12));
}

TEST_F(SoundBufferTest, ChannelsOutsideRangeOrEmptyDoNothing)
{
    // No buffers exist yet, so these calls meet empty slots. The voice answers -1 for its volume,
    // while the music getter answers 0, which a channel really set to volume 0 would return as
    // well.
    EXPECT_EQ(-1, voicebuf_GetVolume());
    EXPECT_EQ(0, bgmbuf_GetVolume(9));
    EXPECT_EQ(0, voicebuf_Play(0));
    EXPECT_EQ(0, voicebuf_IsPlaying());
    CreateAll();
    fakeDriver.calls.clear();
    // -1 and 8 are the direct neighbours of the valid range 0 to 7, where a wrong comparison would
    // show first.
    for (int channel : {-1, 8, 1000}) {
        EXPECT_EQ(0, bgmbuf_Load(channel, "song"));
        EXPECT_EQ(0, bgmbuf_Play(channel, 0));
        EXPECT_EQ(0, bgmbuf_Stop(channel));
        EXPECT_EQ(0, bgmbuf_SetVolume(channel, 10));
        EXPECT_EQ(0, bgmbuf_GetVolume(channel));
        EXPECT_EQ(0, bgmbuf_FadeIn(channel, 100));
        EXPECT_EQ(0, bgmbuf_FadeOut(channel, 100));
        EXPECT_EQ(-1, bgmbuf_GetFadeTaskId(channel));
        EXPECT_EQ(0, bgmbuf_GetFadeMode(channel));
        EXPECT_EQ(0, sebuf_Load(channel, kArcOnly));
        EXPECT_EQ(0, sebuf_Play(channel, 0));
        EXPECT_EQ(0, sebuf_SetVolume(channel, 10));
        EXPECT_EQ(0, sebuf_IsPlaying(channel));
        EXPECT_EQ(0, sebuf_GetVolume(channel));
    }
    // The fake driver logs play, stop, load and volume calls even for bad channel numbers, so an
    // empty list proves that the buffers turned these away themselves.
    EXPECT_TRUE(fakeDriver.calls.empty());
    EXPECT_EQ(17, taskRoot.GetChildCount());
}

TEST_F(SoundBufferTest, StatesGoOutWholeAndDamagedOnesAreNotTakenIn)
{
    CreateAll();
    ASSERT_EQ(1, sebuf_Load(4, kBoth));
    ASSERT_EQ(1, sebuf_SetVolume(4, 90));
    ASSERT_EQ(1, sebuf_SetFadeMode(4, 1));
    // Not asserted, because setting the pan returns 0 even though the value is stored, as the
    // state read below shows.
    sebuf_SetPan(4, -7);
    CSoundState states[8];
    // The array index is the channel, so the caller has to provide room for eight records.
    ASSERT_EQ(1, sebuf_GetStates(states));
    EXPECT_EQ(90, states[4].nVolume);
    EXPECT_EQ(-7, states[4].nPan);
    EXPECT_EQ(1, states[4].nFadeMode);
    EXPECT_STREQ(kBoth, states[4].szName);
    EXPECT_EQ(-1, states[4].nFadeTaskId);
    EXPECT_EQ(127, states[0].nVolume);
    EXPECT_EQ(0, sebuf_GetStates(nullptr));

    // A record the script keeps its fade task id in goes in and out unchanged.
    states[4].nFadeTaskId = 12;
    states[4].padding[1] = 0x55;     // never passed on
    // Task id 12 belongs to no fade of this channel; SetState stores it as plain data and neither
    // looks for the task nor starts one.
    ASSERT_TRUE(seBuffers[4]->SetState(&states[4]));
    CSoundState back;
    ASSERT_TRUE(seBuffers[4]->GetState(&back));
    EXPECT_EQ(12, back.nFadeTaskId);
    EXPECT_EQ(0, back.padding[1]);
    EXPECT_TRUE(fakeDriver.Matching("SEPlay").empty());   // nothing sent to the driver

    // Damaged: no NUL in the name, volume out of range.
    CSoundState damaged = back;
    memset(damaged.szName, 'x', sizeof(damaged.szName));
    EXPECT_FALSE(seBuffers[4]->SetState(&damaged));
    // Starts again from the good record, so that the volume is the only thing wrong with it and
    // the name check cannot be what refuses it.
    damaged = back;
    damaged.nVolume = 300;
    EXPECT_FALSE(seBuffers[4]->SetState(&damaged));
    EXPECT_FALSE(seBuffers[4]->SetState(nullptr));
    ASSERT_TRUE(seBuffers[4]->GetState(&back));
    // The refused records changed nothing: the volume is still the 90 set at the start, not 300 or
    // a clamped 127.
    EXPECT_EQ(90, back.nVolume);

    CSoundState music[8];
    CSoundState voice;
    ASSERT_EQ(1, bgmbuf_Load(7, "last"));
    ASSERT_EQ(1, bgmbuf_GetStates(music));
    EXPECT_STREQ(".\\bgm\\last.bgm", music[7].szName);
    ASSERT_EQ(1, voicebuf_GetState(&voice));
    voicebuf_Cleanup();
    // With the slot empty there is no state to copy, and the call reports 0.
    EXPECT_EQ(0, voicebuf_GetState(&voice));
}
