// Whole saves and loads in the 2D emulation mode without a device: what comes back, what a
// refused file leaves alone, the backup of a failed write, the title rewrite and the thumbnail.
#include <stdio.h>

#include <string>
#include <vector>

#include "graphics/win/ParticleScene.h"
#include "graphics/win/SlotBuffers.h"
#include "graphics/win/Sprite.h"
#include "script/win/CmdPicture.h"
#include "script/CmdSystem.h"
#include "script/YxVm.h"
#include "core/ArcFile.h"
#include "program/App.h"
#include "core/ArcWriter.h"
#include "program/FrameLoop.h"
#include "sound/SoundBuffers.h"
#include "graphics/win/ButtonSprite.h"
#include "graphics/win/TextDIB.h"
#include "script/ScriptDriver.h"
#include "program/Environment.h"
#include "core/win/InputManager.h"
#include "program/MainWindow.h"
#include "core/win/MsgBox.h"
#include "core/Settings.h"
#include "core/TCBList.h"
#include "ui/win/SaveData.h"
#include "ui/win/SaveWindow.h"
#include "ui/TextBox.h"
#include "ui/win/ScreenShot.h"
#include "ui/SystemData.h"
#include "ui/windows/UiFixtures.h"

namespace {

std::vector<uint8_t> savedBlock;      // what the fake script driver gives
std::vector<uint8_t> restartedBlock;  // what it was restarted with
std::vector<int16_t> savedFlags;      // the system variables the fake resume block holds
int restarts = 0;
int retires = 0;
int logReads = 0;
bool scriptFails = false;

int FakeSaveState(void* block)
{
    if (scriptFails)
        return 0;
    if (block) {
        memcpy(block, savedBlock.data(), savedBlock.size());
        savedFlags.assign(yxVar + SYSDATA_FIRST, yxVar + SYSDATA_FIRST + SYSDATA_COUNT);
    }
    return (int)savedBlock.size();
}

bool FakeRestart(const void* block, int size)
{
    ++restarts;
    restartedBlock.assign((const uint8_t*)block, (const uint8_t*)block + size);
    // The resume block brings every variable back, the system flags with them.
    if (!savedFlags.empty())
        memcpy(yxVar + SYSDATA_FIRST, savedFlags.data(), SYSDATA_COUNT * sizeof(int16_t));
    return true;
}

// The driver's close: the system flags go to the file, and a running text scene script's
// teardown clears the save switch.
void FakeRetire()
{
    ++retires;
    sysdataSave(kSystemDataFile);
    gameState.saveAllowed = 0;
}

bool FakeLogWrite(FILE* fp)
{
    static const uint8_t log[12] = { 'M', 'L', 'O', 'G', 1, 0, 0, 0, 0, 0, 0, 0 };
    return savefileWrite(fp, log, sizeof log);
}

bool FakeLogRead(FILE* fp)
{
    char magic[4];
    ++logReads;
    return fread(magic, 1, 4, fp) == 4 && memcmp(magic, "MLOG", 4) == 0;
}

std::string ReadAll(const char* path)
{
    Bytes b = fxReadFile(path);
    return std::string(b.begin(), b.end());
}

class SaveData : public UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        savedBlock.assign(64, 0x42);
        memcpy(savedBlock.data(), "RPD1", 4);
        restartedBlock.clear();
        restarts = retires = logReads = 0;
        savedFlags.clear();
        scriptFails = false;
        savefileFailStep = 0;
        stateReloaded = 0;
        memset(yxVar + SYSDATA_FIRST, 0, 2 * SYSDATA_COUNT * sizeof(int16_t));
        savedataHooks.scriptSaveState = FakeSaveState;
        savedataHooks.scriptRestart = FakeRestart;
        savedataHooks.scriptRetire = FakeRetire;
        savedataHooks.logWrite = FakeLogWrite;
        savedataHooks.logRead = FakeLogRead;
        uiPicture("bg.png", 64, 48);
        uiWriteWdd("win_message\\win_message.wdd", { uiPart(100, 1, 0, 0, 460) });
        CreateDirectoryA("Save", nullptr);
        CreateDirectoryA("Save\\Folder01", nullptr);
        CArcWriter writer;
        ASSERT_TRUE(writer.Add("dummy.wav", "RIFF", 4));
        ASSERT_TRUE(writer.Write("SND.ARC"));
        ASSERT_TRUE(sndArc.Open("SND.ARC"));
        sndArchive = &sndArc;   // the game reset makes the sound channels again over it
        ASSERT_TRUE(bgbuf_Create());
        ASSERT_TRUE(charbuf_Create());
        ASSERT_TRUE(voicebuf_Create(&sndArc));
        ASSERT_TRUE(sebuf_Create(&sndArc));
        ASSERT_TRUE(bgmbuf_Create(".\\bgm"));
    }
    void TearDown() override
    {
        voicebuf_Cleanup();
        sebuf_Cleanup();
        bgmbuf_Cleanup();
        bgbuf_Cleanup();
        charbuf_Cleanup();
        sndArchive = nullptr;
        UiScene::TearDown();
    }
    // A game with a background on layer 1, a reversed draw order and two channel settings.
    void MakeGame()
    {
        gameState.saveAllowed = 1;
        gameState.mode = GAMEMODE_SAVE;
        gameState.skip = 1;
        ASSERT_TRUE(bgbuf[2]->Load(nullptr, "bg.png"));
        bgbuf[2]->SetPosition(30, 40);
        bgbuf[2]->SetBasePosition(3, 4);
        ASSERT_TRUE(bgbuf[2]->Attach(layer1, nullptr));
        int32_t order[9] = { 8, 7, 6, 5, 4, 3, 2, 1, 0 };
        ASSERT_TRUE(charbuf_LoadOrder(order));
        sebuf_SetVolume(2, 50);
        bgmbuf_Load(1, "song");
        bgmbuf_SetVolume(1, 90);
    }
    CArcFile sndArc;
    const char* path = "Save\\Folder01\\save03.dat";
};

}  // namespace

