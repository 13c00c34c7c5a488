/*
 * Converts between slider positions and stored setting values. A ConfigSlider names its part,
 * which cfgSetting maps to a field of ConfigValues, and its kind, which picks the conversion rule.
 * The three colour sliders share one word, each reading and replacing its own byte, so storing one
 * keeps the others.
 */
#include "ui/ConfigSliders.h"

#include "core/Settings.h"

namespace {

enum { kColourStep = 51, kDelayStep = 1000, kVolumeStep = 14, kPlainRange = 4, kVolumeRange = 9 };

// 127, not 126, at the top: full volume stays reachable.
const int32_t kVolumes[kVolumeRange + 1] = { 0, 14, 28, 42, 56, 70, 84, 98, 112, 127 };

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

const ConfigSlider kConfigSliders[CFGSLIDER_COUNT] = {
    { 106, CFGKIND_PLAIN, 0 },  { 107, CFGKIND_PLAIN, 0 },   { 108, CFGKIND_COLOUR, 0 },
    { 109, CFGKIND_COLOUR, 8 }, { 110, CFGKIND_COLOUR, 16 }, { 111, CFGKIND_PLAIN, 0 },
    { 112, CFGKIND_PLAIN, 0 },  { 113, CFGKIND_DELAY, 0 },   { 114, CFGKIND_VOLUME, 0 },
    { 115, CFGKIND_VOLUME, 0 }, { 116, CFGKIND_VOLUME, 0 },
};

int cfgRange(ConfigSliderKind kind)
{
    return kind == CFGKIND_VOLUME ? kVolumeRange : kPlainRange;
}

// The clamp also keeps the index inside kVolumes.
int32_t cfgValueAt(ConfigSliderKind kind, int position)
{
    int p = Clamp(position, 0, cfgRange(kind));
    switch (kind) {
    case CFGKIND_COLOUR: return kColourStep * (p + 1);
    case CFGKIND_DELAY:  return kDelayStep * p;
    case CFGKIND_VOLUME: return kVolumes[p];
    default:             return p;
    }
}

// Division rounds down to a step: colour 200 gives 200 / 51 - 1 = 2, which stands for 153. Colour
// 0 gives -1 and is clamped to 0.
int cfgPositionOf(ConfigSliderKind kind, int32_t value)
{
    int p;
    switch (kind) {
    case CFGKIND_COLOUR: p = value / kColourStep - 1; break;
    case CFGKIND_DELAY:  p = value / kDelayStep; break;
    case CFGKIND_VOLUME: p = value / kVolumeStep; break;
    default:             p = value; break;
    }
    return Clamp(p, 0, cfgRange(kind));
}

int32_t* cfgSetting(ConfigValues* v, int part)
{
    switch (part) {
    case 106: return &v->NormalTextSpeed;
    case 107: return &v->NormalEffectSpeed;
    case 108:
    case 109:
    case 110: return &v->RgbTextLook;
    case 111: return &v->AutoTextSpeed;
    case 112: return &v->AutoEffectSpeed;
    case 113: return &v->AutoChangeSpeed;
    case 114: return &v->VolumeVOICE;
    case 115: return &v->VolumeBGM;
    case 116: return &v->VolumeSE;
    }
    return nullptr;
}

// The part must be one cfgSetting knows, as its result is used without a null test; cfgStore
// relies on the same. The cast only serves reading.
int32_t cfgSliderValue(const ConfigSlider& slider, const ConfigValues& values)
{
    int32_t v = *cfgSetting(const_cast<ConfigValues*>(&values), slider.part);
    return slider.kind == CFGKIND_COLOUR ? (v >> slider.shift) & 0xFF : v;
}

// With the word at 0xFF9933, moving the green slider to position 1 (102, 0x66) clears bits 8 to 15
// and gives 0xFF6633.
void cfgStore(const ConfigSlider& slider, int position, ConfigValues* values)
{
    int32_t* setting = cfgSetting(values, slider.part);
    int32_t v = cfgValueAt(slider.kind, position);
    if (slider.kind == CFGKIND_COLOUR)
        *setting = (*setting & ~(0xFF << slider.shift)) | v << slider.shift;
    else
        *setting = v;
}

int32_t cfgColour(int red, int green, int blue)
{
    return cfgValueAt(CFGKIND_COLOUR, red) | cfgValueAt(CFGKIND_COLOUR, green) << 8
         | cfgValueAt(CFGKIND_COLOUR, blue) << 16;
}
