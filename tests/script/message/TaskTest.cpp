// The message task on the real 2D emulation screen under Wine: scripts run by the driver frame by
// frame on a hand-driven clock, clicks recorded by the input manager, and the message box's
// glyph cells read back from layer 4 (drawn in the read or the unread colour, or empty).
#include <windows.h>

#include <direct.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/win/DIB32.h"
#include "graphics/win/DirectDraw.h"
#include "graphics/win/Layer.h"
#include "graphics/win/Screen.h"
#include "graphics/win/SlotBuffers.h"
#include "graphics/win/SurfaceManager.h"
#include "script/win/CmdMessage.h"
#include "script/win/CmdTable.h"
#include "script/driver/DriverFixture.h"
#include "script/driver/ScriptScreen.h"
#include "core/GameState.h"
#include "core/win/InputManager.h"
#include "core/Settings.h"
#include "core/TCBList.h"
#include "core/Timer.h"
#include "ui/BitmapFont.h"
#include "ui/MessageLog.h"
#include "ui/MessageSkip.h"
#include "ui/TextBox.h"
#include "ui/text/SheetFixture.h"
#include "ui/windows/UiFixtures.h"

namespace {

const int kW = 800, kH = 600;
const char kClass[] = "MessageTaskTest";
const char kArc[] = "SCR.ARC";
const char* const kSheets[] = { "SJIS_0B.png", "SJIS_1B.png", "SJIS_2B.png" };
const uint32_t kGrey = 0x808080;      // the read colour
const int kColumns = 25, kRows = 4;   // the message box: (80, 493)-(720, 594), pitch 24, 29-pixel cells


// Every glyph a solid block of body pixels.
uint8_t Solid(int, int, int) { return 255; }

enum Cell { EMPTY, WHITE, GREY, OTHER };

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

const std::string kA = "\x82\xA0";   // "あ": script sources are Shift-JIS here
const std::string kPause = "\\\\p";   // "\p" as the script source writes it
// A message waits for the reader only where it pauses: each part ends in one, as the text scene
// script's lines do.

class MessageTask : public testing::Test {
protected:
    HWND wnd = nullptr;
    CDisplayDevice* device = nullptr;

    void SetUp() override
    {
        sdClearMachine();
        DrawMode = 1;
        NormalTextSpeed = 1;
        AutoTextSpeed = 1;
        AutoChangeSpeed = 500;
        RgbTextLook = (int32_t)kGrey;
        SkipNoLook = 0;
        SkipSelectAfter = 0;
        VolumeVOICE = 0;
        gameStateReset(&gameState);
        tcbList.Clear();
        msgLog.Clear();
        msgSkip.Clear();
        FakeClock::now = 1000;
        timerSetClock(FakeClock::Read);
        _mkdir("Data");
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(WriteBytes(std::string("Data/") + kSheets[i], MakeSheet(i, 29, Solid)));
        ASSERT_NO_FATAL_FAILURE(OpenSceneScreen(wnd, device, kClass, "message task", kW, kH, 1));
        ASSERT_TRUE(msgFont.Load(nullptr, kSheets[0], kSheets[1], kSheets[2], 29, 29));
        ASSERT_TRUE(msgTextBox.SetFontLayer(&msgFont, layer4));
        ASSERT_TRUE(msgTextBox.SetArea(80, 493, 720, 594, 24, 24));
        ASSERT_TRUE(nameTextBox.SetFontLayer(&msgFont, layer4));
        ASSERT_TRUE(nameTextBox.SetArea(80, 440, 309, 469, 24, 24));
        inputManager = new CInputManager(wnd);
        scriptInstallGame();
    }

    void TearDown() override
    {
        scriptDriver.Reset();
        tcbList.Clear();
        for (CTextBox* box : { &msgTextBox, &nameTextBox }) {
            box->ClearText();
            box->ClearLogText();
            box->m_bPaused = 0;
        }
        delete inputManager;
        inputManager = nullptr;
        CloseSceneScreen(wnd, device, kClass);
        timerSetClock(nullptr);
        scriptOpcodeTable = scriptCoreCommands;
    }

    void Run(const std::string& body)
    {
        ASSERT_TRUE(sdPack(kArc, { { "main.YX", "label main\n" + body + "  end\n" } }));
        ASSERT_TRUE(scriptDriver.Open(kArc, "main", nullptr));
    }