TEST_F(SaveData, SaveThenLoadRestoresTheGame)
{
    MakeGame();
    yxVar[SYSDATA_FIRST + 5] = 1;
    int16_t stored[SYSDATA_COUNT] = {};
    stored[6] = 1;
    CreateDirectoryA("save", nullptr);
    ASSERT_TRUE(varWriteRaw(kSystemDataFile, stored, SYSDATA_COUNT));

    ASSERT_EQ(1, savedataSave(path, "\\w10>第一章\\l"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("Save\\Folder01\\save03.bak"));
    Bytes file = fxReadFile(path);
    ASSERT_GE(file.size(), (size_t)SAVE_SCRIPT_OFFSET);
    EXPECT_EQ(0, memcmp(file.data(), "SAVE\x02\x00\x00\x00", 8));
    EXPECT_STREQ("第一章", (const char*)file.data() + 24);

    // Change the game, then load the save over it.
    bgbuf[2]->Detach();
    bgbuf[2]->Unload();
    gameState.mode = GAMEMODE_MESSAGE;
    charbuf_ResetOrder();
    sebuf_SetVolume(2, 127);
    stateReloaded = 0;

    ASSERT_EQ(SAVEDATA_LOAD_DONE, savedataLoad(path));
    EXPECT_EQ(1, logReads);
    EXPECT_EQ(1, restarts);
    EXPECT_EQ(savedBlock, restartedBlock);
    EXPECT_EQ(1, stateReloaded);
    EXPECT_EQ(GAMEMODE_SAVE, gameState.mode);
    EXPECT_EQ(0, gameState.skip);   // skip and auto are never restored
    EXPECT_EQ(1, gameState.saveAllowed);
    ASSERT_STREQ("bg.png", bgbuf[2]->GetName());
    EXPECT_EQ(30, bgbuf[2]->GetPicture()->m_nX);
    EXPECT_TRUE(layer1->Contains(bgbuf[2]->GetPicture()));
    EXPECT_EQ(8, charOrder[0]);
    EXPECT_EQ(50, sebuf_GetVolume(2));
    EXPECT_EQ(90, bgmbuf_GetVolume(1));
    CSoundState bgm[8];
    ASSERT_TRUE(bgmbuf_GetStates(bgm));
    EXPECT_STREQ(".\\bgm\\song.bgm", bgm[1].szName);
    // The message window came back with the reset; the system variables were merged.
    EXPECT_NE(nullptr, objwndGet(OBJWND_MESSAGE));
    EXPECT_EQ(1, yxVar[SYSDATA_FIRST + 5]);
    EXPECT_EQ(1, yxVar[SYSDATA_FIRST + 6]);
}

TEST_F(SaveData, RefusedFilesLeaveTheGameAlone)
{
    MakeGame();
    ASSERT_EQ(1, savedataSave(path, "good"));
    Bytes good = fxReadFile(path);
    struct Case { const char* what; Bytes bytes; } cases[] = {
        { "version 1", good }, { "cut", Bytes(good.begin(), good.begin() + 9000) },
        { "resume size past the end", good }, { "no file", {} },
    };
    cases[0].bytes[4] = 1;
    cases[2].bytes[SAVE_FIXED_SIZE + 3] = 0x40;
    // Names that would reach outside the game's folders, and a draw order that is no permutation.
    struct Forge { const char* what; size_t at; const char* name; };
    const Forge forged[] = {
        { "background ..", offsetof(SaveImage, bgs) + offsetof(BgRecord, name), "..\\..\\secret.png" },
        { "character drive", offsetof(SaveImage, chars) + offsetof(CharRecord, base), "C:\\chara" },
        { "effect absolute", offsetof(SaveImage, se) + 2 * sizeof(CSoundState) + offsetof(CSoundState, szName), "\\x.wav" },
        { "music ..", offsetof(SaveImage, bgm) + offsetof(CSoundState, szName), "bgm\\..\\..\\x" },
        { "animation ..", offsetof(SaveImage, state) + offsetof(GameState, animName), "../gani" },
        { "particle picture", offsetof(SaveImage, state) + offsetof(GameState, particleImage), "/p.png" },
    };
    std::vector<Case> all(cases, cases + 4);
    for (const Forge& f : forged) {
        Bytes b = good;
        strcpy((char*)b.data() + f.at, f.name);
        all.push_back({ f.what, b });
    }
    Bytes order = good;
    order[offsetof(SaveImage, charOrder) + 4] = 0;   // slot 0 twice, slot 1 never
    all.push_back({ "draw order twice", order });
    order = good;
    order[offsetof(SaveImage, charOrder)] = 9;
    all.push_back({ "draw order past the slots", order });
    for (const Case& c : all) {
        const char* bad = "Save\\Folder01\\save04.dat";
        DeleteFileA(bad);
        if (!c.bytes.empty()) {
            ASSERT_TRUE(fxWriteFile(bad, c.bytes));
        }
        gameState.mode = GAMEMODE_LOAD;
        EXPECT_EQ(SAVEDATA_LOAD_FAILED, savedataLoad(bad)) << c.what;
        EXPECT_EQ(GAMEMODE_LOAD, gameState.mode) << c.what;
        EXPECT_TRUE(layer1->Contains(bgbuf[2]->GetPicture())) << c.what;
        EXPECT_EQ(0, logReads) << c.what;
        EXPECT_EQ(0, restarts) << c.what;
        EXPECT_EQ(0, retires) << c.what;
        EXPECT_EQ(0, stateReloaded) << c.what;
    }
    EXPECT_NE(std::string::npos, ReadAll("ERRORLOG.TXT").find("save04.dat"));
    // The character loader asks the same rule itself: its name becomes a folder and a file.
    EXPECT_EQ(0, charbuf[0]->Load(nullptr, "..\\up"));
    EXPECT_EQ(0, charbuf[0]->Load(nullptr, "C:\\chara"));
}

TEST_F(SaveData, AFailedWriteKeepsThePreviousFile)
{
    MakeGame();
    ASSERT_EQ(1, savedataSave(path, "old"));
    Bytes old = fxReadFile(path);
    scriptFails = true;
    EXPECT_EQ(0, savedataSave(path, "new"));
    EXPECT_EQ(old, fxReadFile(path));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("Save\\Folder01\\save03.bak"));
    scriptFails = false;
    EXPECT_EQ(0, savedataSave(path, std::string(64, 't').c_str()));   // a title of 64 bytes
    EXPECT_EQ(old, fxReadFile(path));
    // A failure without an earlier file leaves none behind.
    scriptFails = true;
    EXPECT_EQ(0, savedataSave("Save\\Folder01\\save05.dat", "x"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("Save\\Folder01\\save05.dat"));
}

TEST_F(SaveData, ASaveInterruptedAtAnyWriteOrTheCloseKeepsThePreviousSave)
{
    MakeGame();
    ASSERT_EQ(1, savedataSave(path, "old"));
    Bytes old = fxReadFile(path);
    int step = 1;
    for (;; ++step) {
        savefileFailStep = step;
        int saved = savedataSave(path, "new");
        bool seamUsed = savefileFailStep == 0;
        savefileFailStep = 0;
        if (!seamUsed) {
            EXPECT_EQ(1, saved);   // more steps than the save has: it went through
            break;
        }
        EXPECT_EQ(0, saved) << "step " << step;
        EXPECT_EQ(old, fxReadFile(path)) << "step " << step;
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("Save\\Folder01\\save03.bak")) << "step " << step;
        EXPECT_EQ(SAVEDATA_LOAD_DONE, savedataLoad(path)) << "step " << step;
        ASSERT_LT(step, 40);
    }
    // Header, time, title, the records, the block's size and bytes, the log and the close.
    EXPECT_GE(step, 9);
    EXPECT_STREQ("new", (const char*)fxReadFile(path).data() + 24);
}

