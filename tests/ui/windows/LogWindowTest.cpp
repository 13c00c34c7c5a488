// The message-log window over logs of a few sizes: what it shows at opening, how its buttons,
// the wheel and Page Up / Page Down walk the log and move the scroll bar, and what closing gives
// back.
#include "graphics/win/ButtonSprite.h"
#include "script/ScriptDriver.h"
#include "program/Environment.h"
#include "core/win/InputManager.h"
#include "program/MainWindow.h"
#include "core/win/MsgBox.h"
#include "core/TCBList.h"
#include "ui/win/LogWindow.h"
#include "ui/MessageLog.h"
#include "ui/windows/UiFixtures.h"

namespace {

// Where the window's buttons sit: one 30 x 20 button every 40 pixels along y = 0.
int ButtonX(int id) { return (id - 1109) * 40 + 5; }

// Writes a log window with eight buttons and a scroll bar, and a message window for it to
// displace. The message window is loaded and attached to its layer up front, because opening the
// log takes it off the screen and closing puts it back.
class LogWindow : public UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        window = uiOpenMainWindow("log test");
        ASSERT_NE(nullptr, window);
        uiButton("lb", 30, 20);
        uiButton("sb_a", 10, 12);
        uiButton("sb_b", 10, 12);
        uiPicture("sb_vtrack.png", 12, 100);
        uiPicture("sb_thumb.png", 12, 8);
        uiWriteSbd("logbar.sbd", 1, 1190, 1191);
        std::vector<WddRecord> parts = { uiPart(103, 1, 0, 0, 0) };
        for (int id = 1109; id <= 1116; ++id)
            parts.push_back(uiPart(id, 3, 103, ButtonX(id), 0, "lb.png"));
        parts.push_back(uiPart(104, 4, 103, 700, 100, "logbar.sbd"));
        uiWriteWdd("win_log\\win_log.wdd", parts);
        uiWriteWdd("win_message\\win_message.wdd", { uiPart(100, 1, 0, 0, 400), uiPart(1100, 3, 100, 0, 0, "lb.png") });
        CObjWnd* message = objwndLoadAs(nullptr, OBJWND_MESSAGE);
        ASSERT_NE(nullptr, message);
        message->Attach(layer3, 1);
        tcbList.Clear();
        // The log and the wheel request are cleared before each test, since leftovers from an
        // earlier one would change the rows or scroll the window in its first frame.
        msgLog.Clear();
        gameState.mode = GAMEMODE_MESSAGE;
        scriptDriver.m_bRun = 1;
        wheelDelta = 0;
        msgboxClearAnswers();
    }
    void TearDown() override
    {
        tcbList.Clear();
        msgLog.Clear();
        uiCloseMainWindow(window);
        scriptDriver.m_bRun = 0;
        UiScene::TearDown();
    }
    // Adds entries e1 to en behind whatever the log already holds, so a test that wants a fresh
    // log clears it first. With voices on, odd entries get a voice name, such as ve1 for e1, and
    // even ones an empty name.
    void Fill(int n, bool voices = true)
    {
        for (int i = 1; i <= n; ++i) {
            std::string text = "e" + std::to_string(i);
            ASSERT_TRUE(msgLog.Add(i, "main", "", text.c_str(), voices && i % 2 ? ("v" + text).c_str() : ""));
        }
    }
    // One turn of the main loop: the tasks see the input once, then it is cleared so that a click
    // does not count again in the next frame.
    void Frame()
    {
        tcbList.Exec();
        inputManager->ClearAll();
    }
    void Click(int id)
    {
        ASSERT_TRUE(inputManager->SetMousePos(ButtonX(id) + 10, 10));
        inputManager->LButtonDown();
        Frame();
    }
    // Sets the wheel request directly, without a window message. A positive value scrolls back to
    // older entries, a negative one forward.
    void Wheel(int delta)
    {
        wheelDelta = delta;
        Frame();
    }
    // The three rows' texts, "-" for an empty row.
    std::string Rows()
    {
        std::string s;
        for (int i = 0; i < 3; ++i) {
            const MsgLogEntry* e = MessageLogRow(i);
            s += (i ? " " : "") + (e ? e->text : std::string("-"));
        }
        return s;
    }
    // The bar stands at the number of entries above the first row: with e8 on top it is at 7.
    int BarPos() { return objwndGetScrollPos(LOGWND_ID, LOGWND_SCROLLBAR); }
    // Packs two fields into one number: the lock in the tens and the button state in the units. 13
    // is a locked button in state 3, 0 a free one in state 0, and -1 means there is no such
    // button.
    int VoiceState(int row)
    {
        CButtonSprite* b = objwndGetButton(LOGWND_ID, 1109 + row, 0);
        return b ? b->m_nLocked * 10 + b->m_nState : -1;
    }
    HWND window = nullptr;
};

}  // namespace

