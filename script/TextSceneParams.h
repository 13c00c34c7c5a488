// The option records of the text scene script's columns: each is parsed from one column, whose
// options are separated by commas (or line ends) and written name or name=value. Names are
// compared without regard to case unless noted.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

enum {
    TS_DEFAULT_TIME = 30,       // ms, when a column gives no time
    TS_TIME_UNIT = 100,         // time=n means n x 100 ms
    TS_MAX_TIME_STEPS = 36000,  // time=n is taken up to an hour
    TS_VOLUME_MAX = 127,
    TS_MOTION_COUNT = 13,
};

// time=n in milliseconds: n x 100, at least 1.
int32_t parseTimeParam(const char* value);

enum { TS_FADE_OUT = 1, TS_FADE_IN = 2, TS_FADE_CROSS = 3, TS_FADE_FLASH = 4 };
enum { TS_COLOUR_BLACK = 0, TS_COLOUR_WHITE = 1 };

struct CFadeParam {
    int32_t kind = TS_FADE_CROSS;
    int32_t colour = TS_COLOUR_BLACK;
    int32_t time = TS_DEFAULT_TIME;
    int32_t flashTime = 0;
    int32_t async = 0;
    int32_t clickable = 1;
    void Parse(const char* column);
};

enum { TS_QUAKE_NORMAL = 1, TS_QUAKE_VERTICAL = 2, TS_QUAKE_HORIZONTAL = 3, TS_QUAKE_RANDOM = 4 };

struct CQuakeParam {
    int32_t type = TS_QUAKE_NORMAL;
    int32_t time = TS_DEFAULT_TIME;
    int32_t amplitude = 64;
    int32_t async = 0;
    void Parse(const char* column);
    // The effect's direction: 0 sideways, 1 up and down, 2 both.
    int32_t Direction() const;
};

enum { TS_SCROLL_NONE = -1, TS_SCROLL_UP = 0, TS_SCROLL_DOWN = 1, TS_SCROLL_LEFT = 2, TS_SCROLL_RIGHT = 3 };

struct CScrollParam {
    int32_t direction = TS_SCROLL_NONE;
    int32_t distance = 0;
    int32_t time = TS_DEFAULT_TIME;
    int32_t async = 0;
    void Parse(const char* column);
};

enum { TS_SOUND_PLAY = 0, TS_SOUND_OFF = 1, TS_SOUND_FADEIN = 2, TS_SOUND_FADEOUT = 3 };

struct CSoundParam {
    int32_t action = TS_SOUND_PLAY;
    std::string name;           // empty: none
    int32_t time = TS_DEFAULT_TIME;
    int32_t volume = -1;        // -1: keep
    int32_t wait = 0;
    int32_t async = 0;
    void Parse(const char* column);
};

struct CPictureParam {
    int32_t x = 0;
    int32_t y = 0;
    bool positioned = false;
    std::string name;
    void Parse(const char* column);
};

struct CDefineParam {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t s = 300;
    void Parse(const char* column);
};

struct CWaitParam {
    int32_t time = 0;
    int32_t click = 0;
    int32_t start = 0;
    void Parse(const char* column);
};

struct CSelectParam {
    // -1: no selector (a choice); TS_SELECT_INVALID: a selector that names no variable.
    int32_t selector = -1;
    std::vector<std::string> labels;
    std::vector<std::string> items;
    void Parse(const char* column);
};
enum { TS_SELECT_INVALID = -2 };

enum { TS_BLEND_ALPHA = 0, TS_BLEND_ADD = 1 };

struct CParticleParam {
    int32_t slot = 0;
    int32_t motion[TS_MOTION_COUNT];    // windrad .. bias_y
    int32_t num = 400;
    int32_t blend = TS_BLEND_ALPHA;
    std::string image;
    CParticleParam();
    void Parse(const char* column);
};

// The option names of the thirteen motion values, in their order.
extern const char* const tsMotionNames[TS_MOTION_COUNT];
