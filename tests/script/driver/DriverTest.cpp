// The script driver over scripts assembled at test time: one host command a step, the run flag,
// the end of the script, failed and unknown commands, the re-entry guard, opening and resuming.
#include "script/driver/DriverFixture.h"

#include <stdio.h>

#include "script/CmdSystem.h"
#include "script/TextSceneDriver.h"
#include "script/textscene/FakeEngine.h"

namespace {

const char kArc[] = "SCR.ARC";

// One handler call as it looked when it was made. The first argument is copied out because yxArg
// is shared and the next command may overwrite it.
struct Call {
    int command;
    int count;
    int32_t a0;
};
std::vector<Call> g_calls;
int (*g_hook)(int command) = nullptr;

int Record(YxContext*, int command, int count, CScriptDriver*)
{
    g_calls.push_back({ command, count, yxArg[0] });
    return g_hook ? g_hook(command) : 1;
}

// The call is logged before the failure is returned, so a test can tell a handler that failed from
// a command that never reached one.
int Fail(YxContext* m, int command, int count, CScriptDriver* d)
{
    Record(m, command, count, d);
    return 0;
}

// Re-enters the driver as a waiting command's nested frame would.
int Nested(YxContext* m, int command, int count, CScriptDriver* d)
{
    // Logging comes before the inner step, so a command run by that step by mistake would show up
    // in g_calls after this one.
    Record(m, command, count, d);
    EXPECT_EQ(SCRIPT_STEP_OK, d->Step());
    return 1;
}

// Borrowed from the test that sets it, where the engine is a local object. Such a test must set it
// before the step that runs command 0x0A, and reset the driver before the engine goes out of
// scope.
fake::Engine* g_engine = nullptr;

// Starts the text scene script "scene" as the command 0xD1 does.
int StartScene(YxContext* m, int command, int count, CScriptDriver* d)
{
    Record(m, command, count, d);
    textScriptRun(d, "scene", 1, g_engine);
    return 1;
}

// Commands the tests can reach, closed by the SCRIPT_TABLE_END entry. Numbers left out, such as
// 0x1FF, serve as the commands without a handler.
const ScriptCommand kTable[] = {
    { 0x04, Record }, { 0x05, Record }, { 0x06, Record }, { 0x07, Fail }, { 0x08, Nested },
    { 0x09, scriptNotBuilt }, { 0x0A, StartScene }, { SCRIPT_TABLE_END, nullptr },
};

bool g_reloaded = false;
bool Reloaded() { return g_reloaded; }

// Gives each test a closed driver, cleared machine variables, an empty call log and kTable in
// place of the real commands. The table and the probe are globals, so they are set before the test
// opens a script and put back afterwards for tests outside this fixture.
class Driver : public testing::Test {
protected:
    void SetUp() override
    {
        sdClearMachine();
        g_calls.clear();
        g_hook = nullptr;
        g_reloaded = false;
        scriptOpcodeTable = kTable;
        scriptReloadedProbe = Reloaded;
        // Tests count the lines in this log, so one left by an earlier test must not remain.
        remove("ERRORLOG.TXT");
    }
    void TearDown() override
    {
        // The driver is reset first, while the table and probe it ran with are still installed.
        driver.Reset();
        scriptOpcodeTable = scriptCoreCommands;
        scriptReloadedProbe = nullptr;
    }
    // Packs the script as main.YX with any further entries, then opens it at label main without a
    // resume block. The ASSERTs return from this helper alone, so after a failure the test body
    // still continues.
    void Open(const std::string& mainText, ScriptSources more = {})
    {
        more["main.YX"] = mainText;
        ASSERT_TRUE(sdPack(kArc, more));
        ASSERT_TRUE(driver.Open(kArc, "main", nullptr));
    }
    // The command numbers in the order they ran, without counts and arguments, for tests that
    // check order only.
    std::vector<int> Commands() const
    {
        std::vector<int> v;
        for (const Call& c : g_calls)
            v.push_back(c.command);
        return v;
    }
    CScriptDriver driver;
};

// Although "end" is assembled as host command 0, it reaches no handler: the driver reports the end
// of the script itself.
TEST_F(Driver, MainThatEndsAtOnceEndsInTheFirstStep)
{
    Open("label main\n  end\n");
    EXPECT_EQ(SCRIPT_STEP_END, driver.Step());
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(Driver, OneHostCommandAStepAndNoneForArithmeticOrJumps)
{
    Open("label main\n"
         "  mov v10, 0\n"
         "again:\n"
         "  add v10, v10, 1\n"
         "  jne v10, 50, again\n"
         "  host 4, v10\n"
         "  host 5, 7, 8\n"
         "  end\n");
    // This single step runs all fifty passes of the loop, since add and jne are not host commands,
    // and stops after host 4. The argument of 50 recorded below proves that the loop had finished.
    EXPECT_EQ(SCRIPT_STEP_OK, driver.Step());
    ASSERT_EQ(1u, g_calls.size());
    EXPECT_EQ(4, g_calls[0].command);
    EXPECT_EQ(0, g_calls[0].count);      // one argument: count is the argument count minus one
    EXPECT_EQ(50, g_calls[0].a0);
    EXPECT_EQ(SCRIPT_STEP_OK, driver.Step());
    ASSERT_EQ(2u, g_calls.size());
    EXPECT_EQ(5, g_calls[1].command);
    EXPECT_EQ(1, g_calls[1].count);
    EXPECT_EQ(SCRIPT_STEP_END, driver.Step());
}

TEST_F(Driver, ClearedRunFlagHoldsTheMachine)
{
    Open("label main\n  host 4\n  host 5\n  end\n");
    EXPECT_EQ(SCRIPT_STEP_OK, driver.Step());
    // With the flag at 0, Step still returns SCRIPT_STEP_OK, so the result alone does not tell a
    // held machine from a running one. The call log does, and setting the flag again continues at
    // host 5 with nothing lost or repeated.
    driver.m_bRun = 0;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SCRIPT_STEP_OK, driver.Step());
    EXPECT_EQ(std::vector<int>({ 4 }), Commands());
    driver.m_bRun = 1;
    EXPECT_EQ(SCRIPT_STEP_OK, driver.Step());
    EXPECT_EQ(std::vector<int>({ 4, 5 }), Commands());
}

// While the probe reports a reload, Step returns OK and leaves the script where it was. The first
// command then runs in the next step for which the probe gives false.
TEST_F(Driver, AReloadedFrameDoesNotStep)
{
    Open("label main\n  host 4\n  end\n");
    g_reloaded = true;
    EXPECT_EQ(SCRIPT_STEP_OK, driver.Step());
    EXPECT_TRUE(g_calls.empty());
    g_reloaded = false;
    EXPECT_EQ(SCRIPT_STEP_OK, driver.Step());
    EXPECT_EQ(1u, g_calls.size());
}

TEST_F(Driver, FailedUnknownAndNotBuiltCommandsFailTheStepAndTheScriptGoesOn)
{
    Open("label main\n  host 7\n  host 0x1FF\n  host 9\n  host 4\n  end\n");
    EXPECT_EQ(SCRIPT_STEP_FAIL, driver.Step());   // the handler failed
    EXPECT_EQ(SCRIPT_STEP_FAIL, driver.Step());   // no handler for 511
    EXPECT_EQ(SCRIPT_STEP_FAIL, driver.Step());   // not built
    EXPECT_EQ(SCRIPT_STEP_OK, driver.Step());
    // Only 7 and 4 are here because 0x1FF has no handler and 9 goes to scriptNotBuilt, neither of
    // which logs to g_calls. A failed step does not stop the script: each following step moves on
    // to the next command.
    EXPECT_EQ(std::vector<int>({ 7, 4 }), Commands());
    std::string log = sdReadFile("ERRORLOG.TXT");
    EXPECT_NE(std::string::npos, log.find("0x1FF")) << log;
    EXPECT_NE(std::string::npos, log.find("0x09")) << log;
}

TEST_F(Driver, ARepeatedNotBuiltCommandIsLoggedOnce)
{
    Open("label main\n"
         "  mov v1, 0\n"
         "again:\n"
         "  host 9\n"
         "  host 0x1FE\n"
         "  add v1, v1, 1\n"
         "  jne v1, 20, again\n"
         "  end\n");
    // Twenty passes with two failing commands each make 40 failed steps, and the 41st reaches the
    // end.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(SCRIPT_STEP_FAIL, driver.Step());
    EXPECT_EQ(SCRIPT_STEP_END, driver.Step());
    std::string log = sdReadFile("ERRORLOG.TXT");
    int lines = 0;
    for (char c : log)
        lines += c == '\n';
    // One line for each of the two command numbers, not one for each of the 40 failures. Without
    // this limit a script that loops over such a command would fill the log.
    EXPECT_EQ(2, lines) << log;
}

TEST_F(Driver, ATextSceneScriptRunsInPlaceOfTheMachineUntilItEnds)
{
    fake::Engine engine(&tcbList);
    g_engine = &engine;
    Open("label main\n  host 0x0A\n  host 4\n  end\n",
         { { "scene", ",set,gflg_100=1\r\n,set,gflg_101=2\r\n" }, { "tcharid.h", "\n" } });
    EXPECT_EQ(SCRIPT_STEP_OK, driver.Step());          // the command starts the text scene script
    ASSERT_NE(nullptr, driver.m_pTextScript);
    // With a null buffer SaveState only returns the size it needs. That size also shows which kind
    // of block would be written: RPD2 while a text scene script runs, RPD1 once the machine is on
    // its own again.
    EXPECT_EQ(SCRIPT_RPD2_SIZE, driver.SaveState(nullptr));
    int steps = 0;
    // The bound of 10 turns a scene that never ends into a failed check below instead of a test
    // that hangs.
    while (driver.m_pTextScript && steps < 10) {
        EXPECT_EQ(SCRIPT_STEP_OK, driver.Step());
        ++steps;
    }
    EXPECT_EQ(nullptr, driver.m_pTextScript);
    // The flag number in the scene text is the index of the machine variable: gflg_100=1 ends up
    // in yxVar[100].
    EXPECT_EQ(1, yxVar[100]);
    EXPECT_EQ(2, yxVar[101]);
    // The step in which the text scene script ended ran the machine's next command too.
    EXPECT_EQ(std::vector<int>({ 0x0A, 4 }), Commands());
    EXPECT_EQ(YX_RPD1_SIZE, driver.SaveState(nullptr));
    // The engine is a local of this test and would be gone by the time TearDown resets the driver,
    // so the reset has to happen here.
    driver.Reset();
    g_engine = nullptr;
}

// The handler of host 8 calls Step itself. If that inner call ran the script, host 4 would already
// be in the log after the first outer step, and the list would be 8, 4 instead of 8.
TEST_F(Driver, AStepInsideACommandGivesZeroAndDoesNotRunTheScript)
{
    Open("label main\n  host 8\n  host 4\n  end\n");
    EXPECT_EQ(SCRIPT_STEP_OK, driver.Step());
    EXPECT_EQ(std::vector<int>({ 8 }), Commands());   // the nested step ran nothing
    EXPECT_EQ(SCRIPT_STEP_OK, driver.Step());
    EXPECT_EQ(std::vector<int>({ 8, 4 }), Commands());
}

TEST_F(Driver, DispatchRefusesAForeignContextAndTheCallbackANullUser)
{
    Open("label main\n  host 4\n  end\n");
    // The second context is built in this buffer, so the buffer has to outlive the calls that use
    // it.
    std::vector<uint8_t> other((size_t)yxGetContextSize(1));
    YxContext* foreign = yxCreateContext(other.data(), nullptr, 1);
    // Dispatch gives 0 for a context that is not the driver's own machine, even when the command
    // has a handler. The next line makes the same call with the right context and gives 1.
    EXPECT_EQ(0, CScriptDriver::Dispatch(foreign, 4, 0, &driver));
    EXPECT_EQ(1, CScriptDriver::Dispatch(driver.GetMachine(), 4, 0, &driver));
    EXPECT_EQ(0, scriptHostCommand(driver.GetMachine(), 4, 1, nullptr));
    EXPECT_EQ(1, scriptHostCommand(driver.GetMachine(), 4, 1, &driver));
}

// Stepping a closed driver is not an error: it returns OK as an idle step does. SaveState gives a
// size of 0, which tells the caller that there is nothing to save.
TEST_F(Driver, ClosedDriverStepsNothing)
{
    EXPECT_FALSE(driver.IsOpen());
    EXPECT_EQ(SCRIPT_STEP_OK, driver.Step());
    EXPECT_EQ(0, driver.SaveState(nullptr));
}

TEST_F(Driver, OpenFailsAndReleasesEverything)
{
    struct Case {
        const char* what;
        ScriptSources files;
        const char* label;
    };
    // The first two archives lack the entry or the label. The other three hold a good script and
    // fail on the label passed to Open alone, the last having 32 characters, one more than the
    // assembler accepts in a label.
    const Case cases[] = {
        { "no main.YX", { { "other.YX", "label main\n  end\n" } }, "main" },
        { "no label main", { { "main.YX", "label start\n  end\n" } }, "main" },
        { "a label that names a path", { { "main.YX", "label main\n  end\n" } }, "..\\main" },
        { "an empty label", { { "main.YX", "label main\n  end\n" } }, "" },
        { "a label too long for a frame", { { "main.YX", "label main\n  end\n" } },
          "abcdefghijabcdefghijabcdefghijab" },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(sdPack(kArc, c.files)) << c.what;
        EXPECT_FALSE(driver.Open(kArc, c.label, nullptr)) << c.what;
        // A failed Open must leave the driver fully closed, with the run flag at 0 and no
        // directory memory, because the next case opens the same object without a Reset.
        EXPECT_FALSE(driver.IsOpen()) << c.what;
        EXPECT_EQ(0, driver.m_bRun) << c.what;
        EXPECT_EQ(nullptr, driver.m_pDirMemory) << c.what;
    }
    EXPECT_FALSE(driver.Open("missing.ARC", "main", nullptr));
    FILE* fp = fopen("bad.ARC", "wb");
    fputs("ARC2 not an archive at all", fp);
    fclose(fp);
    EXPECT_FALSE(driver.Open("bad.ARC", "main", nullptr));
    EXPECT_FALSE(driver.IsOpen());
}

// Command numbers must lie between 1 and 511 and each needs a handler. One bad entry refuses the
// whole table, and GetHandler then finds nothing.
TEST_F(Driver, CommandTableRefusesBadEntries)
{
    const ScriptCommand zero[] = { { 0, Record }, { SCRIPT_TABLE_END, nullptr } };
    const ScriptCommand high[] = { { 512, Record }, { SCRIPT_TABLE_END, nullptr } };
    const ScriptCommand null[] = { { 4, nullptr }, { SCRIPT_TABLE_END, nullptr } };
    for (const ScriptCommand* t : { zero, high, null }) {
        EXPECT_FALSE(driver.LoadCommandTable(t));
        EXPECT_EQ(nullptr, driver.GetHandler(4));
    }
    EXPECT_TRUE(driver.LoadCommandTable(kTable));
    EXPECT_EQ(Record, driver.GetHandler(4));
    EXPECT_EQ(nullptr, driver.GetHandler(600));
    // Open loads the table that scriptOpcodeTable points to. The archive here is good and kTable
    // was loaded a moment ago, yet Open fails because of the entry for 512.
    scriptOpcodeTable = high;
    ASSERT_TRUE(sdPack(kArc, { { "main.YX", "label main\n  end\n" } }));
    EXPECT_FALSE(driver.Open(kArc, "main", nullptr));
}

TEST_F(Driver, SaveAndResumeRepeatTheCommandUnderWay)
{
    const char* text = "label main\n"
                       "  host 4, 1\n"
                       "  resume\n"
                       "  host 5, 2\n"
                       "  host 6, 3\n"
                       "  end\n";
    // The first step runs host 4. The second passes the resume point, where a fresh start does
    // nothing visible, and runs host 5, so the block is saved with host 5 as the command under
    // way.
    Open(text);
    driver.Step();
    driver.Step();   // host 5 under way
    ASSERT_EQ(YX_RPD1_SIZE, driver.SaveState(nullptr));
    std::vector<uint8_t> block(YX_RPD1_SIZE);
    ASSERT_EQ(YX_RPD1_SIZE, driver.SaveState(block.data()));
    yxVar[123] = 0;
    driver.Reset();
    // Only calls made after the reopening should count in the lists below.
    g_calls.clear();
    ASSERT_TRUE(sdPack(kArc, { { "main.YX", text } }));
    ASSERT_TRUE(driver.Open(kArc, "main", block.data(), block.size()));
    EXPECT_EQ(SCRIPT_STEP_OK, driver.Step());   // the start runs host 4 again
    EXPECT_EQ(SCRIPT_STEP_OK, driver.Step());   // the resume point repeats host 5
    EXPECT_EQ(SCRIPT_STEP_OK, driver.Step());
    EXPECT_EQ(std::vector<int>({ 4, 5, 6 }), Commands());
    // The repeated command gets its argument back as well: host 5 is called with 2 again, not with
    // the 1 left by host 4.
    EXPECT_EQ(2, g_calls[1].a0);
}

TEST_F(Driver, DamagedResumeBlocksAreRefused)
{
    Open("label main\n  host 4\n  end\n");
    std::vector<uint8_t> good(YX_RPD1_SIZE);
    driver.SaveState(good.data());
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        size_t size;
    };
    // Each copy starts from a valid block or header and gets one thing wrong, so that no other
    // check can be the one that refuses it.
    std::vector<uint8_t> magic = good, size = good, rpd2 = good, rpd2Short(SCRIPT_RPD2_SIZE, 0);
    memcpy(magic.data(), "RPD9", 4);
    size[4] = 0x65;   // 20581
    memcpy(rpd2.data(), "RPD2", 4);   // size field 20580, not 20076
    memcpy(rpd2Short.data(), "RPD2", 4);
    // The size field starts at offset 4, low byte first: 20076 is 0x4E6C and is stored as 6C 4E.
    // The header is therefore right, and only the length of 20000 given with it is too short.
    rpd2Short[4] = (uint8_t)(SCRIPT_RPD2_SIZE & 0xFF);
    rpd2Short[5] = (uint8_t)(SCRIPT_RPD2_SIZE >> 8);
    // The length passed to Resume is separate from the vector's own size. "RPD1 cut short" and
    // "nothing" use the undamaged block and just claim 1000 and 4 bytes of it.
    const Case cases[] = {
        { "wrong magic", magic, magic.size() },
        { "wrong size", size, size.size() },
        { "RPD1 cut short", good, 1000 },
        { "RPD2 with the RPD1 size", rpd2, rpd2.size() },
        { "RPD2 shorter than it says", rpd2Short, 20000 },
        { "nothing", good, 4 },
    };
    for (const Case& c : cases) {
        // Resume returns 2 for a refused block, against 0 for an accepted one. A refused block
        // must not be kept as the stored text block either.
        EXPECT_EQ(2, driver.Resume(c.block.data(), c.size, "main")) << c.what;
        EXPECT_EQ(nullptr, driver.GetStoredTextBlock()) << c.what;
    }
    driver.Reset();
    // Open checks the resume block too: with a good archive and label, a damaged block still
    // leaves the driver closed.
    EXPECT_FALSE(driver.Open(kArc, "main", magic.data(), magic.size()));
    EXPECT_FALSE(driver.IsOpen());
}

