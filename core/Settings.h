// The settings files of the Save folder: SYSCONFIG.INI ([SYSCONFIG], the system settings edited by
// the settings program) and CONFIG.INI ([CONFIG], the player's settings). Read once at start-up
// into the globals below, written back at shutdown.
//
// Reading: a number that reads -1 is missing, a boolean that reads empty is missing, only "TRUE"
// is true; the first missing key ends the read with false and the caller then applies the whole
// file's defaults. Values read are kept in their ranges (volumes 0 to 127 and so on), because
// tables are indexed with them.
#pragma once

#include <stdint.h>

struct SysConfigValues {
    int32_t ScreenMode;   // 0 window, any other value full screen
    int32_t DrawMode;     // 0 the 3D mode, 1 the 2D emulation mode, others start no display
    int32_t Particle;     // particle level 0 to 3
};

struct ConfigValues {
    int32_t NormalTextSpeed;
    int32_t NormalEffectSpeed;
    int32_t AutoTextSpeed;
    int32_t AutoEffectSpeed;
    int32_t AutoChangeSpeed;    // ms
    int32_t RgbTextLook;        // colour word: red in the low byte
    int32_t SkipNoLook;         // boolean
    int32_t SkipSelectAfter;    // boolean
    int32_t VolumeVOICE;        // 0 to 127
    int32_t VolumeSE;
    int32_t VolumeBGM;
    int32_t Limitter;           // boolean
    int32_t SaveFolder;         // folder button id 1146 to 1154
    int32_t SaveSelect;
    int32_t SaveSelectTop;
    int32_t LoadFolder;
    int32_t LoadSelect;
    int32_t LoadSelectTop;
};

extern SysConfigValues sysConfig;
extern ConfigValues config;

// The settings by their key names (aliases of the records' fields).
extern int32_t& ScreenMode;
extern int32_t& DrawMode;
extern int32_t& Particle;
extern int32_t& NormalTextSpeed;
extern int32_t& NormalEffectSpeed;
extern int32_t& AutoTextSpeed;
extern int32_t& AutoEffectSpeed;
extern int32_t& AutoChangeSpeed;
extern int32_t& RgbTextLook;
extern int32_t& SkipNoLook;
extern int32_t& SkipSelectAfter;
extern int32_t& VolumeVOICE;
extern int32_t& VolumeSE;
extern int32_t& VolumeBGM;
extern int32_t& Limitter;
extern int32_t& SaveFolder;
extern int32_t& SaveSelect;
extern int32_t& SaveSelectTop;
extern int32_t& LoadFolder;
extern int32_t& LoadSelect;
extern int32_t& LoadSelectTop;

enum { SETTINGS_VOLUME_MAX = 127 };

// Access to one INI file; the game uses the Windows profile calls, tests a table in memory.
class CIniAccess {
public:
    virtual ~CIniAccess() {}
    // The number, or -1 when missing (the profile call's default).
    virtual int ReadInt(const char* section, const char* key) = 0;
    // The text into buf (size bytes, NUL-terminated); "" when missing.
    virtual void ReadString(const char* section, const char* key, char* buf, int size) = 0;
    virtual bool WriteString(const char* section, const char* key, const char* value) = 0;
};

// Platform-free rules: read every key in order, stop at the first missing; write in order.
bool SysConfigRead(CIniAccess* ini, SysConfigValues* values);
bool ConfigRead(CIniAccess* ini, ConfigValues* values);
bool SysConfigWrite(CIniAccess* ini, const SysConfigValues* values);
bool ConfigWrite(CIniAccess* ini, const ConfigValues* values);
void SysConfigSetDefaults(SysConfigValues* values);
void ConfigSetDefaults(ConfigValues* values);
// Keeps every value in its range; true when nothing had to change.
bool SysConfigClamp(SysConfigValues* values);
bool ConfigClamp(ConfigValues* values);

// The game's interface (Windows tree): files "<current directory>\Save\<file name>".
bool SysConfigLoad(const char* fileName);
bool ConfigLoad(const char* fileName);
void SysConfigDefault();
void ConfigDefault();
// Create the Save folder when needed, then write every key; false at the first failure.
bool SysConfigSave(const char* fileName);
bool ConfigSave(const char* fileName);
// The full path of a settings file: false when it does not fit in 260 bytes.
bool SettingsPath(const char* fileName, char* out, int size);