TEST_F(SaveData, FlagsGainedSinceTheSaveSurviveTheLoad)
{
    MakeGame();
    yxVar[SYSDATA_FIRST + 1] = 1;           // held when the game was saved
    ASSERT_EQ(1, savedataSave(path, "t"));
    yxVar[SYSDATA_FIRST + 2] = 1;           // gained after the save
    int16_t stored[SYSDATA_COUNT] = {};
    stored[3] = 1;                          // from an earlier run, only on disk
    CreateDirectoryA("save", nullptr);
    ASSERT_TRUE(varWriteRaw(kSystemDataFile, stored, SYSDATA_COUNT));

    ASSERT_EQ(SAVEDATA_LOAD_DONE, savedataLoad(path));
    EXPECT_EQ(1, retires);
    int16_t disk[SYSDATA_COUNT] = {};
    ASSERT_TRUE(varReadRaw(kSystemDataFile, disk, SYSDATA_COUNT));
    for (int k : { 1, 2, 3 }) {
        EXPECT_EQ(1, yxVar[SYSDATA_FIRST + k]) << k;
        EXPECT_EQ(1, disk[k]) << k;
    }
    EXPECT_EQ(0, yxVar[SYSDATA_FIRST + 4]);
    // The old script's teardown ran before the stored game state came back.
    EXPECT_EQ(1, gameState.saveAllowed);
}

