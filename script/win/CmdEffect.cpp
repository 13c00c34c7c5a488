/*
 * Runs screen transitions and scrolling as per-frame tasks while the script is held or goes on. A
 * transition moves effectState through idle, prepared, running, optionally sync, and back to idle:
 * PrepareScreen stops the script until the old picture is captured in page 1, the script then
 * changes the scene and may record one effect, efxRun starts its task, and SyncDrawScreen holds
 * the script until that task has set the state to idle. The effect tasks compose page 0 from page
 * 1 and, for fades and flashes, page 2. Scrolling has its own state and does not take part in this
 * sequence.
 */
#include "script/win/CmdEffect.h"

#include <stdlib.h>
#include <string.h>

#include "graphics/win/DIB32.h"
#include "graphics/win/DirectDraw.h"
#include "graphics/win/DisplayDevice.h"
#include "graphics/win/Layer.h"
#include "graphics/Particle.h"
#include "graphics/win/Screen.h"
#include "graphics/win/SlotBuffers.h"
#include "graphics/win/SurfaceBlit.h"
#include "graphics/win/Texture.h"
#include "resources/game/resource.h"
#include "script/CmdSystem.h"
#include "core/win/AppGlobals.h"
#include "core/GameState.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/TCBList.h"
#include "core/Timer.h"

