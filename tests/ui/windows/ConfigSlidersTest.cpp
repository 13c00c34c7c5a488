// The configuration window's sliders against the settings: the position a value opens at and the
// value a position closes as, for every kind, and the colour sliders' shared colour word.
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "ui/ConfigSliders.h"

TEST(ConfigSliders, OpenAndCloseValues)
{
    struct Case {
        ConfigSliderKind kind;
        int32_t value;
        int position;
        int32_t closes;
    } cases[] = {
        { CFGKIND_PLAIN, 0, 0, 0 },          { CFGKIND_PLAIN, 4, 4, 4 },
        { CFGKIND_PLAIN, 9, 4, 4 },          { CFGKIND_PLAIN, -3, 0, 0 },
        { CFGKIND_COLOUR, 51, 0, 51 },       { CFGKIND_COLOUR, 255, 4, 255 },
        { CFGKIND_COLOUR, 128, 1, 102 },     { CFGKIND_COLOUR, 0, 0, 51 },
        { CFGKIND_COLOUR, 50, 0, 51 },       { CFGKIND_COLOUR, 204, 3, 204 },
        { CFGKIND_DELAY, 2500, 2, 2000 },    { CFGKIND_DELAY, 0, 0, 0 },
        { CFGKIND_DELAY, 4000, 4, 4000 },    { CFGKIND_DELAY, 99999, 4, 4000 },
        { CFGKIND_VOLUME, 70, 5, 70 },       { CFGKIND_VOLUME, 127, 9, 127 },
        { CFGKIND_VOLUME, 126, 9, 127 },     { CFGKIND_VOLUME, 0, 0, 0 },
        { CFGKIND_VOLUME, 13, 0, 0 },        { CFGKIND_VOLUME, 113, 8, 112 },
    };
    for (const Case& c : cases) {
        int p = cfgPositionOf(c.kind, c.value);
        EXPECT_EQ(c.position, p) << c.kind << " " << c.value;
        EXPECT_EQ(c.closes, cfgValueAt(c.kind, p)) << c.kind << " " << c.value;
    }
    EXPECT_EQ(0, cfgValueAt(CFGKIND_VOLUME, -1));    // below 0 counts as 0
    EXPECT_EQ(127, cfgValueAt(CFGKIND_VOLUME, 12));  // above the range as the top
    EXPECT_EQ(4, cfgRange(CFGKIND_COLOUR));
    EXPECT_EQ(9, cfgRange(CFGKIND_VOLUME));
}

TEST(ConfigSliders, EverySliderStoresIntoItsOwnSetting)
{
    ConfigValues v = {};
    v.RgbTextLook = 0x00336699;   // blue 0x33, green 0x66, red 0x99
    for (const ConfigSlider& s : kConfigSliders)
        cfgStore(s, cfgPositionOf(s.kind, cfgSliderValue(s, v)) + 1, &v);
    EXPECT_EQ(1, v.NormalTextSpeed);
    EXPECT_EQ(1, v.NormalEffectSpeed);
    EXPECT_EQ(1, v.AutoTextSpeed);
    EXPECT_EQ(1, v.AutoEffectSpeed);
    EXPECT_EQ(1000, v.AutoChangeSpeed);
    EXPECT_EQ(14, v.VolumeVOICE);
    EXPECT_EQ(14, v.VolumeBGM);
    EXPECT_EQ(14, v.VolumeSE);
    // Each colour slider moves only its own byte: 0x99 -> 153 -> 204, 0x66 -> 102 -> 153, 0x33 -> 51 -> 102.
    EXPECT_EQ(204 | 153 << 8 | 102 << 16, v.RgbTextLook);
    EXPECT_EQ(51 | 255 << 8 | 102 << 16, cfgColour(0, 4, 1));
}