TEST_F(SaveData, ParticlesKeepTheirCountAndTakeNoHandlesFromTheFile)
{
    MakeGame();
    Particle = 1;   // 75 %
    ParticleEmitter records[2] = {};
    ASSERT_EQ(1, particleSetup(100, "snow.png", 1, records));
    ASSERT_EQ(75, gameState.particleCount);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(1, savedataSave(path, "p"));
        ASSERT_EQ(SAVEDATA_LOAD_DONE, savedataLoad(path)) << round;
        EXPECT_EQ(75, gameState.particleCount) << round;
        EXPECT_EQ(75 * 70 / 100, particleBack.count) << round;
    }
    // Handles and state written by another run are never taken over.
    Bytes file = fxReadFile(path);
    for (int i = 0; i < 2; ++i) {
        ParticleEmitter e;
        size_t at = offsetof(SaveImage, particles) + i * sizeof e;
        memcpy(&e, file.data() + at, sizeof e);
        e.particles = 0xDEADBEEF;
        e.texture = 0x0BADF00D;
        e.active = 1;
        memcpy(file.data() + at, &e, sizeof e);
    }
    ASSERT_TRUE(fxWriteFile(path, file));
    ASSERT_EQ(SAVEDATA_LOAD_DONE, savedataLoad(path));
    for (const ParticleEmitter* e : { &particleBack, &particleFront }) {
        EXPECT_EQ(0u, e->particles);
        EXPECT_EQ(0u, e->texture);
    }
    particleCleanup();
    Particle = 0;
}