TEST_F(Driver, ResumeFromATextSceneBlockKeepsItAndTakesItsVariables)
{
    Open("label main\n  host 4\n  end\n");
    std::vector<uint8_t> block(SCRIPT_RPD2_SIZE, 0);
    memcpy(block.data(), "RPD2", 4);
    block[4] = (uint8_t)(SCRIPT_RPD2_SIZE & 0xFF);
    block[5] = (uint8_t)(SCRIPT_RPD2_SIZE >> 8);
    // Variables are stored as 16-bit values, low byte first, so variable 77 lies 2 * 77 bytes into
    // the variable area and 34 12 reads back as 0x1234.
    block[SCRIPT_RPD2_VARS + 2 * 77] = 0x34;
    block[SCRIPT_RPD2_VARS + 2 * 77 + 1] = 0x12;
    ASSERT_EQ(0, driver.Resume(block.data(), block.size(), "main"));
    EXPECT_EQ(0x1234, yxVar[77]);
    ASSERT_NE(nullptr, driver.GetStoredTextBlock());
    EXPECT_EQ(0, memcmp(driver.GetStoredTextBlock(), block.data(), block.size()));
    // The stored block belongs to the open session, so a reset drops it.
    driver.Reset();
    EXPECT_EQ(nullptr, driver.GetStoredTextBlock());
}

