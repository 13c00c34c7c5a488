// What a text scene script asks of the engine: the same routines the compiled scenario's host
// commands call (pictures, effects, sound, messages, waits), and the nested frames its inline
// waits run. The game's implementation forwards to the real routines; the tests record calls.
//
// Contract: routines give what the engine routine gives (a task id or -1, a flag). WaitTask and
// PumpStep run nested frames; when they return false the line must be left at once without
// touching the script or its interpreter, which a load or the program's end may have deleted
// meanwhile.
#pragma once

#include <stdint.h>

#include "script/TextSceneParams.h"
#include "core/TCBList.h"

class CTextSceneEngine {
public:
    virtual ~CTextSceneEngine() {}

    // Nested frames until the task has ended (a negative id waits for nothing: true).
    virtual bool WaitTask(int id) = 0;
    // One step of the message pump.
    virtual bool PumpStep() = 0;
    // A load has replaced the game since the current frame began.
    virtual bool IsReloaded() = 0;

    virtual void SysSetSaveEnable(int value) = 0;
    virtual bool WaitStart() = 0;
    virtual int ExecWait(int time, int clickable) = 0;

    virtual bool BgLoad(int slot, const char* name, bool setSeen) = 0;
    virtual bool BgSetPos(int slot, int x, int y) = 0;
    virtual int ChLoad(int slot, const char* name) = 0;
    virtual int ChSetPos(int slot, int x, int y) = 0;
    virtual void CharSetOrder(int slot, int priority) = 0;
    virtual bool RegParticle(int count, int blend, const char* image,
                             const int32_t first[TS_MOTION_COUNT],
                             const int32_t second[TS_MOTION_COUNT]) = 0;
    virtual bool ParticleFadeIn(int time) = 0;
    virtual int ParticleStop(int time) = 0;

    virtual int PrepareScreen() = 0;
    virtual void EfxFade(int kind, int time) = 0;
    virtual void EfxQuake(int direction, int amplitude, int time) = 0;
    virtual void EfxFlash(int colour, int count, int interval) = 0;
    virtual int EfxRun() = 0;
    virtual int SyncDrawScreen(int argument) = 0;
    virtual int EfxScroll(int direction, int distance, int time) = 0;
    virtual void EfxScrollStop() = 0;
    // The message window's buttons as the auto, skip or normal mode shows them.
    virtual void MsgButtonsForMode() = 0;

    virtual bool BgmLoad(int channel, const char* name) = 0;
    virtual bool BgmPlay(int channel) = 0;
    virtual bool BgmStop(int channel) = 0;
    virtual int BgmFadeIn(int channel, int time) = 0;
    virtual int BgmFadeOut(int channel, int time) = 0;
    virtual bool BgmVolume(int channel, int volume) = 0;
    virtual bool SeLoad(int channel, const char* name) = 0;
    virtual bool SePlay(int channel) = 0;
    virtual bool SeStop(int channel) = 0;
    virtual int SeFadeIn(int channel, int time) = 0;
    virtual int SeFadeOut(int channel, int time) = 0;

    virtual int MsgPutName(const char* name, const char* text) = 0;
    virtual int MsgPutVoice(const char* voice, const char* speakers, const char* name,
                            const char* text) = 0;
    // Choices (id 100); the chosen number (1-based) is in yxArg[0] when its task has ended.
    virtual int Input(int id, const char* const* texts, int count) = 0;
};

// The waits over a callback task list, with the game's flags supplied as functions: a false
// Wait means WM_QUIT was taken when quitting() says so; a reload ends every wait.
class CTextSceneTaskEngine : public CTextSceneEngine {
public:
    typedef bool (*FlagProc)();
    CTextSceneTaskEngine(CTCBList* list, FlagProc reloaded, FlagProc quitting)
        : m_pList(list), m_pfnReloaded(reloaded), m_pfnQuitting(quitting) {}

    bool WaitTask(int id) override;
    bool PumpStep() override;
    bool IsReloaded() override { return m_pfnReloaded && m_pfnReloaded(); }

protected:
    bool AfterWait(bool waited);

    CTCBList* m_pList;
    FlagProc m_pfnReloaded;
    FlagProc m_pfnQuitting;
};
