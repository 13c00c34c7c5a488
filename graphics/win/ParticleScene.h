// The particle emitters in the game: textures from the surface cache, quads on the Direct3D
// device, and the two hooks of layer 2 that step and draw them behind and in front of the
// characters.
#pragma once

#include <d3d8.h>

#include "graphics/Particle.h"

// Installs the game's texture source, renderer and fade shortcut (start-up, once).
void particle_InstallScene();
void particle_SetBlendStates(IDirect3DDevice8* device, const ParticleEmitter* emitter);
int particleDrawBack();
int particleDrawFront();
// Unhooks both draw hooks from layer 2 and releases both emitters when either is active.
void particleCleanup();
