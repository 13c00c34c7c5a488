// The system window protocol through the pop-up menu and the hidden message window: what they
// pause, the mode word and the run flag they take and give back, their placement and buttons.
#include "graphics/win/ButtonSprite.h"
#include "graphics/win/Sprite.h"
#include "script/ScriptDriver.h"
#include "program/Environment.h"
#include "core/win/InputManager.h"
#include "program/MainWindow.h"
#include "core/win/MsgBox.h"
#include "core/TCBList.h"
#include "ui/win/Popup.h"
#include "ui/win/ScreenShot.h"
#include "ui/windows/UiFixtures.h"

namespace {

int ticks = 0;
// Stands for any game task: it returns 1 to go on, and its count tells whether a pass of the list
// reached it or found it paused.
int CountingTask(int, int*, void*)
{
    ++ticks;
    return 1;
}

int opened = 0;
// Put behind popupOpenSave in SetUp. It counts the call and then refuses, so a test can tell a
// button that did nothing from one whose window failed to open.
bool OpenSave()
{
    ++opened;
    return false;   // reported by the menu with its box
}

// Runs the menu against a real main window, one registered task and a known game state. Each test
// starts in message mode with saving allowed and the run flag set, so whatever the menu takes or
// forgets to give back shows as a difference.
class Popup : public UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        window = uiOpenMainWindow("popup test");
        ASSERT_NE(nullptr, window);
        uiButton("pm", 40, 16);
        // The root's origin of 10,10 shifts every button. With the menu at 100,100, button 1106
        // covers 110 to 149 across and 130 to 145 down, so the tests click at 115,135.
        uiWriteWdd("win_popup\\win_popup.wdd",
                   { uiPart(102, 1, 0, 0, 0, "", 10, 10), uiPart(1105, 3, 102, 0, 0, "pm.png"),
                     uiPart(1106, 3, 102, 0, 20, "pm.png"), uiPart(1107, 3, 102, 0, 40, "pm.png"),
                     uiPart(1108, 3, 102, 0, 60, "pm.png") });
        // The list is shared by all tests, so it is emptied before the counting task goes in; a
        // leftover task would run in the passes too.
        tcbList.Clear();
        ticks = opened = 0;
        taskId = tcbList.Regist(CountingTask, nullptr);
        gameState.mode = GAMEMODE_MESSAGE;
        gameState.saveAllowed = 1;
        scriptDriver.m_bRun = 1;
        popupOpenSave = OpenSave;
        msgboxClearAnswers();
    }
    void TearDown() override
    {
        // Tasks go first, since a menu task left by a failed test would otherwise outlive the
        // window and the scene it works on.
        tcbList.Clear();
        uiCloseMainWindow(window);
        scriptDriver.m_bRun = 0;
        popupOpenSave = nullptr;
        UiScene::TearDown();
    }
    // One turn of the game: the tasks see the input, then it is dropped, so a click made for one
    // frame is not seen again in the next.
    void Frame()
    {
        tcbList.Exec();
        inputManager->ClearAll();
    }
    // The position is set before the button goes down because the menu's task reads both in the
    // same pass. A failed ASSERT leaves only this helper, not the calling test.
    void ClickAt(int x, int y)
    {
        ASSERT_TRUE(inputManager->SetMousePos(x, y));
        inputManager->LButtonDown();
        Frame();
    }
    HWND window = nullptr;
    // -1 is also what Regist returns when the list is full.
    int taskId = -1;
};

}  // namespace

TEST_F(Popup, OpensPausingTheGameAndClosesGivingItBack)
{
    POINT at = { 550, 390 };
    ASSERT_TRUE(PopupInitialize(&at));
    CObjWnd* root = objwndGet(OBJWND_POPUP);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(550, root->m_nX);
    // The four buttons only: the root is a frame and has no sprite of its own.
    EXPECT_EQ(4, layer5->GetSpriteCount());
    EXPECT_EQ(GAMEMODE_POPUP, gameState.mode);
    EXPECT_EQ(0, scriptDriver.m_bRun);
    EXPECT_EQ(TCB_PAUSED, tcbList.GetState(taskId));
    EXPECT_EQ(0, layer3->m_bHitTestOn);
    Frame();
    EXPECT_EQ(0, ticks);   // paused

    ClickAt(5, 5);         // outside the buttons: the menu only closes
    EXPECT_EQ(nullptr, objwndGet(OBJWND_POPUP));
    EXPECT_EQ(0, layer5->GetSpriteCount());
    EXPECT_EQ(GAMEMODE_MESSAGE, gameState.mode);
    EXPECT_EQ(1, scriptDriver.m_bRun);
    EXPECT_EQ(1, layer3->m_bHitTestOn);
    EXPECT_EQ(TCB_RUNNING, tcbList.GetState(taskId));
    Frame();
    // One and not two: the pass that closed the menu resumed the task but did not run it, so the
    // first tick comes from the frame after.
    EXPECT_EQ(1, ticks);
    EXPECT_EQ(0, msgboxShownCount());
}

