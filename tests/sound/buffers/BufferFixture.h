// The work folder of the channel buffer tests: .\Data\SND.ARC with a few entries, the loose
// folder .\Data\SND beside it and the music folder .\bgm; a fake driver and a hand-driven clock.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>
#include <string>
#include <vector>

#include "core/ArcFile.h"
#include "sound/buffers/FakeDriver.h"
#include "tests/core/TestFiles.h"

// Entry names and contents of the fixture's sound folder.
extern const char kArcOnly[];       // only in SND.ARC
extern const char kLooseOnly[];     // only in .\Data\SND
extern const char kBoth[];          // in both, with different bytes
extern const char kEmpty[];         // a loose file of 0 bytes

std::vector<uint8_t> FixtureBytes(const char* name, bool loose);

// Time as the buffers' clocks see it.
extern uint32_t fakeNow;

class SoundBufferTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs one frame of the task tree; false when it failed.
    bool Frame();
    // Voice, effects over SND.ARC and music over .\bgm, as the set-up makes them.
    void CreateAll();

    CArcFile m_archive;
};