namespace {

const char kTextRegistPrepare[] = "ＴＣＢレジスト：PrepareScreen()\n";
const char kTextRegistRun[] = "ＴＣＢレジスト：RegistEffectRun()\n";
const char kTextRegistSync[] = "ＴＣＢレジスト：SyncDrawScreen()\n";
const char kTextRegistScroll[] = "ＴＣＢレジスト：efxScroll()\n";

const uint32_t kBlack = 0xFF000000u;
const uint32_t kWhite = 0xFFFFFFFFu;
const uint32_t kRed = 0xFFFF0000u;
const uint32_t kQuakeColour = 0x80FFFFFFu;   // half transparent over the previous frame
const RECT kFrame = { 0, 0, DISPLAY_WIDTH, DISPLAY_HEIGHT };

CTimer fadeTimer, flashTimer, quakeTimer, quakeStepTimer, scrollTimer;

bool Is2D() { return DrawMode == 1; }

int EffectSpeed()
{
    // An autoMode other than 0 and 1 gives -1, which efxIsSkipped does not take for speed 0, the
    // setting that skips effects.
    if (gameState.autoMode == 1)
        return AutoEffectSpeed;
    if (gameState.autoMode == 0)
        return NormalEffectSpeed;
    return -1;
}

void EndEffect(int* state)
{
    // Clearing the effect lets Record accept one in the next transition, and the idle state is
    // what SyncDrawScreenTask waits for and PrepareScreen requires.
    gameState.effect = EFX_NONE;
    gameState.effectParam1 = gameState.effectParam2 = gameState.effectParam3 = 0;
    gameState.effectState = EFX_STATE_IDLE;
    *state = TCB_ENDED;
}

CDIB32* Page2D(int index)
{
    return mainScreen ? static_cast<CDIB32*>(mainScreen->GetPage(index)) : nullptr;
}

CTexture* Page3D(int index)
{
    return mainScreen ? static_cast<CTexture*>(mainScreen->GetPage(index)) : nullptr;
}

// The message window and its text over an effect frame.
void efxRedraw(int page)
{
    if (!layer3)
        return;
    CDirtyRectList fresh;
    layer3->Update(&fresh);
    // layer4 is unlinked from what follows it during the draw, so that drawing along the chain
    // from layer3 ends at layer4 and the scene behind the effect is not drawn again. The link must
    // be put back before returning, as normal frames use the same chain.
    CLayer* after = layer4 ? layer4->GetNext() : nullptr;
    if (layer4)
        layer4->SetNext(nullptr);
    if (Is2D()) {
        if (CDIB32* p = Page2D(page))
            layer3->Draw(p, &kFrame, 1);
    } else {
        layer3->Draw(nullptr, nullptr, 0);
    }
    if (layer4)
        layer4->SetNext(after);
}

// One effect frame in the 3D mode: page 1 (or the given page) at an offset, then the window.
void Draw3D(CTexture* first, int x, int y, CTexture* second, uint32_t colour, bool alphaFirst)
{
    // Without a device or an open scene the frame is dropped; the tasks go by elapsed time, so
    // they still end on schedule. The colour goes to the second texture, and to the first one only
    // with alphaFirst.
    IDirect3DDevice8* dev = scene_Device();
    if (!dev || FAILED(dev->BeginScene()))
        return;
    if (first) {
        if (alphaFirst)
            sprite3d_DrawAlphaColor(dev, first, x, y, nullptr, colour);
        else
            sprite3d_Draw(dev, first, x, y, nullptr);
    }
    if (second)
        sprite3d_DrawAlphaColor(dev, second, 0, 0, nullptr, colour);
    // The particle hooks run after the pages and before the window, so particles lie over the
    // effect picture and under the text.
    if (particleBack.active && layer2 && layer2->m_pfnPreDraw)
        layer2->m_pfnPreDraw();
    if (particleFront.active && layer2 && layer2->m_pfnPostDraw)
        layer2->m_pfnPostDraw();
    efxRedraw(0);
    dev->EndScene();
}

// One frame in the 2D mode: the page copied into page 0 at an offset, the window, presented.
void Draw2DCopy(int page, int x, int y)
{
    CDIB32* dst = Page2D(0);
    CDIB32* src = Page2D(page);
    if (dst && src)
        blt_Copy(dst, src, x, y, nullptr);
    efxRedraw(0);
    efxPresent2D();
}

// --- the transition's preparation -----------------------------------------------------------

int PrepareScreenTask(int id, int* state, void* param)
{
    // Returning without touching the state keeps the task waiting for another frame. PrepareScreen
    // has already asked both animations to stop; after a fade out (clearMode 1 or 2) they are not
    // waited for.
    if (gameState.clearMode == 0 && (charbuf_IsEyeAnimPlaying() || charbuf_IsMouthAnimPlaying()))
        return 1;
    gameState.effectState = EFX_STATE_PREPARED;
    // Page 1 must be captured before the script is let go below, because the script's next
    // commands change the scene and this is the "before" picture of the effect.
    efxCapture(1);
    efxPresent2D();
    scriptDriver.m_bRun = 1;
    *state = TCB_ENDED;
    return 1;
}

// --- fades ----------------------------------------------------------------------------------

struct FadeParam {
    int32_t kind;
    // Already scaled by efxScaleTime; 0 makes the fade show its final picture and end on its first
    // run.
    uint32_t time;
    // Zero from calloc, so the first run of the task does the setup.
    int32_t started;
};

int efxFadeTask(int id, int* state, void* param)
{
    FadeParam* p = static_cast<FadeParam*>(param);
    // Page 2 becomes the "after" picture: a plain colour for a fade out, otherwise the scene as it
    // stands now, with the changes made since page 1 was captured. mainScreen needs no test here,
    // since PrepareScreen refuses to begin a transition without it.
    if (!p->started) {
        p->started = 1;
        if (p->kind == EFX_FADE_OUT_BLACK)
            mainScreen->Clear(2, kBlack);
        else if (p->kind == EFX_FADE_OUT_WHITE)
            mainScreen->Clear(2, kWhite);
        else
            efxCapture(2);
        fadeTimer.Reset();
    }
    // A skip counts as the full time, so this same run draws the final picture and ends the fade.
    uint32_t elapsed = efxIsSkipped() ? p->time : fadeTimer.GetTime();
    // Weight of the after picture, 0 to 255: 500 ms into 1000 ms gives 255 * 500 / 1000 = 127.
    uint32_t a = efxProgress(255, elapsed, p->time);
    if (Is2D()) {
        CDIB32* page0 = Page2D(0);
        CDIB32* page1 = Page2D(1);
        CDIB32* page2 = Page2D(2);
        if (page0 && page1 && page2) {
            // The last frame is the after picture itself, not a blend a step short of it.
            if (a >= 255) {
                blt_Copy(page0, page2, 0, 0, nullptr);
            } else {
                // The multiplication copies the weight into all four bytes: 127 gives 0x7F7F7F7F,
                // and the other picture gets 128, 0x80808080.
                uint32_t w = a * 0x01010101u;
                // Page 0 is set back to the before picture each frame; blending onto the last
                // frame's result would add up the weights and run ahead of the timer.
                blt_Copy(page0, page1, 0, 0, nullptr);
                blt_BlendConst(page0, page2, 0, 0, nullptr, (255 - a) * 0x01010101u, w);
            }
        }
        efxRedraw(0);
        efxPresent2D();
    } else {
        // The weight becomes the alpha of page 2 drawn over page 1: 127 gives 0x7FFFFFFF.
        Draw3D(Page3D(1), 0, 0, Page3D(2), (a << 24) | 0xFFFFFFu, false);
    }
    // Tests the same time sample the frame was drawn with, so the fade cannot end before a frame
    // with the full weight was composed.
    if (elapsed >= p->time)
        EndEffect(state);
    return 1;
}

// --- flash ----------------------------------------------------------------------------------

struct FlashParam {
    int32_t colour;
    // Flashes still to finish; the task ends when it falls below 0.
    int32_t count;
    uint32_t interval;
    int32_t started;
    int32_t on;
};

int efxFlashTask(int id, int* state, void* param)
{
    FlashParam* p = static_cast<FlashParam*>(param);
    if (!p->started) {
        p->started = 1;
        if (p->colour == 0)
            mainScreen->Clear(2, kWhite);
        else if (p->colour == 1)
            mainScreen->Clear(2, kRed);
        flashTimer.Reset();
        // The effect opens with the coloured page, so even a count of 0 shows it for one interval.
        p->on = 1;
    }
    // A skip shows page 1 from this frame on. The task itself still waits for the running interval
    // to end; the flip below then finds count 0 and takes it to -1.
    if (efxIsSkipped()) {
        p->count = 0;
        p->on = 0;
    }
    int page = p->on ? 2 : 1;
    if (Is2D())
        Draw2DCopy(page, 0, 0);
    else
        Draw3D(Page3D(page), 0, 0, nullptr, 0, false);
    if (flashTimer.GetTime() >= p->interval) {
        flashTimer.Reset();
        p->on = !p->on;
        // The count falls when the colour goes off, and also when it would come on again with none
        // left. A count of 2 runs on, off (1), on, off (0), then -1 at the next flip: two flashes
        // in four intervals. The page was drawn before the flip, so the extra "on" is never shown.
        if (!p->on || p->count == 0)
            --p->count;
    }
    if (p->count < 0)
        EndEffect(state);
    return 1;
}

// --- quake ----------------------------------------------------------------------------------

struct QuakeParam {
    int32_t direction;
    int32_t amplitude;
    uint32_t time;
    int32_t started;
    // Selects the next offset: 0 or 1 for the directions along one axis, an index into the offset
    // tables for direction 2.
    int32_t phase;
};

void QuakeOffset(QuakeParam* p, int* dx, int* dy)
{
    int a = p->amplitude;
    *dx = *dy = 0;
    switch (p->direction) {
    // Directions 0 and 1 swing between +a and -a along x and y, one side per step.
    case 0:
        *dx = p->phase == 0 ? a : -a;
        p->phase = !p->phase;
        break;
    case 1:
        *dy = p->phase == 0 ? a : -a;
        p->phase = !p->phase;
        break;
    case 2: {
        static const int kDx[4] = { 1, -1, 0, 0 }, kDy[4] = { 0, 0, 1, -1 };
        int ph = p->phase & 3;
        *dx = kDx[ph] * a;
        *dy = kDy[ph] * a;
        // A draw equal to the current phase moves on by one, so two steps in a row never use the
        // same offset: at phase 1 a draw of 1 becomes 2, and the picture goes from (-a, 0) to (0,
        // a).
        int next = rand() % 3;
        if (next == ph)
            next = (next + 1) % 3;
        p->phase = next;
        break;
    }
    default:
        break;   // no offset for an unknown direction
    }
}

int efxQuakeTask(int id, int* state, void* param)
{
    QuakeParam* p = static_cast<QuakeParam*>(param);
    if (!p->started) {
        p->started = 1;
        quakeTimer.Reset();
        // A random start, so that quakes do not all begin towards the same side.
        p->phase = rand() % (p->direction == 2 ? 4 : 2);
    }
    uint32_t elapsed = efxIsSkipped() ? p->time : quakeTimer.GetTime();
    if (elapsed < p->time) {
        // Between steps nothing is drawn and the last shifted picture stays; the shaking speed
        // thus depends on EFX_QUAKE_STEP and not on the frame rate.
        if (quakeStepTimer.GetTime() >= EFX_QUAKE_STEP) {
            quakeStepTimer.Reset();
            int dx, dy;
            QuakeOffset(p, &dx, &dy);
            if (Is2D())
                Draw2DCopy(1, dx, dy);
            else
                Draw3D(Page3D(1), dx, dy, nullptr, kQuakeColour, true);
        }
        return 1;
    }
    // The last frame puts the picture back without an offset, and in the 3D mode opaque, so no
    // shift or trail of the previous frames remains.
    if (Is2D())
        Draw2DCopy(1, 0, 0);
    else
        Draw3D(Page3D(1), 0, 0, nullptr, 0, false);
    EndEffect(state);
    return 1;
}

// --- waiting for the transition -------------------------------------------------------------

void LockTransitionButtons(int locked)
{
    scriptHost.lockMessageButton(MSGBTN_LOG, locked, 0);
    scriptHost.lockMessageButton(MSGBTN_AUTO, locked, 0);
}

int SyncDrawScreenTask(int id, int* state, void* param)
{
    // EndEffect sets the idle state; until then the script stays stopped.
    if (gameState.effectState != EFX_STATE_IDLE)
        return 1;
    scriptHost.restoreSpeakers();
    gameState.transition = 0;
    scriptDriver.m_bRun = 1;
    *state = TCB_ENDED;
    // Mirrors the condition under which PrepareScreen locks the buttons: in skip or auto mode they
    // are left as they are.
    if (!scriptIsSkip() && !scriptIsAuto())
        LockTransitionButtons(0);
    return 1;
}

// --- scroll ---------------------------------------------------------------------------------

struct ScrollParam {
    int32_t direction;
    int32_t distance;
    // Taken as given: scrolling is not scaled by the effect speed.
    uint32_t time;
    int32_t started;
};

void ScrollDelta(int direction, int distance, int* dx, int* dy)
{
    *dx = *dy = 0;
    // 0 and 1 move along y, 2 and 3 along x; an unknown direction gives no movement.
    switch (direction) {
    case 0: *dy = -distance; break;
    case 1: *dy = distance; break;
    case 2: *dx = -distance; break;
    case 3: *dx = distance; break;
    default: break;
    }
}

int efxScrollTask(int id, int* state, void* param)
{
    ScrollParam* p = static_cast<ScrollParam*>(param);
    if (!p->started) {
        p->started = 1;
        scrollTimer.Reset();
    }
    // A stop request counts as the full time, so the scroll jumps to its end position instead of
    // halting midway.
    uint32_t elapsed = gameState.scroll == EFX_SCROLL_STOP ? p->time : scrollTimer.GetTime();
    // The progress of the distance's size, so a negative distance scrolls the other way.
    int sign = p->distance < 0 ? -1 : 1;
    // efxProgress is unsigned, so the sign is taken off first and put back after. A distance of
    // -100 at half time gives 50, then -50, which direction 1 turns into dy = -50.
    int d = sign * (int)efxProgress((uint32_t)(sign * p->distance), elapsed, p->time);
    int dx, dy;
    ScrollDelta(p->direction, d, &dx, &dy);
    // The offset is the whole way since the start, not a step from the last frame; it counts from
    // the base positions that efxScroll saved.
    bgbuf_Offset(dx, dy);
    charbuf_Offset(dx, dy);
    if (elapsed >= p->time) {
        gameState.scroll = EFX_SCROLL_NONE;
        *state = TCB_ENDED;
    }
    return 1;
}

int RegistEffectRun()
{
    // Stays -1 when the memory or the registration fails, which both end in the log line below.
    // The parameter block is freed here only if the task list did not take it.
    int id = -1;
    switch (gameState.effect) {
    case EFX_QUAKE: {
        QuakeParam* p = static_cast<QuakeParam*>(calloc(1, sizeof(QuakeParam)));
        if (p) {
            p->direction = gameState.effectParam1;
            p->amplitude = gameState.effectParam2;
            // Quake and flash have their time in the third parameter, the fade in the second, as
            // efxQuake, efxFlash and efxFade record them.
            p->time = efxScaleTime((uint32_t)gameState.effectParam3);
            id = tcbList.Regist(efxQuakeTask, p);
            if (id < 0)
                free(p);
        }
        break;
    }
    case EFX_FLASH: {
        FlashParam* p = static_cast<FlashParam*>(calloc(1, sizeof(FlashParam)));
        if (p) {
            p->colour = gameState.effectParam1;
            p->count = gameState.effectParam2;
            p->interval = efxScaleTime((uint32_t)gameState.effectParam3);
            id = tcbList.Regist(efxFlashTask, p);
            if (id < 0)
                free(p);
        }
        break;
    }
    // Everything that is not a quake or a flash runs as a fade.
    default: {
        FadeParam* p = static_cast<FadeParam*>(calloc(1, sizeof(FadeParam)));
        if (p) {
            p->kind = gameState.effectParam1;
            p->time = efxScaleTime((uint32_t)gameState.effectParam2);
            switch (p->kind) {
            case EFX_FADE_OUT_BLACK:
            case EFX_FADE_OUT_WHITE:
                // After a fade out the screen draws from layer3, so the scene stays away behind
                // the colour; clearMode tells the next PrepareScreenTask about it.
                mainScreen->SetLayer(layer3);
                gameState.clearMode = p->kind == EFX_FADE_OUT_BLACK ? 1 : 2;
                break;
            case EFX_FADE_IN_BLACK:
            case EFX_FADE_IN_WHITE:
            case EFX_CROSS_FADE:
                // The full chain has to be back before the fade task first runs, because that run
                // captures the new scene into page 2.
                mainScreen->SetLayer(layer1);
                gameState.clearMode = 0;
                break;
            default:
                break;
            }
            id = tcbList.Regist(efxFadeTask, p);
            if (id < 0)
                free(p);
        }
        break;
    }
    }
    if (id < 0)
        ErrorLog(kTextRegistRun);
    return id;
}

void Record(int effect, int a, int b, int c)
{
    // Only the first effect between PrepareScreen and efxRun counts; a later one, or one outside a
    // prepared transition, is dropped without an error.
    if (gameState.effectState != EFX_STATE_PREPARED || gameState.effect != EFX_NONE)
        return;
    gameState.effect = effect;
    gameState.effectParam1 = a;
    gameState.effectParam2 = b;
    gameState.effectParam3 = c;
}

} // namespace

