// Picture and effect commands over the real 2D emulation screen under Wine: scripts run by the
// driver frame by frame on a hand-driven clock, and screen page 0 read back after every frame
// and compared with the blend rule (fades and cross fades), the flash sequence, the end states of
// the transition, the slots' layer order and the refusal of bad arguments.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "graphics/AnimFrames.h"
#include "graphics/win/DIB32.h"
#include "graphics/win/Direct3D.h"
#include "graphics/win/DirectDraw.h"
#include "graphics/ImageFixtures.h"
#include "graphics/win/Layer.h"
#include "graphics/win/ParticleScene.h"
#include "graphics/win/Screen.h"
#include "graphics/win/SlotBuffers.h"
#include "graphics/win/SurfaceManager.h"
#include "script/win/CmdEffect.h"
#include "script/win/CmdPicture.h"
#include "script/CmdSystem.h"
#include "script/win/CmdTable.h"
#include "script/driver/DriverFixture.h"
#include "script/driver/ScriptScreen.h"
#include "core/GameState.h"
#include "core/Settings.h"
#include "core/TCBList.h"

namespace {

// Drives the picture and transition commands frame by frame and checks the pixels that result,
// mostly through short scripts and in places by direct calls. Run packs a script into the archive
// and opens it; Frame then moves the clock, steps the script, runs the tasks and, when no effect
// is active, composes the page. Expected colours come from the same in-memory pictures that were
// written out as PNG files, mixed by BlendRgb for a given moment. Game state, task list, settings,
// clock and command table are globals, so SetUp resets them and TearDown ends script and tasks
// before it closes the screen.
const int kW = 800, kH = 600;
const char kClass[] = "ScriptScreenTest";
const char kArc[] = "SCR.ARC";


// Opaque pictures: a colour with a horizontal ramp in blue, so a shifted copy shows.
std::vector<uint32_t> Picture(uint32_t rgb)
{
    std::vector<uint32_t> p((size_t)kW * kH);
    // The ramp is the same in every row: column 392 gives 125, 400 gives 127 and 408 gives 130.
    // The mask drops the blue of rgb, so blue depends on the column alone.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            p[(size_t)y * kW + x] = 0xFF000000u | (rgb & 0xFFFF00u) | (uint32_t)(x * 255 / (kW - 1));
    return p;
}

const std::vector<uint32_t>& PictureA()
{
    // Built on the first call and kept, so the PNG writer and the per-pixel checks share one copy
    // and the returned reference stays valid.
    static std::vector<uint32_t> p = Picture(0xC04000);
    return p;
}
const std::vector<uint32_t>& PictureB()
{
    static std::vector<uint32_t> p = Picture(0x20A000);
    return p;
}

void WritePictures()
{
    // The result is ignored because the directory may be there already from an earlier run.
    CreateDirectoryA("data", nullptr);
    ASSERT_TRUE(fxWriteFile("data\\a.png", fxMakePNG(kW, kH, PictureA(), FX_PNG_RGB)));
    ASSERT_TRUE(fxWriteFile("data\\b.png", fxMakePNG(kW, kH, PictureB(), FX_PNG_RGB)));
    // Smaller than the screen, unlike the other two; the layer order test loads it as a third
    // picture.
    std::vector<uint32_t> small(100 * 100, 0xFF3060FFu);
    ASSERT_TRUE(fxWriteFile("data\\s.png", fxMakePNG(100, 100, small, FX_PNG_RGB)));
}

// One byte of the blend rule: min(255, src * ws / 256 + dst * wd / 256).
uint32_t BlendByte(uint32_t d, uint32_t s, uint32_t wd, uint32_t ws)
{
    // The two products are divided separately, so each one loses its fraction: s = 32 with weight
    // 63 gives 7, d = 192 with weight 192 gives 144, together 151.
    uint32_t v = s * ws / 256 + d * wd / 256;
    return v > 255 ? 255 : v;
}

uint32_t BlendRgb(uint32_t before, uint32_t after, uint32_t a)
{
    // The weights add up to 255, not 256, so a = 255 turns a source byte of 192 into 191. An
    // effect that has ended must therefore be compared with the picture itself, not with this
    // blend. Valid for a from 0 to 255; the top byte of the result stays 0.
    uint32_t out = 0;
    for (int sh = 0; sh < 24; sh += 8)
        out |= BlendByte((before >> sh) & 0xFF, (after >> sh) & 0xFF, 255 - a, a) << sh;
    return out;
}

// A fresh window, device and script environment for each test, with the helpers that run a script
// by frames and read the page back.
class Screen : public testing::Test {
protected:
    // SetUp asks for the mode after construction is complete, so the override in Screen3D takes
    // effect there.
    virtual int Mode() { return 1; }   // the 2D emulation mode
    // OpenSceneScreen fills in both handles and CloseSceneScreen takes them back in TearDown.
    HWND wnd = nullptr;
    CDisplayDevice* device = nullptr;