// Closing must put back the value found at opening. Setting the flag to 1 regardless would wake a
// script that was still waiting.
TEST_F(Popup, RunFlagClearAtOpeningStaysClear)
{
    scriptDriver.m_bRun = 0;   // the script waits in a task
    ASSERT_TRUE(PopupInitialize(nullptr));
    ClickAt(5, 5);
    EXPECT_EQ(0, scriptDriver.m_bRun);
}

TEST_F(Popup, NothingOpensDuringATransition)
{
    gameState.transition = 1;
    // Refusing to open in a transition counts as success, unlike the full task list, where both
    // calls return false.
    EXPECT_TRUE(PopupInitialize(nullptr));
    EXPECT_TRUE(NoWindowInitialize());
    EXPECT_TRUE(objwndMap.empty());
    EXPECT_EQ(GAMEMODE_MESSAGE, gameState.mode);
    EXPECT_EQ(TCB_RUNNING, tcbList.GetState(taskId));
}

TEST_F(Popup, OpensAtTheMouseWithinTheScreen)
{
    ASSERT_TRUE(inputManager->SetMousePos(790, 595));
    ASSERT_TRUE(PopupInitialize(nullptr));
    CObjWnd* root = objwndGet(OBJWND_POPUP);
    // The window is 120 x 90. Opened at 790,595 it would reach 910,685, so it is pushed back to
    // 680,510 to end at the screen's edges.
    EXPECT_EQ(800 - 120, root->m_nX);
    EXPECT_EQ(600 - 90, root->m_nY);
    // A right click moves the open menu to the mouse.
    ASSERT_TRUE(inputManager->SetMousePos(300, 200));
    inputManager->RButtonDown();
    Frame();
    EXPECT_EQ(300, root->m_nX);
    EXPECT_EQ(200, root->m_nY);
    EXPECT_EQ(4, layer5->GetSpriteCount());
    EXPECT_EQ(GAMEMODE_POPUP, gameState.mode);
    // The buttons follow the root: 300 plus the origin's 10.
    EXPECT_EQ(310, objwndGetSprite(OBJWND_POPUP, 1105, 0)->m_nX);
    PopupTerminate();
}

TEST_F(Popup, SaveAndLoadLockedWhenNotAllowed)
{
    // Set before opening, because the locks are checked on the menu as it comes up.
    gameState.saveAllowed = 0;
    POINT at = { 100, 100 };
    ASSERT_TRUE(PopupInitialize(&at));
    CButtonSprite* save = objwndGetButton(OBJWND_POPUP, 1106, 0);
    ASSERT_NE(nullptr, save);
    EXPECT_EQ(1, save->m_nLocked);
    EXPECT_EQ(3, save->m_nState);
    EXPECT_EQ(3, objwndGetButton(OBJWND_POPUP, 1107, 0)->m_nState);
    EXPECT_EQ(0, objwndGetButton(OBJWND_POPUP, 1108, 0)->m_nLocked);
    ClickAt(100 + 10 + 5, 100 + 10 + 20 + 5);   // on the save button: only closes
    EXPECT_EQ(0, opened);
    EXPECT_EQ(0, msgboxShownCount());
    EXPECT_EQ(nullptr, objwndGet(OBJWND_POPUP));
}

