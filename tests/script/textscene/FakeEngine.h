// A recording engine for the text scene script: every routine appends one line naming its call
// and arguments, task routines register real tasks of a private callback task list that end after
// a few frames, and the pump runs that list, setting the reload or quit flag at a chosen step.
#pragma once

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "script/TextSceneEngine.h"
#include "script/YxVm.h"

namespace fake {

// State shared by PumpOnce, the two flag functions and the tests. It lives in one static object,
// so it outlasts any single script, and a test that starts a second run under the same engine has
// to reset the counters and flags itself.
struct Pump {
    int steps = 0;
    int reloadAt = -1;      // pump step at which a load happens
    int quitAt = -1;        // pump step that takes WM_QUIT
    bool reloaded = false;
    bool quitting = false;
    CTCBList* list = nullptr;
    std::function<void()> onEvent;  // run once when the load or the quit happens
};
inline Pump& pump() { static Pump p; return p; }

inline bool PumpOnce()
{
    Pump& p = pump();
    ++p.steps;
    // steps has already been raised, so steps count from 1: quitAt = 1 fires on the first call,
    // and the default -1 never matches.
    const bool quit = p.steps == p.quitAt;
    if (p.steps == p.reloadAt || quit) {
        // The flags are only ever raised here, never lowered. A step that matches both reloadAt
        // and quitAt counts as a quit alone and leaves reloaded as it was.
        p.reloaded = p.reloaded || !quit;
        p.quitting = p.quitting || quit;
        // The callback is moved out before it runs, so it cannot fire a second time and onEvent is
        // already empty should the callback pump again.
        std::function<void()> event;
        event.swap(p.onEvent);
        if (event)
            event();
        // A quit ends the step before the tasks run, while a load falls through and still gives
        // the list its frame.
        if (quit)
            return false;
    }
    p.list->Exec();
    return true;
}
inline bool Reloaded() { return pump().reloaded; }
inline bool Quitting() { return pump().quitting; }

// A task that ends on its third frame.
inline int ShortTask(int, int* state, void* param)
{
    // The counter belongs to one task and starts at 0, so the calls see 1, 2 and 3 and the third
    // one ends the task. A wait on such a task therefore takes three pump steps.
    int* frames = static_cast<int*>(param);
    if (++*frames >= 3)
        *state = TCB_ENDED;
    return 1;
}

class Engine : public CTextSceneTaskEngine {
public:
    // Building an engine resets the static pump, so every test starts at step 0 with no event
    // planned. The list is only pointed to and has to outlive the engine.
    explicit Engine(CTCBList* list) : CTextSceneTaskEngine(list, Reloaded, Quitting)
    {
        pump() = Pump();
        pump().list = list;
        list->SetHost(PumpOnce, Reloaded);
    }

    std::vector<std::string> calls;
    int choice = 0;             // what Input's task leaves in r64
    bool registerTasks = true;  // false: every task routine fails

    std::string Joined() const
    {
        std::string s;
        for (const std::string& c : calls)
            s += c + ";";
        return s;
    }
    void Clear() { calls.clear(); }

    // Only a valid id is logged, so a routine that failed with -1 leaves no "Wait();" in the
    // record, though the base class is still asked.
    bool WaitTask(int id) override
    {
        if (id >= 0)
            Log("Wait");
        return CTextSceneTaskEngine::WaitTask(id);
    }
    // Logs the steps the script asks for directly. The steps taken inside a task wait do not show
    // up as "Pump();" in the expected records.
    bool PumpStep() override
    {
        Log("Pump");
        return CTextSceneTaskEngine::PumpStep();
    }