TEST_F(Driver, MessageKeyIsTheFileAndAnArgument)
{
    Open("label main\n  call \"scene2\", \"s\"\n  end\n",
         { { "scene2.YX", "label s\n  host 4, 41, 42\n  ret\n" } });
    driver.Step();
    char name[32];
    int value = -1;
    // The last argument picks which command argument becomes the value: index 1 of "host 4, 41,
    // 42" is 42. The name is that of the file called into, without its .YX ending.
    driver.GetMessageKey(name, sizeof(name), &value, 1);
    EXPECT_STREQ("scene2", name);
    EXPECT_EQ(42, value);
    // A buffer of 4 holds three characters and the terminator, so "scene2" is cut to "sce". The
    // value pointer may be null when only the name is wanted.
    driver.GetMessageKey(name, 4, nullptr, 0);
    EXPECT_STREQ("sce", name);
}

// Each message of a text scene script is keyed by the script and its line, not by the machine's
// file and the register that happens to hold the command's argument.
struct KeyEngine : fake::Engine {
    explicit KeyEngine(CTCBList* list, CScriptDriver* d) : fake::Engine(list), driver(d) {}
    // The key is asked for while the message is being put, since the scene's line has moved on by
    // the time Step returns to the test.
    int MsgPutName(const char*, const char*) override
    {
        char name[32];
        int value = -1;
        driver->GetMessageKey(name, sizeof(name), &value, 1);
        keys.push_back(std::string(name) + ":" + std::to_string(value));
        return 1;
    }
    CScriptDriver* driver;
    std::vector<std::string> keys;
};

