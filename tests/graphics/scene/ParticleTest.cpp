// Particle set-up, stepping, fades and what a record from a save file may hold.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/FrameAnimator.h"
#include "graphics/Particle.h"
#include "graphics/scene/FakeClock.h"

namespace {

// Drives the two global emitters, particleBack and particleFront, through set-up, stepping,
// fading, saving and release, and checks them against fakes. The fixture installs a texture
// source, a renderer and a seeded random generator before each test, so runs repeat, and holds a
// clock that the fade tests advance. The fakes count textures handed out and taken back and points
// drawn, which is how the tests see ownership and drawing.
struct FakeTextures : CParticleTextures {
    int gets = 0, releases = 0;
    bool fail = false;
    void* Get(const char* name) override
    {
        // A refused texture is not counted, so gets holds the handles really handed out and can be
        // compared with releases.
        if (fail) return nullptr;
        ++gets;
        return this;
    }
    void Release(const char*) override { ++releases; }
};

struct FakeRenderer : CParticleRenderer {
    int begins = 0, points = 0;
    uint32_t lastColour = 0;
    void Begin(const ParticleEmitter&) override { ++begins; }
    // The top byte of the colour carries the fade's alpha, so the last colour drawn shows how far
    // the fade had come.
    void DrawPoint(void*, int, int, uint32_t colour) override { ++points; lastColour = colour; }
    void End() override {}
};

// The runtime library's generator (RAND_MAX 32767), so the ranges are exercised as in the game.
uint32_t g_seed = 1;
// Steps the seed and returns its bits 16 to 30, so 0 to 32767. From seed 7 the state becomes 7 *
// 214013 + 2531011 = 4029102, and the first value is 61.
int MsvcRand()
{
    g_seed = g_seed * 214013u + 2531011u;
    return (int)((g_seed >> 16) & 0x7FFF);
}

struct Fixture : testing::Test {
    FakeTextures textures;
    FakeRenderer renderer;
    FakeClock clock;
    void SetUp() override
    {
        g_seed = 7;
        anim_SetRandom(MsvcRand);
        particle_SetTextures(&textures);
        particle_SetRenderer(&renderer);
        // A shortcut installed by one test would end the fades of the next, so it is cleared
        // before each.
        particle_SetFadeShortcut(nullptr);
    }
    void TearDown() override
    {
        // The emitters are globals that outlive the fixture. They are released before the texture
        // source is taken away, because giving a texture back goes through it.
        particle_Release(&particleBack);
        particle_Release(&particleFront);
        anim_SetRandom(nullptr);
        particle_SetTextures(nullptr);
        particle_SetRenderer(nullptr);
    }
    // The text scene script's defaults for a falling emitter.
    static ParticleEmitter Defaults(int count)
    {
        ParticleEmitter p;
        memset(&p, 0, sizeof(p));
        p.count = count;
        p.windrad = 0;
        p.windvaliation = 90;
        p.windvel = 30;
        p.emit_xmin = -500;
        // Minimum plus range is the first value outside: x runs from -500 to 799, and y from -600
        // to 799.
        p.emit_xrange = 1300;
        p.emit_ymin = -600;
        p.emit_yrange = 1400;
        p.rad_x = 80;
        p.rad_y = 80;
        p.limit_x = 100;
        p.limit_y = 100;
        p.bias_x = 100;
        p.bias_y = 100;
        strcpy(p.textureName, "snow.png");
        return p;
    }
};

using ParticleTest = Fixture;

}  // namespace

