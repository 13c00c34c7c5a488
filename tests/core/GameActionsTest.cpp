// What a subsystem asks of the program, before and after the program wires its side: unwired,
// every action fails or does nothing (a dialog closes at once), the switches still set the game
// state; wired, each goes to the program's function. Boxes go through the wired display device
// once it answers, else to the plain box; queued answers come first either way.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "core/GameState.h"
#include "core/win/GameActions.h"
#include "core/win/MsgBox.h"

namespace {

std::string calls;
bool deviceUp = false;

void Note(const char* what) { calls += what; calls += ';'; }

GameActions RecordingActions()
{
    GameActions a = {};
    a.msgButtonsNormal = [] { Note("normal"); };
    a.msgButtonsLock = [] { Note("lock"); };
    a.msgButtonsRestore = [] { Note("restore"); };
    a.msgButtonsSkip = [] { Note("skip"); };
    a.msgButtonsAuto = [] { Note("auto"); };
    a.requestLoad = [](const char* folder, int slot) { Note(folder); return slot == 3; };
    a.initGameBuffers = [] { Note("init"); return true; };
    a.gameCleanup = [] { Note("cleanup"); };
    a.playMovie = [](const char* path) { Note(path); return true; };
    a.browserSetUrl = [](int kind, const char* address, const char*) { Note(address); return kind == 1; };
    return a;
}

class GameActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gameactionsWire(GameActions{});
        msgboxWireDevice(MsgBoxDevice{});
        msgboxClearAnswers();
        calls.clear();
        gameState.skip = gameState.autoMode = 0;
    }
    void TearDown() override
    {
        gameactionsWire(GameActions{});
        msgboxWireDevice(MsgBoxDevice{});
    }
};

} // namespace

TEST_F(GameActionsTest, UnwiredActionsFailAndTheSwitchesStillSetTheState)
{
    EXPECT_FALSE(RequestLoad("Save\\Folder01", 3));
    EXPECT_FALSE(InitGameBuffers());
    EXPECT_FALSE(PlayMovie("a.mpg"));
    EXPECT_FALSE(BrowserSetUrl(1, "example.com", nullptr));
    GameCleanup();
    MsgButtonsNormal();
    SkipModeOn();
    EXPECT_EQ(1, gameState.skip);
    AutoModeOn();
    EXPECT_EQ(1, gameState.autoMode);
    SkipModeOff();
    AutoModeOff();
    EXPECT_EQ(0, gameState.skip);
    EXPECT_EQ(0, gameState.autoMode);
    // No comment dialog to run: it closes before it shows, as if cancelled.
    EXPECT_EQ(TRUE, CommentDlgProc(nullptr, WM_INITDIALOG, 0, 0));
    EXPECT_EQ(FALSE, CommentDlgProc(nullptr, WM_COMMAND, IDOK, 0));
}

TEST_F(GameActionsTest, WiredActionsReachTheProgramInOrder)
{
    gameactionsWire(RecordingActions());
    EXPECT_TRUE(RequestLoad("F", 3));
    EXPECT_FALSE(RequestLoad("G", 4));
    EXPECT_TRUE(InitGameBuffers());
    GameCleanup();
    EXPECT_TRUE(PlayMovie("m.mpg"));
    EXPECT_TRUE(BrowserSetUrl(1, "u", nullptr));
    MsgButtonsLock();
    MsgButtonsNormal();
    SkipModeOn();
    EXPECT_EQ(1, gameState.skip);
    SkipModeOff();
    EXPECT_EQ(0, gameState.skip);
    AutoModeOn();
    EXPECT_EQ(1, gameState.autoMode);
    AutoModeOff();
    EXPECT_EQ(0, gameState.autoMode);
    EXPECT_EQ("F;G;init;cleanup;m.mpg;u;lock;normal;skip;restore;auto;restore;", calls);
}

TEST_F(GameActionsTest, BoxesGoThroughTheDeviceWhileItIsUp)
{
    MsgBoxDevice device = {};
    device.box = [](const char* text, const char*, UINT, int* answer) {
        if (!deviceUp)
            return false;
        Note(text);
        *answer = IDNO;
        return true;
    };
    msgboxWireDevice(device);
    deviceUp = true;
    EXPECT_EQ(IDNO, DeviceMessageBox("asked", MB_YESNO));
    EXPECT_EQ(IDNO, DeviceMessageBoxTitled("titled", "t", MB_YESNO));
    EXPECT_EQ("asked;titled;", calls);
    msgboxQueueAnswer(IDYES);   // a queued answer comes first and shows nothing
    EXPECT_EQ(IDYES, DeviceMessageBox("queued", MB_YESNO));
    EXPECT_STREQ("queued", msgboxLastText());
    EXPECT_EQ("asked;titled;", calls);
    EXPECT_EQ(3, msgboxShownCount());
    deviceUp = false;
}
