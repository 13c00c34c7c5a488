// The user-interface object commands run by the script driver over the 2D emulation mode's
// layers: windows opened, shown, hidden and closed on layer 5 (the message window on layer 3),
// buttons added, locked, moved and removed, the key lock of the gallery pages, and the web and
// movie commands' addresses and refusals.
#include <windows.h>

#include <string>
#include <vector>

#include "graphics/win/ButtonSprite.h"
#include "script/win/CmdMedia.h"
#include "script/win/CmdTable.h"
#include "script/win/CmdUi.h"
#include "script/driver/DriverFixture.h"
#include "program/BrowserWindow.h"
#include "program/Environment.h"
#include "program/MainWindow.h"
#include "core/win/MsgBox.h"
#include "ui/win/Popup.h"
#include "ui/windows/UiFixtures.h"

namespace {

// Run rewrites this archive for each script, so one name serves all the tests and the driver must
// let go of it (Reset in TearDown) between them.
const char kArc[] = "SCR.ARC";
const char kClass[] = "UiCmdTest";

// The wParam of each WM_COMMAND in order of arrival. It is a global because a window procedure has
// no access to the fixture, so WebCmd empties it before use.
std::vector<WPARAM> commandsSeen;

// Notes commands and still passes every message on, since DefWindowProcA has to answer the
// creation messages for CreateWindowA to succeed.
LRESULT CALLBACK RecordingProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COMMAND)
        commandsSeen.push_back(wp);
    return DefWindowProcA(wnd, msg, wp, lp);
}

// Fixture for the script commands that work on windows. A test hands its commands to Run, which
// executes none of them, then calls Step once for each command and looks at the window map, the
// layers and the game mode in between.
class UiCmd : public UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        // The pictures and window definitions are written once per process and shared by the later
        // tests, so a test must not change or delete them.
        static bool written = false;
        if (!written) {
            uiButton("btn", 40, 16);
            uiPicture("pic.png", 30, 20);
            // Window 1200: a frame at (0, 0) whose children start at (10, 5), with button 1 at (4, 4).
            uiWriteWdd("win_map\\win_map.wdd", { uiPart(1200, 1, 0, 0, 0, "", 10, 5), uiPart(1, 3, 1200, 4, 4, "btn.png"),
                                                 uiPart(2, 2, 1200, 60, 0, "pic.png") });
            uiWriteWdd("win_cg1\\win_cg1.wdd", { uiPart(1901, 1, 0, 0, 0) });
            uiWriteWdd("win_cg2\\win_cg2.wdd", { uiPart(1902, 1, 0, 0, 0) });
            uiWriteWdd("win_message\\win_message.wdd", { uiPart(100, 1, 0, 0, 0), uiPart(1, 2, 100, 0, 0, "pic.png") });
            uiWriteWdd("menu\\menu.wdd", { uiPart(700, 1, 0, 0, 0), uiPart(3, 3, 700, 0, 0, "btn.png") });
            written = true;
        }
        sdClearMachine();
        // A global that the gallery pages set; without this a lock left by an earlier test would
        // spoil the expected values.
        uiKeyLock = 0;
        scriptInstallGame();
    }
    void TearDown() override
    {
        scriptDriver.Reset();
        // The opcode table is a global too and would outlive the test, so the core commands are
        // put back before the base fixture shuts down.
        scriptOpcodeTable = scriptCoreCommands;
        UiScene::TearDown();
    }
    // Wraps the body in a label and a final end. A script of n commands therefore gives n results,
    // and one more Step returns SCRIPT_STEP_END.
    void Run(const std::string& body)
    {
        ASSERT_TRUE(sdPack(kArc, { { "main.YX", "label main\n" + body + "  end\n" } }));
        ASSERT_TRUE(scriptDriver.Open(kArc, "main", nullptr));
    }
    // One host command a step: the step's result.
    int Step() { return scriptDriver.Step(); }
    CButtonSprite* Button(int window, int part) { return objwndGetButton(window, part, 0); }
};

