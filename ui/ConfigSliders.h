// The configuration window's sliders and the settings they stand for: which setting each slider
// part holds, and the rules between a slider position and a setting's value.
#pragma once

#include <stdint.h>

struct ConfigValues;

enum {
    CFGSLIDER_FIRST = 106,   // parts 106 to 116
    CFGSLIDER_COUNT = 11,
    CFGSLIDER_VOLUME_FIRST = 114,
};

enum ConfigSliderKind {
    CFGKIND_PLAIN,    // position = value, 0 to 4
    CFGKIND_COLOUR,   // one byte of the colour word: 51 * (p + 1)
    CFGKIND_DELAY,    // ms: 1000 * p
    CFGKIND_VOLUME,   // the volume table, 0 to 9
};

struct ConfigSlider {
    int part;
    ConfigSliderKind kind;
    int shift;   // colour sliders: the byte's place in the colour word
};

extern const ConfigSlider kConfigSliders[CFGSLIDER_COUNT];

// The highest position of a slider of the kind.
int cfgRange(ConfigSliderKind kind);
// The value a position stands for (positions below 0 count as 0, above the range as the range).
int32_t cfgValueAt(ConfigSliderKind kind, int position);
// The position a value opens at, within 0 and the range.
int cfgPositionOf(ConfigSliderKind kind, int32_t value);
// The setting behind a slider part (the colour sliders share RgbTextLook), or null.
int32_t* cfgSetting(ConfigValues* values, int part);
// The slider's value as it stands in the setting (a colour slider: its byte).
int32_t cfgSliderValue(const ConfigSlider& slider, const ConfigValues& values);
// Stores a slider's position into its setting.
void cfgStore(const ConfigSlider& slider, int position, ConfigValues* values);
// The colour word of three colour positions (red, green, blue).
int32_t cfgColour(int red, int green, int blue);
