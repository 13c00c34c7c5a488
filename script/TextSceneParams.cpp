/*
 * Turns the text of a script column into the option records. Each Parse hands its column to
 * ForEachOption, which cuts it into options and passes the non-empty ones, split at "=", to a
 * lambda that sets the matching fields. Fields no option mentions keep their earlier values, so
 * defaults come from the record and a second Parse adds to the first. When options set the same
 * field, the last one wins.
 */
#include "script/TextSceneParams.h"

#include <stdlib.h>
#include <string.h>

#include "script/TextSceneUtil.h"
#include "script/Tokenizer.h"
#include "script/YxVm.h"

const char* const tsMotionNames[TS_MOTION_COUNT] = {
    "windrad", "windvaliation", "windvel", "emit_xmin", "emit_xrange", "emit_ymin", "emit_yrange",
    "rad_x", "rad_y", "limit_x", "limit_y", "bias_x", "bias_y",
};

namespace {

// Same order as tsMotionNames: one index serves both tables and CParticleParam::motion, so they
// must change together.
const int32_t kMotionDefaults[TS_MOTION_COUNT] = {
    20, 180, 40, -500, 1300, -600, 1400, 80, 800, 100, 800, 10, 800,
};

// One option of a column: its whole text, and name and value when it holds a "=".
struct Option {
    // Borrowed from the column's tokenizer and to be used only during the callback; records copy
    // it into their own strings.
    const char* text;
    std::string name;
    std::string value;
    bool hasValue;
    int equals;             // how many "=" it holds
};

// For "time=5" this gives name "time", value "5" and equals 1; "a=b=c" gives value "b" and equals
// 2. Missing parts become empty strings, so callers need no null checks.
Option Split(const char* text)
{
    Option o;
    o.text = text;
    o.equals = 0;
    for (const char* p = text; *p; ++p)
        o.equals += *p == '=';
    CTokenizer parts(text, "=");
    o.name = parts.GetToken(0) ? parts.GetToken(0) : "";
    o.hasValue = o.equals > 0;
    o.value = parts.GetToken(1) ? parts.GetToken(1) : "";
    return o;
}

// A null column calls nothing, which leaves the record as it was.
template <class F> void ForEachOption(const char* column, F f)
{
    if (!column)
        return;
    CTokenizer options(column, ",\r\n");
    for (int i = 0; i < options.GetCount(); ++i) {
        const char* text = options.GetToken(i);
        if (*text)
            f(Split(text));
    }
}

bool Is(const Option& o, const char* word) { return asciiEqualNoCase(o.name.c_str(), word); }

int32_t Number(const std::string& value)
{
    // Starts at 0, which is the result if tsParseInt stores nothing.
    int32_t v = 0;
    tsParseInt(value.c_str(), &v);
    return v;
}

int32_t Milliseconds(const std::string& value)
{
    const int32_t v = Number(value);
    return v < 0 ? 0 : v;
}

} // namespace

int32_t parseTimeParam(const char* value)
{
    int32_t steps = 0;
    tsParseInt(value, &steps);
    if (steps < 0)
        steps = 0;
    // The cap comes before the multiplication, so the product stays at or below 3,600,000 and
    // cannot overflow.
    if (steps > TS_MAX_TIME_STEPS)
        steps = TS_MAX_TIME_STEPS;
    const int32_t ms = steps * TS_TIME_UNIT;
    // "5" gives 500 ms, while zero and negative counts give 1.
    return ms == 0 ? 1 : ms;
}