uint32_t efxScaleTime(uint32_t time)
{
    if (scriptIsSkip())
        return 0;
    // Speeds 1 to 4 make 1000 ms into 500, 1000, 1500 and 2000; any other speed gives 0, as
    // skipping does.
    int speed = gameState.autoMode ? AutoEffectSpeed : NormalEffectSpeed;
    switch (speed) {
    case 1: return time / 2;
    case 2: return time;
    // 64 bits for the product, since three times a large time would not fit in 32.
    case 3: return (uint32_t)((uint64_t)time * 3 / 2);
    case 4: return time * 2;
    default: return 0;
    }
}

bool efxIsSkipped()
{
    // Tested by the tasks on each run, so pressing the button cuts short an effect already under
    // way.
    if (scriptHost.leftButtonDown() || scriptIsSkip())
        return true;
    return EffectSpeed() == 0;
}

uint32_t efxProgress(uint32_t value, uint32_t elapsed, uint32_t duration)
{
    // A zero duration means already finished, and must not reach the division.
    if (duration == 0)
        return value;
    // The product needs 64 bits. Time past the end is clamped: 300 of 200 ms with value 255 gives
    // 382, returned as 255.
    uint64_t v = (uint64_t)value * elapsed / duration;
    return v < value ? (uint32_t)v : value;
}