TEST_F(UiCmd, OpenShowsTheWindowOnLayer5InScriptModeAndCloseTakesItAway)
{
    Run("  uiOpen 1200, 30, 40\n"
        "  uiOpen 1999, 0, 0\n"       // no definition: nothing happens, and that is no failure
        "  uiClose 1200\n"
        "  uiClose 1200\n");
    ASSERT_EQ(SCRIPT_STEP_OK, Step());
    ASSERT_NE(nullptr, objwndGet(1200));
    CButtonSprite* button = Button(1200, 1);
    ASSERT_NE(nullptr, button);
    // A part's place is the sum of the uiOpen position, the frame's child origin and the part's
    // own offset: 30 + 10 + 4 = 44 across and 40 + 5 + 4 = 49 down.
    EXPECT_EQ(30 + 10 + 4, button->m_nX);
    EXPECT_EQ(40 + 5 + 4, button->m_nY);
    EXPECT_EQ(1, button->m_nButtonId);
    // Window 1200 puts two sprites in the layer, the button and the picture; its frame has no
    // picture and adds none.
    EXPECT_EQ(2, layer5->GetSpriteCount());
    EXPECT_EQ(GAMEMODE_SCRIPTWINDOW, gameState.mode);

    EXPECT_EQ(SCRIPT_STEP_OK, Step());
    // The unknown id 1999 must leave no empty entry in the map, and window 1200 stays as it was.
    EXPECT_EQ(1u, objwndMap.size());
    EXPECT_EQ(2, layer5->GetSpriteCount());

    EXPECT_EQ(SCRIPT_STEP_OK, Step());
    EXPECT_EQ(nullptr, objwndGet(1200));
    EXPECT_EQ(0, layer5->GetSpriteCount());
    EXPECT_EQ(GAMEMODE_NONE, gameState.mode);

    EXPECT_EQ(SCRIPT_STEP_FAIL, Step());   // nothing left to close
    EXPECT_EQ(SCRIPT_STEP_END, Step());
}

// The lock is a flag and not a count. Both pages set it, and closing 1901 clears it although 1902
// is still open.
TEST_F(UiCmd, GalleryPagesLockTheKeysUntilAnyOfThemCloses)
{
    Run("  uiOpen 1901, 0, 0\n"
        "  uiOpen 1902, 0, 0\n"
        "  uiClose 1901\n"
        "  uiOpen 1200, 0, 0\n"
        "  uiClose 1902\n");
    // Expected lock after each command: the two gallery pages give 1 and 1, closing 1901 gives 0,
    // opening the ordinary window 1200 does not set it again, and closing 1902 leaves it at 0.
    const int lockAfter[] = { 1, 1, 0, 0, 0 };
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(SCRIPT_STEP_OK, Step()) << "command " << i;
        EXPECT_EQ(lockAfter[i], uiKeyLock) << "command " << i;
    }
    EXPECT_NE(nullptr, objwndGet(1200));
}

TEST_F(UiCmd, OpeningAnOpenWindowAgainReplacesIt)
{
    // Backslashes are escaped twice, once for C++ and once for the script assembler, so four of
    // them here reach the command as one.
    Run("  uiOpen 1200, 0, 0\n"
        "  uiOpen 1200, 50, 0\n"
        "  uiOpenByName \"menu\\\\menu.wdd\", 0, 0\n"
        "  uiOpenByName \"menu\\\\menu.wdd\", 0, 0\n"
        "  uiClose 1200\n"
        "  uiClose 700\n");
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(SCRIPT_STEP_OK, Step());
    EXPECT_EQ(3, layer5->GetSpriteCount());   // one window 1200 (2 sprites) and one menu
    EXPECT_EQ(50 + 10 + 4, Button(1200, 1)->m_nX);
    // One close for each id is enough, which shows that the second open did not stack another
    // window under the same id.
    ASSERT_EQ(SCRIPT_STEP_OK, Step());
    ASSERT_EQ(SCRIPT_STEP_OK, Step());
    EXPECT_EQ(0, layer5->GetSpriteCount());   // nothing of the first ones stayed behind
    EXPECT_TRUE(objwndMap.empty());
}

