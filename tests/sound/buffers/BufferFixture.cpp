/*
 * Gives each test a small sound folder, an archive and a fake driver and clock, with shared
 * settings back at known values. Set-up makes no buffers, so a test can check the empty slots
 * before it calls CreateAll. Tear-down works on the task tree that all tests share and checks that
 * nothing is left in it.
 */
#include "sound/buffers/BufferFixture.h"

#include <stdio.h>

#include "core/ArcWriter.h"
#include "core/GameState.h"
#include "core/Settings.h"
#include "core/Task.h"
#include "core/Timer.h"
#include "sound/SoundBuffers.h"

const char kArcOnly[] = "arc.wav";
const char kLooseOnly[] = "loose.wav";
const char kBoth[] = "both.wav";
const char kEmpty[] = "empty.wav";

uint32_t fakeNow;

namespace {
uint32_t FakeClock() { return fakeNow; }
}

std::vector<uint8_t> FixtureBytes(const char* name, bool loose)
{
    // The prefix makes the source readable from the bytes: both.wav is "loose:both.wav" in the
    // folder and "archive:both.wav" in the archive.
    std::string text = std::string(loose ? "loose:" : "archive:") + name;
    return std::vector<uint8_t>(text.begin(), text.end());
}

void SoundBufferTest::SetUp()
{
    makeDir("Data");
    makeDir("Data/SND");
    makeDir("bgm");
    CArcWriter writer;
    for (const char* name : {kArcOnly, kBoth}) {
        std::vector<uint8_t> bytes = FixtureBytes(name, false);
        ASSERT_TRUE(writer.Add(name, bytes.data(), bytes.size()));
    }
    ASSERT_TRUE(writer.Write("Data/SND.ARC"));
    ASSERT_TRUE(writeBytes(std::string("Data/SND/") + kLooseOnly, FixtureBytes(kLooseOnly, true)));
    ASSERT_TRUE(writeBytes(std::string("Data/SND/") + kBoth, FixtureBytes(kBoth, true)));
    ASSERT_TRUE(writeBytes(std::string("Data/SND/") + kEmpty, {}));
    ASSERT_TRUE(m_archive.Open(".\\Data\\SND.ARC"));

    fakeNow = 1000;
    timerSetClock(FakeClock);
    fakeDriver.Reset();
    fakeDriver.Install();
    gameState.skip = 0;
    VolumeBGM = 127;
    VolumeSE = 127;
    VolumeVOICE = 127;
    // The cleanup test counts lines in this log, so lines left by an earlier test would spoil its
    // total.
    remove("REPORT.log");
}

void SoundBufferTest::TearDown()
{
    // The buffers go while the fake driver is still installed, because their destructors send stop
    // calls to it.
    voicebuf_Cleanup();
    sebuf_Cleanup();
    bgmbuf_Cleanup();
    EXPECT_EQ(0, taskRoot.GetChildCount());
    FakeDriver::Uninstall();
    timerSetClock(nullptr);
    gameState.skip = 0;
}

bool SoundBufferTest::Frame()
{
    return taskRoot.Update();
}

void SoundBufferTest::CreateAll()
{
    ASSERT_EQ(1, voicebuf_Create(&m_archive));
    ASSERT_EQ(1, sebuf_Create(&m_archive));
    ASSERT_EQ(1, bgmbuf_Create(".\\bgm"));
}