void efxCapture(int page)
{
    if (!mainScreen)
        return;
    // Particles are switched off for the capture, because Draw3D draws them live over the captured
    // pages and they would otherwise appear twice.
    int back = particleBack.state, front = particleFront.state;
    particleBack.state = particleFront.state = PARTICLE_OFF;
    bool cut = !gameState.windowHidden && layer2 && layer3;
    CLayer* next = layer2 ? layer2->GetNext() : nullptr;
    // Linking layer2 straight to layer5 leaves the message window out of the picture; efxRedraw
    // puts it over each effect frame instead. The saved link must be restored afterwards.
    if (cut)
        layer2->SetNext(layer5);
    mainScreen->SelectPage(page);
    RECT r = kFrame;
    mainScreen->Present(&r);
    // Page 0 is selected again because the effect frames are composed there.
    mainScreen->SelectPage(0);
    if (cut)
        layer2->SetNext(next);
    particleBack.state = back;
    particleFront.state = front;
}

void efxPresent2D()
{
    // In the 3D mode this does nothing. The test must also come before the cast, as only the 2D
    // mode's device is a CDirectDraw.
    if (!Is2D() || !displayDevice)
        return;
    CDirectDraw* dd = static_cast<CDirectDraw*>(displayDevice);
    CDIB32* page = Page2D(0);
    if (!dd->m_pOffscreen || !page || !page->m_hDC)
        return;
    HDC dc = nullptr;
    if (FAILED(dd->m_pOffscreen->GetDC(&dc)))
        return;
    BitBlt(dc, 0, 0, DISPLAY_WIDTH, DISPLAY_HEIGHT, page->m_hDC, 0, 0, SRCCOPY);
    // The surface stays locked while its DC is held, so each successful GetDC needs this release.
    dd->m_pOffscreen->ReleaseDC(dc);
}