TEST_F(UiCmd, OpenByNameGivesTheWindowIdAndRefusesNamesOutsideTheData)
{
    // A mov is no host command and takes no step of its own. The first one runs at the start of
    // the second Step, before uiClose; the last one runs in the Step that reaches the end, so v11
    // is read only after that.
    Run("  uiOpenByName \"menu\\\\menu.wdd\", 20, 30\n"
        "  mov v10, r64\n"
        "  uiClose 700\n"
        "  uiOpenByName \"..\\\\Data\\\\menu\\\\menu.wdd\", 0, 0\n"
        "  uiOpenByName \"C:menu\\\\menu.wdd\", 0, 0\n"
        "  uiOpenByName \"none.wdd\", 0, 0\n"
        "  mov v11, r64\n");
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(SCRIPT_STEP_OK, Step()) << "command " << i;   // the command always succeeds
    EXPECT_EQ(700, yxVar[10]);
    // The three refused names (a path through the parent folder, one with a drive letter, a
    // missing file) opened nothing, which shows only here because their steps report success.
    EXPECT_TRUE(objwndMap.empty());
    EXPECT_EQ(0, layer5->GetSpriteCount());
    ASSERT_EQ(SCRIPT_STEP_END, Step());
    EXPECT_NE(700, yxVar[11]);   // r64 is left as it was: the name's string number
}

TEST_F(UiCmd, AddChildPutsAButtonInTheWindowAndShowsItWithTheWindow)
{
    // Part 7 is the good case; parts 8 and 9 cover a missing picture, a missing window and a path
    // through the parent folder. Part 10 is added while the window is hidden.
    Run("  uiOpen 1200, 0, 0\n"
        "  uiAddChild 1200, 7, 100, 50, \"btn.png\"\n"
        "  uiAddChild 1200, 8, 0, 0, \"none.png\"\n"
        "  uiAddChild 1999, 9, 0, 0, \"btn.png\"\n"
        "  uiAddChild 1200, 9, 0, 0, \"..\\\\Data\\\\btn.png\"\n"
        "  uiShow 1200, 0\n"
        "  uiAddChild 1200, 10, 0, 0, \"btn.png\"\n"
        "  uiShow 1200, 1\n");
    ASSERT_EQ(SCRIPT_STEP_OK, Step());
    ASSERT_EQ(SCRIPT_STEP_OK, Step());
    CButtonSprite* added = Button(1200, 7);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(7, added->m_nButtonId);   // its hit id is the part id
    EXPECT_EQ(10 + 100, added->m_nX);
    EXPECT_EQ(5 + 50, added->m_nY);
    // The window's own button and picture hold places 0 and 1, so the new sprite comes third.
    EXPECT_EQ(2, IndexIn(layer5, added));   // on top of the window's own sprites

    EXPECT_EQ(SCRIPT_STEP_FAIL, Step());    // no such picture
    EXPECT_EQ(nullptr, objwndGet(1200)->Find(8));
    EXPECT_EQ(SCRIPT_STEP_FAIL, Step());    // no such window
    EXPECT_EQ(SCRIPT_STEP_FAIL, Step());    // a picture outside the data
    EXPECT_EQ(nullptr, objwndGet(1200)->Find(9));
    // The two parts from the definition and part 7: a refused uiAddChild leaves no half-made child
    // behind.
    EXPECT_EQ(3u, objwndGet(1200)->m_children.size());
    EXPECT_EQ(3, layer5->GetSpriteCount());

    ASSERT_EQ(SCRIPT_STEP_OK, Step());
    // Hiding takes the sprites out of the layer but keeps the parts, so showing the window later
    // brings all four back in their old order, with part 10 last.
    EXPECT_EQ(0, layer5->GetSpriteCount());
    ASSERT_EQ(SCRIPT_STEP_OK, Step());
    EXPECT_EQ(0, layer5->GetSpriteCount());   // a hidden window's new button stays hidden
    ASSERT_EQ(SCRIPT_STEP_OK, Step());
    EXPECT_EQ(4, layer5->GetSpriteCount());
    EXPECT_EQ(3, IndexIn(layer5, Button(1200, 10)));
}