TEST_F(Driver, MessageKeyInATextSceneScriptIsItsNameAndLine)
{
    KeyEngine engine(&tcbList, &driver);
    g_engine = &engine;
    Open("label main\n  host 0x0A\n  host 4\n  end\n",
         { { "scene", ",A,one\r\n// note\r\n,B,two\r\n,B,three\r\n" }, { "tcharid.h", "\n" } });
    // Two logged commands mean that host 4 has run after 0x0A, which happens only once the scene
    // is over. The limit of 10 steps ends the loop if it never is.
    for (int steps = 0; steps < 10 && Commands().size() < 2; ++steps)
        driver.Step();
    // The "// note" line is not counted, so the message after it has number 2 although it stands
    // on the third line of the text.
    EXPECT_EQ(std::vector<std::string>({ "scene:1", "scene:2", "scene:3" }), engine.keys);
    char name[32];
    int value = -1;
    // With the scene gone the key comes from the machine's file again, so the name is "main" and
    // no longer "scene".
    driver.GetMessageKey(name, sizeof(name), &value, 0);   // the machine's own again
    EXPECT_STREQ("main", name);
    driver.Reset();
    g_engine = nullptr;
}

// Works on the global scriptDriver, which scriptReadEntry reads through, and so needs no fixture.
// The reset at the start makes sure that nothing is open for the null check, and the one at the
// end leaves the global closed for other tests.
TEST(ScriptReadEntry, ReadsThroughTheOpenDriver)
{
    scriptDriver.Reset();
    EXPECT_EQ(nullptr, scriptReadEntry("list.txt"));
    ASSERT_TRUE(sdPack(kArc, { { "main.YX", "label main\n  end\n" }, { "list.txt", "gflg1,a.png\n" } }));
    ASSERT_TRUE(scriptDriver.Open(kArc, "main", nullptr));
    // The entry was packed as list.txt, so finding it under this name shows that the lookup
    // ignores case. The text comes back zero-terminated in memory that the caller must release
    // with free.
    char* text = scriptReadEntry("LIST.TXT");
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("gflg1,a.png\n", text);
    free(text);
    EXPECT_EQ(nullptr, scriptReadEntry("none.txt"));
    scriptDriver.Reset();
}

} // namespace
