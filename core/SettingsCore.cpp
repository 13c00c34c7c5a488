// The settings' keys, defaults, ranges and the read/write rules, free of platform calls.
#include "core/Settings.h"

#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

// The starting values of both records repeat the def column of the rule tables below; change the
// two together.
SysConfigValues sysConfig = {0, 0, 0};
ConfigValues config = {2, 2, 2, 2, 2000, 10053171, 0, 0, 70, 70, 70, 0, 1146, 0, 0, 1146, 0, 0};

// The references share storage with the records, so a value that the table loops store through an
// offset shows under its key name at once, with no copying.
int32_t& ScreenMode = sysConfig.ScreenMode;
int32_t& DrawMode = sysConfig.DrawMode;
int32_t& Particle = sysConfig.Particle;
int32_t& NormalTextSpeed = config.NormalTextSpeed;
int32_t& NormalEffectSpeed = config.NormalEffectSpeed;
int32_t& AutoTextSpeed = config.AutoTextSpeed;
int32_t& AutoEffectSpeed = config.AutoEffectSpeed;
int32_t& AutoChangeSpeed = config.AutoChangeSpeed;
int32_t& RgbTextLook = config.RgbTextLook;
int32_t& SkipNoLook = config.SkipNoLook;
int32_t& SkipSelectAfter = config.SkipSelectAfter;
int32_t& VolumeVOICE = config.VolumeVOICE;
int32_t& VolumeSE = config.VolumeSE;
int32_t& VolumeBGM = config.VolumeBGM;
int32_t& Limitter = config.Limitter;
int32_t& SaveFolder = config.SaveFolder;
int32_t& SaveSelect = config.SaveSelect;
int32_t& SaveSelectTop = config.SaveSelectTop;
int32_t& LoadFolder = config.LoadFolder;
int32_t& LoadSelect = config.LoadSelect;
int32_t& LoadSelectTop = config.LoadSelectTop;

