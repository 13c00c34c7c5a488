// Platform helpers, the save-folder checks with answers queued at the box seam, the message
// pumps' closing line and a shutdown that finds nothing to release.
#include <gtest/gtest.h>

#include "program/App.h"
#include "program/Environment.h"
#include "program/FrameLoop.h"
#include "core/Log.h"
#include "core/win/MsgBox.h"
#include "core/TCBList.h"
#include "core/Task.h"
#include "tests/core/TestFiles.h"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The program's side of the core's interfaces, wired as the game wires it first.
const bool kCoreWired = (appWireCore(), true);

// Splits at '\n' only, so the '\r' of a CR LF ending stays on the line and the expected strings
// carry it: "a\r\nb\r\n" gives "a\r" and "b\r". A final newline adds no empty line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line))
        lines.push_back(line);
    return lines;
}

// Works depth first, because RemoveDirectoryA takes only an empty folder. A missing folder does no
// harm, and a plain file of that name stays, which is why the fixture calls DeleteFileA as well.
void RemoveTree(const char* dir)
{
    char pattern[MAX_PATH];
    snprintf(pattern, sizeof pattern, "%s\\*", dir);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern, &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            // Following these two entries would recurse into the folder itself and its parent,
            // deleting files outside the tree.
            if (!strcmp(fd.cFileName, ".") || !strcmp(fd.cFileName, ".."))
                continue;
            char path[MAX_PATH];
            snprintf(path, sizeof path, "%s\\%s", dir, fd.cFileName);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileA(path);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(dir);
}

// Each test starts with no "Save" in the current folder, no queued answers and a cleared report
// log, so box counts and log lines come from that test alone.
class ShellEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        RemoveTree("Save");
        DeleteFileA("Save");
        msgboxClearAnswers();
        LogSetFolder(nullptr);
        ClearReportLog();
    }
    void TearDown() override
    {
        msgboxClearAnswers();
        RemoveTree("Save");
        DeleteFileA("Save");
    }
};

} // namespace

TEST(ShellHelpers, Rectangles)
{
    RECT r = { 10, 20, 110, 70 };
    // The arguments are the new top left corner, not an offset: the 100 x 50 size is kept, so
    // right becomes -5 + 100 = 95 and bottom 7 + 50 = 57.
    ASSERT_TRUE(MoveRect(&r, -5, 7));
    EXPECT_EQ(-5, r.left);
    EXPECT_EQ(7, r.top);
    EXPECT_EQ(95, r.right);
    EXPECT_EQ(57, r.bottom);
    EXPECT_FALSE(MoveRect(nullptr, 0, 0));

    // The odd width matters when the difference is negative: on an 800 wide screen (800 - 801) >>
    // 1 is -1, where a division by 2 would give 0.
    RECT c = { 0, 0, 801, 600 };
    CenterRectOnScreen(c);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ((sw - 801) >> 1, c.left);
    EXPECT_EQ((sh - 600) >> 1, c.top);
    EXPECT_EQ(801, c.right - c.left);
    EXPECT_EQ(600, c.bottom - c.top);
}

TEST(ShellHelpers, DisplayAndProcessor)
{
    EXPECT_EQ((unsigned)GetSystemMetrics(SM_CXSCREEN), GetDisplayWidth());
    EXPECT_EQ((unsigned)GetSystemMetrics(SM_CYSCREEN), GetDisplayHeight());
    // Needs a desktop of more than 256 colours, so the result depends on the machine running the
    // test.
    EXPECT_GT(GetDisplayBpp(), 8u);
    EXPECT_TRUE(HasMMX());
}

TEST(ShellHelpers, SingleInstanceMutex)
{
    char name[64];
    // The process id keeps test programs running at the same time from finding each other's mutex.
    snprintf(name, sizeof name, "ml-test-%lu", GetCurrentProcessId());
    EXPECT_FALSE(IsAlreadyRunning(name));   // the first creation owns the name
    EXPECT_TRUE(IsAlreadyRunning(name));    // the handle stayed open
    EXPECT_FALSE(ActivateOtherInstance("ml-no-such-class", "ml-no-such-caption"));
}

TEST_F(ShellEnv, FilesAndFolders)
{
    EXPECT_FALSE(DirExists("Save"));
    EXPECT_TRUE(CreateDir("Save"));
    EXPECT_TRUE(DirExists("Save"));
    EXPECT_TRUE(CreateDir("Save"));          // an existing folder counts as made
    EXPECT_FALSE(FileExists("Save\\x.txt"));
    // The temporary stream is closed at the end of the statement, so the file is on disk before
    // the next check.
    std::ofstream("Save\\x.txt") << "x";
    EXPECT_TRUE(FileExists("Save\\x.txt"));
    EXPECT_FALSE(DirExists("Save\\x.txt"));
    EXPECT_FALSE(CreateDir("Save\\x.txt"));  // a file of that name
    EXPECT_FALSE(FileExists(nullptr));
}