    void SetUp() override
    {
        // The pictures are written once per process; Screen3D inherits this function and so shares
        // the flag.
        static bool written = false;
        if (!written) {
            WritePictures();
            written = true;
        }
        sdClearMachine();
        DrawMode = Mode();
        // Speed 2 leaves effect times unscaled, so the milliseconds written in the scripts are the
        // ones the tests calculate with.
        NormalEffectSpeed = 2;
        AutoEffectSpeed = 2;
        Particle = 0;
        gameStateReset(&gameState);
        tcbList.Clear();
        // The counter is static and keeps the last test's value, so it is put back before the
        // timers start to read it.
        FakeClock::now = 1000;
        timerSetClock(FakeClock::Read);
        // A fatal assertion inside the helper only leaves the helper. The wrapper makes SetUp
        // return as well, and the test body is then not run on a missing screen.
        ASSERT_NO_FATAL_FAILURE(OpenSceneScreen(wnd, device, kClass, "script screen", kW, kH, Mode()));
        scriptInstallGame();
    }

    void TearDown() override
    {
        // Script, tasks and particles go before the screen, so that none of them is left to work
        // on layers or a device that are gone.
        scriptDriver.Reset();
        tcbList.Clear();
        particleCleanup();
        CloseSceneScreen(wnd, device, kClass);
        timerSetClock(nullptr);
        // The table pointer is global; without this the full game table would stay installed for
        // tests that expect the core commands.
        scriptOpcodeTable = scriptCoreCommands;
    }

    void Run(const std::string& body)
    {
        // The closing end is appended directly, so body has to finish with a line break. Nothing
        // of the script runs here; the first Frame does that.
        ASSERT_TRUE(sdPack(kArc, { { "main.YX", "label main\n" + body + "  end\n" } }));
        ASSERT_TRUE(scriptDriver.Open(kArc, "main", nullptr));
    }

    // One frame as the game runs it: script step, tasks, composition unless an effect runs.
    int Frame(uint32_t advance = 0)
    {
        // The clock moves first, so the command and the tasks of this frame both see the new time.
        // Tasks run after the step, which lets a task started by a command do its first work in
        // the same frame.
        FakeClock::now += advance;
        int r = scriptDriver.Step();
        tcbList.Exec();
        // While an effect is active its task supplies the picture, and a composition here would
        // draw over it. The state is read after the tasks, so the frame in which an effect ends is
        // already composed normally.
        if (gameState.effectState == 0) {
            mainScreen->Update();
            mainScreen->Disp();
        }
        return r;
    }

    // Frames until the script waits (m_bRun cleared) or ends; at most limit frames.
    void FramesUntilWait(int limit = 20)
    {
        for (int i = 0; i < limit; ++i) {
            if (Frame() == SCRIPT_STEP_END || scriptDriver.m_bRun == 0)
                return;
        }
    }

    uint32_t Pixel(int x, int y)
    {
        // The top byte is masked off because the expected values describe colour only.
        return DibPixel(static_cast<CDIB32*>(mainScreen->GetPage(0)), x, y) & 0xFFFFFFu;
    }

    // Every 37th pixel of page 0 against the expected picture.
    void ExpectPage(const std::function<uint32_t(int, int)>& want, const char* what)
    {
        int bad = 0;
        // 37 has no common factor with the width of 800, so the sampled columns move from row to
        // row: row 0 starts at column 0, row 1 at column 14. That makes about 13000 samples
        // instead of 480000.
        for (int i = 0; i < kW * kH; i += 37) {
            int x = i % kW, y = i / kW;
            uint32_t got = Pixel(x, y), w = want(x, y) & 0xFFFFFFu;
            // The counter goes up only on a mismatch, so a wholly wrong page reports five pixels
            // and not thousands.
            if (got != w && bad++ < 5)
                ADD_FAILURE() << what << " at (" << x << ", " << y << "): " << std::hex << got << " want " << w;
        }
    }