void CFadeParam::Parse(const char* column)
{
    ForEachOption(column, [this](const Option& o) {
        if (Is(o, "in"))
            kind = TS_FADE_IN;
        else if (Is(o, "out"))
            kind = TS_FADE_OUT;
        else if (Is(o, "cross"))
            kind = TS_FADE_CROSS;
        else if (Is(o, "flash"))
            kind = TS_FADE_FLASH;
        else if (Is(o, "black"))
            colour = TS_COLOUR_BLACK;
        else if (Is(o, "white"))
            colour = TS_COLOUR_WHITE;
        else if (Is(o, "time") && o.hasValue)
            time = parseTimeParam(o.value.c_str());
        else if (Is(o, "flashtime") && o.hasValue)
            flashTime = parseTimeParam(o.value.c_str());
        else if (Is(o, "async"))
            async = 1;
        else if (Is(o, "disable_click"))
            clickable = 0;
    });
    // Done after all options, so their order does not matter: "flashtime=5,time=2" reads 500 and
    // 200, and the flash is cut to 200. Without a time option the limit is the default 30.
    if (flashTime > time)
        flashTime = time;
}

void CQuakeParam::Parse(const char* column)
{
    ForEachOption(column, [this](const Option& o) {
        if (Is(o, "normal"))
            type = TS_QUAKE_NORMAL;
        else if (Is(o, "vertical"))
            type = TS_QUAKE_VERTICAL;
        else if (Is(o, "horizonal"))
            type = TS_QUAKE_HORIZONTAL;
        else if (Is(o, "random"))
            type = TS_QUAKE_RANDOM;
        else if (Is(o, "time") && o.hasValue)
            time = parseTimeParam(o.value.c_str());
        else if (Is(o, "async"))
            async = 1;
    });
}

// Normal and random both give 2.
int32_t CQuakeParam::Direction() const
{
    if (type == TS_QUAKE_VERTICAL)
        return 1;
    if (type == TS_QUAKE_HORIZONTAL)
        return 0;
    return 2;
}

void CScrollParam::Parse(const char* column)
{
    ForEachOption(column, [this](const Option& o) {
        if (Is(o, "up"))
            direction = TS_SCROLL_UP;
        else if (Is(o, "down"))
            direction = TS_SCROLL_DOWN;
        else if (Is(o, "left"))
            direction = TS_SCROLL_LEFT;
        else if (Is(o, "right"))
            direction = TS_SCROLL_RIGHT;
        else if (Is(o, "normal") || Is(o, "end"))
            direction = TS_SCROLL_NONE;
        else if (Is(o, "distance") && o.hasValue)
            distance = Number(o.value);
        else if (Is(o, "time") && o.hasValue)
            time = parseTimeParam(o.value.c_str());
        else if (Is(o, "async"))
            async = 1;
    });
}

void CSoundParam::Parse(const char* column)
{
    ForEachOption(column, [this](const Option& o) {
        // A bare word that is no keyword is the sound's name; an unknown option with "=" is
        // ignored.
        if (!o.hasValue) {
            if (Is(o, "off"))
                action = TS_SOUND_OFF;
            else if (Is(o, "wait"))
                wait = 1;
            else if (Is(o, "async"))
                async = 1;
            else
                name = o.text;
        } else if (Is(o, "fadein")) {
            // Fade times are plain milliseconds, unlike time=n elsewhere: "fadein=500" is 500 ms,
            // and negative values become 0.
            action = TS_SOUND_FADEIN;
            time = Milliseconds(o.value);
        } else if (Is(o, "fadeout")) {
            action = TS_SOUND_FADEOUT;
            time = Milliseconds(o.value);
        } else if (Is(o, "volume")) {
            const int32_t v = Number(o.value);
            // Clamped to 0..127, so a column can never produce the -1 that means keep.
            volume = v < 0 ? 0 : v > TS_VOLUME_MAX ? TS_VOLUME_MAX : v;
        }
    });
}

void CPictureParam::Parse(const char* column)
{
    ForEachOption(column, [this](const Option& o) {
        const bool oneEquals = o.equals == 1;
        // The letter may stand anywhere in the option and must be lower case; "pos_x=40" sets x to
        // 40. The "=" is required, so a picture called "box" is still taken as a name.
        if (oneEquals && strchr(o.text, 'x')) {
            // The words left and right leave both x and positioned untouched.
            if (!asciiEqualNoCase(o.value.c_str(), "left") && !asciiEqualNoCase(o.value.c_str(), "right")) {
                x = Number(o.value);
                positioned = true;
            }
        } else if (oneEquals && strchr(o.text, 'y')) {
            if (!asciiEqualNoCase(o.value.c_str(), "top") && !asciiEqualNoCase(o.value.c_str(), "bottom")) {
                y = Number(o.value);
                positioned = true;
            }
        } else {
            name = o.text;
        }
    });
}