TEST_F(SaveData, AMissingPictureBreaksTheLoadAfterTheReset)
{
    MakeGame();
    ASSERT_EQ(1, savedataSave(path, "t"));
    Bytes file = fxReadFile(path);
    strcpy((char*)file.data() + offsetof(SaveImage, bgs) + 2 * sizeof(BgRecord), "missing.png");
    ASSERT_TRUE(fxWriteFile(path, file));
    EXPECT_EQ(SAVEDATA_LOAD_BROKEN, savedataLoad(path));
}

TEST_F(SaveData, TitleRewriteTouchesOnlyTheTitle)
{
    MakeGame();
    ASSERT_EQ(1, savedataSave(path, "before"));
    Bytes before = fxReadFile(path);
    ASSERT_EQ(1, savedataRewriteTitle(path, "after\\l"));   // not filtered
    Bytes after = fxReadFile(path);
    ASSERT_EQ(before.size(), after.size());
    EXPECT_STREQ("after\\l", (const char*)after.data() + 24);
    EXPECT_EQ(0, memcmp(before.data(), after.data(), 24));
    EXPECT_EQ(0, memcmp(before.data() + 88, after.data() + 88, before.size() - 88));
    EXPECT_EQ(0, savedataRewriteTitle("Save\\Folder01\\none.dat", "x"));
}

TEST(Thumbnail, FileIsA24BitBottomUpBmp)
{
    CScreenShot shot;
    EXPECT_EQ(0, shot.SaveBmp("ss00.dat"));   // nothing before Create
    ASSERT_TRUE(shot.Create(GetDesktopWindow(), THUMB_WIDTH, THUMB_HEIGHT, 24));
    memset(shot.m_pBits, 0x7F, THUMB_IMAGE_SIZE);
    ASSERT_EQ(1, shot.SaveBmp("ss00.dat"));
    Bytes f = fxReadFile("ss00.dat");
    ASSERT_EQ((size_t)THUMB_FILE_SIZE, f.size());
    EXPECT_EQ(14454u, f.size());
    auto u32 = [&](size_t at) { return (uint32_t)f[at] | f[at + 1] << 8 | f[at + 2] << 16 | (uint32_t)f[at + 3] << 24; };
    EXPECT_EQ('B', f[0]);
    EXPECT_EQ('M', f[1]);
    EXPECT_EQ(14454u, u32(2));
    EXPECT_EQ(54u, u32(10));
    EXPECT_EQ(40u, u32(14));
    EXPECT_EQ(80u, u32(18));
    EXPECT_EQ(60u, u32(22));   // positive: bottom-up
    EXPECT_EQ(24, f[28]);
    EXPECT_EQ(14400u, u32(34));
    EXPECT_EQ(0x7F, f[100]);
    EXPECT_EQ(0, shot.SaveBmp("no\\such\\folder\\ss01.dat"));
    shot.Release();
    EXPECT_EQ(0, shot.SaveBmp("ss00.dat"));
}

