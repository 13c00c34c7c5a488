/*
 * Connects the particle system to the Direct3D 8 device: particle_InstallScene hands over a
 * texture source, a renderer and a fade test. The two objects hold no state of their own and look
 * up the device on each call, so they need no update when it changes. The two draw functions step
 * an emitter and draw it in one go, which ties the speed of its animation to how often they are
 * called.
 */
#include "graphics/win/ParticleScene.h"

#include "graphics/win/Layer.h"
#include "graphics/win/Screen.h"
#include "graphics/win/SurfaceBlit.h"
#include "graphics/win/SurfaceManager.h"
#include "graphics/win/Texture.h"
#include "core/GameArchives.h"
#include "core/GameState.h"
#include "core/win/InputManager.h"
#include "core/Settings.h"

namespace {

class CCacheTextures : public CParticleTextures {
public:
    void* Get(const char* name) override
    {
        // Without a device or a surface manager the result is null, and DrawPoint skips a null
        // texture.
        IDirect3DDevice8* device = scene_Device();
        if (!surfaceManager || !device)
            return nullptr;
        return surfaceManager->Get(grpArchive, name, device);
    }
    void Release(const char* name) override
    {
        if (surfaceManager)
            surfaceManager->Release(name);
    }
};

class CDeviceRenderer : public CParticleRenderer {
public:
    void Begin(const ParticleEmitter& emitter) override { particle_SetBlendStates(scene_Device(), &emitter); }
    void DrawPoint(void* texture, int x, int y, uint32_t colour) override
    {
        IDirect3DDevice8* device = scene_Device();
        // The void* is read as a CSurface pointer before it is narrowed to CTexture; a direct cast
        // would leave out any pointer adjustment between the two classes.
        if (device && texture)
            sprite3d_DrawColor(device, static_cast<CTexture*>(static_cast<CSurface*>(texture)), x, y, nullptr, colour);
    }
    void End() override
    {
        // Only blending is switched off again; the blend factors and stage states from Begin stay
        // on the device.
        if (IDirect3DDevice8* device = scene_Device())
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }
};

CCacheTextures g_textures;
CDeviceRenderer g_renderer;

// A fade-out ends at once while the left button is held, while skipping, or with instant effects.
bool FadeShortcut()
{
    return (inputManager && inputManager->CheckKey(VK_LBUTTON)) || gameState.skip ||
           config.NormalEffectSpeed == 0 || config.AutoEffectSpeed == 0;
}

int StepAndDraw(ParticleEmitter* emitter)
{
    // The result is 1 for an emitter that is off as well, so it does not tell whether anything was
    // drawn.
    if (emitter->state != PARTICLE_OFF) {
        particle_Update(emitter);
        particle_Draw(emitter);
    }
    return 1;
}

}  // namespace

void particle_InstallScene()
{
    particle_SetTextures(&g_textures);
    particle_SetRenderer(&g_renderer);
    particle_SetFadeShortcut(FadeShortcut);
}

void particle_SetBlendStates(IDirect3DDevice8* device, const ParticleEmitter* emitter)
{
    if (!device)
        return;
    device->SetVertexShader(SPRITE3D_FVF);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    if (emitter->blend) {
        // Additive, weighted by the diffuse alpha so that the fades show (ONE/ONE would ignore it).
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    } else {
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    // With the alpha arguments at their defaults, stage 0 multiplies texture alpha by vertex
    // alpha: 128 and 128 give about 64, and SRCALPHA then weights the source by that.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
}

int particleDrawBack() { return StepAndDraw(&particleBack); }
int particleDrawFront() { return StepAndDraw(&particleFront); }

void particleCleanup()
{
    if (!particleBack.active && !particleFront.active)
        return;
    if (layer2) {
        // The hooks go first, so that layer 2 cannot step or draw an emitter that has been
        // released.
        layer2->SetPreDrawHook(nullptr);
        layer2->SetPostDrawHook(nullptr);
    }
    particle_Release(&particleBack);
    particle_Release(&particleFront);
}