    static uint32_t At(const std::vector<uint32_t>& p, int x, int y) { return p[(size_t)y * kW + x]; }
};

TEST_F(Screen, FadeInFromBlackBlendsByTheClockAndEndsOnThePicture)
{
    // Each of these commands takes one frame, while mov does not end a step and runs on into the
    // host 4 behind it.
    Run("  PrepareScreen\n"
        "  bgLoad 0, \"a.png\", 0\n"
        "  efxFade 0, 1000\n"
        "  efxRun\n"
        "  SyncDrawScreen 7\n"
        "  mov v1, 1\n"
        "  host 4\n");
    EXPECT_EQ(SCRIPT_STEP_OK, Frame());    // PrepareScreen: the task captures page 1 (black)
    EXPECT_EQ(1, gameState.transition);
    EXPECT_EQ(EFX_STATE_PREPARED, gameState.effectState);
    Frame();                               // bgLoad: nothing of it is shown
    ExpectPage([](int, int) { return 0u; }, "prepared");
    Frame();                               // efxFade
    EXPECT_EQ(EFX_FADE, gameState.effect);
    Frame();                               // efxRun: the first effect frame is page 1
    EXPECT_EQ(EFX_STATE_RUNNING, gameState.effectState);
    ExpectPage([](int, int) { return 0u; }, "fade at 0 ms");
    Frame();                               // SyncDrawScreen holds the script
    EXPECT_EQ(EFX_STATE_SYNC, gameState.effectState);
    EXPECT_EQ(0, scriptDriver.m_bRun);
    EXPECT_EQ(7, gameState.lastSyncArg);
    Frame(499);                            // the fade's clock started in the efxRun frame
    // 127245 / 1000 is cut to 127, so the red of 0xC0 is expected as 192 * 127 / 256 = 95.
    uint32_t a = 255 * 499 / 1000;
    ExpectPage([&](int x, int y) { return BlendRgb(0, At(PictureA(), x, y), a); }, "fade at 499 ms");
    // 499 + 501 reaches the full 1000 ms. The page must now hold the exact picture, one step
    // brighter in places than a blend with 255 would give.
    Frame(501);
    ExpectPage([](int x, int y) { return At(PictureA(), x, y); }, "fade at 1000 ms");
    EXPECT_EQ(EFX_STATE_IDLE, gameState.effectState);
    EXPECT_EQ(EFX_NONE, gameState.effect);
    Frame();                               // the sync task lets the script go on
    // The effect was over one frame earlier, but the transition closes only when the sync task
    // notices it.
    EXPECT_EQ(0, gameState.transition);
    EXPECT_EQ(1, scriptDriver.m_bRun);
    // The script was released after the step of the previous frame, so mov first gets its turn
    // here.
    Frame();
    EXPECT_EQ(1, yxVar[1]);
    ExpectPage([](int x, int y) { return At(PictureA(), x, y); }, "after the transition");
}

TEST_F(Screen, CrossFadeOverTheTransitionTimeWhenNoEffectIsRequested)
{
    // No effect command stands between PrepareScreen and efxRun, so efxRun has to choose the
    // effect itself and take its length from efxSetTime.
    Run("  bgLoad 0, \"a.png\", 0\n"
        "  host 4\n"
        "  PrepareScreen\n"
        "  efxSetTime 400\n"
        "  bgLoad 0, \"b.png\", 0\n"
        "  efxRun\n"
        "  SyncDrawScreen 0\n"
        "  host 4\n");
    Frame();
    Frame();
    // Outside a transition a loaded picture reaches the page through the ordinary composition.
    ExpectPage([](int x, int y) { return At(PictureA(), x, y); }, "before");
    for (int i = 0; i < 4; ++i)
        Frame();                           // prepare, set time, load, run
    EXPECT_EQ(EFX_FADE, gameState.effect);
    EXPECT_EQ(EFX_CROSS_FADE, gameState.effectParam1);
    EXPECT_EQ(400, gameState.effectParam2);
    Frame(100);                            // sync; 100 ms of the fade
    // 25500 / 400 gives 63: red goes from 0xC0 towards 0x20 and is 144 + 7 = 151 here.
    uint32_t a = 255 * 100 / 400;
    ExpectPage([&](int x, int y) { return BlendRgb(At(PictureA(), x, y), At(PictureB(), x, y), a); },
               "cross fade at 100 ms");
    Frame(200);
    // The clock now stands 300 ms after the start, so a is 76500 / 400 = 191 and red is 48 + 23 =
    // 71.
    a = 255 * 300 / 400;
    ExpectPage([&](int x, int y) { return BlendRgb(At(PictureA(), x, y), At(PictureB(), x, y), a); },
               "cross fade at 300 ms");
    Frame(100);
    ExpectPage([](int x, int y) { return At(PictureB(), x, y); }, "cross fade at 400 ms");
    EXPECT_EQ(EFX_STATE_IDLE, gameState.effectState);
}

TEST_F(Screen, EffectSpeedScalesTheFadeAndSkipEndsItAtOnce)
{
    // The expected times follow time * speed / 2: 750 becomes 1125 at speed 3, 375 at 1, 1500 at 4
    // and 0 at 0.
    NormalEffectSpeed = 3;
    EXPECT_EQ(1125u, efxScaleTime(750));
    NormalEffectSpeed = 1;
    EXPECT_EQ(375u, efxScaleTime(750));
    NormalEffectSpeed = 4;
    EXPECT_EQ(1500u, efxScaleTime(750));
    NormalEffectSpeed = 0;
    EXPECT_EQ(0u, efxScaleTime(750));
    NormalEffectSpeed = 2;
    // In auto mode AutoEffectSpeed counts instead of NormalEffectSpeed, which is still 2 and would
    // give 750.
    gameState.autoMode = 1;
    AutoEffectSpeed = 1;
    EXPECT_EQ(375u, efxScaleTime(750));
    gameState.autoMode = 0;
    // Skipping overrides both speeds, and the flag stays set for the script below.
    gameState.skip = 1;
    EXPECT_EQ(0u, efxScaleTime(750));
    // A length of 0 counts as finished, which also avoids a division by zero; past the end the
    // value stays at the full range.
    EXPECT_EQ(100u, efxProgress(100, 5, 0));
    EXPECT_EQ(50u, efxProgress(100, 5, 10));
    EXPECT_EQ(100u, efxProgress(100, 50, 10));

    // Skipping: the cross fade ends in its first frame; the SyncDrawScreen after it fails.
    Run("  bgLoad 0, \"a.png\", 0\n"
        "  PrepareScreen\n"
        "  bgLoad 0, \"b.png\", 0\n"
        "  efxRun\n"
        "  SyncDrawScreen 0\n"
        "  host 4\n");
    // One result per command: index 3 is efxRun and index 4 is SyncDrawScreen, which finds no
    // effect left to wait for.
    int results[6];
    for (int& r : results)
        r = Frame();
    EXPECT_EQ(SCRIPT_STEP_OK, results[3]);
    EXPECT_EQ(SCRIPT_STEP_FAIL, results[4]);
    EXPECT_EQ(0, gameState.transition);
    ExpectPage([](int x, int y) { return At(PictureB(), x, y); }, "skipped cross fade");
}

TEST_F(Screen, FlashShowsTheColourAndThePictureInTurn)
{
    Run("  bgLoad 0, \"a.png\", 0\n"
        "  PrepareScreen\n"
        "  efxFlash 0, 2, 100\n"
        "  efxFade 1, 500\n"          // ignored: a request is already recorded
        "  efxRun\n");
    for (int i = 0; i < 5; ++i)
        Frame();
    // Still the flash: the later efxFade did not replace the recorded request.
    EXPECT_EQ(EFX_FLASH, gameState.effect);
    std::vector<char> seen;
    // Any colour other than white or the plain picture is recorded as '?', so a blended or black
    // frame would break the expected string.
    auto look = [&] {
        uint32_t p = Pixel(400, 300);
        seen.push_back(p == 0xFFFFFF ? 'W' : p == (At(PictureA(), 400, 300) & 0xFFFFFF) ? 'P' : '?');
    };
    look();
    // The bound of eight frames keeps an effect that never ends from hanging the test.
    for (int i = 0; i < 8 && gameState.effectState != 0; ++i) {
        Frame(100);
        look();
    }
    // Each phase lasts one interval: runs of equal frames are one phase.
    std::string phases;
    // Folds repeats, so W P W P P becomes WPWP and the result does not depend on how many frames
    // show the last picture.
    for (char c : seen)
        if (phases.empty() || phases.back() != c)
            phases += c;
    EXPECT_EQ("WPWP", phases);
    EXPECT_EQ(EFX_STATE_IDLE, gameState.effectState);
}

TEST_F(Screen, FadeOutToBlackLeavesTheChainAtTheMessageWindow)
{
    Run("  bgLoad 0, \"a.png\", 0\n"
        "  PrepareScreen\n"
        "  efxFade 1, 200\n"
        "  efxRun\n"
        "  SyncDrawScreen 0\n"
        "  host 4\n");
    for (int i = 0; i < 5; ++i)
        Frame();
    // Backgrounds are on layer1, so a chain that starts at layer3 no longer draws them. This is
    // what keeps the page black once normal composition resumes.
    EXPECT_EQ(layer3, mainScreen->m_pFirstLayer);
    EXPECT_EQ(1, gameState.clearMode);
    Frame(100);
    // Half of 200 ms gives 255 * 100 / 200 = 127, which leaves the picture a weight of 128: red
    // 0xC0 drops to 96.
    ExpectPage([](int x, int y) { return BlendRgb(At(PictureA(), x, y), 0, 127); }, "fade out at 100 ms");
    Frame(100);
    // One more frame after the end, so the check covers an ordinary composition and not just the
    // last effect frame.
    Frame();
    ExpectPage([](int, int) { return 0u; }, "faded out");
}

TEST_F(Screen, TransitionStepsOutOfOrderFail)
{
    // A failed command does not stop the script; the next frame goes on with the following line.
    // The second PrepareScreen fails because host 4 does not close the transition opened before
    // it.
    Run("  efxRun\n"                 // nothing prepared
        "  SyncDrawScreen 0\n"       // no effect runs
        "  PrepareScreen\n"
        "  host 4\n"
        "  PrepareScreen\n");        // already prepared
    EXPECT_EQ(SCRIPT_STEP_FAIL, Frame());
    EXPECT_EQ(SCRIPT_STEP_FAIL, Frame());
    EXPECT_EQ(SCRIPT_STEP_OK, Frame());
    EXPECT_EQ(SCRIPT_STEP_OK, Frame());
    EXPECT_EQ(SCRIPT_STEP_FAIL, Frame());
}

TEST_F(Screen, QuakeShakesPageOneAndEndsOnIt)
{
    Run("  bgLoad 0, \"a.png\", 0\n"
        "  PrepareScreen\n"
        "  efxQuake 0, 8, 300\n"
        "  efxRun\n");
    for (int i = 0; i < 4; ++i)
        Frame();
    bool shifted = false;
    // Six frames of 80 ms cover 480 ms, enough for the 300 ms of the quake to run out inside the
    // loop.
    for (int i = 0; i < 6 && gameState.effectState != 0; ++i) {
        Frame(80);
        uint32_t p = Pixel(400, 300);
        // The centre pixel has blue 127 when unmoved, and 125 or 130 when the picture is 8 columns
        // off. One such frame is enough, since not every frame has to show the full shift.
        shifted = shifted || p == (At(PictureA(), 392, 300) & 0xFFFFFF) || p == (At(PictureA(), 408, 300) & 0xFFFFFF);
    }
    EXPECT_TRUE(shifted);
    EXPECT_EQ(EFX_STATE_IDLE, gameState.effectState);
    ExpectPage([](int x, int y) { return At(PictureA(), x, y); }, "after the quake");
}

TEST_F(Screen, ScrollStopPutsEverySlotOnItsTarget)
{
    ASSERT_TRUE(bgLoad(0, "a.png", 0));
    // A start position other than 0 shows that the target is relative: 10 - 100 = -90, with y
    // unchanged.
    bgbuf[0]->SetPosition(10, 20);
    ASSERT_GE(efxScroll(2, 100, 1000), 0);
    EXPECT_EQ(-90, gameState.bgTarget[0].x);
    EXPECT_EQ(20, gameState.bgTarget[0].y);
    Frame();                               // the scroll's clock starts
    Frame(500);
    // Half of the time covers half of the way: 10 - 50 = -40.
    EXPECT_EQ(-40, bgbuf[0]->m_nX);
    efxScrollStop();
    // The stop takes effect when the task runs next. A scroll that simply went on would still be
    // at -40 after 501 ms, so -90 proves the jump to the target.
    Frame(1);
    EXPECT_EQ(-90, bgbuf[0]->m_nX);
    EXPECT_EQ(20, bgbuf[0]->m_nY);
    EXPECT_EQ(EFX_SCROLL_NONE, gameState.scroll);
}

TEST_F(Screen, BackgroundsStayInSlotOrderOnTheLayer)
{
    // Loaded from the highest slot down, so a layer that merely appended its sprites would list
    // them in reverse.
    ASSERT_TRUE(bgLoad(3, "s.png", 0));
    ASSERT_TRUE(bgLoad(2, "b.png", 0));
    ASSERT_TRUE(bgLoad(1, "a.png", 0));
    const std::list<CSprite*>& sprites = layer1->GetSprites();
    // Copied for access by index; the size check at the end reads the live list again.
    std::vector<CSprite*> order(sprites.begin(), sprites.end());
    ASSERT_EQ(3u, order.size());
    EXPECT_EQ(bgbuf[1]->GetPicture(), order[0]);
    EXPECT_EQ(bgbuf[2]->GetPicture(), order[1]);
    EXPECT_EQ(bgbuf[3]->GetPicture(), order[2]);
    EXPECT_TRUE(bgLoad(0, "", 0));      // empty name on an empty slot
    EXPECT_TRUE(bgLoad(1, "", 0));
    EXPECT_EQ(2u, layer1->GetSprites().size());
}

TEST_F(Screen, BadPictureArgumentsAreRefused)
{
    // The calls run while the array is being filled, before the loop looks at a result. The
    // functions report success in different ways, so each result is turned into a bool first. The
    // climbing name leads to a picture that exists, so it must be refused for its path and not as
    // a missing file.
    struct Case {
        const char* what;
        bool ok;
    } cases[] = {
        { "slot 4", bgLoad(4, "a.png", 0) },
        { "slot -1", bgLoad(-1, "a.png", 0) },
        { "missing picture", bgLoad(0, "none.png", 0) },
        { "climbing name", bgLoad(0, "..\\data\\a.png", 0) },
        { "absolute name", bgLoad(0, "C:\\windows\\a.png", 0) },
        { "name too long", bgLoad(0, std::string(300, 'a').c_str(), 0) },
        { "bgSetPos slot 9", bgSetPos(9, 0, 0) },
        { "bgSetOption slot 4", bgSetOption(4, 1) },
        { "chLoad empty on an empty slot", chLoad(0, "") != 0 },
        { "chLoad slot 9", chLoad(9, "x") != 0 },
        { "chSetOrder reference 9", chSetOrder(0, 2, 9) != 0 },
        { "chSetPos slot -1", chMoveSlot(-1, 0, 0) != 0 },
        { "animation climbing", bgAnimStart("..\\x.gani", 0) >= 0 },
        { "particles of a negative count", particleSetup(-5, "p.png", 0, nullptr) != 0 },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.ok) << c.what;
    // The refused loads into slot 0 must not leave it marked as loaded.
    EXPECT_FALSE(bgbuf[0]->m_bLoaded);
    // Through a script the command fails and the next one runs.
    Run("  bgLoad 7, \"a.png\", 0\n  bgLoad 0, \"a.png\", 0\n");
    EXPECT_EQ(SCRIPT_STEP_FAIL, Frame());
    EXPECT_EQ(SCRIPT_STEP_OK, Frame());
    EXPECT_TRUE(bgbuf[0]->m_bLoaded);
}

// A background animation file: `moves` entries that move the picture named `picture`, two a frame.
void WriteGani(const char* path, const char* picture, int moves)
{
    std::vector<uint8_t> v = { 'G', 'A', 'N', 'I' };
    // Writes the number with its lowest byte first, whatever the byte order in memory.
    auto u32 = [&](uint32_t x) { for (int i = 0; i < 4; ++i) v.push_back((uint8_t)(x >> (8 * i))); };
    u32(GANI_VERSION);
    u32((uint32_t)moves);
    u32(2);
    for (int i = 0; i < moves; ++i) {
        GaniEntry e = {};
        e.kind = GANI_KIND_MOVE;
        strcpy(e.name, picture);
        // Entry 0 places the picture at (10, 0), entry 1 at (20, -1), entry 3 at (40, -3), so a
        // position tells which entry was applied last.
        e.x = 10 * (i + 1);
        e.y = -i;
        // The entry is written as it lies in memory, so the file follows the layout of GaniEntry;
        // the zero initialisation above keeps unused bytes defined.
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&e);
        v.insert(v.end(), b, b + sizeof(e));
    }
    ASSERT_TRUE(fxWriteFile(path, v));
}