TEST_F(ShellEnv, SaveFolderIsCreatedWithoutWriteTest)
{
    EXPECT_TRUE(CheckSaveFolder());
    EXPECT_TRUE(DirExists("Save"));
    EXPECT_EQ(0, msgboxShownCount());
    // Existing now: the write test runs and leaves nothing behind.
    EXPECT_TRUE(CheckSaveFolder());
    EXPECT_FALSE(FileExists("Save\\WRITETEST.DAT"));
    EXPECT_EQ(0, msgboxShownCount());
}

TEST_F(ShellEnv, SaveFolderQuestions)
{
    // fileNamedSave picks which of the two failures is set up; Yes carries on in spite of it and
    // No gives up, whichever failure it was.
    struct Case { bool fileNamedSave; int answer; bool result; const char* text; };
    const Case cases[] = {
        { true, IDNO, false, "セーブフォルダを作成できません。" },
        { true, IDYES, true, "セーブフォルダを作成できません。" },
        { false, IDNO, false, "ファイルの書き込みができません。" },
        { false, IDYES, true, "ファイルの書き込みができません。" },
    };
    // SetUp runs once for the whole table, so each case clears away what the one before left, be
    // it a file or a folder.
    for (const Case& c : cases) {
        RemoveTree("Save");
        DeleteFileA("Save");
        if (c.fileNamedSave) {
            std::ofstream("Save") << "not a folder";
        } else {
            // A folder where the test file should go makes the write fail.
            CreateDirectoryA("Save", nullptr);
            CreateDirectoryA("Save\\WRITETEST.DAT", nullptr);
        }
        msgboxClearAnswers();
        msgboxQueueAnswer(c.answer);
        EXPECT_EQ(c.result, CheckSaveFolder()) << c.text;
        // One box for every case also relies on msgboxClearAnswers above resetting the shown
        // count.
        EXPECT_EQ(1, msgboxShownCount());
        // Only the start is compared, so the box may say more after this sentence.
        EXPECT_EQ(0, strncmp(c.text, msgboxLastText(), strlen(c.text))) << c.text;
    }
}

TEST_F(ShellEnv, EveryLoopThatTakesQuitWritesTheClosingLine)
{
    quitFlag = 0;
    PostQuitMessage(7);
    int wparam = 0;
    EXPECT_FALSE(PumpWait(&wparam));
    EXPECT_EQ(7, wparam);
    EXPECT_EQ(1, quitFlag);
    // Posted again for the loop further out.
    EXPECT_FALSE(PumpPeek(&wparam));
    EXPECT_EQ(7, wparam);
    std::vector<std::string> lines = Lines(readText("REPORT.log"));
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("システムは正常に終了しました。\r", lines[0]);
    EXPECT_EQ(lines[0], lines[1]);
    // Drain the last repost so later tests start with an empty queue.
    MSG msg;
    // PeekMessageA also returns nonzero for WM_QUIT, so this loop stops only at an empty queue,
    // where GetMessageA would stop at the quit.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    quitFlag = 0;
}

TEST_F(ShellEnv, CleanupTwiceFindsEverythingReleased)
{
    CleanupApp();
    CleanupApp();
    // Every step line of the shutdown in its order; the steps of subsystems not built yet are
    // absent, the shell's own are always there.
    const char* order[] = {
        "コンフィグウインドウで作成されている可能性があるオブジェクトを破棄しています。",
        "パーティクルを破棄しています。",
        "ウェブブラウザを破棄しています。",
        "背景アニメーションフレームデータを破棄しています。",
        "セーブファイルリストを破棄しています。",
        "メッセージスキップデータを保存しています。",
        "コンフィグデータを保存しています。",
        "システム環境設定データを保存しています。",
        "<GameCleanup>を開始します。",
        "<GameCleanup>は完了しました。",
        "ムービー管理のインスタンスを破棄しています。",
        "入力管理のインスタンスを破棄しています。",
        "サウンドの解放中です。",
        "オブジェクトウインドウを破棄しています。",
        "選択肢を破棄しています。",
        "レイヤー構造を破棄しています。",
        "グラフィックのアーカイブファイルを解放しています。",
        "サウンドのアーカイブファイルを解放しています。",
        "サーフェス管理のインスタンスを破棄しています。",
        "描画関係のインスタンスを破棄しています。",
        "メニューを破棄しています。",
        "VORBIS.ACMを破棄しています。",
    };
    const size_t n = sizeof order / sizeof order[0];
    const char* prefix = "[CleanupApp]: ";
    std::vector<size_t> steps;
    for (const std::string& line : Lines(readText("REPORT.log"))) {
        if (line.compare(0, strlen(prefix), prefix) != 0)
            continue;
        std::string text = line.substr(strlen(prefix));
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        // Turns the text into its place in the table; i reaches n when no entry matches, which the
        // assertion reports.
        size_t i = 0;
        while (i < n && text != order[i])
            ++i;
        ASSERT_LT(i, n) << "unknown step line: " << text;
        steps.push_back(i);
    }
    // Two runs, each in order, each ending with the codec driver's removal.
    size_t runs = 0;
    for (size_t k = 0; k < steps.size(); ++k) {
        // A place that does not rise means a new run began, allowed only right after the last
        // step: 20, 21, 6 passes, but 9, 8 fails because 9 is not n - 1 = 21.
        if (k > 0 && steps[k] <= steps[k - 1]) {
            EXPECT_EQ(n - 1, steps[k - 1]) << "out of order at line " << k;
        }
        if (steps[k] == n - 1)
            ++runs;
    }
    EXPECT_EQ(2u, runs);
    // These are places in the table above, so adding or moving an entry there means renumbering
    // them.
    for (size_t own : { 6u, 7u, 8u, 9u, 11u, 16u, 17u, 20u, 21u })
        EXPECT_EQ(2, std::count(steps.begin(), steps.end(), own)) << order[own];
    // Both settings files are saved each time.
    EXPECT_TRUE(FileExists("Save\\CONFIG.INI"));
    EXPECT_TRUE(FileExists("Save\\SYSCONFIG.INI"));
    EXPECT_EQ(0, msgboxShownCount());
}