int PrepareScreen()
{
    // Each transition starts with the default time, so efxSetTime has an effect only after this
    // call.
    gameState.transitionTime = GAMESTATE_TRANSITION_TIME;
    if (gameState.effectState != EFX_STATE_IDLE || !mainScreen)
        return -1;
    // Registered before anything is changed: if it fails, the script is still running and no
    // button has been locked.
    int id = tcbList.Regist(PrepareScreenTask, nullptr);
    if (id < 0) {
        ErrorLog(kTextRegistPrepare);
        return -1;
    }
    charbuf_StopEyeAnim();
    charbuf_StopMouthAnim();
    // Holds the script until PrepareScreenTask has taken the before picture and sets it going
    // again.
    scriptDriver.m_bRun = 0;
    gameState.transition = 1;
    if (!scriptIsSkip() && !scriptIsAuto())
        LockTransitionButtons(1);
    return id;
}

void efxFade(int kind, int time) { Record(EFX_FADE, kind, time, 0); }
void efxQuake(int direction, int amplitude, int time) { Record(EFX_QUAKE, direction, amplitude, time); }
void efxFlash(int colour, int count, int interval) { Record(EFX_FLASH, colour, count, interval); }

void efxSetTime(int time)
{
    // Used only for the cross fade that efxRun supplies when no effect was recorded; -1 brings
    // back the default.
    gameState.transitionTime = time == -1 ? GAMESTATE_TRANSITION_TIME : time;
}

