/*
 * Lets text scenes drive the game through the same functions that serve the compiled script's
 * commands. The engine object receives a scene's calls as virtual methods, adapts argument and
 * result types, and forwards them to the picture, effect, sound, message and system functions. It
 * adds no data of its own, so what a scene changes lives in the game's shared buffers and flags.
 * One engine object serves both ways in: a script created directly with tsCreateGameScript, and
 * the run command, which passes the engine to textScriptRun together with the script driver.
 */
#include "script/win/TextSceneGame.h"

#ifdef ML_HAVE_CMDMSG
#include "script/win/CmdMessage.h"
#endif

#include <string.h>

#include "graphics/CharOrder.h"
#include "script/win/CmdEffect.h"
#include "script/win/CmdPicture.h"
#include "script/win/CmdSound.h"
#include "script/CmdSystem.h"
#include "script/TextSceneDriver.h"
#include "core/FrameFlags.h"
#include "core/GameState.h"
#include "core/Log.h"
#include "core/win/GameActions.h"
#include "core/TCBList.h"

// Logs the routine's name and gives -1, which the message overrides below return unchanged as
// their result when CmdMessage is not built.
int tsNotBuilt(const char* routine)
{
    ErrorLog("テキストスクリプト：%s は未実装です。\n", routine);
    return -1;
}

namespace {

// These two go to the base class as function pointers, so it can read the current flags whenever
// it asks; values taken in the constructor would stay frozen for the engine's whole life.
bool FrameReloaded() { return stateReloaded != 0; }
bool FrameQuitting() { return quitFlag != 0; }

class CTextSceneGame : public CTextSceneTaskEngine {
public:
    CTextSceneGame() : CTextSceneTaskEngine(&tcbList, FrameReloaded, FrameQuitting) {}

    void SysSetSaveEnable(int value) override { sysSetSaveEnable(value); }
    bool WaitStart() override { return waitStart(); }
    // The cast hands a negative time on as a huge one: -1 arrives as 4294967295.
    int ExecWait(int time, int clickable) override { return execWait((uint32_t)time, clickable); }

    bool BgLoad(int slot, const char* name, bool setSeen) override
    {
        return bgLoad(slot, name, setSeen ? 1 : 0);
    }
    bool BgSetPos(int slot, int x, int y) override { return bgSetPos(slot, x, y); }
    int ChLoad(int slot, const char* name) override { return chLoad(slot, name); }
    int ChSetPos(int slot, int x, int y) override { return chMoveSlot(slot, x, y); }
    void CharSetOrder(int slot, int priority) override { charbuf_SetOrder(slot, priority); }
    // Builds one emitter record per motion set. Fields that the copies do not reach stay zero from
    // the memset.
    bool RegParticle(int count, int blend, const char* image, const int32_t first[TS_MOTION_COUNT],
                     const int32_t second[TS_MOTION_COUNT]) override
    {
        // Guards the number of values only. Their order is not checked, so reordering either
        // enumeration or the record still compiles.
        static_assert((int)TS_MOTION_COUNT == (int)PARTICLE_PARAM_COUNT, "particle motion values");
        ParticleEmitter records[2];
        memset(records, 0, sizeof(records));
        // Copies over windrad and the fields after it in one block, so those must remain
        // consecutive 32-bit values in the order of the motion array.
        memcpy(&records[0].windrad, first, sizeof(int32_t) * TS_MOTION_COUNT);
        memcpy(&records[1].windrad, second, sizeof(int32_t) * TS_MOTION_COUNT);
        return regParticle(count, blend, image, records);
    }
    bool ParticleFadeIn(int time) override { return particleFadeIn((uint32_t)time); }
    int ParticleStop(int time) override { return particleStop((uint32_t)time); }