namespace {

int FailingTask(int, int*, void*)
{
    return 0;
}

// Counts its calls through param and ends itself on the third by setting the state; returning 1
// keeps it from being taken for a failure such as FailingTask's 0.
int CountingTask(int, int* state, void* param)
{
    int* count = (int*)param;
    if (++*count >= 3)
        *state = TCB_ENDED;
    return 1;
}

class CFailingTask : public CTask {
public:
    CFailingTask() : CTask(7) {}
    bool Exec() override { return false; }
};

const char kTaskErrorStart[] = "実行中のタスクでエラーが発生しました。";

} // namespace

TEST_F(ShellEnv, TaskErrorsAskWhetherToQuit)
{
    int id = tcbList.Regist(FailingTask, nullptr, TCB_RUNNING, 0, [](void*) {});
    ASSERT_GT(id, 0);
    // The answer has to be queued before the frame runs, as the box is asked for inside
    // FrameTasks.
    msgboxQueueAnswer(IDNO);
    EXPECT_TRUE(FrameTasks());              // No goes on
    msgboxQueueAnswer(IDYES);
    EXPECT_FALSE(FrameTasks());             // Yes ends the game
    EXPECT_EQ(2, msgboxShownCount());
    EXPECT_EQ(0, strncmp(kTaskErrorStart, msgboxLastText(), strlen(kTaskErrorStart)));
    // The failing task has to be gone before the second half, or its own error would raise further
    // boxes and upset the count.
    tcbList.Kill(id);
    tcbList.Exec();

    // Same error by the other route, a CTask whose Exec returns false. Once registered it is
    // deleted by taskRoot.Update after Kill, so the test must not delete it.
    CFailingTask* task = new CFailingTask;
    ASSERT_TRUE(taskRoot.RegistChild(task));
    msgboxQueueAnswer(IDYES);
    EXPECT_FALSE(FrameTasks());
    EXPECT_EQ(3, msgboxShownCount());
    task->Kill();
    EXPECT_TRUE(taskRoot.Update());         // deletes it
    EXPECT_TRUE(FrameTasks());
    EXPECT_EQ(3, msgboxShownCount());
}

TEST_F(ShellEnv, WaitingTaskRunsNestedFramesUntilItEnds)
{
    FrameLoopInstall();
    appActive = 1;
    quitFlag = 0;
    int count = 0;
    int id = tcbList.Regist(CountingTask, &count, TCB_RUNNING, 0, [](void*) {});
    ASSERT_GT(id, 0);
    // Wait itself runs the frames that call the task, so it returns only after the third call has
    // set TCB_ENDED.
    EXPECT_TRUE(tcbList.Wait(id));
    EXPECT_EQ(3, count);
    tcbList.Exec();                         // removes the ended task
    EXPECT_EQ(-1, tcbList.GetState(id));

    // WM_QUIT taken inside the wait ends it, is posted again and is logged once per loop.
    int endless = 0;
    id = tcbList.Regist(CountingTask, &endless, TCB_PAUSED, 0,   // paused: never ends
                        [](void*) {});
    ASSERT_GT(id, 0);
    // With the task paused, this quit is what gets the wait below to return.
    PostQuitMessage(0);
    EXPECT_FALSE(tcbList.Wait(id));
    EXPECT_EQ(1, quitFlag);
    // Starts at -1 so that the 0 checked below must have been written by PumpWait.
    int wparam = -1;
    EXPECT_FALSE(PumpWait(&wparam));
    EXPECT_EQ(0, wparam);
    std::vector<std::string> lines = Lines(readText("REPORT.log"));
    // One line comes from the loop inside Wait and one from PumpWait.
    EXPECT_EQ(2, std::count(lines.begin(), lines.end(), std::string("システムは正常に終了しました。\r")));
    // The paused task still holds a pointer to the local variable endless, so it must leave the
    // list before the test returns.
    tcbList.Clear();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    quitFlag = 0;
    appActive = 0;
}
