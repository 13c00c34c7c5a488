// The real main window and dialogs in-process: input routed by game mode into the input manager
// and the mode flags, the menu's greying, the quiet first second, and the comment dialog's cut.
#include <gtest/gtest.h>

#include "resources/game/resource.h"
#include "program/App.h"
#include "program/Environment.h"
#include "core/GameState.h"
#include "core/win/InputManager.h"
#include "program/MainWindow.h"
#include "core/win/MsgBox.h"

#include <windows.h>

#include <string.h>

namespace {

// The program's side of the core's interfaces, wired as the game wires it first.
const bool kCoreWired = (appWireCore(), true);

// Each test gets a new window, menu and input manager, put into the same globals the program uses,
// and a reset game state. Tests change those globals directly and then send messages, so nothing
// may be left over from one test to the next.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appInstance = GetModuleHandleA(nullptr);
        LoadStringA(appInstance, IDS_CLASS_NAME, className, sizeof className);
        LoadStringA(appInstance, IDS_CAPTION, caption, sizeof caption);
        RECT rect = { 0, 0, 800, 600 };
        mainWnd = CreateMainWindow(rect, appInstance, WS_CAPTION | WS_SYSMENU);
        // A fatal failure here skips the test body but not TearDown, so TearDown has to cope with
        // globals that were not filled in.
        ASSERT_NE(nullptr, mainWnd);
        // Loaded separately and not attached to the window here, so TearDown destroys it itself.
        mainMenu = LoadMenuA(appInstance, MAKEINTRESOURCEA(IDR_MAINMENU));
        inputManager = new CInputManager(mainWnd);
        gameStateReset(&gameState);
        // wheelDelta is a global of its own, outside gameState, so it is cleared separately.
        wheelDelta = 0;
    }
    void TearDown() override
    {
        delete inputManager;
        // DestroyWindow below still sends messages to the window procedure, which must find a null
        // pointer and not the freed object.
        inputManager = nullptr;
        if (mainMenu)
            DestroyMenu(mainMenu);
        mainMenu = nullptr;
        // Destroying runs the shutdown and posts WM_QUIT; take it off the queue.
        if (IsWindow(mainWnd))
            DestroyWindow(mainWnd);
        MSG msg;
        // A WM_QUIT left in the queue would end the next message loop on this thread, such as the
        // one that runs the comment dialog in a later test.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        mainWnd = nullptr;
    }
    // SendMessageA to a window of the same thread calls its procedure directly and returns when
    // the message is handled, so a test can check the result on the next line. Nothing passes
    // through the queue, so accelerators are not translated.
    void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        SendMessageA(mainWnd, message, wParam, lParam);
    }
    // A click for the tasks is recorded as the left button being down, whatever caused it, so this
    // is also true after Return or Page Down in message mode.
    bool Clicked() const { return inputManager->CheckKey(VK_LBUTTON); }
};

// Asks the menu and not the game state, so it covers the code that greys the item as well as the
// rule behind it. If the item did not exist, GetMenuState would return -1, which has the grey bit
// set, and the answer would be false.
bool ReturnToTitleOffered()
{
    // The window updates the greying when a menu is about to open, so this message has to come
    // before the state is read.
    SendMessageA(mainWnd, WM_ENTERMENULOOP, 0, 0);
    UINT state = GetMenuState(GetSubMenu(mainMenu, 0), 0, MF_BYPOSITION);
    return !(state & MF_GRAYED);
}

} // namespace

// The same click is sent twice: the first is used up by ending skip and is not recorded, the
// second reaches the input manager. The button release then clears the record.
TEST_F(MainWindowTest, ClickEndsSkipFirstThenAdvances)
{
    gameState.mode = GAMEMODE_MESSAGE;
    gameState.skip = 1;
    Send(WM_LBUTTONDOWN);
    EXPECT_EQ(0, gameState.skip);
    EXPECT_FALSE(Clicked());
    Send(WM_LBUTTONDOWN);
    EXPECT_TRUE(Clicked());
    Send(WM_LBUTTONUP);
    EXPECT_FALSE(Clicked());
}

