/*
 * Checks reading, writing, clamping and defaults of the settings records without touching the
 * disk, by passing an in-memory CIniAccess to the read and write calls. A typical test takes
 * fullConfig() as the file and defaults() as the record, changes one entry, and compares the
 * record or the written text. Every value in fullConfig() differs from its default, so a key that
 * was skipped shows up. kConfigKeys, the value list and the expected arrays share one order and
 * must be changed together.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string.h>

#include "core/Settings.h"

namespace {

// An INI file in memory, answering as the profile calls do.
class MemIni : public CIniAccess {
public:
    std::map<std::string, std::string> values;   // "SECTION/Key" -> text
    std::string order;                             // keys in the order they were written
    // Counts from 0. The default of -1 never matches the write counter, so no write fails.
    int failWriteAt = -1;
    int writes = 0;

    int ReadInt(const char* section, const char* key) override
    {
        auto it = values.find(std::string(section) + "/" + key);
        // An absent key answers -1, so a stored "-1" cannot be told from a missing key. That is
        // why "VolumeSE" with "-1" ends a read, while "-5" is only brought into range.
        if (it == values.end())
            return -1;
        return atoi(it->second.c_str());   // non-numeric text reads 0, like the profile call
    }
    void ReadString(const char* section, const char* key, char* buf, int size) override
    {
        auto it = values.find(std::string(section) + "/" + key);
        // An absent key and an empty value both give an empty string, which the reader takes as
        // missing for a boolean. The text is cut to fit size and is terminated.
        snprintf(buf, size, "%s", it == values.end() ? "" : it->second.c_str());
    }
    bool WriteString(const char* section, const char* key, const char* value) override
    {
        // Compares the old count and then raises it, for a refused write too. With failWriteAt at
        // 3, writes 0, 1 and 2 are stored and the fourth is refused without leaving a trace in
        // values or order.
        if (writes++ == failWriteAt)
            return false;
        values[std::string(section) + "/" + key] = value;
        order += std::string(key) + ";";
        return true;
    }
};

// The position of a key here is also the position of its field in ConfigValues, counted in 32-bit
// values, and its place in the order of writing.
const char* const kConfigKeys[] = {
    "NormalTextSpeed", "NormalEffectSpeed", "AutoTextSpeed", "AutoEffectSpeed", "AutoChangeSpeed",
    "RgbTextLook", "SkipNoLook", "SkipSelectAfter", "VolumeVOICE", "VolumeSE", "VolumeBGM",
    "Limitter", "SaveFolder", "SaveSelect", "SaveSelectTop", "LoadFolder", "LoadSelect",
    "LoadSelectTop",
};

// Every key present with a value other than its default.
MemIni fullConfig()
{
    MemIni ini;
    const char* values[] = {"1", "3", "0", "4", "3000", "255", "TRUE", "TRUE", "10", "20", "30",
                            "TRUE", "1150", "2", "7", "1147", "4", "15"};
    for (int i = 0; i < 18; ++i)
        ini.values[std::string("CONFIG/") + kConfigKeys[i]] = values[i];
    return ini;
}

ConfigValues defaults()
{
    ConfigValues v;
    ConfigSetDefaults(&v);
    return v;
}

} // namespace

TEST(Settings, DefaultsAreTheDocumentedOnes)
{
    ConfigValues v = defaults();
    const int32_t expected[18] = {2, 2, 2, 2, 2000, 10053171, 0, 0, 70, 70, 70, 0, 1146, 0, 0, 1146, 0, 0};
    // Compares the record as eighteen 32-bit values in a row, so a moved or resized field fails
    // here as well as a changed default.
    EXPECT_EQ(0, memcmp(expected, &v, sizeof(expected)));
    // Starts from non-zero values, so that the zeros below must come from the call.
    SysConfigValues s = {5, 5, 5};
    SysConfigSetDefaults(&s);
    EXPECT_EQ(0, s.ScreenMode);
    EXPECT_EQ(0, s.DrawMode);
    EXPECT_EQ(0, s.Particle);
    // The key names alias the records' fields.
    config.VolumeBGM = 33;
    EXPECT_EQ(33, VolumeBGM);
    // config and sysConfig are globals, so the changed fields go back to their defaults for the
    // tests that run later.
    VolumeBGM = 70;
    DrawMode = 1;
    EXPECT_EQ(1, sysConfig.DrawMode);
    DrawMode = 0;
}

TEST(Settings, ReadsEveryKeyWhenAllArePresent)
{
    MemIni ini = fullConfig();
    ConfigValues v = defaults();
    ASSERT_TRUE(ConfigRead(&ini, &v));
    const int32_t expected[18] = {1, 3, 0, 4, 3000, 255, 1, 1, 10, 20, 30, 1, 1150, 2, 7, 1147, 4, 15};
    EXPECT_EQ(0, memcmp(expected, &v, sizeof(expected)));
}

TEST(Settings, AMissingKeyEndsTheRead)
{
    const int32_t full[18] = {1, 3, 0, 4, 3000, 255, 1, 1, 10, 20, 30, 1, 1150, 2, 7, 1147, 4, 15};
    // index is a position in kConfigKeys counted from 0: 11 is Limitter, 9 is VolumeSE, 6 is
    // SkipNoLook and 17 is LoadSelectTop. A null value erases the key, other values replace its
    // text.
    const struct { const char* what; int index; const char* value; } cases[] = {
        {"twelfth missing", 11, nullptr},
        {"number -1", 9, "-1"},
        {"empty boolean", 6, ""},
        {"last missing", 17, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemIni ini = fullConfig();
        std::string key = std::string("CONFIG/") + kConfigKeys[c.index];
        if (c.value)
            ini.values[key] = c.value;
        else
            ini.values.erase(key);
        ConfigValues v = defaults();
        const ConfigValues d = defaults();
        EXPECT_FALSE(ConfigRead(&ini, &v));
        // The keys before the missing one are stored at once, the rest keep what they held; the
        // start-up then takes the defaults of the whole file.
        const int32_t* got = reinterpret_cast<const int32_t*>(&v);
        const int32_t* def = reinterpret_cast<const int32_t*>(&d);
        // For index 9, fields 0 to 8 must hold the file's values and fields 9 to 17 the defaults.
        // As the two differ in every field, this pins down exactly where the read stopped.
        for (int i = 0; i < 18; ++i)
            EXPECT_EQ(i < c.index ? full[i] : def[i], got[i]) << kConfigKeys[i];
    }
}

TEST(Settings, OnlyUpperCaseTrueIsTrue)
{
    // Text that is neither empty nor exactly "TRUE" is present but false: the read succeeds and
    // stores 0, even for "1" or for "TRUE" with a space after it.
    const struct { const char* text; int value; } cases[] = {
        {"TRUE", 1}, {"true", 0}, {"True", 0}, {"FALSE", 0}, {"1", 0}, {"TRUE ", 0}, {"yes", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MemIni ini = fullConfig();
        ini.values["CONFIG/SkipNoLook"] = c.text;
        ConfigValues v = defaults();
        ASSERT_TRUE(ConfigRead(&ini, &v));
        EXPECT_EQ(c.value, v.SkipNoLook);
    }
}

TEST(Settings, ValuesAreKeptInTheirRanges)
{
    // A value out of range does not fail the read. Volumes, speeds and the colour go to the
    // nearest limit, such as 500 to 127, while folders and selections fall back to their first
    // value, such as 1155 to 1146 and 5 to 0.
    const struct { const char* key; const char* text; int32_t value; } cases[] = {
        {"VolumeBGM", "500", 127},
        {"VolumeSE", "-5", 0},
        {"VolumeVOICE", "127", 127},
        {"VolumeVOICE", "abc", 0},        // non-numeric reads 0 and counts as present
        {"NormalEffectSpeed", "9", 4},
        {"AutoTextSpeed", "-3", 0},
        {"AutoChangeSpeed", "-100", 0},
        {"RgbTextLook", "33554432", 0xFFFFFF},
        {"SaveFolder", "1155", 1146},     // folder ids outside 1146-1154 take the first folder
        {"LoadFolder", "1154", 1154},
        {"SaveSelect", "5", 0},
        {"LoadSelectTop", "16", 0},
        {"SaveSelectTop", "15", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        MemIni ini = fullConfig();
        ini.values[std::string("CONFIG/") + c.key] = c.text;
        ConfigValues v = defaults();
        ASSERT_TRUE(ConfigRead(&ini, &v));
        // Writing the record out again lets each case find its result by key name, with no need to
        // name the field.
        MemIni out;
        ASSERT_TRUE(ConfigWrite(&out, &v));
        EXPECT_EQ(std::to_string(c.value), out.values[std::string("CONFIG/") + c.key]);
    }
    SysConfigValues s = {7, 2, 9};
    // Only Particle has to change, from 9 to 3, and that one change is enough to make the result
    // false.
    EXPECT_FALSE(SysConfigClamp(&s));
    EXPECT_EQ(7, s.ScreenMode);   // any value means full screen
    EXPECT_EQ(2, s.DrawMode);     // other values start no display: kept as documented
    EXPECT_EQ(3, s.Particle);
    ConfigValues v = defaults();
    // True means that nothing had to change, so this also shows that the defaults lie within their
    // own ranges.
    EXPECT_TRUE(ConfigClamp(&v));
    v.VolumeBGM = 128;
    EXPECT_FALSE(ConfigClamp(&v));
    EXPECT_EQ(127, v.VolumeBGM);
}

TEST(Settings, WriteRoundTripsInTableOrder)
{
    MemIni src = fullConfig();
    ConfigValues v = defaults();
    ASSERT_TRUE(ConfigRead(&src, &v));
    MemIni out;
    ASSERT_TRUE(ConfigWrite(&out, &v));
    std::string order;
    for (const char* key : kConfigKeys)
        order += std::string(key) + ";";
    EXPECT_EQ(order, out.order);
    EXPECT_EQ("TRUE", out.values["CONFIG/Limitter"]);
    EXPECT_EQ("3000", out.values["CONFIG/AutoChangeSpeed"]);
    // Starts from the defaults, which differ from v in every field, so the records match only if
    // all eighteen keys were written and read back.
    ConfigValues back = defaults();
    ASSERT_TRUE(ConfigRead(&out, &back));
    EXPECT_EQ(0, memcmp(&v, &back, sizeof(v)));

    ConfigValues d = defaults();
    MemIni outd;
    ASSERT_TRUE(ConfigWrite(&outd, &d));
    EXPECT_EQ("FALSE", outd.values["CONFIG/SkipNoLook"]);
    EXPECT_EQ("10053171", outd.values["CONFIG/RgbTextLook"]);

    SysConfigValues s = {1, 1, 2};
    MemIni sys;
    ASSERT_TRUE(SysConfigWrite(&sys, &s));
    EXPECT_EQ("ScreenMode;DrawMode;Particle;", sys.order);
    SysConfigValues sback = {0, 0, 0};
    ASSERT_TRUE(SysConfigRead(&sys, &sback));
    EXPECT_EQ(0, memcmp(&s, &sback, sizeof(s)));

    MemIni failing;
    failing.failWriteAt = 3;
    EXPECT_FALSE(ConfigWrite(&failing, &v));
    EXPECT_EQ(3, (int)failing.values.size());   // the first failed write ends the save
    EXPECT_FALSE(ConfigRead(nullptr, &v));
}