void CDefineParam::Parse(const char* column)
{
    ForEachOption(column, [this](const Option& o) {
        CTokenizer parts(o.text, "=");
        // Exactly two parts are needed, so a bare word or a second value is skipped.
        if (parts.GetCount() != 2)
            return;
        const int32_t v = Number(parts.GetToken(1));
        // The letters are tested independently, so "xy=5" sets both x and y to 5.
        if (strchr(o.name.c_str(), 'x'))
            x = v;
        if (strchr(o.name.c_str(), 'y'))
            y = v;
        if (strchr(o.name.c_str(), 'z'))
            z = v;
        if (strchr(o.name.c_str(), 's'))
            s = v;
    });
}

void CWaitParam::Parse(const char* column)
{
    ForEachOption(column, [this](const Option& o) {
        if (Is(o, "time") && o.hasValue)
            time = parseTimeParam(o.value.c_str());
        else if (Is(o, "click"))
            click = 1;
        else if (Is(o, "start"))
            start = 1;
    });
}

void CSelectParam::Parse(const char* column)
{
    // Other options alternate between label and item: "a,Go,b,Stay" gives labels a, b and items
    // Go, Stay. An odd count leaves one label more than items. Selector options do not advance the
    // alternation.
    bool toLabel = true;
    ForEachOption(column, [this, &toLabel](const Option& o) {
        if (asciiStartsNoCase(o.text, "gflg")) {
            int32_t v = 0;
            // Skips the four letters of the prefix: "gflg12" selects 12. A number that fails to
            // parse or lies outside the variable range becomes TS_SELECT_INVALID.
            const bool ok = tsParseInt(o.text + 4, &v);
            selector = ok && v >= 0 && v < YX_VAR_COUNT ? v : TS_SELECT_INVALID;
        } else if (Is(o, "rand") && o.hasValue) {
            const int32_t n = Number(o.value);
            // "rand=3" gives 0, 1 or 2; testing n first avoids a remainder by zero.
            const int32_t v = n > 0 ? rand() % n : -1;
            selector = v >= 0 && v < YX_VAR_COUNT ? v : TS_SELECT_INVALID;
        } else {
            (toLabel ? labels : items).push_back(o.text);
            toLabel = !toLabel;
        }
    });
}

CParticleParam::CParticleParam()
{
    // The array has no initializer in the record, so it must be filled here before Parse overrides
    // single entries.
    memcpy(motion, kMotionDefaults, sizeof(motion));
}

void CParticleParam::Parse(const char* column)
{
    ForEachOption(column, [this](const Option& o) {
        // The keywords count only without a value. Parse stores no slot other than 0 or 1.
        if (Is(o, "after") && !o.hasValue) {
            slot = 0;
            return;
        }
        if (Is(o, "before") && !o.hasValue) {
            slot = 1;
            return;
        }
        if (Is(o, "alpha") && !o.hasValue) {
            blend = TS_BLEND_ALPHA;
            return;
        }
        if (Is(o, "add") && !o.hasValue) {
            blend = TS_BLEND_ADD;
            return;
        }
        if (o.hasValue) {
            if (Is(o, "num")) {
                num = Number(o.value) < 0 ? 0 : Number(o.value);
                return;
            }
            for (int i = 0; i < TS_MOTION_COUNT; ++i) {
                if (Is(o, tsMotionNames[i])) {
                    motion[i] = Number(o.value);
                    return;
                }
            }
        }
        // Reached by whatever matched nothing above, including an unknown name=value, which is
        // kept whole as the image name.
        image = o.text;
    });
}