namespace {

// The save and load windows over a small window file: folder buttons 1146 and 1147, the five
// row pairs, the action buttons and close, each 40 x 16 and 20 pixels apart in one column.
class SaveWindow : public SaveData {
protected:
    void SetUp() override
    {
        SaveData::SetUp();
        window = uiOpenMainWindow("save test");
        ASSERT_NE(nullptr, window);
        ASSERT_TRUE(screenShot.Create(window, THUMB_WIDTH, THUMB_HEIGHT, 24));
        ASSERT_TRUE(textDIB.Create(800, 600));
        uiButton("sw", 40, 16);
        for (int id : { SAVEWIN_ID, LOADWIN_ID }) {
            std::vector<WddRecord> parts = { uiPart(id, 1, 0, 0, 0) };
            for (int part : kParts)
                parts.push_back(uiPart(part, 3, id, 0, Y(part), "sw.png"));
            const char* name = id == SAVEWIN_ID ? "win_save\\win_save.wdd" : "win_load\\win_load.wdd";
            uiWriteWdd(name, parts);
        }
        // Every test starts from empty folders.
        for (const char* folder : { "Save\\Folder01", "Save\\Folder02" })
            for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
                char path[SAVE_PATH_SIZE];
                ASSERT_TRUE(savedataSlotPath(folder, slot, path, sizeof path));
                DeleteFileA(path);
            }
        SaveFolder = LoadFolder = SAVELIST_FOLDER_FIRST;
        SaveSelect = SaveSelectTop = LoadSelect = LoadSelectTop = 0;
        msgboxClearAnswers();
        MakeGame();
        gameState.mode = GAMEMODE_MESSAGE;
        scriptDriver.m_bRun = 1;
    }
    void TearDown() override
    {
        tcbList.Clear();
        savelistClear();
        screenShot.Release();
        uiCloseMainWindow(window);
        scriptDriver.m_bRun = 0;
        SaveData::TearDown();
    }
    static int Y(int part)
    {
        for (size_t i = 0; i < sizeof kParts / sizeof kParts[0]; ++i)
            if (kParts[i] == part)
                return (int)i * 20;
        return -1;
    }
    void Frame()
    {
        tcbList.Exec();
        inputManager->ClearAll();
    }
    void Click(int part)
    {
        ASSERT_TRUE(inputManager->SetMousePos(5, Y(part) + 5));
        inputManager->LButtonDown();
        Frame();
    }
    void ClickRow(int row)
    {
        ASSERT_TRUE(inputManager->SetMousePos(500, 130 + 70 * row));
        inputManager->LButtonDown();
        Frame();
    }
    int State(int part)
    {
        CButtonSprite* b = objwndGetButton(SAVEWIN_ID, part, 0);
        if (!b)
            b = objwndGetButton(LOADWIN_ID, part, 0);
        return b ? b->GetState() : -1;
    }
    static constexpr int kParts[] = { 1146, 1147, 1156, 1157, 1158, 1159, 1160, 1161, 1162, 1163, 1164, 1165,
                                      SAVELIST_PAGE_UP, SAVELIST_PAGE_DOWN, SAVELIST_DELETE, SAVELIST_RENAME,
                                      SAVELIST_ACT, SAVELIST_CLOSE };
    HWND window = nullptr;
    const char* slot0 = "Save\\Folder01\\save00.dat";
};
constexpr int SaveWindow::kParts[];

}  // namespace

TEST_F(SaveWindow, SaveOverwriteDeleteAndCloseGiveTheGameBack)
{
    // 60 bytes whose 40th byte starts a two-byte character: the title keeps 39.
    msgTextBox.m_strLogText = std::string(39, 'a') + "あ" + std::string(19, 'b');
    ASSERT_TRUE(SaveInitialize());
    EXPECT_EQ(GAMEMODE_SAVE, gameState.mode);
    EXPECT_EQ(0, scriptDriver.m_bRun);
    EXPECT_EQ(layer5, layer3->GetNext());
    EXPECT_EQ(layer4, layer5->GetNext());
    EXPECT_EQ(nullptr, layer4->GetNext());
    EXPECT_EQ(2, State(1146));     // the folder shown
    EXPECT_EQ(2, State(1156));     // row 0 selected
    EXPECT_EQ(3, State(SAVELIST_DELETE));   // an empty slot: no delete, no rename
    EXPECT_EQ(0, State(SAVELIST_ACT));

    ClickRow(2);
    EXPECT_EQ(2, State(1160));
    EXPECT_EQ(0, State(1156));
    Click(SAVELIST_ACT);           // an empty slot is saved without a question
    EXPECT_EQ(0, msgboxShownCount());
    std::string slot2 = "Save\\Folder01\\save02.dat";
    Bytes file = fxReadFile(slot2.c_str());
    ASSERT_GT(file.size(), (size_t)SAVE_SCRIPT_OFFSET);
    EXPECT_EQ(std::string(39, 'a'), std::string((const char*)file.data() + 24));
    EXPECT_EQ((size_t)THUMB_FILE_SIZE, fxReadFile("Save\\Folder01\\ss02.dat").size());
    EXPECT_EQ(1, saveList[2].used);
    EXPECT_NE(nullptr, saveList[2].thumbnail);
    EXPECT_TRUE(layer5->Contains(saveList[2].thumbnail));
    EXPECT_EQ(2, SaveSelect);
    EXPECT_EQ(2, LoadSelect);
    EXPECT_EQ(0, State(SAVELIST_DELETE));

    msgboxQueueAnswer(IDNO);       // overwrite? no
    Click(SAVELIST_ACT);
    EXPECT_STREQ("上書きしてよろしいですか？", msgboxLastText());
    EXPECT_EQ(file, fxReadFile(slot2.c_str()));

    msgboxQueueAnswer(IDYES);      // delete? yes
    Click(SAVELIST_DELETE);
    EXPECT_STREQ("本当に削除してよろしいですか？", msgboxLastText());
    EXPECT_FALSE(FileExists(slot2.c_str()));
    EXPECT_EQ(0, saveList[2].used);
    EXPECT_STREQ("未使用", saveList[2].date);
    EXPECT_EQ(nullptr, saveList[2].thumbnail);

    Click(SAVELIST_CLOSE);
    EXPECT_EQ(nullptr, objwndGet(SAVEWIN_ID));
    EXPECT_EQ(GAMEMODE_MESSAGE, gameState.mode);
    EXPECT_EQ(1, scriptDriver.m_bRun);
    EXPECT_EQ(layer4, layer3->GetNext());
    EXPECT_EQ(layer5, layer4->GetNext());
    EXPECT_EQ(nullptr, layer5->GetNext());
    EXPECT_EQ(0, layer5->GetSpriteCount());
}