namespace {

// A BOOLEAN is the text TRUE or FALSE in the file and 1 or 0 in the record.
enum Kind { NUMBER, BOOLEAN };
// Out of range: CLAMP to the nearer end, or RESET to the default (ids and list positions,
// which the save and load windows treat that way too).
enum Fix { ANY, CLAMP, RESET };

// One row describes one key. Since offset locates the field, the same loops can read, write, reset
// and clamp either record. With ANY, min and max are ignored.
struct KeyRule {
    const char* key;
    Kind kind;
    int32_t def;
    Fix fix;
    int32_t min;
    int32_t max;
    size_t offset;
};

const char kSysSection[] = "SYSCONFIG";
const char kSection[] = "CONFIG";

enum {
    SPEED_MAX = 4,          // text and effect speeds: the configuration window's five steps
    PARTICLE_MAX = 3,       // particle levels: all, 75 %, 50 %, 25 %
    COLOR_MAX = 0xFFFFFF,
    FOLDER_FIRST = 1146,    // folder buttons of Folder01 to Folder09
    FOLDER_LAST = 1154,
    SELECT_MAX = 4,         // cursor row
    SELECT_TOP_MAX = 15,    // first row shown
};

#define SYS(field) offsetof(SysConfigValues, field)
#define CFG(field) offsetof(ConfigValues, field)

// Row order is the order of reading and writing. ScreenMode and DrawMode keep whatever number was
// read; the zeros in their range columns have no effect.
const KeyRule kSysRules[] = {
    {"ScreenMode", NUMBER, 0, ANY, 0, 0, SYS(ScreenMode)},
    {"DrawMode", NUMBER, 0, ANY, 0, 0, SYS(DrawMode)},
    {"Particle", NUMBER, 0, CLAMP, 0, PARTICLE_MAX, SYS(Particle)},
};

// AutoChangeSpeed has no real upper limit, so only a negative value is corrected there. The rows
// must point into ConfigValues, as the loops cannot check which record they are given.
const KeyRule kRules[] = {
    {"NormalTextSpeed", NUMBER, 2, CLAMP, 0, SPEED_MAX, CFG(NormalTextSpeed)},
    {"NormalEffectSpeed", NUMBER, 2, CLAMP, 0, SPEED_MAX, CFG(NormalEffectSpeed)},
    {"AutoTextSpeed", NUMBER, 2, CLAMP, 0, SPEED_MAX, CFG(AutoTextSpeed)},
    {"AutoEffectSpeed", NUMBER, 2, CLAMP, 0, SPEED_MAX, CFG(AutoEffectSpeed)},
    {"AutoChangeSpeed", NUMBER, 2000, CLAMP, 0, INT32_MAX, CFG(AutoChangeSpeed)},
    {"RgbTextLook", NUMBER, 10053171, CLAMP, 0, COLOR_MAX, CFG(RgbTextLook)},
    {"SkipNoLook", BOOLEAN, 0, CLAMP, 0, 1, CFG(SkipNoLook)},
    {"SkipSelectAfter", BOOLEAN, 0, CLAMP, 0, 1, CFG(SkipSelectAfter)},
    {"VolumeVOICE", NUMBER, 70, CLAMP, 0, SETTINGS_VOLUME_MAX, CFG(VolumeVOICE)},
    {"VolumeSE", NUMBER, 70, CLAMP, 0, SETTINGS_VOLUME_MAX, CFG(VolumeSE)},
    {"VolumeBGM", NUMBER, 70, CLAMP, 0, SETTINGS_VOLUME_MAX, CFG(VolumeBGM)},
    {"Limitter", BOOLEAN, 0, CLAMP, 0, 1, CFG(Limitter)},
    {"SaveFolder", NUMBER, FOLDER_FIRST, RESET, FOLDER_FIRST, FOLDER_LAST, CFG(SaveFolder)},
    {"SaveSelect", NUMBER, 0, RESET, 0, SELECT_MAX, CFG(SaveSelect)},
    {"SaveSelectTop", NUMBER, 0, RESET, 0, SELECT_TOP_MAX, CFG(SaveSelectTop)},
    {"LoadFolder", NUMBER, FOLDER_FIRST, RESET, FOLDER_FIRST, FOLDER_LAST, CFG(LoadFolder)},
    {"LoadSelect", NUMBER, 0, RESET, 0, SELECT_MAX, CFG(LoadSelect)},
    {"LoadSelectTop", NUMBER, 0, RESET, 0, SELECT_TOP_MAX, CFG(LoadSelectTop)},
};

#undef SYS
#undef CFG

// The 4 is the size of an int32_t field: 3 rows make 12 bytes. A field added without a row stops
// the build, but a row with the wrong offset would not.
static_assert(sizeof(kSysRules) / sizeof(kSysRules[0]) * 4 == sizeof(SysConfigValues),
              "one rule per system setting");
// Here 18 rows must make 72 bytes.
static_assert(sizeof(kRules) / sizeof(kRules[0]) * 4 == sizeof(ConfigValues),
              "one rule per user setting");

// Offsets count bytes, hence the step through char*. The record must be the one the rule's table
// was written for, and its fields must stay int32_t.
int32_t* field(void* values, const KeyRule& rule)
{
    return reinterpret_cast<int32_t*>(static_cast<char*>(values) + rule.offset);
}

int32_t fieldValue(const void* values, const KeyRule& rule)
{
    return *reinterpret_cast<const int32_t*>(static_cast<const char*>(values) + rule.offset);
}

// True when the value was already in range.
bool fixValue(int32_t* value, const KeyRule& rule)
{
    // A volume of 200 becomes 127 and one of -5 becomes 0, but a SaveFolder of 1160 goes back to
    // 1146, not to the nearer 1154.
    if (rule.fix == ANY || (*value >= rule.min && *value <= rule.max))
        return true;
    if (rule.fix == RESET)
        *value = rule.def;
    else
        *value = *value < rule.min ? rule.min : rule.max;
    return false;
}

// Each value is stored as soon as it is read. After a false result the record is mixed, with new
// values before the missing key and old ones from it on, which is why the caller then sets all
// defaults.
bool readAll(CIniAccess* ini, const char* section, const KeyRule* rules, size_t count,
             void* values)
{
    if (!ini)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const KeyRule& rule = rules[i];
        int32_t value;
        if (rule.kind == NUMBER) {
            value = ini->ReadInt(section, rule.key);
            // Tested before the range is applied; otherwise a missing volume would be clamped to 0
            // and pass as present. A key that really holds -1 counts as missing too, even under
            // ANY.
            if (value == -1)
                return false;
        } else {
            char text[260];
            // Emptied before the call and terminated after it, so text is a valid string whatever
            // ReadString does within the buffer.
            text[0] = 0;
            ini->ReadString(section, rule.key, text, sizeof(text));
            text[sizeof(text) - 1] = 0;
            if (!text[0])
                return false;
            // The comparison is exact: "true" or "1" reads as 0 and does not end the read.
            value = strcmp(text, "TRUE") == 0;
        }
        // The result is ignored on purpose of the rule that only a missing key fails the read; a
        // corrected value does not.
        fixValue(&value, rule);
        *field(values, rule) = value;
    }
    return true;
}