// Steps through logs of 2, 4 and 10 entries: B1/B3 back one or three, F1/F3 forward, W+ the wheel
// away from the player (or Page Up), W- towards (Page Down). Each step gives the rows and the bar.
TEST_F(LogWindow, WalksTheLogByButtonsAndWheel)
{
    struct Step {
        const char* input;
        const char* rows;
        int bar;
    };
    // The window opens on the newest entries, so the bar starts at the count less three rows, or
    // at 0 for shorter logs. That is also its upper end: 10 entries give positions 0 to 7.
    struct Case {
        int entries;
        const char* open;
        int bar;
        std::vector<Step> steps;
    } cases[] = {
        { 2, "e1 e2 -", 0, { { "B1", "e1 e2 -", 0 }, { "B3", "e1 e2 -", 0 }, { "W+", "e1 e2 -", 0 } } },
        { 3, "e1 e2 e3", 0, { { "B1", "e1 e2 e3", 0 }, { "F1", "e1 e2 e3", 0 } } },
        { 4, "e2 e3 e4", 1, { { "F1", "e2 e3 e4", 1 }, { "B1", "e1 e2 e3", 0 }, { "B1", "e1 e2 e3", 0 },
                              { "F1", "e2 e3 e4", 1 }, { "F1", "e2 e3 e4", 1 }, { "W+", "e1 e2 e3", 0 },
                              { "W-", "e2 e3 e4", 1 } } },
        { 10, "e8 e9 e10", 7, { { "F1", "e8 e9 e10", 7 }, { "W-", "e8 e9 e10", 7 }, { "B3", "e5 e6 e7", 4 },
                                { "W+", "e4 e5 e6", 3 }, { "W-", "e5 e6 e7", 4 }, { "B1", "e4 e5 e6", 3 },
                                { "F3", "e7 e8 e9", 6 }, { "F3", "e8 e9 e10", 7 }, { "B3", "e5 e6 e7", 4 },
                                { "B3", "e2 e3 e4", 1 }, { "B3", "e1 e2 e3", 0 }, { "B1", "e1 e2 e3", 0 },
                                { "F3", "e4 e5 e6", 3 }, { "F3", "e7 e8 e9", 6 }, { "F3", "e8 e9 e10", 7 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        // Fill only appends, so without this the 3-entry case would hold the 2 entries of the case
        // before as well.
        msgLog.Clear();
        Fill(c.entries);
        ASSERT_TRUE(MessageLogInitialize());
        EXPECT_EQ(GAMEMODE_LOG, gameState.mode);
        EXPECT_EQ(c.open, Rows());
        EXPECT_EQ(c.bar, BarPos());
        for (const Step& s : c.steps) {
            // A step of three stops at the ends instead of being refused: with 10 entries, F3 at
            // position 6 goes to 7, and B3 at position 1 goes to 0.
            std::string in = s.input;
            if (in == "B1")
                Click(LOGWND_BACK1);
            else if (in == "B3")
                Click(LOGWND_BACK3);
            else if (in == "F1")
                Click(LOGWND_FORWARD1);
            else if (in == "F3")
                Click(LOGWND_FORWARD3);
            else
                Wheel(in == "W+" ? 120 : -120);
            EXPECT_EQ(s.rows, Rows()) << "after " << in;
            EXPECT_EQ(s.bar, BarPos()) << "after " << in;
            // The window has to use up the wheel request in the frame that handles it, even at an
            // end of the log where nothing moves; otherwise the next frame would scroll again.
            EXPECT_EQ(0, wheelDelta);
        }
        Click(LOGWND_CLOSE);
        EXPECT_EQ(GAMEMODE_MESSAGE, gameState.mode);
        EXPECT_EQ(nullptr, objwndGet(LOGWND_ID));
    }
}

TEST_F(LogWindow, VoiceButtonsFollowTheRows)
{
    Fill(4);   // odd entries have a voice
    ASSERT_TRUE(MessageLogInitialize());
    EXPECT_EQ("e2 e3 e4", Rows());
    // Of e2, e3 and e4 only e3 has a voice, so the outer two buttons are locked.
    EXPECT_EQ(13, VoiceState(0));
    EXPECT_EQ(0, VoiceState(1));
    EXPECT_EQ(13, VoiceState(2));
    // Going back one entry reverses all three buttons, which shows that scrolling unlocks as well
    // as locks.
    Click(LOGWND_BACK1);
    EXPECT_EQ("e1 e2 e3", Rows());
    EXPECT_EQ(0, VoiceState(0));
    EXPECT_EQ(13, VoiceState(1));
    EXPECT_EQ(0, VoiceState(2));
    MessageLogTerminate();

    msgLog.Clear();
    Fill(1);
    ASSERT_TRUE(MessageLogInitialize());
    EXPECT_EQ("e1 - -", Rows());
    // Rows without an entry lock their buttons just as entries without a voice do.
    EXPECT_EQ(0, VoiceState(0));
    EXPECT_EQ(13, VoiceState(1));
    EXPECT_EQ(13, VoiceState(2));
    MessageLogTerminate();
}

TEST_F(LogWindow, TakesTheMessageWindowsPlaceAndGivesEverythingBack)
{
    Fill(5);
    // A task that does nothing, registered before the window opens. It shows that opening pauses
    // the tasks already in the list and closing sets them running again.
    int task = tcbList.Regist([](int, int*, void*) { return 1; }, nullptr);
    CObjWnd* message = objwndGet(OBJWND_MESSAGE);
    // The request is positive because the window opens on the newest entries: scrolling back would
    // show e2 e3 e4, whereas a forward request could not move it and would prove nothing.
    wheelDelta = 1;   // a request from before the window opened
    ASSERT_TRUE(MessageLogInitialize());
    EXPECT_FALSE(message->IsAttached());
    EXPECT_TRUE(objwndGet(LOGWND_ID)->IsAttached());
    EXPECT_EQ(TCB_PAUSED, tcbList.GetState(task));
    EXPECT_EQ(0, scriptDriver.m_bRun);
    Frame();
    EXPECT_EQ("e3 e4 e5", Rows());   // the stale request did not scroll
    // A right click closes the window just as its close button does, and within the same frame.
    inputManager->RButtonDown();
    Frame();
    EXPECT_EQ(nullptr, objwndGet(LOGWND_ID));
    EXPECT_TRUE(message->IsAttached());
    EXPECT_EQ(TCB_RUNNING, tcbList.GetState(task));
    EXPECT_EQ(1, scriptDriver.m_bRun);
    EXPECT_EQ(GAMEMODE_MESSAGE, gameState.mode);
    EXPECT_EQ(5, msgLog.Count());   // the window leaves the log as it was
}

TEST_F(LogWindow, FailuresPutTheMessageWindowBack)
{
    Fill(3);
    CObjWnd* message = objwndGet(OBJWND_MESSAGE);
    // Without its definition file the log window cannot load. The message window must be on its
    // layer afterwards and the mode unchanged, or the player would be left with neither window.
    DeleteFileA("Data\\win_log\\win_log.wdd");
    EXPECT_FALSE(MessageLogInitialize());
    EXPECT_TRUE(message->IsAttached());
    EXPECT_EQ(GAMEMODE_MESSAGE, gameState.mode);

    // The window file is still missing here, so the true result also shows that the transition is
    // checked before anything is loaded. True means only that there is no error to report; the
    // unchanged mode shows that nothing opened.
    gameState.transition = 1;   // nothing opens, and no box is due
    EXPECT_TRUE(MessageLogInitialize());
    EXPECT_EQ(GAMEMODE_MESSAGE, gameState.mode);
    gameState.transition = 0;
}

TEST_F(LogWindow, VoiceNamesThatLeaveTheFolderAreRefused)
{
    // The folder is created first, so that its absence is not the reason for the false results.
    // The names try a step to the parent folder, a drive, a leading backslash and no name at all.
    CreateDirectoryA("Voice", nullptr);
    for (const char* name : { "..\\secret", "C:\\x", "\\x", "" })
        EXPECT_FALSE(MessageLogPlayVoice(name, nullptr)) << name;
}

TEST_F(LogWindow, AMessageWindowHiddenByTheScriptStaysHidden)
{
    Fill(2);
    CObjWnd* message = objwndGet(OBJWND_MESSAGE);
    // Takes the message window off its layer before the log opens. Closing must restore the state
    // found at opening rather than always attach the window, or text the script had hidden would
    // reappear.
    message->Attach(layer3, 0);
    ASSERT_TRUE(MessageLogInitialize());
    MessageLogTerminate();
    EXPECT_FALSE(message->IsAttached());
}