int efxRun()
{
    if (gameState.effectState != EFX_STATE_PREPARED)
        return -1;
    gameState.effectState = EFX_STATE_RUNNING;
    // A transition without a recorded effect becomes a cross fade over transitionTime.
    if (gameState.effect == EFX_NONE) {
        gameState.effect = EFX_FADE;
        gameState.effectParam1 = EFX_CROSS_FADE;
        gameState.effectParam2 = gameState.transitionTime;
        gameState.effectParam3 = 0;
    }
    int id = RegistEffectRun();
    if (id < 0) {
        // Nothing will compose the pages: give the frame back to the screen.
        gameState.effect = EFX_NONE;
        gameState.effectParam1 = gameState.effectParam2 = gameState.effectParam3 = 0;
        // Without the return to idle, PrepareScreen would refuse every later transition.
        gameState.effectState = EFX_STATE_IDLE;
    }
    return id;
}

int SyncDrawScreen(int argument)
{
    gameState.lastSyncArg = argument;
    // Only a running effect is waited for. The change to sync keeps a second call from registering
    // another waiting task; EndEffect later replaces it with idle.
    if (gameState.effectState == EFX_STATE_RUNNING) {
        gameState.effectState = EFX_STATE_SYNC;
        int id = tcbList.Regist(SyncDrawScreenTask, nullptr);
        if (id >= 0) {
            scriptDriver.m_bRun = 0;
            return id;
        }
        ErrorLog(kTextRegistSync);
    }
    // Nothing to wait for, or no task to do it: the closing steps of SyncDrawScreenTask are done
    // at once and the script is not stopped.
    scriptHost.restoreSpeakers();
    gameState.transition = 0;
    return -1;
}