// Pressing Ctrl ends auto mode and starts skip in one step, here in a mode where a click would do
// neither; letting go ends skip.
TEST_F(MainWindowTest, CtrlHoldsSkipInEveryMode)
{
    gameState.mode = GAMEMODE_SAVE;
    gameState.autoMode = 1;
    Send(WM_KEYDOWN, VK_CONTROL);
    EXPECT_EQ(1, gameState.skip);
    EXPECT_EQ(0, gameState.autoMode);
    Send(WM_KEYUP, VK_CONTROL);
    EXPECT_EQ(0, gameState.skip);
}

// One window is led through several modes in a row, so the order of the steps matters: each check
// relies on what the step before left in wheelDelta and in the input manager.
TEST_F(MainWindowTest, KeysAndWheelReachTheTasksOrTheLists)
{
    gameState.mode = GAMEMODE_LOG;
    Send(WM_KEYDOWN, VK_NEXT);
    // In the log Page Down moves the list by one step and leaves no click behind, which could
    // otherwise act on whatever is shown next.
    EXPECT_EQ(-1, wheelDelta);
    EXPECT_FALSE(Clicked());
    // The distance travels in the high word of wParam. The cast through SHORT and WORD keeps the
    // sign bits, so -120 is sent as 0xFF88 and read back as -120.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(SHORT)240));
    // A new distance replaces the old one and is not added: after -1 and then 240 the value is
    // 240, not 239.
    EXPECT_EQ(240, wheelDelta);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(SHORT)-120));
    EXPECT_EQ(-120, wheelDelta);

    gameState.mode = GAMEMODE_MESSAGE;
    Send(WM_KEYDOWN, VK_NEXT);
    EXPECT_TRUE(Clicked());
    EXPECT_EQ(-1, wheelDelta);
    // Forgets the click from Page Down, so that the next one can only come from Return.
    inputManager->ClearAll();
    Send(WM_KEYDOWN, VK_RETURN);
    EXPECT_TRUE(Clicked());
    Send(WM_KEYDOWN, 'A');
    EXPECT_TRUE(inputManager->CheckKey('A'));
    Send(WM_KEYUP, 'A');
    EXPECT_FALSE(inputManager->CheckKey('A'));
    // Message mode: the pop-up menu, not a click. Without its window file it cannot open, and
    // says so.
    msgboxClearAnswers();
    // An answer is queued beforehand, so the error box raised by the right click is answered
    // without a player.
    msgboxQueueAnswer(IDOK);
    Send(WM_RBUTTONDOWN);
    EXPECT_FALSE(inputManager->CheckKey(VK_RBUTTON));
    EXPECT_EQ(1, msgboxShownCount());
    EXPECT_STREQ("ポップアップウインドウの表示に失敗しました。", msgboxLastText());
    msgboxClearAnswers();
    gameState.mode = GAMEMODE_SAVE;
    Send(WM_RBUTTONDOWN);
    EXPECT_TRUE(inputManager->CheckKey(VK_RBUTTON));
}

// Messages can arrive while there is no input manager yet. Deleting it brings back that state, and
// the test passes if the three messages are handled without a crash.
TEST_F(MainWindowTest, InputBeforeTheInputManagerIsDropped)
{
    delete inputManager;
    inputManager = nullptr;
    gameState.mode = GAMEMODE_MESSAGE;
    Send(WM_LBUTTONDOWN);
    Send(WM_KEYDOWN, 'A');
    Send(WM_LBUTTONUP);
    SUCCEED();
}

TEST_F(MainWindowTest, ReturnToTitleIsOfferedOnlyWhereItMakesSense)
{
    // Message mode needs both flags off, while in choice mode the item stays available even with
    // skip on.
    struct Case { int mode; int skip; int autoMode; bool offered; };
    const Case cases[] = {
        { GAMEMODE_MESSAGE, 0, 0, true },
        { GAMEMODE_MESSAGE, 1, 0, false },
        { GAMEMODE_MESSAGE, 0, 1, false },
        { GAMEMODE_CHOICE, 1, 0, true },
        { GAMEMODE_NONE, 0, 0, false },
        { GAMEMODE_SAVE, 0, 0, false },
        { GAMEMODE_LOG, 0, 0, false },
    };
    for (const Case& c : cases) {
        // All three fields are set for each row, because gameState keeps the values of the row
        // before.
        gameState.mode = c.mode;
        gameState.skip = c.skip;
        gameState.autoMode = c.autoMode;
        EXPECT_EQ(c.offered, ReturnToTitleOffered()) << c.mode << " " << c.skip << " " << c.autoMode;
    }
}