TEST_F(UiCmd, ShowWorksOnLayer3ForTheMessageWindowAndOnLayer5Otherwise)
{
    // The message window is loaded and attached by hand because uiOpen does not put window 100 on
    // a layer, as the next test checks.
    ASSERT_EQ(100, objwndLoad(nullptr, 100));
    ASSERT_TRUE(objwndGet(100)->Attach(layer3, 1));
    Run("  uiShow 100, 0\n"
        "  uiShow 100, 5\n"
        "  uiOpen 1200, 0, 0\n"
        "  uiShow 1200, 0\n"
        "  uiShow 1999, 1\n"
        "  uiShow 1200, 1\n");
    // Sprite counts after each command. The message window has one sprite and window 1200 has two.
    // A show value of 5 works like 1, and uiShow on the unknown id 1999 succeeds without changing
    // either layer.
    struct After { int layer3, layer5; } want[] = { { 0, 0 }, { 1, 0 }, { 1, 2 }, { 1, 0 }, { 1, 0 }, { 1, 2 } };
    for (size_t i = 0; i < sizeof want / sizeof want[0]; ++i) {
        ASSERT_EQ(SCRIPT_STEP_OK, Step()) << "command " << i;
        EXPECT_EQ(want[i].layer3, layer3->GetSpriteCount()) << "command " << i;
        EXPECT_EQ(want[i].layer5, layer5->GetSpriteCount()) << "command " << i;
    }
}

TEST_F(UiCmd, OpenAndCloseLeaveTheMessageWindowOnLayer3)
{
    ASSERT_EQ(100, objwndLoad(nullptr, 100));
    CObjWnd* message = objwndGet(100);
    ASSERT_TRUE(message->Attach(layer3, 1));
    // Set to something other than GAMEMODE_NONE, so that a uiOpen or uiClose that wrongly switched
    // the mode would be noticed.
    gameState.mode = GAMEMODE_MESSAGE;
    Run("  uiOpen 100, 20, 20\n"
        "  uiClose 100\n"
        "  uiShow 100, 0\n");
    EXPECT_EQ(SCRIPT_STEP_OK, Step());
    EXPECT_EQ(SCRIPT_STEP_FAIL, Step());
    // The same pointer as before, so uiOpen neither replaced nor reloaded the message window, even
    // though it reported success.
    EXPECT_EQ(message, objwndGet(100));
    EXPECT_EQ(1, layer3->GetSpriteCount());
    EXPECT_EQ(0, layer5->GetSpriteCount());
    EXPECT_EQ(GAMEMODE_MESSAGE, gameState.mode);
    EXPECT_EQ(SCRIPT_STEP_OK, Step());   // and uiShow still reaches it
    EXPECT_EQ(0, layer3->GetSpriteCount());
}

TEST_F(UiCmd, SetButtonTakesStates1To3AndLocksOnlyFor1)
{
    // A state outside 1 to 3 is stored as 0, and only a lock value of exactly 1 locks: { 7, 1 }
    // gives state 0 and locked, { 2, 2 } gives state 2 and unlocked.
    struct Case { int state, locked, wantState, wantLocked; } cases[] = {
        { 1, 1, 1, 1 }, { 2, 1, 2, 1 }, { 3, 0, 3, 0 }, { 7, 1, 0, 1 }, { -1, 1, 0, 1 }, { 0, 1, 0, 1 },
        { 2, 2, 2, 0 }, { 2, -1, 2, 0 },
    };
    std::string body = "  uiOpen 1200, 0, 0\n";
    for (const Case& c : cases)
        body += "  uiSetButton 1200, 1, " + std::to_string(c.state) + ", " + std::to_string(c.locked) + "\n";
    body += "  uiSetButton 1200, 2, 1, 1\n"    // a picture is no button
            "  uiSetButton 1200, 99, 1, 1\n"
            "  uiSetButton 1999, 1, 1, 1\n";
    Run(body);
    ASSERT_EQ(SCRIPT_STEP_OK, Step());
    CButtonSprite* button = Button(1200, 1);
    ASSERT_NE(nullptr, button);
    // The pointer fetched before the loop stays good because uiSetButton changes the button in
    // place. Each case overwrites the state and lock left by the one before.
    for (const Case& c : cases) {
        ASSERT_EQ(SCRIPT_STEP_OK, Step()) << c.state << ", " << c.locked;
        EXPECT_EQ(c.wantState, button->m_nState) << c.state << ", " << c.locked;
        EXPECT_EQ(c.wantLocked, button->m_nLocked) << c.state << ", " << c.locked;
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SCRIPT_STEP_FAIL, Step()) << "missing button " << i;
}