    // The leading :: is essential: inside the class the bare name means this method, which would
    // call itself without end. SyncDrawScreen and Input need it for the same reason.
    int PrepareScreen() override { return ::PrepareScreen(); }
    void EfxFade(int kind, int time) override { efxFade(kind, time); }
    void EfxQuake(int direction, int amplitude, int time) override { efxQuake(direction, amplitude, time); }
    void EfxFlash(int colour, int count, int interval) override { efxFlash(colour, count, interval); }
    int EfxRun() override { return efxRun(); }
    int SyncDrawScreen(int argument) override { return ::SyncDrawScreen(argument); }
    int EfxScroll(int direction, int distance, int time) override
    {
        return efxScroll(direction, distance, time);
    }
    void EfxScrollStop() override { efxScrollStop(); }
    // Auto mode is tested first, so it decides the buttons when both flags are set.
    void MsgButtonsForMode() override
    {
        if (gameState.autoMode)
            AutoModeOn();
        else if (gameState.skip)
            SkipModeOn();
        else
            MsgButtonsNormal();
    }

    // The sound functions report success as an int, and comparing with 0 turns any non-zero result
    // into true.
    bool BgmLoad(int channel, const char* name) override { return bgmLoad(channel, name) != 0; }
    bool BgmPlay(int channel) override { return bgmPlay(channel) != 0; }
    bool BgmStop(int channel) override { return bgmStop(channel) != 0; }
    int BgmFadeIn(int channel, int ms) override { return bgmFadeIn(channel, ms); }
    int BgmFadeOut(int channel, int ms) override { return bgmFadeOut(channel, ms); }
    bool BgmVolume(int channel, int volume) override { return bgmVolume(channel, volume) != 0; }
    bool SeLoad(int channel, const char* name) override { return seLoad(channel, name) != 0; }
    bool SePlay(int channel) override { return sePlay(channel) != 0; }
    bool SeStop(int channel) override { return seStop(channel) != 0; }
    // Stays an int because it carries a task id or -1; as a bool, the -1 of a failed fade would
    // read as true.
    int SeFadeIn(int channel, int ms) override { return seFadeIn(channel, ms); }
    int SeFadeOut(int channel, int ms) override { return seFadeOut(channel, ms); }
#ifdef ML_HAVE_CMDMSG
    int MsgPutName(const char* name, const char* text) override { return msgPutName(name, text); }
    int MsgPutVoice(const char* voice, const char* speakers, const char* name, const char* text) override
    {
        return msgPutVoice(voice, speakers, name, text);
    }
    int Input(int id, const char* const* texts, int count) override { return ::Input(id, texts, count); }
#else
    // Same signatures as in the other branch, so the class can be instantiated in both builds and
    // a scene's message call ends in a log line and -1.
    int MsgPutName(const char*, const char*) override { return tsNotBuilt("msgPutName"); }
    int MsgPutVoice(const char*, const char*, const char*, const char*) override
    {
        return tsNotBuilt("msgPutVoice");
    }
    int Input(int, const char* const*, int) override { return tsNotBuilt("Input"); }
#endif
};

} // namespace

// The engine is built on the first call and lives until the program ends. Every caller gets the
// same object and must not delete it.
CTextSceneEngine* tsGameEngine()
{
    static CTextSceneGame engine;
    return &engine;
}

// The caller receives a newly allocated script. Note the order: blockSize comes last in the
// constructor, after the engine, and not beside resumeBlock as it does here.
CTextScript* tsCreateGameScript(ScrArchive* archive, const char* entryName, const void* resumeBlock,
                                size_t blockSize)
{
    return new CTextScript(archive, entryName, resumeBlock, tsGameEngine(), blockSize);
}

// Argument 0 is the script's name, argument 1 goes on unchanged. The command returns 1 in either
// case; an unreadable name starts nothing and shows only in the error log.
int cmdTextScriptRun(YxContext* machine, int, int count, CScriptDriver* driver)
{
    char entry[SCRIPT_STRING_SIZE];
    if (!scriptStringArg(machine, count, 0, entry, sizeof(entry))) {
        ErrorLog("テキストスクリプト：スクリプト名が読めません。\n");
        return 1;
    }
    textScriptRun(driver, entry, scriptArg(count, 1), tsGameEngine());
    return 1;
}
