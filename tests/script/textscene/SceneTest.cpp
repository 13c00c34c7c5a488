// A text scene script run end to end through the script driver over the real archive, variables,
// callback task list, wait commands, save switch and character order; only the routines that
// need the screen, the sound or the message window are recorded by the fake engine.
#include <gtest/gtest.h>

#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "FakeEngine.h"
#include "graphics/CharOrder.h"
#include "script/CmdSystem.h"
#include "script/ScrArcWriter.h"
#include "script/ScriptDriver.h"
#include "script/TextSceneDriver.h"
#include "script/TextScript.h"
#include "core/GameState.h"
#include "tools/yxasm/YxAsm.h"

namespace {

// The fake with the portable routines of the script API put back.
class SceneEngine : public fake::Engine {
public:
    SceneEngine() : fake::Engine(&tcbList) {}
    void SysSetSaveEnable(int v) override { sysSetSaveEnable(v); }
    bool WaitStart() override { return waitStart(); }
    int ExecWait(int t, int c) override
    {
        waits++;
        return execWait((uint32_t)t, c);
    }
    void CharSetOrder(int s, int p) override { charbuf_SetOrder(s, p); }
    int waits = 0;
};

const char kScene[] =
    ",define,,,,,,,,,,,,,,,\r\n"
    ",set,gflg_100=1\r\n"
    ",wait,start\r\n"
    ",wait,time=1\r\n"
    ",select,\"gflg100,L1,0,L2,1\"\r\n"
    ",S,skipped\r\n"
    ":L2\r\n"
    ",S,after\r\n";

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        memset(yxVar, 0, sizeof(yxVar));
        gameStateReset(&gameState);
        charbuf_ResetOrder();
        std::vector<uint8_t> main;
        std::string error;
        const char source[] = "label main\n  end\n";
        ASSERT_TRUE(yxasmAssemble(source, strlen(source), &main, &error)) << error;
        CScrArcWriter writer;
        writer.Add("main.YX", main.data(), main.size());
        writer.Add("scene", kScene, strlen(kScene));
        writer.Add("tcharid.h", "#define S s1\n", 13);
        ASSERT_TRUE(writer.Write("SCR.ARC"));
        ASSERT_TRUE(scriptDriver.Open("SCR.ARC", "main", nullptr));
    }
    void TearDown() override
    {
        tsEndDriverScript(&scriptDriver);
        scriptDriver.Reset();
        tcbList.Clear();
    }

    // Engine steps as the frame loop makes them, with the task list run between them, until the
    // script has ended; the steps taken.
    int RunToEnd(int limit = 1000)
    {
        const clock_t start = clock();
        for (int step = 1; step <= limit; ++step) {
            if (scriptDriver.m_bRun && tsStepDriverScript(&scriptDriver) == TS_RUN_ENDED)
                return step;
            tcbList.Exec();
            while (!scriptDriver.m_bRun && clock() - start < 5 * CLOCKS_PER_SEC)
                tcbList.Exec();
        }
        return -1;
    }

    SceneEngine engine;
};

TEST_F(SceneTest, RunsThroughWaitsAndJumps)
{
    textScriptRun(&scriptDriver, "scene", 1, &engine);
    ASSERT_NE(scriptDriver.m_pTextScript, nullptr);
    EXPECT_EQ(gameState.saveAllowed, 1);
    EXPECT_EQ(RunToEnd(), 7);           // six lines, the jump in one step, then the end
    EXPECT_EQ(scriptDriver.m_pTextScript, nullptr);
    EXPECT_EQ(engine.waits, 1);
    EXPECT_EQ(gameState.wait, WAIT_NONE);
    EXPECT_EQ(yxVar[100], 1);
    const std::string tail = "msgPutName(S,after\\p\\l);efxScrollStop();";
    const std::string calls = engine.Joined();
    ASSERT_GE(calls.size(), tail.size());
    EXPECT_EQ(calls.substr(calls.size() - tail.size()), tail);
    EXPECT_EQ(engine.Joined().find("skipped"), std::string::npos);
    EXPECT_EQ(charbuf_GetFrontmost(), 8);   // the define line sent every slot to the front in turn
    EXPECT_EQ(gameState.saveAllowed, 0);    // the script's end locks saving again
}

TEST_F(SceneTest, ResumesFromSavedGameThroughTheDriver)
{
    textScriptRun(&scriptDriver, "scene", 0, &engine);
    CTextScript* script = scriptDriver.m_pTextScript;
    script->Run();
    script->Run();                      // the set line: variable 100 = 1
    std::vector<uint8_t> block(script->SaveState(nullptr));
    ASSERT_EQ(script->SaveState(block.data()), TS_RPD2_SIZE);
    tsEndDriverScript(&scriptDriver);
    scriptDriver.Reset();

    memset(yxVar, 0, sizeof(yxVar));
    ASSERT_TRUE(scriptDriver.Open("SCR.ARC", "main", block.data(), block.size()));
    EXPECT_EQ(yxVar[100], 1);
    ASSERT_NE(scriptDriver.GetStoredTextBlock(), nullptr);
    engine.Clear();
    textScriptRun(&scriptDriver, "SCENE", 1, &engine);
    EXPECT_EQ(scriptDriver.GetStoredTextBlock(), nullptr);   // handed over and freed
    EXPECT_EQ(yxVar[YX_START_REASON_VAR], 0);
    int32_t count = 0;
    scriptDriver.m_pTextScript->GetPosition(nullptr, 0, &count);
    EXPECT_EQ(count, 1);                // the saved line (the set) runs again
    EXPECT_EQ(engine.Joined(), "");     // no default positions for a resumed script
    EXPECT_EQ(RunToEnd(), 6);
    const std::string tail = "msgPutName(S,after\\p\\l);efxScrollStop();";
    const std::string calls = engine.Joined();
    ASSERT_GE(calls.size(), tail.size());
    EXPECT_EQ(calls.substr(calls.size() - tail.size()), tail);
}

} // namespace
