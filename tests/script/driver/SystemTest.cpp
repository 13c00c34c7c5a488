// The system, variable, seen-graphics and wait commands: through scripts run by the driver with
// the core command table, and the functions behind them on their edge cases.
#include "script/driver/DriverFixture.h"

#include <stdio.h>

#include "script/CmdSystem.h"
#include "core/GameState.h"
#include "core/Settings.h"
#include "core/TCBList.h"

namespace {

// Checks the core commands at two levels: scripts stepped by scriptDriver, and direct calls to the
// functions behind the commands. Run opens a packed script, StepAll or single steps execute it,
// and tcbList.Exec runs the tasks that end waits. Results are read from yxVar and gameState, which
// SetUp resets along with the task list. Time and mouse clicks come from FakeClock and g_click, so
// a wait ends exactly when a test says so.
const char kArc[] = "SCR.ARC";

// A hand-driven millisecond clock for every CTimer.
struct FakeClock {
    // Static because timerSetClock takes a plain function; creating an object installs the clock
    // at 1000 and destroying it removes it again.
    static uint32_t now;
    static uint32_t Read() { return now; }
    FakeClock() { now = 1000; timerSetClock(Read); }
    ~FakeClock() { timerSetClock(nullptr); }
};
uint32_t FakeClock::now = 0;

bool g_click = false;
bool TakeClick()
{
    // Reading a click uses it up, so one click can end one wait and is not seen by the next.
    bool c = g_click;
    g_click = false;
    return c;
}

class Commands : public testing::Test {
protected:
    void SetUp() override
    {
        sdClearMachine();
        gameStateReset(&gameState);
        tcbList.Clear();
        scriptOpcodeTable = scriptCoreCommands;
        // TearDown replaces this with a function that reports no click, so later tests do not
        // depend on g_click.
        scriptHost.takeLeftClick = TakeClick;
        g_click = false;
        remove("ERRORLOG.TXT");
    }
    void TearDown() override
    {
        scriptDriver.Reset();
        tcbList.Clear();
        scriptHost.takeLeftClick = [] { return false; };
    }
    void Run(const std::string& body)
    {
        ASSERT_TRUE(sdPack(kArc, { { "main.YX", "label main\n" + body + "  end\n" } }));
        ASSERT_TRUE(scriptDriver.Open(kArc, "main", nullptr));
    }
    // Steps until the end; the results of the steps that ran a command.
    std::vector<int> StepAll(int limit = 100)
    {
        std::vector<int> results;
        // The limit stops a script that is held for good. The final end step is not recorded, so
        // the results match the commands one to one.
        for (int i = 0; i < limit; ++i) {
            int r = scriptDriver.Step();
            if (r == SCRIPT_STEP_END)
                break;
            results.push_back(r);
            tcbList.Exec();
        }
        return results;
    }
};

void SetVars(int first, std::initializer_list<int> values)
{
    // Values are cut to 16 bits, as the variables are int16_t.
    for (int v : values)
        yxVar[first++] = (int16_t)v;
}

std::vector<int> Vars(int first, int count)
{
    // Widened to int, so the contents can be compared with plain initializer lists.
    return std::vector<int>(yxVar + first, yxVar + first + count);
}

TEST_F(Commands, VariableBlockCommandsThroughAScript)
{
    SetVars(100, { 3, -1, 2 });
    SetVars(200, { 3, -1, 2 });
    SetVars(300, { 4, 0, 9, 0 });
    // A command leaves its result in r64 and the next one may overwrite it, so each mov follows at
    // once.
    Run("  varSort 100, 3, 0\n"
        "  varSort 200, 3, 1\n"
        "  varCopy 400, 100, 3\n"
        "  varFill 500, 7, 4\n"
        "  varPutFree 300, 55, 4\n"
        "  mov v600, r64\n"
        "  varCountSet 300, 4\n"
        "  mov v601, r64\n"
        "  varLookupPair 2, 7, 5, 50, 7, 70\n"
        "  mov v602, r64\n"
        "  varLookupPair 2, 9, 5, 50, 7, 70\n"
        "  mov v603, r64\n"
        "  varLookupPair 5, 7, 5, 50\n"      // asks for more pairs than it carries
        "  mov v604, r64\n"
        "  varSetList 700, 1, -2, 60000\n");
    std::vector<int> results = StepAll();
    // Compares with a list of the same length, so this says that no step failed, not how many ran.
    EXPECT_EQ(std::vector<int>(results.size(), SCRIPT_STEP_OK), results);
    EXPECT_EQ(std::vector<int>({ -1, 2, 3 }), Vars(100, 3));
    EXPECT_EQ(std::vector<int>({ 3, 2, -1 }), Vars(200, 3));
    EXPECT_EQ(std::vector<int>({ -1, 2, 3 }), Vars(400, 3));
    // The fifth value lies just behind the filled range and must still be 0.
    EXPECT_EQ(std::vector<int>({ 7, 7, 7, 7, 0 }), Vars(500, 5));
    // The first zero of 4, 0, 9, 0 takes the 55; that leaves three values that are not zero, the
    // count expected in v601.
    EXPECT_EQ(std::vector<int>({ 4, 55, 9, 0 }), Vars(300, 4));
    EXPECT_EQ(1, yxVar[600]);
    EXPECT_EQ(3, yxVar[601]);
    EXPECT_EQ(70, yxVar[602]);
    EXPECT_EQ(0, yxVar[603]);
    EXPECT_EQ(0, yxVar[604]);
    // 60000 does not fit in 16 bits and wraps to 60000 - 65536 = -5536.
    EXPECT_EQ(std::vector<int>({ 1, -2, -5536 }), Vars(700, 3));
}

TEST_F(Commands, PutFreeOnAFullRangeStoresNothing)
{
    SetVars(10, { 1, 2, 3 });
    // Zero marks a free place, and 1, 2, 3 has none.
    EXPECT_FALSE(varPutFree(10, 9, 3));
    EXPECT_EQ(std::vector<int>({ 1, 2, 3 }), Vars(10, 3));
}

TEST_F(Commands, RangesOutsideTheVariablesChangeNothingAndFail)
{
    struct Case {
        const char* what;
        int first, count;
    } cases[] = {
        { "negative first", -1, 2 }, { "past the end", 9999, 2 }, { "negative count", 10, -1 },
        { "first far out", 20000, 1 },
    };
    // A marker in the last variable: the range 9999, 2 starts on a valid index, so a fill that
    // checked as it went would overwrite it.
    yxVar[9999] = 5;
    for (const Case& c : cases) {
        EXPECT_FALSE(varFill(c.first, 1, c.count)) << c.what;
        // The bad range is tried as the target and then as the source.
        EXPECT_FALSE(varCopy(c.first, 0, c.count)) << c.what;
        EXPECT_FALSE(varCopy(0, c.first, c.count)) << c.what;
        EXPECT_FALSE(varSort(c.first, c.count, 0)) << c.what;
        EXPECT_FALSE(varSaveFile("out.dat", c.first, c.count)) << c.what;
        EXPECT_EQ(0, varCountSet(c.first, c.count)) << c.what;
    }
    EXPECT_EQ(5, yxVar[9999]);
    EXPECT_EQ(0, yxVar[0]);
    EXPECT_TRUE(varFill(9999, 6, 1));
    EXPECT_EQ(6, yxVar[9999]);
    // An empty range is nothing to do wherever it starts (and touches nothing).
    for (int first : { -1, 10000, 20000 }) {
        EXPECT_TRUE(varSort(first, 0, 0)) << first;
        EXPECT_TRUE(varFill(first, 1, 0)) << first;
        EXPECT_EQ(0, varCountSet(first, 0)) << first;
    }
    // Through a script the command fails and the script goes on.
    Run("  varFill 9990, 1, 20\n  varFill 1, 2, 1\n");
    // The range 9990, 20 would cross the end; it is refused as a whole, so variable 9999 keeps its
    // 6.
    EXPECT_EQ(std::vector<int>({ SCRIPT_STEP_FAIL, SCRIPT_STEP_OK }), StepAll());
    EXPECT_EQ(2, yxVar[1]);
    EXPECT_EQ(6, yxVar[9999]);
}

TEST_F(Commands, RawVariableFilesRoundTripAndRefuseShortFiles)
{
    SetVars(6000, { 1, -2, 300 });
    ASSERT_TRUE(varSaveFile("vars.dat", 6000, 3));
    std::string raw = sdReadFile("vars.dat");
    // Two bytes per variable, low byte first: 300 is 0x012C and becomes 2C 01. The length is given
    // because the text contains a zero byte.
    EXPECT_EQ(std::string("\x01\x00\xFE\xFF\x2C\x01", 6), raw);
    ASSERT_TRUE(varLoadFile("vars.dat", 8000, 3));
    EXPECT_EQ(std::vector<int>({ 1, -2, 300 }), Vars(8000, 3));

    FILE* fp = fopen("short.dat", "wb");
    // 3998 bytes are 1999 variables, one short of the 2000 requested. The load must fail before it
    // stores anything.
    std::vector<char> bytes(3998, 1);
    fwrite(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);
    EXPECT_FALSE(varLoadFile("short.dat", 6000, 2000));
    EXPECT_EQ(std::vector<int>({ 1, -2, 300 }), Vars(6000, 3));
    EXPECT_FALSE(varLoadFile("missing.dat", 6000, 1));
    // Unlike varFill and varSort, the file functions refuse a count of 0.
    EXPECT_FALSE(varLoadFile("vars.dat", 6000, 0));
    EXPECT_FALSE(varSaveFile("vars.dat", 6000, 0));
}

TEST_F(Commands, VariableFileNamesStayBelowTheCurrentDirectory)
{
    const char* refused[] = { "", "..\\x.dat", "a\\..\\..\\x.dat", "../x.dat", "\\x.dat", "/tmp/x.dat",
                              "C:\\x.dat", "c:x.dat", "a\\\\b.dat", "dir\\", ".." };
    // A marker that shows whether a refused load wrote to the variable after all.
    yxVar[10] = 42;
    for (const char* name : refused) {
        char path[RAWVAR_PATH_SIZE];
        EXPECT_FALSE(varMakePath(name, path, sizeof(path))) << name;
        EXPECT_FALSE(varSaveFile(name, 10, 1)) << name;
        EXPECT_FALSE(varLoadFile(name, 10, 1)) << name;
    }
    EXPECT_EQ(42, yxVar[10]);
    std::string longName(300, 'a');
    EXPECT_FALSE(varSaveFile(longName.c_str(), 10, 1));
    char path[RAWVAR_PATH_SIZE];
    EXPECT_TRUE(varMakePath("save\\system.dat", path, sizeof(path)));
    // Two dots inside a name are allowed; only a path part made of them leads upwards.
    EXPECT_TRUE(varMakePath("a..b.dat", path, sizeof(path)));
}

TEST_F(Commands, SystemSwitches)
{
    DrawMode = 1;
    Run("  sysSetSaveEnable 1\n"
        "  sysIs2D\n"
        "  mov v1, r64\n");
    // Set together so that the single autoSkipOff call below has both to clear.
    gameState.skip = gameState.autoMode = 1;
    StepAll();
    EXPECT_EQ(1, gameState.saveAllowed);
    EXPECT_EQ(1, yxVar[1]);
    autoSkipOff();
    EXPECT_EQ(0, gameState.skip);
    EXPECT_EQ(0, gameState.autoMode);
    DrawMode = 0;
    EXPECT_EQ(0, sysIs2D());
}

TEST_F(Commands, SeenGraphicsLookupsWithoutTheMapGiveZero)
{
    Run("  cgmapAdd \"ev01.png\"\n"
        "  cgmapFind \"ev01.png\"\n"
        "  mov v1, r64\n");
    StepAll();
    // Whether the driver has a map is known only at run time, so both outcomes are accepted, each
    // with its own expected value.
    if (scriptDriver.GetExtraData() == nullptr)
        EXPECT_EQ(0, yxVar[1]);
    else
        EXPECT_EQ(1, yxVar[1]);
}

TEST_F(Commands, TimedWaitCountsFromItsStart)
{
    FakeClock clock;
    Run("  waitStart\n"
        "  host 4\n"
        "  execWait 100, 0\n"
        "  mov v1, 1\n"
        "  host 4\n");
    EXPECT_EQ(SCRIPT_STEP_OK, scriptDriver.Step());   // waitStart
    EXPECT_EQ(WAIT_TIMED, gameState.wait);
    // The wait began at 1000 and execWait runs at 1060. The 100 ms count from waitStart, so the
    // script is still held at 1099 and released at 1100.
    clock.now += 60;
    EXPECT_EQ(SCRIPT_STEP_OK, scriptDriver.Step());   // host 4
    EXPECT_EQ(SCRIPT_STEP_OK, scriptDriver.Step());   // execWait
    EXPECT_EQ(0, scriptDriver.m_bRun);
    gameState.skip = 1;   // an unclickable wait is not shortened by skipping
    tcbList.Exec();
    EXPECT_EQ(0, scriptDriver.m_bRun);
    clock.now += 39;
    tcbList.Exec();
    EXPECT_EQ(0, scriptDriver.m_bRun);
    clock.now += 1;
    tcbList.Exec();
    EXPECT_EQ(1, scriptDriver.m_bRun);
    EXPECT_EQ(WAIT_NONE, gameState.wait);
    EXPECT_EQ(SCRIPT_STEP_OK, scriptDriver.Step());
    EXPECT_EQ(1, yxVar[1]);
}

TEST_F(Commands, ClickableWaitEndsOnAClickOrWhenSkipping)
{
    FakeClock clock;
    for (int how = 0; how < 2; ++how) {
        // Also clears the skip flag, so each round starts with neither cause present.
        gameStateReset(&gameState);
        ASSERT_TRUE(waitStart());
        ASSERT_GE(execWait(10000, 1), 0);
        // The clock stands still, so the 10000 ms cannot run out and only the click or the skip
        // flag can end the wait.
        tcbList.Exec();
        EXPECT_EQ(0, scriptDriver.m_bRun);
        if (how == 0)
            g_click = true;
        else
            gameState.skip = 1;
        tcbList.Exec();
        EXPECT_EQ(1, scriptDriver.m_bRun) << how;
        EXPECT_EQ(WAIT_NONE, gameState.wait) << how;
    }
}

TEST_F(Commands, WaitsRefusedOutOfOrder)
{
    // waitStart only marks a wait as pending and does not hold the script, so the commands after
    // it still get their step.
    Run("  execWait 10, 0\n"      // no waitStart before it
        "  waitStart\n"
        "  waitStart\n"           // a wait is already pending
        "  Click\n");             // only without a pending wait
    EXPECT_EQ(std::vector<int>({ SCRIPT_STEP_FAIL, SCRIPT_STEP_OK, SCRIPT_STEP_FAIL, SCRIPT_STEP_FAIL }),
              StepAll(4));
}

TEST_F(Commands, ClickWaitHoldsTheScriptUntilAClick)
{
    Run("  Click\n  mov v1, 1\n  host 4\n");
    EXPECT_EQ(SCRIPT_STEP_OK, scriptDriver.Step());
    EXPECT_EQ(WAIT_CLICK, gameState.wait);
    for (int i = 0; i < 3; ++i) {
        tcbList.Exec();
        // A step on a held script reports success without running anything, so v1 has to be
        // checked to see that it was held.
        EXPECT_EQ(SCRIPT_STEP_OK, scriptDriver.Step());
    }
    EXPECT_EQ(0, yxVar[1]);
    g_click = true;
    tcbList.Exec();
    EXPECT_EQ(WAIT_NONE, gameState.wait);
    EXPECT_EQ(SCRIPT_STEP_OK, scriptDriver.Step());
    EXPECT_EQ(1, yxVar[1]);
}

TEST_F(Commands, ACommandOfAnotherPartIsUnknownInTheCoreTable)
{
    Run("  msgPut \"text\"\n  host 4\n");
    // An unknown command fails on its own, and the script goes on with host 4.
    EXPECT_EQ(std::vector<int>({ SCRIPT_STEP_FAIL, SCRIPT_STEP_OK }), StepAll());
}

TEST_F(Commands, StringArgumentsMustBeCarriedAndFit)
{
    Run("  varSaveFile \"ok.dat\", 5, 1\n"
        "  hostw 8, 0\n");     // the command word alone: no name argument
    EXPECT_EQ(std::vector<int>({ SCRIPT_STEP_OK, SCRIPT_STEP_FAIL }), StepAll());
    char small[4];
    EXPECT_FALSE(scriptStringArg(scriptDriver.GetMachine(), 0, 0, small, sizeof(small)));
    // After a failure the buffer holds an empty string, although it was not initialised before the
    // call.
    EXPECT_STREQ("", small);
}

} // namespace