TEST_F(Screen, BackgroundAnimationMovesItsPictureAndStops)
{
    CreateDirectoryA("Data", nullptr);
    // The entries say A.PNG while slot 1 is loaded as a.png; the moves arrive only if both
    // spellings count as the same name.
    WriteGani("Data\\walk.gani", "A.PNG", 4);
    ASSERT_TRUE(bgLoad(1, "a.png", 0));
    ASSERT_GE(bgAnimStart("walk.gani", 1), 0);
    EXPECT_STREQ("walk.gani", gameState.animName);
    EXPECT_LT(bgAnimStart("walk.gani", 0), 0);   // one animation at a time
    Frame();
    EXPECT_EQ(20, bgbuf[1]->m_nX);                // two entries a frame, the last one stays
    EXPECT_EQ(-1, bgbuf[1]->m_nY);
    // Entries 2 and 3 are applied, which uses up the four entries of the file.
    Frame();
    EXPECT_EQ(40, bgbuf[1]->m_nX);
    Frame();                                      // looping: back to the first entries
    EXPECT_EQ(20, bgbuf[1]->m_nX);
    // Stopping is only a request; the frames are released by the task in the next Frame, and the
    // restart below comes after that.
    EXPECT_TRUE(bgAnimStop());
    Frame();                                      // the task ends and frees the frames
    EXPECT_EQ(nullptr, ganiFrames);
    EXPECT_GE(bgAnimStart("walk.gani", 0), 0);
    Frame();
    Frame();                                      // without the loop it ends at its last entry
    Frame();
    EXPECT_EQ(nullptr, ganiFrames);
    EXPECT_EQ(40, bgbuf[1]->m_nX);
    EXPECT_LT(bgAnimStart("none.gani", 0), 0);
}

