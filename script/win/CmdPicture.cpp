/*
 * Carries out the script's picture commands. The handlers at the end unpack the arguments and call
 * the plain functions above them, which check slot and name and then work on the background slots,
 * the character slots or the pair of particle emitters. Work that lasts longer than one call, the
 * background animation and the particle fade-out, runs as tasks in tcbList. Those tasks and the
 * functions here share gameState: clearing its animation name, for instance, is how a running
 * animation is told to end. A layer takes a picture at the place given when it is attached, so
 * changing the order means detaching and attaching again.
 */
#include "script/win/CmdPicture.h"

#include <stdlib.h>
#include <string.h>

#include "graphics/AnimFrames.h"
#include "graphics/win/Layer.h"
#include "graphics/Particle.h"
#include "graphics/win/ParticleScene.h"
#include "graphics/win/Screen.h"
#include "graphics/win/SlotBuffers.h"
#include "script/win/CmdEffect.h"
#include "script/CmdSystem.h"
#include "core/GameArchives.h"
#include "core/GameState.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/TCBList.h"
#include "core/PathUtil.h"

#ifdef ML_HAVE_EXTRADATA
#include "ui/ExtraData.h"
#endif

namespace {

const char kTextRegistAnim[] = "ＴＣＢレジスト：SubGrpAnimRegist()\n";
const char kTextRegistParticle[] = "ＴＣＢレジスト：particleStop()\n";
const char kTextBadPicture[] = "スクリプト：画像名が不正です\n";
const char kGflg[] = "gflg";

// Checks the range before indexing and then that the slot holds an object, so callers may use
// bgbuf[slot] directly after a true result.
bool BgSlotValid(int slot) { return slot >= 0 && slot < BG_SLOT_COUNT && bgbuf[slot]; }
bool ChSlotValid(int slot) { return slot >= 0 && slot < CHAR_SLOT_COUNT && charbuf[slot]; }

// A picture name from the script: fits a slot record and names no path outside the data.
bool PictureNameValid(const char* name)
{
    // A length below SLOT_NAME_SIZE leaves room for the terminating zero. A null name fails here
    // too and is logged like any other bad name.
    if (name && strlen(name) < SLOT_NAME_SIZE && pathNameSafe(name))
        return true;
    ErrorLog(kTextBadPicture);
    return false;
}

// Returns 0 when the picture is in no list, and also when there is no extra data to ask. Callers
// therefore treat 0 as "no flag known".
int FindGraphic(const char* name)
{
#ifdef ML_HAVE_EXTRADATA
    CExtraData* extra = scriptDriver.GetExtraData();
    return extra ? extra->FindGraphic(name) : 0;
#else
    return 0;
#endif
}

void AddGraphic(const char* name, int flag)
{
#ifdef ML_HAVE_EXTRADATA
    if (CExtraData* extra = scriptDriver.GetExtraData())
        extra->AddGraphic(name, flag);
#endif
}

// Zero is what FindGraphic returns for an unknown picture, so variable 0 is never set here and
// bgLoad can pass the result on unchecked.
void SetFlagVar(int n)
{
    if (n > 0 && n < YX_VAR_COUNT)
        yxVar[n] = 1;
}

// --- background animation -------------------------------------------------------------------

void EndAnimation(int* state)
{
    gani_Free();
    *state = TCB_ENDED;
}

// Each run plays the next perFrame entries of the loaded table and moves the named backgrounds.
// With 10 entries and 4 per frame, the runs take entries 0 to 3, 4 to 7, then 8 and 9; next
// becomes 12, which is past the end, so it goes back to 0 when looping and otherwise the animation
// ends.
int SubGrpAnimTask(int id, int* state, void* param)
{
    GaniProgress* p = static_cast<GaniProgress*>(param);
    // An empty animation name is the stop signal from bgAnimStop. The table is freed here, by the
    // task that reads it, and not at the moment of the stop.
    if (!ganiFrames || gameState.animName[0] == 0) {
        EndAnimation(state);
        return 1;
    }
    for (uint32_t i = 0; i < p->perFrame && (uint32_t)p->next + i < p->count; ++i) {
        const GaniEntry& e = ganiFrames[p->next + i];
        // Entries of other kinds are passed over but still use up one of this frame's perFrame
        // places.
        if (e.kind != GANI_KIND_MOVE)
            continue;
        // The name field may fill all GANI_NAME_SIZE bytes with no terminating zero, so it is
        // copied into a buffer one byte longer and closed there before it is compared.
        char name[GANI_NAME_SIZE + 1];
        memcpy(name, e.name, GANI_NAME_SIZE);
        name[GANI_NAME_SIZE] = 0;
        // The entry names a picture, not a slot. The first loaded background with that name, in
        // either case of letters, is moved; when two slots show the same picture the higher one
        // stays put, and an entry with no match has no effect.
        for (int s = 0; s < BG_SLOT_COUNT; ++s)
            if (bgbuf[s] && bgbuf[s]->m_bLoaded && _stricmp(bgbuf[s]->GetName(), name) == 0) {
                bgbuf[s]->SetPosition(e.x, e.y);
                break;
            }
    }
    p->next += (int32_t)p->perFrame;
    bool finished = false;
    if ((uint32_t)p->next >= p->count) {
        if (gameState.animLoop)
            p->next = 0;
        else
            finished = true;
    }
    if (finished)
        EndAnimation(state);
    return 1;
}

// --- particles ------------------------------------------------------------------------------

bool BothActive() { return particleBack.active && particleFront.active; }

// Waits for the fade-out begun by particleStop. Both emitters are given the same state and time,
// so the first one found off ends the pair, and the cleanup releases both together.
int ParticleStopTask(int id, int* state, void* param)
{
    if (particleBack.state == PARTICLE_OFF || particleFront.state == PARTICLE_OFF) {
        particleCleanup();
        *state = TCB_ENDED;
    }
    return 1;
}

// --- seen-graphics lists --------------------------------------------------------------------

void Trim(char*& s, char*& end)
{
    // Only the two pointers move; the text itself is not changed. The carriage return counts as a
    // blank because lines are split at the line feed alone, which would leave it at the end of the
    // last field.
    while (s < end && (*s == ' ' || *s == '\t' || *s == '\r'))
        ++s;
    while (end > s && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r'))
        --end;
}

// Calls fn (flag, picture) for every line "gflgN,picture[,...]" of the entry.
template <class Fn> bool ForEachListLine(const char* entry, Fn fn)
{
    // A line such as "gflg12, CG01 ,x" gives fn the flag 12 and the picture "CG01"; what follows
    // the second comma is ignored. Lines that do not fit the pattern are passed over, so true
    // means only that the entry was read.
    if (!entry || !pathNameSafe(entry))
        return false;
    char* text = scriptReadEntry(entry);
    if (!text)
        return false;
    for (char* line = text; *line;) {
        char* lineEnd = strchr(line, '\n');
        // The start of the next line is fixed before the line is cut up, since the terminator
        // written below may replace this line's line feed. For a last line without one, next
        // points at the closing zero and ends the loop.
        char* next = lineEnd ? lineEnd + 1 : line + strlen(line);
        if (!lineEnd)
            lineEnd = next;
        char* comma = (char*)memchr(line, ',', (size_t)(lineEnd - line));
        if (comma) {
            char* f1 = line;
            char* f1End = comma;
            char* f2 = comma + 1;
            char* f2End = (char*)memchr(f2, ',', (size_t)(lineEnd - f2));
            if (!f2End)
                f2End = lineEnd;
            Trim(f1, f1End);
            Trim(f2, f2End);
            if (f1End - f1 > 4 && _strnicmp(f1, kGflg, 4) == 0 && f2End > f2) {
                char* digitsEnd = nullptr;
                long flag = strtol(f1 + 4, &digitsEnd, 10);
                // The number must reach to the end of the trimmed field, so "gflg12x" is refused.
                // Zero and numbers past the variables are refused as well, which also covers the
                // limit value strtol gives for an overflow.
                if (digitsEnd == f1End && flag > 0 && flag < YX_VAR_COUNT) {
                    *f2End = 0;
                    fn((int)flag, f2);
                }
            }
        }
        line = next;
    }
    // The buffer from scriptReadEntry belongs to this function. The picture pointers given to fn
    // point into it and are dead after this.
    free(text);
    return true;
}

} // namespace

// --- backgrounds ----------------------------------------------------------------------------

bool bgLoad(int slot, const char* name, int setSeen)
{
    // An empty name is a valid request that clears the slot, while a null one fails. Once the name
    // has passed the checks the old picture is unloaded first, so a failed load leaves the slot
    // empty and not with its former picture.
    if (!BgSlotValid(slot) || !name)
        return false;
    if (name[0] && !PictureNameValid(name))
        return false;
    if (setSeen && name[0])
        SetFlagVar(FindGraphic(name));
    CBackground* bg = bgbuf[slot];
    if (name[0] == 0) {
        bg->Unload();
        return true;
    }
    bg->Unload();
    if (!bg->Load(grpArchive, name))
        return false;
    // Finds the picture of the nearest higher slot that is attached, to hand to the layer as the
    // neighbour. Loading slot 1 while slot 2 is empty and slot 3 is shown gives slot 3's picture;
    // with nothing attached above, it stays null.
    CSprite* before = nullptr;
    for (int s = slot + 1; s < BG_SLOT_COUNT && !before; ++s)
        if (bgbuf[s] && bgbuf[s]->m_bAttached)
            before = bgbuf[s]->GetPicture();
    if (!bg->Attach(layer1, before)) {
        bg->Unload();
        return false;
    }
    return true;
}

bool bgSetPos(int slot, int x, int y)
{
    if (!BgSlotValid(slot))
        return false;
    bgbuf[slot]->SetPosition(x, y);
    return true;
}

bool bgSetOption(int slot, int flag)
{
    if (!BgSlotValid(slot))
        return false;
    bgbuf[slot]->m_nOption = flag;
    return true;
}

// Returns the task id, or -1 with nothing left loaded by this call. The name goes into gameState
// only after registration succeeded, but it must be there before the task first runs, because the
// task takes an empty name as an order to stop.
int SubGrpAnimRegist(const char* name, int loop)
{
    if (!name || strlen(name) >= GAMESTATE_NAME_SIZE || !pathNameSafe(name))
        return -1;
    GaniProgress* p = static_cast<GaniProgress*>(calloc(1, sizeof(GaniProgress)));
    if (!p)
        return -1;
    if (!gani_Load(grpArchive, name, p)) {
        free(p);
        return -1;
    }
    int id = tcbList.Regist(SubGrpAnimTask, p, TCB_RUNNING, TCB_FLAG_NOPAUSE);
    if (id < 0) {
        ErrorLog(kTextRegistAnim);
        free(p);
        gani_Free();   // else no later animation could start
        return -1;
    }
    strcpy(gameState.animName, name);
    gameState.animLoop = loop;
    return id;
}

int bgAnimStart(const char* name, int loop) { return SubGrpAnimRegist(name, loop); }

// Only leaves the signal. SubGrpAnimTask sees the empty name on its next run, frees the table and
// ends.
bool bgAnimStop()
{
    gameState.animName[0] = 0;
    return true;
}

// --- characters -----------------------------------------------------------------------------

int chAttachImage(int slot, const char* name)
{
    if (!ChSlotValid(slot) || !name)
        return 0;
    CCharacter* ch = charbuf[slot];
    if (name[0] == 0) {
        if (!ch->m_bLoaded)
            return 0;
        ch->Unload();
        return 1;
    }
    if (!PictureNameValid(name))
        return 0;
    ch->Unload();
    if (!ch->Load(grpArchive, name))
        return 0;
    // The place in the layer follows the draw order list and not the slot number: the neighbour is
    // the next attached picture counted from this slot's position in that list.
    if (!ch->Attach(layer2, charbuf_GetNextAttachedPicture(charbuf_GetOrderIndex(slot)))) {
        ch->Unload();
        return 0;
    }
    ch->SetEyeAnim(1);
    return 1;
}

int chLoad(int slot, const char* name) { return chAttachImage(slot, name); }

int chMoveSlot(int slot, int x, int y)
{
    if (!ChSlotValid(slot))
        return 0;
    charbuf[slot]->SetPosition(x, y);
    return 1;
}

// Moves the slot within the draw order list. Types 0 and 1 place it on one or the other side of
// the reference slot, types 2 and 3 beyond the frontmost or backmost one. The reference must be a
// valid slot number even for types 2 and 3, which do not use it. An unknown type leaves the list
// as it is.
int chSetDrawOrder(int slot, int type, int reference, int reattach)
{
    if (!ChSlotValid(slot) || reference < 0 || reference >= CHAR_SLOT_COUNT)
        return 0;
    CCharacter* ch = charbuf[slot];
    // A shown picture is taken off the layer before the list changes and attached again
    // afterwards, as its place there is settled only on attaching. A slot that was not shown stays
    // that way.
    bool detached = reattach && ch->m_bAttached && ch->Detach();
    switch (type) {
    case 0: charbuf_MoveOrder(reference, slot, 1); break;
    case 1: charbuf_MoveOrder(reference, slot, 0); break;
    case 2: charbuf_MoveOrder(charbuf_GetFrontmost(), slot, 1); break;
    case 3: charbuf_MoveOrder(charbuf_GetBackmost(), slot, 0); break;
    default: break;
    }
    if (detached && !ch->Attach(layer2, charbuf_GetNextAttachedPicture(charbuf_GetOrderIndex(slot))))
        return 0;
    return 1;
}

int chSetOrder(int slot, int type, int reference) { return chSetDrawOrder(slot, type, reference, 1); }

int chSetOption(int slot, int value)
{
    if (!ChSlotValid(slot))
        return 0;
    charbuf[slot]->m_nOption = value;
    return 1;
}

int chSetEyeMode(int slot, int mode)
{
    if (!ChSlotValid(slot))
        return 0;
    CCharacter* ch = charbuf[slot];
    switch (mode) {
    case 0: ch->HoldEyeFrameB(); break;
    case 1: ch->HoldEyeFrameA(); break;
    case 2: ch->ResumeEyeHold(); break;
    case 3: ch->SetEyeAnim(1); break;
    default: break;
    }
    return 1;
}

// Position and order are settled before the picture is loaded, so that chAttachImage puts it at
// its final place at once; this is why no reattaching is asked for. The vertical position becomes
// 0. The result reports the slot check only, not whether the picture loaded.
int chLoadAt(int slot, const char* name, int x, int order)
{
    if (!ChSlotValid(slot))
        return 0;
    charbuf[slot]->SetPosition(x, 0);
    chSetDrawOrder(slot, 0, charbuf_GetOrder(order), 0);
    chAttachImage(slot, name);
    return 1;
}

// --- particles ------------------------------------------------------------------------------

int particleScaleCount(int count)
{
    static const int kPercent[4] = { 100, 75, 50, 25 };
    // A setting outside 0 to 3 counts as 0, the full number. The division drops the fraction: 50
    // particles at setting 1 give 3750 / 100, which is 37.
    int level = Particle >= 0 && Particle <= 3 ? Particle : 0;
    return count * kPercent[level] / 100;
}

namespace {

// The records give only the emitters' parameters: whatever handles or state they carry belong to
// another run and are dropped.
int SetupScaled(int scaled, const char* image, int blend, const ParticleEmitter records[2])
{
    // The count is checked here as well as in particleSetup, because particleRestore passes a
    // stored number straight through.
    if (!image || strlen(image) >= SLOT_NAME_SIZE || scaled < 0 || scaled > PARTICLE_MAX_COUNT)
        return 0;
    ParticleEmitter r[2] = { records[0], records[1] };
    for (ParticleEmitter& e : r) {
        e.active = 0;
        e.state = 0;
        e.particles = e.texture = 0;
        e.fadeStarted = 0;
    }
    // The back emitter gets 70 percent and the front one 30, each rounded down, so the sum can
    // fall short: 15 particles become 10 and 4.
    r[0].count = scaled * 70 / 100;
    r[1].count = scaled * 30 / 100;
    for (ParticleEmitter& e : r) {
        strcpy(e.textureName, image);
        e.blend = blend;
    }
    gameState.particleSet = 1;
    gameState.particleCount = scaled;
    gameState.particleBlend = blend;
    // A load passes the game state's own name.
    memmove(gameState.particleImage, image, strlen(image) + 1);
    if (DrawMode == 1) {
        // Nothing is drawn in the 2D emulation mode; the records only travel in the save files.
        particleCleanup();
        // Marking both records active lets particleShow and particleStop pass their BothActive
        // check and keep the state up to date in this mode too.
        particleBack = r[0];
        particleFront = r[1];
        particleBack.particles = particleBack.texture = 0;
        particleFront.particles = particleFront.texture = 0;
        particleBack.active = particleFront.active = 1;
        return 1;
    }
    particleCleanup();
    // The emitters work only as a pair, so when either one fails to start both are cleaned up.
    if (!particle_Init(&particleBack, &r[0]) || !particle_Init(&particleFront, &r[1])) {
        particleCleanup();
        return 0;
    }
    return 1;
}

} // namespace

int particleSetup(int count, const char* image, int blend, const ParticleEmitter records[2])
{
    // The limit is checked before scaling, which keeps the multiplication in particleScaleCount
    // within a small range.
    if (count < 0 || count > PARTICLE_MAX_COUNT)
        return 0;
    return SetupScaled(particleScaleCount(count), image, blend, records);
}

int particleRestore(int scaledCount, const char* image, int blend, const ParticleEmitter records[2])
{
    return SetupScaled(scaledCount, image, blend, records);
}

// Without an active pair there is nothing to show, and that counts as success. Time 0 shows the
// particles at once; otherwise they fade in over the time as scaled by efxScaleTime.
int particleShow(uint32_t time)
{
    if (!BothActive())
        return 1;
    uint32_t scaled = efxScaleTime(time);
    int state = time == 0 ? PARTICLE_SHOWN : PARTICLE_FADE_IN;
    particle_SetFade(&particleBack, state, time == 0 ? 0 : scaled);
    particle_SetFade(&particleFront, state, time == 0 ? 0 : scaled);
    gameState.particleShown = 1;
    if (DrawMode == 0 && layer2) {
        // One emitter is drawn before layer 2 and the other after it, so the characters stand
        // between the back and the front particles.
        layer2->SetPreDrawHook(particleDrawBack);
        layer2->SetPostDrawHook(particleDrawFront);
    }
    return 1;
}

// Returns 0 when no pair is active, 1 when the stop is complete at once, the task id when a task
// has to finish it, and -1 when that task could not be registered.
int particleStop(uint32_t time)
{
    if (!BothActive())
        return 0;
    uint32_t scaled = efxScaleTime(time);
    int state = time == 0 ? PARTICLE_OFF : PARTICLE_FADE_OUT;
    particle_SetFade(&particleBack, state, time == 0 ? 0 : scaled);
    particle_SetFade(&particleFront, state, time == 0 ? 0 : scaled);
    // Cleared when the fade begins and not when it ends, so the game state already says "no
    // particles" while the last ones are still fading.
    gameState.particleSet = 0;
    gameState.particleShown = 0;
    if (DrawMode == 1) {
        memset(&particleBack, 0, sizeof(particleBack));
        memset(&particleFront, 0, sizeof(particleFront));
        return 1;
    }
    int id = tcbList.Regist(ParticleStopTask, nullptr);
    if (id < 0) {
        ErrorLog(kTextRegistParticle);
        // With no task to wait for the fade, the emitters are released at once.
        particleCleanup();
        return -1;
    }
    return id;
}

bool regParticle(int count, int blend, const char* image, const ParticleEmitter records[2])
{
    return particleSetup(count, image, blend, records) != 0;
}

bool particleFadeIn(uint32_t time)
{
    if (!BothActive())
        return true;
    return particleShow(time) != 0;
}

// --- seen-graphics lists --------------------------------------------------------------------

bool cgmapLoadList(const char* entry)
{
    return ForEachListLine(entry, [](int flag, const char* picture) { AddGraphic(picture, flag); });
}

// Sets the flag written in the list line, not the number FindGraphic returns; the lookup only
// decides whether the picture is known.
bool cgmapSetFlags(const char* entry)
{
    return ForEachListLine(entry, [](int flag, const char* picture) {
        if (FindGraphic(picture) != 0)
            SetFlagVar(flag);
    });
}

// --- handlers -------------------------------------------------------------------------------

namespace {
// The string argument into a buffer of the given size; false when missing or too long.
template <int N> struct Text {
    char s[N];
    bool Get(YxContext* m, int count, int i) { return scriptStringArg(m, count, i, s, N); }
};
}

int cmdBgLoad(YxContext* m, int, int count, CScriptDriver*)
{
    Text<SCRIPT_STRING_SIZE> name;
    // The name is fetched first, and when that fails bgLoad is not called, so the slot keeps its
    // picture.
    return name.Get(m, count, 1) && bgLoad(scriptArg(count, 0), name.s, scriptArg(count, 2));
}
int cmdBgAnimStart(YxContext* m, int, int count, CScriptDriver*)
{
    Text<SCRIPT_STRING_SIZE> name;
    // Task ids start at 0 or above and failure is -1, so the test is for the sign and not for
    // zero.
    return name.Get(m, count, 0) && bgAnimStart(name.s, scriptArg(count, 1)) >= 0;
}
int cmdBgAnimStop(YxContext*, int, int, CScriptDriver*) { return bgAnimStop(); }
int cmdBgSetOption(YxContext*, int, int count, CScriptDriver*)
{
    // Any value other than 0 becomes 1 here, whereas cmdChSetOption passes its value on unchanged.
    return bgSetOption(scriptArg(count, 0), scriptArg(count, 1) != 0 ? 1 : 0);
}
int cmdBgSetPos(YxContext*, int, int count, CScriptDriver*)
{
    return bgSetPos(scriptArg(count, 0), scriptArg(count, 1), scriptArg(count, 2));
}
int cmdCgmapLoadList(YxContext* m, int, int count, CScriptDriver*)
{
    Text<1024> entry;
    return entry.Get(m, count, 0) && cgmapLoadList(entry.s);
}
int cmdCgmapSetFlags(YxContext* m, int, int count, CScriptDriver*)
{
    Text<SCRIPT_STRING_SIZE> entry;
    return entry.Get(m, count, 0) && cgmapSetFlags(entry.s);
}
int cmdChLoad(YxContext* m, int, int count, CScriptDriver*)
{
    Text<SCRIPT_STRING_SIZE> name;
    return name.Get(m, count, 1) && chLoad(scriptArg(count, 0), name.s) != 0;
}
int cmdChSetPos(YxContext*, int, int count, CScriptDriver*)
{
    return chMoveSlot(scriptArg(count, 0), scriptArg(count, 1), scriptArg(count, 2));
}
int cmdChSetOrder(YxContext*, int, int count, CScriptDriver*)
{
    return chSetOrder(scriptArg(count, 0), scriptArg(count, 1), scriptArg(count, 2));
}
int cmdChSetOption(YxContext*, int, int count, CScriptDriver*)
{
    return chSetOption(scriptArg(count, 0), scriptArg(count, 1));
}
int cmdChSetEyeMode(YxContext*, int, int count, CScriptDriver*)
{
    return chSetEyeMode(scriptArg(count, 0), scriptArg(count, 1));
}
int cmdChLoadAt(YxContext* m, int, int count, CScriptDriver*)
{
    Text<SCRIPT_STRING_SIZE> name;
    if (!name.Get(m, count, 1))
        return 0;
    return chLoadAt(scriptArg(count, 0), name.s, scriptArg(count, 2), scriptArg(count, 3));
}
// Arguments 1 and 2 are not parameters themselves but the numbers of the first of
// PARTICLE_PARAM_COUNT consecutive script variables, one run for each emitter. The records start
// zeroed, so whatever the script does not supply is 0.
int cmdRegParticle(YxContext* m, int, int count, CScriptDriver*)
{
    Text<PARTICLE_NAME_BUFFER> image;
    if (!image.Get(m, count, 3))
        return 0;
    ParticleEmitter records[2];
    memset(records, 0, sizeof(records));
    for (int e = 0; e < 2; ++e) {
        int first = scriptArg(count, 1 + e);
        if (!varRangeValid(first, PARTICLE_PARAM_COUNT))
            return 0;
        int32_t params[PARTICLE_PARAM_COUNT];
        for (int i = 0; i < PARTICLE_PARAM_COUNT; ++i)
            params[i] = yxVar[first + i];
        // Copies all 13 values in one block starting at windrad, bit for bit and without
        // conversion. The fields from there on must therefore stay together and in this order, 52
        // bytes in all.
        memcpy(&records[e].windrad, params, sizeof(params));
    }
    return regParticle(scriptArg(count, 0), scriptArg(count, 4), image.s, records);
}
int cmdParticleFadeIn(YxContext*, int, int count, CScriptDriver*)
{
    return particleFadeIn((uint32_t)scriptArg(count, 0));
}
int cmdParticleStop(YxContext*, int, int count, CScriptDriver*)
{
    // Only a failed registration fails the command; stopping when no particles are active is
    // accepted.
    return particleStop((uint32_t)scriptArg(count, 0)) != -1;
}
