/*
 * Steps, fades and draws particle emitters whose records hold small handles instead of pointers.
 * particle_Init claims a slot in g_slots for the record's address and stores the particles and
 * texture there; the other functions reach them through SlotOf, which also checks that address.
 * Each frame particle_Update moves the points and particle_Draw advances the fade, then hands the
 * points to the renderer. Textures must be set before particle_Init, which fails without them, and
 * all emitters share one fade clock.
 */
#include "graphics/Particle.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "graphics/FrameAnimator.h"

ParticleEmitter particleBack;
ParticleEmitter particleFront;

namespace {

const double kRandScale = 3.051850947599719e-05;    // 1 / 32767
const double kDegToRad = 0.017453293005625408;      // pi / 180 in single precision
const int kSlotCount = 8;
const double kCoordLimit = 1.0e6;                   // keeps a runaway particle's cast defined

// One emitter's resources; a null owner marks the slot as free. The name is kept here because the
// record may be overwritten before the texture is released.
struct ParticleSlot {
    const ParticleEmitter* owner;
    ParticlePoint* points;
    void* texture;
    char textureName[SLOT_NAME_SIZE];   // the name the texture was taken under
};

ParticleSlot g_slots[kSlotCount];
CParticleTextures* g_pTextures = nullptr;
CParticleRenderer* g_pRenderer = nullptr;
bool (*g_pfnShortcut)() = nullptr;

// Handles are slot index + 1, so 0 means none. The owner test rejects a record copied to another
// address, even when its handle and active flag look valid.
ParticleSlot* SlotOf(const ParticleEmitter* e)
{
    uint32_t h = e->particles;
    if (!e->active || h == 0 || h > (uint32_t)kSlotCount)
        return nullptr;
    ParticleSlot* s = &g_slots[h - 1];
    return s->owner == e ? s : nullptr;
}

// rand() % n with the signed remainder; a range of 0 leaves no room and gives 0.
int RandMod(int n) { return n == 0 ? 0 : anim_Rand() % n; }

// Puts a particle back at its starting edge, at rest. With emit_ymin -50 a draw of 130 gives y
// -30, just above the top; with emit_ymin 50 it gives 630.
void Respawn(const ParticleEmitter& e, ParticlePoint* p)
{
    p->x = RandMod(e.emit_xrange) + e.emit_xmin;
    p->y = e.emit_ymin < 0 ? -(RandMod(e.emit_ymin)) : RandMod(e.emit_ymin) + 600;
    p->vx = 0;
    p->vy = 0;
}

void LimitVelocity(double* v, int limit, int rad)
{
    if (*v > limit)
        *v = rad * 0.01 * *v;
    if (*v < -limit)
        *v = -(rad * 0.01 * *v);
}

// Scales elapsed / time to 0..full, rounding down: 255, 500, 1000 gives 127. The product is formed
// in 64 bits so that long times cannot overflow it, and a time of 0 counts as finished.
uint32_t Progress(uint32_t full, uint32_t elapsed, uint32_t time)
{
    if (time == 0)
        return full;
    uint64_t v = (uint64_t)full * elapsed / time;
    return v > full ? full : (uint32_t)v;
}

int ToPixel(double v)
{
    if (v > kCoordLimit) return (int)kCoordLimit;
    if (v < -kCoordLimit) return (int)-kCoordLimit;
    return (int)v;   // towards zero
}

}  // namespace

// The pointer is kept, not owned. Slots are released through whichever source is set at that
// moment, so change it only when no emitter holds a texture.
void particle_SetTextures(CParticleTextures* textures) { g_pTextures = textures; }
void particle_SetRenderer(CParticleRenderer* renderer) { g_pRenderer = renderer; }
void particle_SetFadeShortcut(bool (*shortcut)()) { g_pfnShortcut = shortcut; }

CTimer& particle_FadeClock()
{
    static CTimer clock;
    return clock;
}

ParticlePoint* particle_Points(const ParticleEmitter* emitter)
{
    ParticleSlot* s = SlotOf(emitter);
    return s ? s->points : nullptr;
}