TEST_F(MainWindowTest, CloseIsIgnoredInTheFirstSecondThenClosesWithoutDevice)
{
    // Sets the window's age to about zero, so both ways of closing fall within the quiet time.
    createTick = GetTickCount();
    Send(WM_CLOSE);
    EXPECT_TRUE(IsWindow(mainWnd));
    Send(WM_KEYDOWN, VK_ESCAPE);                // the quit question, also ignored now
    EXPECT_TRUE(IsWindow(mainWnd));
    // Makes the window 1001 ms old, just past the first second, without waiting. The tick values
    // are unsigned, so the subtraction also holds when the counter has just wrapped.
    createTick = GetTickCount() - 1001;
    Send(WM_KEYDOWN, VK_ESCAPE);
    // The window is gone before TearDown runs, which is why TearDown asks IsWindow before
    // destroying it.
    EXPECT_FALSE(IsWindow(mainWnd));            // no display device: no question
    EXPECT_EQ(0, msgboxShownCount());
}

namespace {

// Plays the player at the comment dialog: types the text and presses a button.
struct DialogPlay {
    const char* text;
    // IDOK or IDCANCEL, sent to the dialog as the control id of a button press.
    int button;
};

// Runs on a second thread, because the dialog keeps the test's thread busy until it closes. It
// looks for the dialog up to 200 times, 20 ms apart, so it gives up after about four seconds.
DWORD WINAPI PlayDialog(void* arg)
{
    DialogPlay* play = (DialogPlay*)arg;
    for (int i = 0; i < 200; ++i) {
        // "#32770" is the window class of all standard Windows dialogs, so a match may belong to
        // something else; the edit field tells the comment dialog apart.
        HWND box = FindWindowA("#32770", nullptr);
        if (box && GetDlgItem(box, IDC_COMMENT_EDIT)) {
            // Setting the text waits until the dialog has taken it, so the text is in place before
            // the button press posted next is handled.
            SetDlgItemTextA(box, IDC_COMMENT_EDIT, play->text);
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(play->button, BN_CLICKED), 0);
            return 0;
        }
        Sleep(20);
    }
    return 1;
}

// Runs the dialog once on a buffer that starts with one text while the player types another, and
// returns what the buffer holds afterwards. OK and Cancel both end with the result 0, so the two
// are told apart by the buffer.
std::string RunCommentDialog(const char* start, const char* typed, int button)
{
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%s", start);
    // The dialog reaches its text through this global, so it is set before the dialog opens and
    // cleared once the local buffer is about to go.
    commentBuffer = buffer;
    DialogPlay play = { typed, button };
    // Started first, since the next call does not return until the dialog is closed.
    HANDLE thread = CreateThread(nullptr, 0, PlayDialog, &play, 0, nullptr);
    INT_PTR result = DeviceDialogBox(IDD_COMMENT, CommentDlgProc);
    // The thread reads play from this stack frame, so the function must not return before it is
    // done. Five seconds outlast its four seconds of searching.
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    commentBuffer = nullptr;
    EXPECT_EQ(0, result);
    return buffer;
}

} // namespace

TEST_F(MainWindowTest, CommentDialogCutsAtFortyBytesOnACharacterBoundary)
{
    // 22 full-width characters (44 bytes) come back as 20 (40 bytes).
    const char* typed = "あいうえおかきくけこさしすせそたちつてとなに";
    std::string got = RunCommentDialog("old", typed, IDOK);
    // 40 bytes are exactly 20 two-byte characters, so here the cut uses the whole limit.
    EXPECT_EQ(std::string(typed, 40), got);
    // One byte, then full-width: 1 + 19 * 2 = 39 bytes, the 20th character would need 41.
    got = RunCommentDialog("old", "aあいうえおかきくけこさしすせそたちつてとな", IDOK);
    EXPECT_EQ(39u, got.size());
    // Cancel leaves the buffer as it was, whatever had been typed.
    EXPECT_EQ("old", RunCommentDialog("old", "new title", IDCANCEL));
    // The second byte of "表" is 0x5C, the backslash; the character must come back unharmed.
    EXPECT_EQ("表示", RunCommentDialog("old", "表示", IDOK));
}