    // One frame as the game runs it; a click given to it is seen by the tasks of this frame.
    int Frame(bool click = false, uint32_t advance = 16)
    {
        FakeClock::now += advance;
        if (click)
            inputManager->LButtonDown();
        int r = scriptDriver.Step();
        tcbList.Exec();
        mainScreen->Update();
        mainScreen->Disp();
        inputManager->ClearAll();
        return r;
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    // The message box's cell (column, row) on layer 4.
    Cell At(int column, int row)
    {
        CDIB32* dib = static_cast<CDIB32*>(layer4->GetSurface());
        uint32_t p = ((uint32_t*)dib->m_ppRows[493 + 24 * row + 12])[80 + 24 * column + 12];
        int g = (p >> 8) & 0xFF;
        if ((p & 0xFFFFFF) == 0)
            return EMPTY;
        if (g > 200)
            return WHITE;
        if (g > 100 && g < 150)
            return GREY;
        return OTHER;
    }

    // Cells drawn in the first row, counted from the left.
    int Typed()
    {
        int n = 0;
        while (n < kColumns && At(n, 0) != EMPTY)
            ++n;
        return n;
    }

    std::string LastLogText()
    {
        MsgLogModule* module = msgLog.FindModule("MLOGMODULE");
        if (!module || module->entries.empty())
            return "";
        return module->entries.back()->text;
    }
};

TEST_F(MessageTask, TypingSpeedIsFramesPerStepAndZeroShowsThePartAtOnce)
{
    struct Case {
        int speed;
        int frames;
        int typed;
    };
    const Case cases[] = { { 1, 1, 1 }, { 1, 5, 5 }, { 3, 2, 0 }, { 3, 3, 1 }, { 3, 9, 3 }, { 0, 1, 8 } };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        NormalTextSpeed = c.speed;
        Run("  msgPut \"" + Repeat(kA, 8) + kPause + "\"\n");
        Frames(c.frames);
        EXPECT_EQ(c.typed, Typed()) << "speed " << c.speed << ", " << c.frames << " frames";
        EXPECT_EQ(GAMEMODE_MESSAGE, gameState.mode);
    }
}

TEST_F(MessageTask, AClickFinishesThePartTheNextGoesOnAndEachPartIsLogged)
{
    NormalTextSpeed = 5;
    Run("  msgPut \"" + Repeat(kA, 3) + kPause + Repeat(kA, 2) + kPause + "\"\n  mov v10, 7\n");
    Frames(2);
    EXPECT_EQ(0, Typed());
    Frame(true);                           // finishes the first part
    EXPECT_EQ(3, Typed());
    Frames(20);
    EXPECT_EQ(3, Typed()) << "a pause waits for the reader";
    EXPECT_EQ(0, msgLog.Count());
    EXPECT_EQ(0, scriptDriver.m_bRun);
    Frame(true);                           // goes on: the first part enters the log
    EXPECT_EQ(1, msgLog.Count());
    EXPECT_EQ(0u, LastLogText().find(Repeat("\x82\xA0", 3) + "\\p"));
    Frame(true);                           // finishes the second part
    EXPECT_EQ(5, Typed());
    Frames(5);
    EXPECT_EQ(0, yxVar[10]);
    Frame(true);
    EXPECT_EQ(2, msgLog.Count());
    Frames(6);   // the end of the text is met at the next typing step
    EXPECT_EQ(7, yxVar[10]) << "the script goes on after the end of the text";
    EXPECT_EQ(GAMEMODE_NONE, gameState.mode);
}

// A page that fills up waits for the reader, also when a click while typing reached it, and the
// next page starts on a cleared box.
TEST_F(MessageTask, AFullPageWaitsForTheReaderAndTheNextPageStartsOnAClearBox)
{
    const int pageAndSix = kColumns * kRows + 6;
    for (bool clickWhileTyping : { false, true }) {
        TearDown();
        SetUp();
        NormalTextSpeed = clickWhileTyping ? 5 : 0;
        Run("  msgPut \"" + Repeat(kA, pageAndSix) + kPause + "\"\n");
        Frame();
        if (clickWhileTyping)
            Frame(true);
        Frames(10);
        EXPECT_EQ(WHITE, At(kColumns - 1, kRows - 1)) << clickWhileTyping;
        EXPECT_EQ(1, msgTextBox.m_bPaused) << clickWhileTyping;
        EXPECT_EQ(0, msgLog.Count()) << clickWhileTyping;
        Frame(true);
        Frames(2);
        EXPECT_EQ(1, msgLog.Count()) << clickWhileTyping;
        EXPECT_EQ(EMPTY, At(0, 1)) << "the first page is cleared, " << clickWhileTyping;
        if (clickWhileTyping)
            Frame(true);
        Frames(2);
        EXPECT_EQ(6, Typed()) << clickWhileTyping;
    }
}

TEST_F(MessageTask, ReadTextTakesTheReadColourAndIsRecordedWhenShown)
{
    NormalTextSpeed = 0;
    Run("  msgPut \"" + Repeat(kA, 2) + kPause + "\"\n  msgPut \"" + Repeat(kA, 3) + kPause + "\"\n");
    Frame();
    EXPECT_EQ(WHITE, At(0, 0)) << "unread";
    char name[32];
    int id = 0;
    scriptDriver.GetMessageKey(name, sizeof name, &id, 0);
    EXPECT_EQ(1, msgSkip.Check(name, id, false)) << "recorded when shown, before the click";
    Frame(true);
    Frames(2);
    EXPECT_EQ(5, Typed()) << "the next message goes on in the same box";
    EXPECT_EQ(WHITE, At(2, 0)) << "another message is unread";
    Frame(true);
    Frames(2);
    // The same script again: both messages in the read colour.
    scriptDriver.Reset();
    msgTextBox.ClearText();
    ASSERT_TRUE(scriptDriver.Open(kArc, "main", nullptr));
    Frame();
    EXPECT_EQ(GREY, At(0, 0));
    Frame(true);
    Frames(2);
    EXPECT_EQ(GREY, At(2, 0));
}

TEST_F(MessageTask, SkipGoesOnOverReadTextAndEndsAtUnreadUnlessAllowed)
{
    struct Case {
        bool read;
        int skipNoLook;
        bool skipping;   // after the message
    };
    const Case cases[] = { { true, 0, true }, { false, 0, false }, { false, 1, true } };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        NormalTextSpeed = 5;
        SkipNoLook = c.skipNoLook;
        Run("  msgPut \"" + Repeat(kA, 3) + kPause + Repeat(kA, 3) + kPause + "\"\n  mov v10, 7\n");
        if (c.read)
            msgSkip.Check("main", 0, true);   // the file's first string
        gameState.skip = 1;
        Frame();
        EXPECT_EQ(c.skipping, gameState.skip != 0) << c.read << c.skipNoLook;
        if (c.skipping) {
            Frames(4);
            EXPECT_EQ(7, yxVar[10]) << "skipped without a click " << c.read << c.skipNoLook;
            EXPECT_EQ(2, msgLog.Count());
        } else {
            EXPECT_EQ(0, Typed()) << "typed as usual";
        }
    }
}

