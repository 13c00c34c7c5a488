// Records of the picture subsystem that are file formats: animation frames (character
// definitions), the save records of the background and character slots, the particle emitter
// (saved whole) and the background animation entries. Layouts are fixed for the 32-bit game and
// checked here; every field is a fixed-width integer so both build trees agree.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "graphics/PixelRect.h"

enum {
    SLOT_NAME_SIZE = 264,      // names of backgrounds, characters and particle pictures
    GANI_NAME_SIZE = 280,
    GANI_ENTRY_SIZE = 300,
    GANI_KIND_MOVE = 1,
};

struct AnimFrame {
    int32_t left, top, right, bottom;   // cell of the frame in its picture
    uint32_t duration;                  // milliseconds
};
static_assert(sizeof(AnimFrame) == 20, "AnimFrame is a file record");
static_assert(offsetof(AnimFrame, duration) == 16, "AnimFrame layout");

struct BgRecord {
    char name[SLOT_NAME_SIZE];   // NUL-terminated, rest zero; "" for an empty slot
    int32_t x, y;
    int32_t baseX, baseY;
    int32_t attached;
    int32_t option;
};
static_assert(sizeof(BgRecord) == 288, "BgRecord is a file record");
static_assert(offsetof(BgRecord, x) == 264, "BgRecord layout");
static_assert(offsetof(BgRecord, baseX) == 272, "BgRecord layout");
static_assert(offsetof(BgRecord, attached) == 280, "BgRecord layout");
static_assert(offsetof(BgRecord, option) == 284, "BgRecord layout");

struct CharRecord {
    BgRecord base;
    int32_t eyePlaying;   // 0 without an eye animation
    int32_t eyeFrame;
};
static_assert(sizeof(CharRecord) == 296, "CharRecord is a file record");
static_assert(offsetof(CharRecord, eyePlaying) == 288, "CharRecord layout");
static_assert(offsetof(CharRecord, eyeFrame) == 292, "CharRecord layout");

struct ParticlePoint {
    double x, y, vx, vy;
};
static_assert(sizeof(ParticlePoint) == 32, "ParticlePoint layout");

enum { PARTICLE_OFF = 0, PARTICLE_FADE_IN = 1, PARTICLE_SHOWN = 2, PARTICLE_FADE_OUT = 3 };

// One emitter, saved whole. The two handle words stand where the original layout kept its
// pointers: they are never read from a file. A run's own particles and texture are found through
// particle_* only, so a record copied in from a save cannot make this run free anything.
struct ParticleEmitter {
    int32_t active;          // 0: holds particles and texture
    int32_t blend;           // 4: 0 alpha blending, 1 additive
    int32_t state;           // 8: PARTICLE_*
    int32_t unused12;        // 12
    double baseAngle;        // 16: degrees
    int32_t windrad;         // 24
    int32_t windvaliation;   // 28
    int32_t windvel;         // 32
    int32_t emit_xmin;       // 36
    int32_t emit_xrange;     // 40
    int32_t emit_ymin;       // 44: negative falls, otherwise rises
    int32_t emit_yrange;     // 48
    int32_t rad_x;           // 52
    int32_t rad_y;           // 56
    int32_t limit_x;         // 60
    int32_t limit_y;         // 64
    int32_t bias_x;          // 68
    int32_t bias_y;          // 72
    int32_t count;           // 76
    uint32_t particles;      // 80: handle of this run's particle array, 0 for none
    int32_t fadeStarted;     // 84
    uint32_t fadeTime;       // 88: ms
    uint32_t texture;        // 92: handle of this run's texture, 0 for none
    char textureName[SLOT_NAME_SIZE];   // 96
};
static_assert(sizeof(ParticleEmitter) == 360, "ParticleEmitter is a file record");
static_assert(offsetof(ParticleEmitter, baseAngle) == 16, "ParticleEmitter layout");
static_assert(offsetof(ParticleEmitter, windrad) == 24, "ParticleEmitter layout");
static_assert(offsetof(ParticleEmitter, count) == 76, "ParticleEmitter layout");
static_assert(offsetof(ParticleEmitter, particles) == 80, "ParticleEmitter layout");
static_assert(offsetof(ParticleEmitter, fadeStarted) == 84, "ParticleEmitter layout");
static_assert(offsetof(ParticleEmitter, fadeTime) == 88, "ParticleEmitter layout");
static_assert(offsetof(ParticleEmitter, texture) == 92, "ParticleEmitter layout");
static_assert(offsetof(ParticleEmitter, textureName) == 96, "ParticleEmitter layout");

struct GaniEntry {
    int32_t kind;                 // GANI_KIND_MOVE moves a background picture
    char name[GANI_NAME_SIZE];    // background picture, compared without regard to case
    int32_t x, y;
    uint8_t unused[8];
};
static_assert(sizeof(GaniEntry) == GANI_ENTRY_SIZE, "GaniEntry is a file record");
static_assert(offsetof(GaniEntry, name) == 4, "GaniEntry layout");
static_assert(offsetof(GaniEntry, x) == 284, "GaniEntry layout");
static_assert(offsetof(GaniEntry, y) == 288, "GaniEntry layout");