TEST_F(Screen, ParticleCountFollowsTheSettingAndTheSplit)
{
    Particle = 1;
    ParticleEmitter records[2] = {};
    ASSERT_EQ(1, particleSetup(100, "p.png", 1, records));   // 2D: records only
    // Setting 1 keeps 75 of the 100 requested particles. The back and front shares lose their
    // fractions separately, so 52 and 22 add up to 74.
    EXPECT_EQ(75, gameState.particleCount);
    EXPECT_EQ(52, particleBack.count);
    EXPECT_EQ(22, particleFront.count);
    EXPECT_EQ(1, particleBack.blend);
    EXPECT_STREQ("p.png", gameState.particleImage);
    EXPECT_EQ(1, particleShow(0));
    EXPECT_EQ(1, gameState.particleShown);
    EXPECT_EQ(1, particleStop(0));
    EXPECT_EQ(0, particleBack.active);
    EXPECT_EQ(0, particleStop(0));     // nothing left to stop
}

TEST_F(Screen, SeenGraphicsListsTieNamesToFlags)
{
    // The list mixes usable lines with broken ones: spaces around the fields, a surplus field, a
    // number too large, no number, another prefix, no name, and a last line without a line break.
    ASSERT_TRUE(sdPack(kArc, { { "main.YX", "label main\n  end\n" },
                               { "cglist.txt", "gflg12,ev01.bmp\r\n"
                                               " gflg13 , cg\\ev02.png ,extra\n"
                                               "gflg99999,big.png\n"
                                               "gflgx,bad.png\n"
                                               "flag14,other.png\n"
                                               "gflg15\n"
                                               "gflg16,a.png" } }));
    ASSERT_TRUE(scriptDriver.Open(kArc, "main", nullptr));
    EXPECT_FALSE(cgmapLoadList("missing.txt"));
    EXPECT_FALSE(cgmapLoadList("..\\cglist.txt"));
    ASSERT_TRUE(cgmapLoadList("cglist.txt"));
    if (!scriptDriver.GetExtraData()) {
        EXPECT_EQ(0, cgmapFind("EV01.PNG"));   // without the map every lookup gives 0
        return;
    }
    EXPECT_EQ(12, cgmapFind("EV01.PNG"));
    EXPECT_EQ(0, cgmapFind("ev01.bmp"));       // the map keeps the name with ".png"
    // The directory part is ignored in a lookup.
    EXPECT_EQ(13, cgmapFind("x\\EV02.png"));
    EXPECT_EQ(0, cgmapFind("BIG.PNG"));
    EXPECT_EQ(0, cgmapFind("OTHER.PNG"));
    ASSERT_TRUE(cgmapSetFlags("cglist.txt"));
    // The list line of flag 12 says ev01.bmp, a name that the lookup above does not find either,
    // so its flag stays clear.
    EXPECT_EQ(0, yxVar[12]);
    EXPECT_EQ(1, yxVar[13]);
    EXPECT_EQ(1, yxVar[16]);
    // Cleared first, so that the 1 below can come only from bgLoad.
    yxVar[16] = 0;
    ASSERT_TRUE(bgLoad(0, "a.png", 1));        // showing a registered picture sets its flag
    EXPECT_EQ(1, yxVar[16]);
}