TEST_F(MessageTask, AutoModeGoesOnAfterItsWait)
{
    AutoTextSpeed = 0;
    gameState.autoMode = 1;
    Run("  msgPut \"" + Repeat(kA, 2) + kPause + Repeat(kA, 2) + kPause + "\"\n  mov v10, 7\n");
    Frame();
    EXPECT_EQ(2, Typed());
    Frame(false, 480);
    EXPECT_EQ(0, msgLog.Count()) << "before AutoChangeSpeed";
    Frame(false, 30);
    EXPECT_EQ(1, msgLog.Count()) << "after AutoChangeSpeed";
    Frame();
    Frame(false, 490);
    EXPECT_EQ(1, msgLog.Count());
    Frame(false, 20);
    Frames(2);
    EXPECT_EQ(2, msgLog.Count());
    EXPECT_EQ(7, yxVar[10]);
}

// Input on a user-interface object: refused without the window; a right click cancels with
// 32767, a click on no region does nothing.
TEST_F(MessageTask, InputOnAnObjectEndsWithARightClickAndNotOnEmptyGround)
{
    Run("  Input 102\n  mov v10, r64\n");
    Frame();
    EXPECT_EQ(1, scriptDriver.m_bRun) << "no window 102: the command fails and the script goes on";
    scriptDriver.Reset();
    uiWriteWdd("win_popup\\win_popup.wdd", { uiPart(102, 1, 0, 550, 390) });
    ASSERT_EQ(102, objwndLoad(nullptr, 102));
    ASSERT_TRUE(scriptDriver.Open(kArc, "main", nullptr));
    gameState.mode = GAMEMODE_SCRIPTWINDOW;
    Frame();
    EXPECT_EQ(0, scriptDriver.m_bRun);
    EXPECT_EQ(GAMEMODE_SCRIPTWINDOW, gameState.mode) << "the mode is left as it was";
    Frame(true);
    Frames(3);
    EXPECT_EQ(0, scriptDriver.m_bRun) << "a click on no region";
    inputManager->RButtonDown();
    Frames(3);
    EXPECT_EQ(0x7FFF, yxVar[10]);
    EXPECT_EQ(GAMEMODE_NONE, gameState.mode);
    objwndDestroyAll();
}

} // namespace