    void SysSetSaveEnable(int v) override { Log("sysSetSaveEnable", v); }
    bool WaitStart() override { Log("waitStart"); return true; }
    int ExecWait(int t, int c) override { Log("execWait", t, c); return 1; }
    bool BgLoad(int s, const char* n, bool seen) override { Log("bgLoad", s, n, seen); return true; }
    bool BgSetPos(int s, int x, int y) override { Log("bgSetPos", s, x, y); return true; }
    int ChLoad(int s, const char* n) override { Log("chLoad", s, n); return 1; }
    int ChSetPos(int s, int x, int y) override { Log("chSetPos", s, x, y); return 1; }
    void CharSetOrder(int s, int p) override { Log("charbuf_SetOrder", s, p); }
    // Of each motion array only entries 0 and 12 are logged, enough to tell which slot was passed
    // first.
    bool RegParticle(int count, int blend, const char* image, const int32_t a[TS_MOTION_COUNT],
                     const int32_t b[TS_MOTION_COUNT]) override
    {
        Log("regParticle", count, blend, image, a[0], a[12], b[0], b[12]);
        return true;
    }
    bool ParticleFadeIn(int t) override { Log("particleFadeIn", t); return true; }
    int ParticleStop(int t) override { Log("particleStop", t); return 0; }
    int PrepareScreen() override { Log("PrepareScreen"); return Task(); }
    void EfxFade(int k, int t) override { Log("efxFade", k, t); }
    void EfxQuake(int d, int a, int t) override { Log("efxQuake", d, a, t); }
    void EfxFlash(int c, int n, int i) override { Log("efxFlash", c, n, i); }
    int EfxRun() override { Log("efxRun"); return Task(); }
    int SyncDrawScreen(int a) override { Log("SyncDrawScreen", a); return Task(); }
    int EfxScroll(int d, int dist, int t) override { Log("efxScroll", d, dist, t); return Task(); }
    void EfxScrollStop() override { Log("efxScrollStop"); }
    void MsgButtonsForMode() override { Log("buttons"); }
    bool BgmLoad(int c, const char* n) override { Log("bgmLoad", c, n); return true; }
    bool BgmPlay(int c) override { Log("bgmPlay", c); return true; }
    bool BgmStop(int c) override { Log("bgmStop", c); return true; }
    int BgmFadeIn(int c, int t) override { Log("bgmFadeIn", c, t); return 1; }
    int BgmFadeOut(int c, int t) override { Log("bgmFadeOut", c, t); return 1; }
    bool BgmVolume(int c, int v) override { Log("bgmVolume", c, v); return true; }
    bool SeLoad(int c, const char* n) override { Log("seLoad", c, n); return true; }
    bool SePlay(int c) override { Log("sePlay", c); return true; }
    bool SeStop(int c) override { Log("seStop", c); return true; }
    int SeFadeIn(int c, int t) override { Log("seFadeIn", c, t); return 1; }
    int SeFadeOut(int c, int t) override { Log("seFadeOut", c, t); return 1; }
    int MsgPutName(const char* n, const char* t) override { Log("msgPutName", n, t); return 1; }
    int MsgPutVoice(const char* v, const char* s, const char* n, const char* t) override
    {
        Log("msgPutVoice", v, s, n, t);
        return 1;
    }
    int Input(int id, const char* const* texts, int count) override
    {
        std::string s = "Input(" + std::to_string(id);
        for (int i = 0; i < count; ++i)
            s += std::string(",") + texts[i];
        calls.push_back(s + ")");
        // The answer is stored at once, before the task has run, and also when the task then fails
        // to register.
        yxArg[0] = choice;
        return Task();
    }

private:
    // Gives the id of a new three-frame task, or -1 when registerTasks is off. The counter is
    // handed to the list together with its deleter, so nothing here frees it.
    int Task()
    {
        if (!registerTasks)
            return -1;
        return m_pList->Regist(ShortTask, new int(0), TCB_RUNNING, 0, tcbDeleteParam<int>);
    }
    static std::string Arg(int v) { return std::to_string(v); }
    static std::string Arg(bool v) { return v ? "1" : "0"; }
    // A std::string must not be built from a null pointer, hence the placeholder text.
    static std::string Arg(const char* v) { return v ? v : "(null)"; }
    // Joins the arguments with commas: Log("bgLoad", 0, "bg01", true) appends bgLoad(0,bg01,1).
    // The extra empty string keeps the array from having no elements when there are no arguments,
    // and the loop stops one short to leave it out.
    template <class... A> void Log(const char* name, A... args)
    {
        std::string s = std::string(name) + "(";
        const std::string parts[] = { Arg(args)..., "" };
        for (size_t i = 0; i + 1 < sizeof(parts) / sizeof(parts[0]); ++i)
            s += (i ? "," : "") + parts[i];
        calls.push_back(s + ")");
    }
};

} // namespace fake