// The same cross fade in the 3D mode: the back buffer after each effect frame, within the
// rounding of the device's alpha blending.
class Screen3D : public Screen {
protected:
    int Mode() override { return 0; }

    std::vector<uint32_t> BackBuffer() { return ReadBackBuffer(device, kW, kH); }

    // Counts pixels, not channels: the first channel outside the tolerance settles a pixel. got
    // must hold a full page, as it is indexed without a check.
    int Mismatches(const std::vector<uint32_t>& got, const std::function<uint32_t(int, int)>& want, int tolerance)
    {
        int bad = 0;
        for (int i = 0; i < kW * kH; i += 37) {
            int x = i % kW, y = i / kW;
            uint32_t g = got[(size_t)i], w = want(x, y);
            for (int sh = 0; sh < 24; sh += 8) {
                int d = (int)((g >> sh) & 0xFF) - (int)((w >> sh) & 0xFF);
                if (d > tolerance || d < -tolerance) {
                    ++bad;
                    break;
                }
            }
        }
        return bad;
    }
};

TEST_F(Screen3D, CrossFadeOnTheDevice)
{
    // Without a device there is no back buffer to read, so the test is skipped rather than failed.
    if (!static_cast<CDirect3D*>(device)->m_pDevice)
        GTEST_SKIP() << "no Direct3D device here";
    Run("  bgLoad 0, \"a.png\", 0\n"
        "  host 4\n"
        "  PrepareScreen\n"
        "  efxSetTime 400\n"
        "  bgLoad 0, \"b.png\", 0\n"
        "  efxRun\n"
        "  SyncDrawScreen 0\n"
        "  host 4\n");
    // The sixth frame runs efxRun, so the buffer shows the fade at its very start.
    for (int i = 0; i < 6; ++i)
        Frame();
    std::vector<uint32_t> px = BackBuffer();
    // Mismatches would index into an empty vector, so the test has to stop here if the read
    // failed.
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(0, Mismatches(px, [](int x, int y) { return At(PictureA(), x, y); }, 2)) << "cross fade at 0 ms";
    // SyncDrawScreen runs in this frame too; 255 * 200 / 400 gives the 127 used below.
    Frame(200);
    px = BackBuffer();
    EXPECT_EQ(0, Mismatches(px, [](int x, int y) { return BlendRgb(At(PictureA(), x, y), At(PictureB(), x, y), 127); }, 3))
        << "cross fade at 200 ms";
    Frame(200);
    EXPECT_EQ(EFX_STATE_IDLE, gameState.effectState);
    px = BackBuffer();
    EXPECT_EQ(0, Mismatches(px, [](int x, int y) { return At(PictureB(), x, y); }, 2)) << "cross fade at 400 ms";
}

TEST(ScriptTable, TheGameTableHoldsEveryCommand)
{
    int n = 0;
    for (const ScriptCommand* e = scriptGameCommands; e->command != SCRIPT_TABLE_END; ++e)
        ++n;
    // This number has to change together with the table whenever a command is added or removed.
    EXPECT_EQ(98, n);
    // A driver of its own, so loading the table does not touch the global scriptDriver.
    CScriptDriver driver;
    EXPECT_TRUE(driver.LoadCommandTable(scriptGameCommands));
    EXPECT_NE(nullptr, driver.GetHandler(0x36));
    EXPECT_EQ(cmdPrepareScreen, driver.GetHandler(0x40));
    EXPECT_EQ(nullptr, driver.GetHandler(0x0B));
}

} // namespace