void* particle_Texture(const ParticleEmitter* emitter)
{
    ParticleSlot* s = SlotOf(emitter);
    return s ? s->texture : nullptr;
}

// A slot already held by this address stays taken until the next particle_Init on it, since
// particle_Release returns at once when active is 0.
void particle_CopySaved(ParticleEmitter* emitter, const ParticleEmitter* saved)
{
    ParticleEmitter copy = *saved;
    copy.active = 0;
    copy.particles = 0;
    copy.texture = 0;
    copy.fadeStarted = 0;
    copy.textureName[SLOT_NAME_SIZE - 1] = '\0';
    *emitter = copy;
}

namespace {

// Gives back what this run acquired for the emitter's address, whatever its record says now.
void FreeSlotsOf(const ParticleEmitter* emitter)
{
    for (int i = 0; i < kSlotCount; ++i) {
        ParticleSlot& s = g_slots[i];
        if (s.owner != emitter)
            continue;
        free(s.points);
        // Must come before the memset, which wipes the name that the release needs.
        if (s.texture && g_pTextures)
            g_pTextures->Release(s.textureName);
        memset(&s, 0, sizeof(s));
    }
}

}  // namespace

// The slot is filled and active set only after count, free slot, memory and texture have all
// succeeded. A failure therefore leaves the table without an entry for this emitter, while the
// record keeps the copied parameters.
int particle_Init(ParticleEmitter* emitter, const ParticleEmitter* params)
{
    const ParticleEmitter p = *params;   // the parameters may be the emitter itself
    FreeSlotsOf(emitter);                // initialised again without a release: nothing leaks
    memset(emitter, 0, sizeof(*emitter));
    emitter->count = p.count;
    memcpy(emitter->textureName, p.textureName, SLOT_NAME_SIZE);
    emitter->textureName[SLOT_NAME_SIZE - 1] = '\0';
    emitter->blend = p.blend;
    emitter->windrad = p.windrad;
    emitter->windvaliation = p.windvaliation;
    emitter->windvel = p.windvel;
    emitter->emit_xmin = p.emit_xmin;
    emitter->emit_xrange = p.emit_xrange;
    emitter->emit_ymin = p.emit_ymin;
    emitter->emit_yrange = p.emit_yrange;
    emitter->rad_x = p.rad_x;
    emitter->rad_y = p.rad_y;
    emitter->limit_x = p.limit_x;
    emitter->limit_y = p.limit_y;
    emitter->bias_x = p.bias_x;
    emitter->bias_y = p.bias_y;

    if (p.count <= 0 || p.count > PARTICLE_MAX_COUNT)
        return 0;
    int slot = -1;
    for (int i = 0; i < kSlotCount && slot < 0; ++i)
        if (!g_slots[i].owner)
            slot = i;
    if (slot < 0)
        return 0;
    ParticlePoint* points = (ParticlePoint*)calloc((size_t)p.count, sizeof(ParticlePoint));
    if (!points)
        return 0;
    // Spreads the first particles over the whole emit area, not just its edge: with emit_ymin -100
    // and emit_yrange 300, a draw of 130 gives y 30. calloc has already zeroed the velocities.
    for (int i = 0; i < p.count; ++i) {
        points[i].x = RandMod(p.emit_xrange) + p.emit_xmin;
        points[i].y = p.emit_ymin < 0 ? RandMod(p.emit_yrange) + p.emit_ymin : RandMod(p.emit_yrange);
    }
    emitter->state = PARTICLE_OFF;
    // An angle in degrees, drawn once and kept until the next initialisation. windvel is the width
    // of the spread: windrad 90 and windvel 20 with a draw of 32767 give about 110.
    emitter->baseAngle = anim_Rand() * kRandScale * p.windvel + p.windrad;

    void* texture = g_pTextures ? g_pTextures->Get(emitter->textureName) : nullptr;
    if (!texture) {
        free(points);
        return 0;
    }
    g_slots[slot].owner = emitter;
    g_slots[slot].points = points;
    g_slots[slot].texture = texture;
    memcpy(g_slots[slot].textureName, emitter->textureName, SLOT_NAME_SIZE);
    emitter->particles = (uint32_t)slot + 1;
    emitter->texture = (uint32_t)slot + 1;
    emitter->active = 1;
    return 1;
}

