// The settings files through the real profile calls, in the test's own work folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <string>

#include "core/Settings.h"
#include "TestFiles.h"

namespace {

// Holds all eighteen keys, so a load succeeds. Two values are odd on purpose: VolumeBGM=500 is
// above its range and SkipSelectAfter=true is in lower case.
const char kFullConfig[] =
    "[CONFIG]\r\nNormalTextSpeed=1\r\nNormalEffectSpeed=3\r\nAutoTextSpeed=0\r\nAutoEffectSpeed=4\r\n"
    "AutoChangeSpeed=3000\r\nRgbTextLook=255\r\nSkipNoLook=TRUE\r\nSkipSelectAfter=true\r\n"
    "VolumeVOICE=10\r\nVolumeSE=20\r\nVolumeBGM=500\r\nLimitter=TRUE\r\nSaveFolder=1150\r\n"
    "SaveSelect=2\r\nSaveSelectTop=7\r\nLoadFolder=1147\r\nLoadSelect=4\r\nLoadSelectTop=15\r\n";

// Changes the first match in its own copy of the text. If from does not occur the text comes back
// whole, so a mistyped case would load successfully and fail its test.
std::string withLine(std::string text, const char* from, const char* to)
{
    size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, strlen(from), to);
    return text;
}

class SettingsIni : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RemoveDirectoryA removes only an empty folder, so the files go first. The results are
        // ignored because there may be nothing to delete.
        DeleteFileA("Save\\CONFIG.INI");
        DeleteFileA("Save\\SYSCONFIG.INI");
        RemoveDirectoryA("Save");
        // The settings are globals that outlive a test, so each test starts by putting them back.
        ConfigDefault();
        SysConfigDefault();
    }
};

} // namespace

TEST_F(SettingsIni, FreshInstallStartsWithDefaultsAndSavesBothFiles)
{
    EXPECT_FALSE(SysConfigLoad("SYSCONFIG.INI"));
    EXPECT_FALSE(ConfigLoad("CONFIG.INI"));
    // A failed load may already have stored some of its keys, so the defaults are set again after
    // it.
    SysConfigDefault();
    ConfigDefault();
    EXPECT_EQ(70, VolumeBGM);
    DrawMode = 1;
    NormalTextSpeed = 3;
    ASSERT_TRUE(SysConfigSave("SYSCONFIG.INI"));
    ASSERT_TRUE(ConfigSave("CONFIG.INI"));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("Save"));
    std::string text = readText("Save\\CONFIG.INI");
    EXPECT_NE(std::string::npos, text.find("[CONFIG]"));
    EXPECT_NE(std::string::npos, text.find("SkipNoLook=FALSE"));
    EXPECT_NE(std::string::npos, readText("Save\\SYSCONFIG.INI").find("DrawMode=1"));

    // Wipes the values just saved, so that the 1 and 3 expected below can come only from the
    // files.
    SysConfigDefault();
    ConfigDefault();
    ASSERT_TRUE(SysConfigLoad("SYSCONFIG.INI"));
    ASSERT_TRUE(ConfigLoad("CONFIG.INI"));
    EXPECT_EQ(1, DrawMode);
    EXPECT_EQ(3, NormalTextSpeed);
    EXPECT_EQ(1146, SaveFolder);
}

TEST_F(SettingsIni, ReadsAFileAsThePlayerLeftIt)
{
    CreateDirectoryA("Save", nullptr);
    ASSERT_TRUE(writeText("Save\\CONFIG.INI", kFullConfig));
    ASSERT_TRUE(ConfigLoad("CONFIG.INI"));
    EXPECT_EQ(1, NormalTextSpeed);
    EXPECT_EQ(3000, AutoChangeSpeed);
    EXPECT_EQ(1, SkipNoLook);
    EXPECT_EQ(0, SkipSelectAfter);   // "true" is not "TRUE"
    EXPECT_EQ(127, VolumeBGM);       // kept in range
    EXPECT_EQ(1, Limitter);
    EXPECT_EQ(15, LoadSelectTop);
}

TEST_F(SettingsIni, OneMissingKeyFailsTheRead)
{
    CreateDirectoryA("Save", nullptr);
    // Four ways for a key to count as missing: its line is gone, its number is -1, its boolean
    // text is empty, or its section has another name.
    const struct { const char* from; const char* to; } cases[] = {
        {"Limitter=TRUE\r\n", ""},
        {"VolumeSE=20", "VolumeSE=-1"},
        {"SkipNoLook=TRUE", "SkipNoLook="},
        {"[CONFIG]", "[OTHER]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        ASSERT_TRUE(writeText("Save\\CONFIG.INI", withLine(kFullConfig, c.from, c.to)));
        EXPECT_FALSE(ConfigLoad("CONFIG.INI"));
    }
}
