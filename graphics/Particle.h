// Particle emitters: many copies of one small texture drifting under a random wind, drawn behind
// (particleBack) and in front of (particleFront) the characters in the 3D mode.
//
// The emitter records are saved whole, so they hold no pointers: each run keeps its particle
// arrays and textures in a table of its own, found through the handles in the record and checked
// against the record's address. A record copied in from a save therefore frees nothing.
// Textures, drawing, the fade clock and the fade shortcut are reached through small interfaces
// so that the stepping and the fades run without a device in the tests.
#pragma once

#include <stdint.h>

#include "graphics/SceneRecords.h"
#include "core/Timer.h"

enum { PARTICLE_MAX_COUNT = 10000 };

// Where particle textures come from (the surface cache in the game).
class CParticleTextures {
public:
    virtual ~CParticleTextures() {}
    virtual void* Get(const char* name) = 0;
    virtual void Release(const char* name) = 0;
};

// What draws them (the Direct3D device in the game).
class CParticleRenderer {
public:
    virtual ~CParticleRenderer() {}
    virtual void Begin(const ParticleEmitter& emitter) = 0;   // blend states
    virtual void DrawPoint(void* texture, int x, int y, uint32_t colour) = 0;
    virtual void End() = 0;
};

extern ParticleEmitter particleBack;    // script's emitter 1 ("after"): drawn before the characters
extern ParticleEmitter particleFront;   // script's emitter 2 ("before"): drawn after them

void particle_SetTextures(CParticleTextures* textures);
void particle_SetRenderer(CParticleRenderer* renderer);
// True while a fade-out should end at once (left button held, skipping, instant effects).
void particle_SetFadeShortcut(bool (*shortcut)());
// The shared fade clock.
CTimer& particle_FadeClock();

// Initialises from a record of the same layout (blend, the thirteen parameters, count and texture
// name are taken; the parameter record may be the emitter itself). 0 when the count is out of
// range, memory runs out or the texture cannot be had; the emitter is then left inactive.
int particle_Init(ParticleEmitter* emitter, const ParticleEmitter* params);
void particle_Update(ParticleEmitter* emitter);
// The fade alpha of this draw (advancing the fade state), without drawing.
uint32_t particle_FadeAlpha(ParticleEmitter* emitter);
void particle_Draw(ParticleEmitter* emitter);
// Frees what this run acquired for the emitter and zeroes the record; nothing when not active.
void particle_Release(ParticleEmitter* emitter);
// Starts a fade (or a switch without one): state, fade time and a clock not yet started.
void particle_SetFade(ParticleEmitter* emitter, int state, uint32_t fadeTime);
// Takes a saved record's parameters only: never its handles, active flag or fade clock.
void particle_CopySaved(ParticleEmitter* emitter, const ParticleEmitter* saved);
// This run's particles of an active emitter, or null.
ParticlePoint* particle_Points(const ParticleEmitter* emitter);
void* particle_Texture(const ParticleEmitter* emitter);