TEST_F(Popup, ButtonsOpenTheirWindows)
{
    POINT at = { 100, 100 };
    ASSERT_TRUE(PopupInitialize(&at));
    // The answer is queued before the click, as the box comes up inside the frame that ClickAt
    // runs.
    msgboxQueueAnswer(IDOK);
    ClickAt(115, 135);   // save: its opener fails and the menu says so
    EXPECT_EQ(1, opened);
    EXPECT_EQ(1, msgboxShownCount());
    EXPECT_STREQ("セーブウインドウの表示に失敗しました。", msgboxLastText());
    EXPECT_EQ(GAMEMODE_MESSAGE, gameState.mode);

    ASSERT_TRUE(PopupInitialize(&at));
    ClickAt(115, 115);   // hide the message window
    EXPECT_EQ(GAMEMODE_HIDDEN, gameState.mode);
    // Hiding cuts the layer chain behind layer 2, so layer 3 with the message window is no longer
    // reached from it.
    EXPECT_EQ(nullptr, layer2->GetNext());
    EXPECT_EQ(TCB_PAUSED, tcbList.GetState(taskId));
    // The menu has closed, yet the task is still paused and the flag still 0: the hidden mode
    // holds them now. The original 1 must survive this hand-over to come back after the space key.
    EXPECT_EQ(0, scriptDriver.m_bRun);
    Frame();
    EXPECT_EQ(GAMEMODE_HIDDEN, gameState.mode);   // nothing pressed
    inputManager->KeyDown(VK_SPACE);
    Frame();
    EXPECT_EQ(GAMEMODE_MESSAGE, gameState.mode);
    EXPECT_EQ(layer3, layer2->GetNext());
    EXPECT_EQ(TCB_RUNNING, tcbList.GetState(taskId));
    EXPECT_EQ(1, scriptDriver.m_bRun);
}

TEST_F(Popup, AFullTaskListOpensNothing)
{
    // Fills every free place until Regist gives -1, so neither window can get a task of its own.
    // Both must then leave the mode, the layers and the running tasks as they were.
    while (tcbList.Regist(CountingTask, nullptr) != -1) {
    }
    EXPECT_FALSE(PopupInitialize(nullptr));
    EXPECT_TRUE(objwndMap.empty());
    EXPECT_EQ(0, layer5->GetSpriteCount());
    EXPECT_EQ(TCB_RUNNING, tcbList.GetState(taskId));
    EXPECT_EQ(GAMEMODE_MESSAGE, gameState.mode);
    EXPECT_FALSE(NoWindowInitialize());
    EXPECT_EQ(layer3, layer2->GetNext());
    Bytes log = fxReadFile("ERRORLOG.TXT");
    std::string text(log.begin(), log.end());
    EXPECT_NE(std::string::npos, text.find("PopupInitialize()"));
    EXPECT_NE(std::string::npos, text.find("NoWindowInitialize()"));
}

TEST_F(Popup, OpeningCapturesTheThumbnail)
{
    ASSERT_TRUE(screenShot.Create(window, 80, 60, 24));
    // A row of 80 pixels takes 240 bytes, a multiple of four, so there is no padding and the
    // buffer is exactly 80 * 60 * 3. The 0x11 fill makes sure the white found later was captured.
    memset(screenShot.m_pBits, 0x11, 80 * 60 * 3);
    HDC dc = GetDC(window);
    RECT all = { 0, 0, 800, 600 };
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ReleaseDC(window, dc);
    ASSERT_TRUE(PopupInitialize(nullptr));
    // The first byte of pixel 40 in row 30, near the middle, where the row order of the bitmap
    // makes no difference.
    EXPECT_EQ(0xFF, ((uint8_t*)screenShot.m_pBits)[3 * (30 * 80 + 40)]);
    PopupTerminate();
    screenShot.Release();
}

TEST_F(Popup, HiddenWindowEndsOnEitherClickOrSpace)
{
    gameState.skip = 1;
    for (int key : { VK_LBUTTON, VK_RBUTTON, VK_SPACE }) {
        ASSERT_TRUE(NoWindowInitialize());
        EXPECT_EQ(GAMEMODE_HIDDEN, gameState.mode);
        EXPECT_EQ(nullptr, layer2->GetNext());
        inputManager->KeyDown(VK_RETURN);   // other keys leave it hidden
        // Exec is called directly instead of Frame, whose ClearAll would wipe the keys and hide
        // whether the task itself used up the input.
        tcbList.Exec();
        EXPECT_EQ(GAMEMODE_HIDDEN, gameState.mode) << key;
        inputManager->KeyDown(key);
        tcbList.Exec();
        EXPECT_FALSE(inputManager->CheckKey(key)) << key << ": the input is used up";
        EXPECT_EQ(GAMEMODE_MESSAGE, gameState.mode) << key;
        EXPECT_EQ(layer3, layer2->GetNext()) << key;
        EXPECT_EQ(1, gameState.skip) << key;   // the hidden mode leaves skip alone
        // The Return key is still down from above and must not reach the next round.
        inputManager->ClearAll();
    }
    EXPECT_EQ(1, scriptDriver.m_bRun);
}