TEST_F(SaveWindow, FoldersAndScrollingKeepTheirBounds)
{
    SaveFolder = 0;        // out of range: Folder01, first row
    SaveSelect = 7;
    SaveSelectTop = 99;
    ASSERT_TRUE(SaveInitialize());
    EXPECT_EQ(2, State(1146));
    EXPECT_EQ(2, State(1156));
    Click(SAVELIST_ACT);   // slot 0 of Folder01
    ASSERT_TRUE(FileExists(slot0));

    Click(1147);
    EXPECT_EQ(2, State(1147));
    EXPECT_EQ(0, State(1146));
    EXPECT_EQ(0, saveList[0].used);
    Click(SAVELIST_ACT);   // slot 0 of Folder02
    EXPECT_TRUE(FileExists("Save\\Folder02\\save00.dat"));

    ClickRow(3);
    for (int i = 0; i < 17; ++i) {   // past the end: the top row stops at 15
        wheelDelta = -120;
        Frame();
    }
    EXPECT_EQ(0, wheelDelta);
    Click(SAVELIST_ACT);             // slot 15 + 3
    EXPECT_TRUE(FileExists("Save\\Folder02\\save18.dat"));
    wheelDelta = 1;                  // Page Up: one row back, the cursor stays on its row
    Frame();
    Click(SAVELIST_ACT);
    EXPECT_TRUE(FileExists("Save\\Folder02\\save17.dat"));
    EXPECT_EQ(14, SaveSelectTop);
    EXPECT_EQ(3, SaveSelect);
    inputManager->RButtonDown();     // a right click closes
    Frame();
    EXPECT_EQ(nullptr, objwndGet(SAVEWIN_ID));
}

