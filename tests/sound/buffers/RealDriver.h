// The channel buffers over the real sound driver under Wine: the game's sound folders written
// from the given files (effects in .\Data\SND, music in .\bgm, the voice "line1.wav" in SND.ARC),
// a window for the driver, the driver started and the three channel kinds created; and taken
// down again. Windows only.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/ArcFile.h"
#include "core/ArcWriter.h"
#include "core/Settings.h"
#include "sound/SoundBuffers.h"
#include "sound/SoundDriver.h"
#include "tests/sound/SoundFiles.h"

struct SoundFolderFile {
    std::string path;
    Bytes bytes;
};

// Every channel kind at volume. Asserts on the way: the caller checks HasFatalFailure().
inline void StartRealSoundDriver(const std::vector<SoundFolderFile>& files, const Bytes& voice, int volume,
                                 CArcFile* archive, HWND* window)
{
    CreateDirectoryA("Data", nullptr);
    CreateDirectoryA("Data\\SND", nullptr);
    CreateDirectoryA("bgm", nullptr);
    for (const SoundFolderFile& f : files)
        ASSERT_TRUE(writeBytes(f.path, f.bytes)) << f.path;
    CArcWriter writer;
    ASSERT_TRUE(writer.Add("line1.wav", voice.data(), voice.size()));
    ASSERT_TRUE(writer.Write("Data\\SND.ARC"));
    ASSERT_TRUE(archive->Open(".\\Data\\SND.ARC"));
    *window = CreateWindowA("STATIC", "sound", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, GetModuleHandleA(nullptr),
                            nullptr);
    ASSERT_NE(nullptr, *window);
    ASSERT_TRUE(StartSoundDriver(*window));
    ASSERT_NE(0u, sndGetDeviceMode());
    VolumeBGM = VolumeSE = VolumeVOICE = volume;
    ASSERT_EQ(1, voicebuf_Create(archive));
    ASSERT_EQ(1, sebuf_Create(archive));
    ASSERT_EQ(1, bgmbuf_Create(".\\bgm"));
}

inline void StopRealSoundDriver(HWND window)
{
    voicebuf_Cleanup();
    sebuf_Cleanup();
    bgmbuf_Cleanup();
    StopSoundDriver();
    if (window)
        DestroyWindow(window);
}