// Needs no window: it reads the resources of the running module, so the test program must be
// linked with the game's resources.
TEST(GameResources, MenuAcceleratorStringsIconDialogs)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HMENU menu = LoadMenuA(instance, MAKEINTRESOURCEA(IDR_MAINMENU));
    ASSERT_NE(nullptr, menu);
    // menu is the index of the top menu and pos the place inside it, separators included. That is
    // why Exit is at 2 in the first menu, after the line at 1.
    struct Item { int menu; int pos; UINT id; const char* text; };
    const Item items[] = {
        { 0, 0, ID_RETURN_TITLE, "タイトル画面へ戻る(&R)" },
        { 0, 2, ID_EXIT, "終了(&X) Alt+F4" },
        { 1, 0, ID_SCREEN_MODE, "スクリーンモード切り替え(&T) Alt+Enter" },
        { 1, 1, ID_SYSCONFIG, "システム環境設定(&S)" },
        { 2, 0, ID_VERSION, "バージョン情報(&A)" },
    };
    const char* tops[] = { "ファイル(&F)", "設定(&C)", "ヘルプ(&H)" };
    // Fatal if wrong, as the loops below address the menus by position.
    ASSERT_EQ(3, GetMenuItemCount(menu));
    char text[128];
    for (int i = 0; i < 3; ++i) {
        GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(tops[i], text);
    }
    EXPECT_EQ(3, GetMenuItemCount(GetSubMenu(menu, 0)));
    EXPECT_EQ(MF_SEPARATOR, GetMenuState(GetSubMenu(menu, 0), 1, MF_BYPOSITION) & MF_SEPARATOR);
    for (const Item& it : items) {
        HMENU sub = GetSubMenu(menu, it.menu);
        EXPECT_EQ(it.id, GetMenuItemID(sub, it.pos)) << it.text;
        GetMenuStringA(sub, it.pos, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(it.text, text);
    }
    DestroyMenu(menu);

    // Alt+Enter is the only accelerator: the screen-mode switch.
    HACCEL accel = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_ACCELERATOR));
    ASSERT_NE(nullptr, accel);
    // Room for more than the one expected entry, so that an added accelerator changes the copied
    // count and is noticed.
    ACCEL entries[4];
    ASSERT_EQ(1, CopyAcceleratorTableA(accel, entries, 4));
    EXPECT_EQ(VK_RETURN, entries[0].key);
    EXPECT_EQ(ID_SCREEN_MODE, entries[0].cmd);
    // FCONTROL and FSHIFT are in the mask so that a shortcut which also needs Ctrl or Shift fails;
    // other flag bits are ignored.
    EXPECT_EQ(FVIRTKEY | FALT, entries[0].fVirt & (FVIRTKEY | FALT | FCONTROL | FSHIFT));

    for (UINT id : { IDS_CLASS_NAME, IDS_CAPTION, IDS_MUTEX_NAME }) {
        // LoadStringA returns 0 for a missing string. Without this check a missing string could go
        // unnoticed, since text may still hold the equal string from the round before.
        ASSERT_GT(LoadStringA(instance, id, text, sizeof text), 0);
        EXPECT_STREQ("Marrowlight", text);
    }
    EXPECT_NE(nullptr, LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN)));
    // Japanese resources, so that a Japanese system shows them without any fallback.
    EXPECT_NE(nullptr, FindResourceExA(instance, (LPCSTR)RT_MENU, MAKEINTRESOURCEA(IDR_MAINMENU),
                                       MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)));
    EXPECT_NE(nullptr, FindResourceExA(instance, (LPCSTR)RT_DIALOG, MAKEINTRESOURCEA(IDD_VERSION),
                                       MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)));
    EXPECT_NE(nullptr, FindResourceExA(instance, (LPCSTR)RT_DIALOG, MAKEINTRESOURCEA(IDD_COMMENT),
                                       MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)));
}