TEST_F(ParticleTest, InitRangesAndFallingRestart)
{
    ParticleEmitter p = Defaults(2000);
    ASSERT_EQ(1, particle_Init(&particleBack, &p));
    EXPECT_EQ(1, particleBack.active);
    EXPECT_EQ(PARTICLE_OFF, particleBack.state);
    ParticlePoint* pts = particle_Points(&particleBack);
    ASSERT_NE(nullptr, pts);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int i = 0; i < 2000; ++i) {
        minX = fmin(minX, pts[i].x), maxX = fmax(maxX, pts[i].x);
        minY = fmin(minY, pts[i].y), maxY = fmax(maxY, pts[i].y);
    }
    EXPECT_GE(minX, -500);
    EXPECT_LE(maxX, 799);
    EXPECT_GE(minY, -600);
    EXPECT_LE(maxY, 799);
    EXPECT_LT(minX, -450);   // the whole range is used
    EXPECT_GT(maxY, 750);

    for (int i = 0; i < 2000; ++i)
        pts[i].y = 900;   // everything below the screen starts again at the top
    particle_Update(&particleBack);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_GE(pts[i].y, -599);
        ASSERT_LE(pts[i].y, 0);
        ASSERT_EQ(0, pts[i].vx);
    }
}

TEST_F(ParticleTest, VelocityLimitTurnsBack)
{
    ParticleEmitter p = Defaults(1);
    // Without variation the random part of the wind angle is zero, so the step can be predicted
    // whatever the generator returns.
    p.windvaliation = 0;
    ASSERT_EQ(1, particle_Init(&particleBack, &p));
    ParticlePoint* pt = particle_Points(&particleBack);
    pt->x = 100;
    pt->y = 100;
    pt->vx = -150;
    pt->vy = 0;
    double angle = (0 * 3.051850947599719e-05 * 0 - 0 * 0.5 + particleBack.baseAngle) * 0.017453293005625408;
    // volatile forces the sum into a 64-bit double, so extra register precision cannot upset the
    // exact comparison below.
    volatile double vx = -150 + sin(angle);
    // Past the limit of 100 the speed is reversed and scaled by rad_x per cent: -(0.8 * -150) =
    // 120. The sine shifts that by at most 0.8, inside the tolerance of 1.
    double expect = -(80 * 0.01 * vx);
    particle_Update(&particleBack);
    EXPECT_DOUBLE_EQ(expect, pt->vx);
    EXPECT_NEAR(120, pt->vx, 1.0);
    // The position moves by the new speed, not the old one: x goes from 100 to about 220.
    EXPECT_DOUBLE_EQ(100 + 100 * 0.01 * pt->vx, pt->x);
}

TEST_F(ParticleTest, FadesInOutAndShortcuts)
{
    ParticleEmitter p = Defaults(3);
    ASSERT_EQ(1, particle_Init(&particleBack, &p));
    particle_SetFade(&particleBack, PARTICLE_FADE_IN, 1000);
    EXPECT_EQ(0u, particle_FadeAlpha(&particleBack));   // the first draw starts the clock
    clock.Advance(500);
    // Half of 255 is 127.5: the rising fade gives 127, the falling one below 128, which is 255 -
    // 127.
    EXPECT_EQ(127u, particle_FadeAlpha(&particleBack));
    clock.Advance(500);
    EXPECT_EQ(255u, particle_FadeAlpha(&particleBack));
    EXPECT_EQ(PARTICLE_SHOWN, particleBack.state);
    clock.Advance(5000);
    EXPECT_EQ(255u, particle_FadeAlpha(&particleBack));

    // A fade-out after a fade-in fades over its own time.
    particle_SetFade(&particleBack, PARTICLE_FADE_OUT, 1000);
    EXPECT_EQ(255u, particle_FadeAlpha(&particleBack));
    clock.Advance(500);
    EXPECT_EQ(128u, particle_FadeAlpha(&particleBack));
    clock.Advance(500);
    EXPECT_EQ(0u, particle_FadeAlpha(&particleBack));
    EXPECT_EQ(PARTICLE_OFF, particleBack.state);

    particle_SetFade(&particleBack, PARTICLE_FADE_IN, 0);
    EXPECT_EQ(255u, particle_FadeAlpha(&particleBack));
    EXPECT_EQ(PARTICLE_SHOWN, particleBack.state);
    particle_SetFade(&particleBack, PARTICLE_FADE_OUT, 0);
    EXPECT_EQ(0u, particle_FadeAlpha(&particleBack));
    EXPECT_EQ(PARTICLE_OFF, particleBack.state);

    particle_SetFade(&particleBack, PARTICLE_FADE_OUT, 100000);
    particle_SetFadeShortcut([] { return true; });   // a held button ends the fade at once
    // The clock does not advance here and the fade has 100000 to run, so the shortcut must end it.
    // The draw that ends it still passes on its three points, at alpha 0.
    particle_Draw(&particleBack);
    EXPECT_EQ(PARTICLE_OFF, particleBack.state);
    EXPECT_EQ(3, renderer.points);
    EXPECT_EQ(0x00FFFFFFu, renderer.lastColour);
}