// Moving is absolute within the parent, not relative to the old place. Unlike uiSetButton, both
// commands report success when the part or window does not exist.
TEST_F(UiCmd, MoveChildMovesAPartInsideTheWindowAndRemoveChildDeletesIt)
{
    Run("  uiOpen 1200, 100, 100\n"
        "  uiMoveChild 1200, 1, 20, 30\n"
        "  uiMoveChild 1200, 1200, 0, 0\n"
        "  uiMoveChild 1200, 99, 0, 0\n"
        "  uiRemoveChild 1200, 2\n"
        "  uiRemoveChild 1200, 2\n"
        "  uiRemoveChild 1999, 1\n");
    ASSERT_EQ(SCRIPT_STEP_OK, Step());
    CButtonSprite* button = Button(1200, 1);
    ASSERT_EQ(SCRIPT_STEP_OK, Step());
    EXPECT_EQ(100 + 10 + 20, button->m_nX);
    EXPECT_EQ(100 + 5 + 30, button->m_nY);
    ASSERT_EQ(SCRIPT_STEP_OK, Step());   // the window itself: the whole tree follows
    // Naming the window's own id moves its origin from (100, 100) to (0, 0). The button keeps its
    // new offset (20, 30), so it goes from (130, 135) to (30, 35).
    EXPECT_EQ(10 + 20, button->m_nX);
    EXPECT_EQ(5 + 30, button->m_nY);
    EXPECT_EQ(0, IndexIn(layer5, button));   // still in the layer after the moves
    ASSERT_EQ(SCRIPT_STEP_OK, Step());   // a missing part: nothing, and no failure

    ASSERT_EQ(SCRIPT_STEP_OK, Step());
    EXPECT_EQ(nullptr, objwndGet(1200)->Find(2));
    EXPECT_EQ(1, layer5->GetSpriteCount());
    // Removing the same part again, and then a part of an unknown window, succeeds and changes
    // nothing.
    ASSERT_EQ(SCRIPT_STEP_OK, Step());
    ASSERT_EQ(SCRIPT_STEP_OK, Step());
    EXPECT_EQ(1, layer5->GetSpriteCount());
}

int openerCalls;
// Stands in for a popup opener that succeeds. The openers are plain function pointers, so the
// count has to live in a global.
bool CountingOpener()
{
    ++openerCalls;
    return true;
}

TEST_F(UiCmd, LoadAndConfigWindowsOpenThroughTheirOpenersOrShowTheirFailureBox)
{
    // Both openers are globals shared with other tests; they are kept here and put back at the
    // end.
    PopupOpener load = popupOpenLoad, config = popupOpenConfig;
    openerCalls = 0;
    msgboxClearAnswers();
    // The failure box takes its answer from this queue, so the test does not need a user to press
    // OK.
    msgboxQueueAnswer(IDOK);
    Run("  uiLoadWindow\n"
        "  uiConfigWindow\n");
    // In script order: the load window's opener succeeds and no box text is expected, while the
    // config window has no opener and must show its box.
    struct Case { PopupOpener opener; const char* box; } cases[] = {
        { CountingOpener, "" },
        { nullptr, "コンフィグウインドウの表示に失敗しました。" },   // no window: its box, and the command succeeds
    };
    popupOpenLoad = cases[0].opener;
    popupOpenConfig = cases[1].opener;
    for (const Case& c : cases) {
        EXPECT_EQ(SCRIPT_STEP_OK, Step()) << c.box;
        EXPECT_STREQ(c.box, msgboxLastText());
    }
    EXPECT_EQ(1, openerCalls);
    EXPECT_EQ(1, msgboxShownCount());
    msgboxClearAnswers();
    popupOpenLoad = load;
    popupOpenConfig = config;
}