namespace {

// The message window with its four buttons 1100 to 1103.
class MsgButtons : public Popup {
protected:
    void SetUp() override
    {
        Popup::SetUp();
        uiButton("mb", 30, 20);
        uiWriteWdd("win_message\\win_message.wdd",
                   { uiPart(100, 1, 0, 0, 0), uiPart(1100, 3, 100, 0, 0, "mb.png"), uiPart(1101, 3, 100, 40, 0, "mb.png"),
                     uiPart(1102, 3, 100, 80, 0, "mb.png"), uiPart(1103, 3, 100, 120, 0, "mb.png") });
        // The base fixture has already set up the scene; the root is then attached to layer 3, the
        // layer that hiding cuts off.
        CObjWnd* root = objwndLoadAs(nullptr, OBJWND_MESSAGE);
        ASSERT_NE(nullptr, root);
        root->Attach(layer3, 1);
    }
    // "locked,state" of the four buttons, space-separated.
    std::string Looks()
    {
        std::string s;
        for (int id = 1100; id <= 1103; ++id) {
            CButtonSprite* b = objwndGetButton(OBJWND_MESSAGE, id, 0);
            if (!b)
                return "missing";
            // With the skip mode on this gives "1,3 1,3 1,2 1,3": all four locked, the third in
            // state 2 and the others in state 3.
            s += (s.empty() ? "" : " ") + std::to_string(b->m_nLocked) + "," + std::to_string(b->m_nState);
        }
        return s;
    }
};

}  // namespace

TEST_F(MsgButtons, HelpersSetTheTableLooks)
{
    struct Case {
        const char* name;
        void (*helper)();
        // The rows run in order on the same window, each starting from the look and flags the row
        // before left. "skip off", for one, needs the skip flag set by "skip on".
        int transition;
        const char* looks;
        int skip, autoMode;
    } cases[] = {
        { "lock", MsgButtonsLock, 0, "1,3 1,3 1,3 1,2", 0, 0 },
        { "normal", MsgButtonsNormal, 0, "0,0 0,0 0,0 0,0", 0, 0 },
        { "skip on", SkipModeOn, 0, "1,3 1,3 1,2 1,3", 1, 0 },
        { "skip off", SkipModeOff, 0, "0,0 0,0 0,0 0,0", 0, 0 },
        { "auto on", AutoModeOn, 0, "1,3 1,3 1,3 1,2", 0, 1 },
        { "auto off in a transition", AutoModeOff, 1, "1,3 1,3 0,0 0,0", 0, 0 },
        { "restore in a transition", MsgButtonsRestore, 1, "1,3 1,3 0,0 0,0", 0, 0 },
        { "restore", MsgButtonsRestore, 0, "0,0 0,0 0,0 0,0", 0, 0 },
    };
    for (const Case& c : cases) {
        // Set before the helper runs, since it changes the result: in a transition the first two
        // buttons stay locked in state 3 while the last two are freed.
        gameState.transition = c.transition;
        c.helper();
        EXPECT_EQ(c.looks, Looks()) << c.name;
        EXPECT_EQ(c.skip, gameState.skip) << c.name;
        EXPECT_EQ(c.autoMode, gameState.autoMode) << c.name;
    }
    gameState.transition = 0;
    // A missing button is passed over.
    objwndDestroy(OBJWND_MESSAGE);
    // The mode flag must change even when there is no window left to show it.
    SkipModeOn();
    EXPECT_EQ(1, gameState.skip);
}

TEST_F(MsgButtons, PopupLocksThemAndGivesTheSkipLookBack)
{
    SkipModeOn();
    POINT at = { 100, 100 };
    ASSERT_TRUE(PopupInitialize(&at));
    // The same look as the "lock" row of the table, so the skip look is gone while the menu is
    // open and has to be built again on closing.
    EXPECT_EQ("1,3 1,3 1,3 1,2", Looks());
    ClickAt(5, 5);
    EXPECT_EQ("1,3 1,3 1,2 1,3", Looks());
    SkipModeOff();
    EXPECT_EQ("0,0 0,0 0,0 0,0", Looks());
}