TEST_F(ParticleTest, CountsAndTexturesRefused)
{
    // Zero, negative, one past the maximum, and a count whose size in bytes would overflow 32
    // bits.
    for (int count : {0, -1, PARTICLE_MAX_COUNT + 1, 0x7FFFFFFF}) {
        SCOPED_TRACE(count);
        ParticleEmitter p = Defaults(count);
        EXPECT_EQ(0, particle_Init(&particleBack, &p));
        EXPECT_EQ(0, particleBack.active);
    }
    textures.fail = true;
    ParticleEmitter p = Defaults(10);
    EXPECT_EQ(0, particle_Init(&particleBack, &p));
    EXPECT_EQ(0, particleBack.active);
    EXPECT_EQ(nullptr, particle_Points(&particleBack));
    particle_Release(&particleBack);
    EXPECT_EQ(0, textures.releases);
}

TEST_F(ParticleTest, SavedRecordsCarryParametersOnly)
{
    ParticleEmitter p = Defaults(5);
    ASSERT_EQ(1, particle_Init(&particleBack, &p));
    particle_SetFade(&particleBack, PARTICLE_FADE_OUT, 100);
    // The first query starts the fade's clock, so the record saved below carries a running fade
    // that loading must reset.
    particle_FadeAlpha(&particleBack);

    // A save taken now, loaded into the other emitter, and a hand-made record with garbage.
    ParticleEmitter saved = particleBack;
    ParticleEmitter forged = saved;
    forged.active = 1;
    forged.particles = 1;
    forged.texture = 0xDEADBEEF;
    memset(forged.textureName, 'x', sizeof(forged.textureName));
    particle_CopySaved(&particleFront, &forged);
    EXPECT_EQ(0, particleFront.active);
    EXPECT_EQ(0u, particleFront.particles);
    EXPECT_EQ(0u, particleFront.texture);
    EXPECT_EQ(0, particleFront.fadeStarted);
    EXPECT_EQ(263u, strlen(particleFront.textureName));
    EXPECT_EQ(5, particleFront.count);

    // Even a record copied in raw (active, with this run's handle) owns nothing here.
    particleFront = saved;
    EXPECT_EQ(nullptr, particle_Points(&particleFront));
    // Releasing the raw copy must neither give back the texture nor free the points that
    // particleBack still uses.
    particle_Release(&particleFront);
    EXPECT_EQ(0, textures.releases);
    EXPECT_NE(nullptr, particle_Points(&particleBack));

    // The load path: the emitter initialised from its own record.
    particle_Release(&particleBack);
    EXPECT_EQ(1, textures.releases);
    particle_CopySaved(&particleBack, &saved);
    // Source and destination are the same object, so the parameters must survive whatever the
    // set-up resets.
    ASSERT_EQ(1, particle_Init(&particleBack, &particleBack));
    EXPECT_EQ(5, particleBack.count);
    EXPECT_EQ(-600, particleBack.emit_ymin);
    EXPECT_STREQ("snow.png", particleBack.textureName);
}

TEST_F(ParticleTest, InitAgainWithoutReleaseGivesBackTheFirst)
{
    ParticleEmitter p = Defaults(4);
    ASSERT_EQ(1, particle_Init(&particleFront, &p));
    strcpy(p.textureName, "rain.png");
    ASSERT_EQ(1, particle_Init(&particleFront, &p));
    EXPECT_EQ(1, textures.releases);   // the first texture went back; its particles were freed
    particle_Release(&particleFront);
    EXPECT_EQ(2, textures.releases);
    EXPECT_EQ(textures.gets, textures.releases);
}