TEST_F(SaveWindow, LoadWindowHandsOnlyTheSlotToTheMainWindow)
{
    ASSERT_EQ(1, savedataSave("Save\\Folder01\\save01.dat", "one"));
    ASSERT_TRUE(LoadInitialize());
    EXPECT_EQ(GAMEMODE_LOAD, gameState.mode);
    EXPECT_EQ(1, saveList[1].used);
    EXPECT_STREQ("one", saveList[1].title);
    EXPECT_EQ(3, State(SAVELIST_ACT));   // slot 0 is empty: nothing to load
    Click(SAVELIST_ACT);
    ASSERT_NE(nullptr, objwndGet(LOADWIN_ID));
    EXPECT_EQ(0, stateReloaded);

    ClickRow(1);
    EXPECT_EQ(0, State(SAVELIST_ACT));
    Click(SAVELIST_ACT);
    EXPECT_EQ(nullptr, objwndGet(LOADWIN_ID));
    EXPECT_EQ(GAMEMODE_MESSAGE, gameState.mode);
    EXPECT_EQ(1, stateReloaded);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, window, WM_APP_LOAD, WM_APP_LOAD, PM_REMOVE));
    EXPECT_EQ(0u, msg.wParam);       // no pointer travels in the message
    EXPECT_EQ(1, msg.lParam);

    // The main window loads the requested slot once; 701 tells the script it runs after a load.
    yxVar[701] = 0;
    MainWndProc(window, WM_APP_LOAD, 0, 1);
    EXPECT_EQ(1, yxVar[701]);
    EXPECT_EQ(1, restarts);
    EXPECT_EQ(0, msgboxShownCount());
    yxVar[701] = 0;
    MainWndProc(window, WM_APP_LOAD, 0, 1);   // posted by anyone else: nothing happens
    EXPECT_EQ(0, yxVar[701]);
    EXPECT_EQ(1, restarts);

    // A file damaged while the window was open is refused there: the box, no request and no
    // reload flag, so the running game's waits go on.
    ASSERT_TRUE(LoadInitialize());
    ClickRow(1);
    ASSERT_TRUE(fxWriteFile("Save\\Folder01\\save01.dat", Bytes(100, 'x')));
    msgboxQueueAnswer(IDOK);
    stateReloaded = 0;
    Click(SAVELIST_ACT);
    EXPECT_EQ(nullptr, objwndGet(LOADWIN_ID));
    EXPECT_STREQ("ロード処理に失敗しました。", msgboxLastText());
    EXPECT_EQ(0, stateReloaded);
    EXPECT_FALSE(PeekMessageA(&msg, window, WM_APP_LOAD, WM_APP_LOAD, PM_REMOVE));

    // A file refused by the main window: the box, and the script is not told of a load.
    ASSERT_TRUE(fxWriteFile("Save\\Folder01\\save02.dat", Bytes(100, 'x')));
    char folder[SAVE_PATH_SIZE];
    ASSERT_TRUE(GetCurrentDirectoryA(sizeof folder, folder));
    strcat(folder, "\\Save\\Folder01");
    ASSERT_TRUE(RequestLoad(folder, 2));
    ASSERT_TRUE(PeekMessageA(&msg, window, WM_APP_LOAD, WM_APP_LOAD, PM_REMOVE));
    msgboxQueueAnswer(IDOK);
    stateReloaded = 0;
    MainWndProc(window, msg.message, msg.wParam, msg.lParam);
    EXPECT_STREQ("ロード処理に失敗しました。", msgboxLastText());
    EXPECT_EQ(2, msgboxShownCount());
    EXPECT_EQ(0, yxVar[701]);
    EXPECT_EQ(0, stateReloaded);
    EXPECT_EQ(1, restarts);
    EXPECT_FALSE(RequestLoad(folder, 20));    // slots are 0-19
}

TEST(SaveList, DatesOutOfRangeReadAsEmptySlots)
{
    struct Case { SaveTime t; const char* text; };
    const Case cases[] = {
        { { 2026, 12, 6, 19, 7, 8, 9, 0 }, "2026/12/19  07:08:09" },
        { { 65535, 12, 6, 19, 7, 8, 9, 0 }, nullptr },
        { { 2026, 13, 6, 19, 7, 8, 9, 0 }, nullptr },
        { { 2026, 1, 6, 0, 7, 8, 9, 0 }, nullptr },
        { { 2026, 1, 6, 1, 65535, 8, 9, 0 }, nullptr },
        { { 2026, 1, 6, 1, 7, 60, 9, 0 }, nullptr },
        { { 2026, 1, 6, 1, 7, 8, 65535, 0 }, nullptr },
    };
    for (const Case& c : cases) {
        char out[32] = "x";
        bool ok = savelistFormatDate(c.t, out, sizeof out);
        EXPECT_EQ(c.text != nullptr, ok) << c.t.year << "/" << c.t.month;
        if (c.text) {
            EXPECT_STREQ(c.text, out);
        }
    }
}