void particle_Update(ParticleEmitter* emitter)
{
    ParticlePoint* pts = particle_Points(emitter);
    if (!pts)
        return;
    const ParticleEmitter& e = *emitter;
    for (int i = 0; i < e.count; ++i) {
        ParticlePoint& p = pts[i];
        // Jitter centred on baseAngle: a windvaliation of 40 turns draws of 0 to 32767 into -20 to
        // +20 degrees. Angle 0 pushes towards larger y, 90 towards larger x.
        double angle = (anim_Rand() * kRandScale * e.windvaliation - e.windvaliation * 0.5 + e.baseAngle) * kDegToRad;
        p.vx += sin(angle);
        p.vy += cos(angle);
        LimitVelocity(&p.vx, e.limit_x, e.rad_x);
        LimitVelocity(&p.vy, e.limit_y, e.rad_y);
        // The biases are percentages: 50 moves the particle by half its velocity.
        p.x += e.bias_x * 0.01 * p.vx;
        p.y += e.bias_y * 0.01 * p.vy;
        bool falling = e.emit_ymin < 0;
        // Vertically, just the far edge is tested: below 800 for falling particles, above -200 for
        // rising ones. A falling particle may thus start well above the screen.
        if (p.x < -200 || p.x > 1000 || (falling ? p.y > 800 : p.y < -200))
            Respawn(e, &p);
    }
}

void particle_SetFade(ParticleEmitter* emitter, int state, uint32_t fadeTime)
{
    emitter->state = state;
    emitter->fadeTime = fadeTime;
    emitter->fadeStarted = 0;
}

// Changes state as well as returning alpha, so call it once per draw. Halfway through a fade time
// of 1000, a fade-in gives 127 and a fade-out 255 - 127 = 128.
uint32_t particle_FadeAlpha(ParticleEmitter* emitter)
{
    if (emitter->state == PARTICLE_SHOWN)
        return 255;
    CTimer& clock = particle_FadeClock();
    if (!emitter->fadeStarted) {
        // The clock starts at the first draw of the fade, so time spent between particle_SetFade
        // and that draw does not count.
        clock.Reset();
        emitter->fadeStarted = 1;
    }
    uint32_t elapsed = clock.GetTime();
    uint32_t alpha = 0;
    if (emitter->state == PARTICLE_FADE_IN) {
        alpha = Progress(255, elapsed, emitter->fadeTime);
        if (elapsed >= emitter->fadeTime) {
            emitter->state = PARTICLE_SHOWN;
            emitter->fadeStarted = 0;   // so that a later fade-out starts its own clock
        }
    } else if (emitter->state == PARTICLE_FADE_OUT) {
        // Jumping to the end gives alpha 0 and PARTICLE_OFF within this same call.
        if (g_pfnShortcut && g_pfnShortcut())
            elapsed = emitter->fadeTime;
        alpha = 255 - Progress(255, elapsed, emitter->fadeTime);
        if (elapsed >= emitter->fadeTime) {
            emitter->state = PARTICLE_OFF;
            emitter->fadeStarted = 0;
        }
    }
    return alpha;
}

void particle_Draw(ParticleEmitter* emitter)
{
    ParticlePoint* pts = particle_Points(emitter);
    // Worked out before the early return, so a fade still runs to its end when there are no points
    // or no renderer.
    uint32_t alpha = particle_FadeAlpha(emitter);
    if (!pts || !g_pRenderer)
        return;
    void* texture = particle_Texture(emitter);
    // White with the fade in the top byte: alpha 128 gives 0x80FFFFFF.
    uint32_t colour = (alpha << 24) | 0xFFFFFFu;
    g_pRenderer->Begin(*emitter);
    for (int i = 0; i < emitter->count; ++i)
        g_pRenderer->DrawPoint(texture, ToPixel(pts[i].x), ToPixel(pts[i].y), colour);
    g_pRenderer->End();
}

void particle_Release(ParticleEmitter* emitter)
{
    if (!emitter->active)
        return;
    FreeSlotsOf(emitter);
    memset(emitter, 0, sizeof(*emitter));
}