int efxScroll(int direction, int distance, int time)
{
    ScrollParam* p = static_cast<ScrollParam*>(calloc(1, sizeof(ScrollParam)));
    if (!p)
        return -1;
    p->direction = direction;
    p->distance = distance;
    p->time = (uint32_t)time;
    // The task moves everything relative to these positions, so they must be saved before its
    // first run.
    bgbuf_SaveBasePosition();
    charbuf_SaveBasePosition();
    int id = tcbList.Regist(efxScrollTask, p);
    if (id < 0) {
        free(p);
        ErrorLog(kTextRegistScroll);
        return -1;
    }
    gameState.scroll = EFX_SCROLL_RUNNING;
    int dx, dy;
    ScrollDelta(direction, distance, &dx, &dy);
    // Records where each used slot will stand at the end, while the task is still moving it: x =
    // 300 scrolled by 100 in direction 2 has the target 200.
    for (int i = 0; i < BG_SLOT_COUNT; ++i)
        if (bgbuf[i]) {
            gameState.bgTarget[i].x = bgbuf[i]->m_nX + dx;
            gameState.bgTarget[i].y = bgbuf[i]->m_nY + dy;
        }
    for (int i = 0; i < CHAR_SLOT_COUNT; ++i)
        if (charbuf[i]) {
            gameState.charTarget[i].x = charbuf[i]->m_nX + dx;
            gameState.charTarget[i].y = charbuf[i]->m_nY + dy;
        }
    return id;
}

void efxScrollStop()
{
    // Only a request: the task sees it on its next run, moves to the end position and clears the
    // state.
    if (gameState.scroll == EFX_SCROLL_RUNNING)
        gameState.scroll = EFX_SCROLL_STOP;
}

int sysScreenMode(int mode)
{
    // Read before any switch, so the result is the mode that was in force when the call was made.
    int full = ScreenMode != 0 ? 1 : 0;
    if (mode == -1)
        return full;
    // The command carries no mode, so it is sent only when the wanted one differs from the present
    // one; other values than 0 and 1 are ignored.
    if ((mode == 0 || mode == 1) && mode != full && mainWnd)
        SendMessageA(mainWnd, WM_COMMAND, ID_SCREEN_MODE, 0);
    return full;
}

// --- handlers -------------------------------------------------------------------------------

int cmdPrepareScreen(YxContext*, int, int, CScriptDriver*) { return PrepareScreen() >= 0; }
// Compared with 0 because a task id of 0 is valid; returned directly, it would count as a failed
// command.
int cmdEfxRun(YxContext*, int, int, CScriptDriver*) { return efxRun() >= 0; }
int cmdSyncDrawScreen(YxContext*, int, int count, CScriptDriver*)
{
    return SyncDrawScreen(scriptArg(count, 0)) >= 0;
}
int cmdEfxSetTime(YxContext*, int, int count, CScriptDriver*)
{
    efxSetTime(scriptArg(count, 0));
    return 1;
}
int cmdSysScreenMode(YxContext*, int, int count, CScriptDriver*)
{
    int mode = scriptArg(count, 0);
    int result = sysScreenMode(mode);
    // Only the query writes r64; a switch leaves the register alone.
    if (mode == -1)
        yxArg[0] = result;
    return 1;
}
int cmdEfxFade(YxContext*, int, int count, CScriptDriver*)
{
    // Reports success even when Record drops the effect, so a surplus effect command does not fail
    // the script's run.
    efxFade(scriptArg(count, 0), scriptArg(count, 1));
    return 1;
}
int cmdEfxQuake(YxContext*, int, int count, CScriptDriver*)
{
    efxQuake(scriptArg(count, 0), scriptArg(count, 1), scriptArg(count, 2));
    return 1;
}
int cmdEfxFlash(YxContext*, int, int count, CScriptDriver*)
{
    efxFlash(scriptArg(count, 0), scriptArg(count, 1), scriptArg(count, 2));
    return 1;
}
int cmdEfxScroll(YxContext*, int, int count, CScriptDriver*)
{
    // The task id is not passed on: a scroll that could not start is logged or ignored, and the
    // script goes on.
    efxScroll(scriptArg(count, 0), scriptArg(count, 1), scriptArg(count, 2));
    return 1;
}
int cmdEfxScrollStop(YxContext*, int, int, CScriptDriver*)
{
    efxScrollStop();
    return 1;
}