// Values go out as they stand, without a range check. A failure stops the loop, leaving the keys
// already written in place.
bool writeAll(CIniAccess* ini, const char* section, const KeyRule* rules, size_t count,
              const void* values)
{
    if (!ini)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const KeyRule& rule = rules[i];
        int32_t value = fieldValue(values, rule);
        // The longest number, -2147483648, needs 11 characters and the NUL.
        char text[16];
        // Any non-zero value is written as TRUE, so a 5 comes back as 1.
        if (rule.kind == BOOLEAN)
            snprintf(text, sizeof(text), "%s", value ? "TRUE" : "FALSE");
        else
            snprintf(text, sizeof(text), "%d", (int)value);
        if (!ini->WriteString(section, rule.key, text))
            return false;
    }
    return true;
}

// Unlike the read and write paths, nothing here or in clampAll tests for null; the caller must
// pass a record.
void setDefaults(const KeyRule* rules, size_t count, void* values)
{
    for (size_t i = 0; i < count; ++i)
        *field(values, rules[i]) = rules[i].def;
}

bool clampAll(const KeyRule* rules, size_t count, void* values)
{
    bool clean = true;
    // The &= calls fixValue for every row even after clean has turned false; a short-circuiting &&
    // would leave the later fields uncorrected.
    for (size_t i = 0; i < count; ++i)
        clean &= fixValue(field(values, rules[i]), rules[i]);
    return clean;
}

const size_t kSysCount = sizeof(kSysRules) / sizeof(kSysRules[0]);
const size_t kCount = sizeof(kRules) / sizeof(kRules[0]);

} // namespace

// A null record gives false before ini is touched; readAll then tests ini itself.
bool SysConfigRead(CIniAccess* ini, SysConfigValues* values)
{
    return values && readAll(ini, kSysSection, kSysRules, kSysCount, values);
}

bool ConfigRead(CIniAccess* ini, ConfigValues* values)
{
    return values && readAll(ini, kSection, kRules, kCount, values);
}

bool SysConfigWrite(CIniAccess* ini, const SysConfigValues* values)
{
    return values && writeAll(ini, kSysSection, kSysRules, kSysCount, values);
}

bool ConfigWrite(CIniAccess* ini, const ConfigValues* values)
{
    return values && writeAll(ini, kSection, kRules, kCount, values);
}

void SysConfigSetDefaults(SysConfigValues* values)
{
    setDefaults(kSysRules, kSysCount, values);
}

void ConfigSetDefaults(ConfigValues* values)
{
    setDefaults(kRules, kCount, values);
}

// Corrects the record in place; false means that at least one field was changed, not that the call
// failed.
bool SysConfigClamp(SysConfigValues* values)
{
    return clampAll(kSysRules, kSysCount, values);
}

bool ConfigClamp(ConfigValues* values)
{
    return clampAll(kRules, kCount, values);
}

// Resets the shared record, so ScreenMode, DrawMode and Particle change with it.
void SysConfigDefault()
{
    SysConfigSetDefaults(&sysConfig);
}

void ConfigDefault()
{
    ConfigSetDefaults(&config);
}