// Adds a real main window, never shown, whose procedure records the commands that webOpen sends to
// it.
class WebCmd : public UiCmd {
protected:
    HWND wnd = nullptr;
    void SetUp() override
    {
        UiCmd::SetUp();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassA(&wc);
        wnd = CreateWindowA(kClass, "ui", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(nullptr, wnd);
        mainWnd = wnd;
        commandsSeen.clear();
        // A marker that no command writes, so a refused address can be told from one that changed
        // browserUrl.
        strcpy(browserUrl, "before");
    }
    void TearDown() override
    {
        // The global is cleared before the window goes, so it never holds a dead handle. The class
        // comes last because Windows will not unregister it while one of its windows exists.
        mainWnd = nullptr;
        DestroyWindow(wnd);
        UnregisterClassA(kClass, GetModuleHandleA(nullptr));
        UiCmd::TearDown();
    }
};

TEST_F(WebCmd, LocalPagesComeFromTheHtmlFolderAndWebAddressesGetHttp)
{
    char cwd[MAX_PATH];
    ASSERT_NE(0u, GetCurrentDirectoryA(sizeof cwd, cwd));
    const std::string longName(300, 'a');
    struct Case { int kind; std::string address; bool opens; std::string url; } cases[] = {
        { 0, "index.html", true, std::string("file:///") + cwd + "/Html/index.html" },
        { 0, "sub\\page.html", true, std::string("file:///") + cwd + "/Html/sub\\page.html" },
        { 1, "www.example.com/a", true, "http://www.example.com/a" },
        { 2, "www.example.com", true, "http://www.example.com" },
        { 0, "..\\secret.html", false, "" },
        { 0, "C:\\secret.html", false, "" },
        { 0, "\\secret.html", false, "" },
        { 1, longName, false, "" },       // does not fit the address: not cut, refused
    };
    std::string body;
    for (const Case& c : cases)
        body += "  webOpen " + std::to_string(c.kind) + ", \"" + [&] {
            // Doubles each backslash for the script assembler: sub\page.html is written as
            // sub\\page.html in the source and reaches the command in its first form.
            std::string s;
            for (char ch : c.address)
                s += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
            return s;
        }() + "\"\n";
    Run(body);
    // The address browserUrl should hold at this point. Only an accepted page moves it on, so
    // after a refusal the one before must still be there.
    std::string last = "before";
    for (const Case& c : cases) {
        commandsSeen.clear();
        EXPECT_EQ(c.opens ? SCRIPT_STEP_OK : SCRIPT_STEP_FAIL, Step()) << c.address;
        if (c.opens)
            last = c.url;
        EXPECT_EQ(last, browserUrl) << c.address;
        // No message loop runs here, so the command must have reached the window by the time Step
        // returns: one for an accepted page, none for a refusal.
        ASSERT_EQ(c.opens ? 1u : 0u, commandsSeen.size()) << c.address;
        if (c.opens) {
            EXPECT_EQ((WPARAM)CMD_OPEN_BROWSER, commandsSeen[0]);
        }
    }
}

TEST_F(WebCmd, AMovieThatCannotPlayFailsTheCommandWithAnErrorLogLine)
{
    // Starts without a log, so the lines found below must come from these two commands.
    DeleteFileA("ERRORLOG.TXT");
    Run("  moviePlay \"missing\"\n"
        "  moviePlay \"..\\\\Movie\\\\missing\"\n");
    EXPECT_EQ(SCRIPT_STEP_FAIL, Step());
    EXPECT_EQ(SCRIPT_STEP_FAIL, Step());
    EXPECT_EQ(GAMEMODE_NONE, gameState.mode);   // the player gave the game back
    Bytes log = fxReadFile("ERRORLOG.TXT");
    std::string text(log.begin(), log.end());
    // Each line names the movie as the script gave it, so the second keeps its relative path.
    EXPECT_NE(std::string::npos, text.find("ムービー：missing の再生に失敗しました。")) << text;
    EXPECT_NE(std::string::npos, text.find("ムービー：..\\Movie\\missing の再生に失敗しました。")) << text;
}

} // namespace
