/*
 * Builds the whole game after the main window exists and takes it down again. InitApp runs in
 * order of need: settings and menu feed the display, the display feeds the surface manager and the
 * layers, and the layers and the graphic archive feed the message window; the game buffers come
 * last. A failed step ends the set-up with false and undoes nothing, so releasing what was made is
 * left to CleanupApp. Both directions work on the same global pointers (archives, managers, menu,
 * choice sprites), which the release code shown here sets to null after deleting.
 */
#include "program/App.h"

#include "resources/game/resource.h"
#include "graphics/win/DisplayDevice.h"
#include "graphics/win/DisplaySetup.h"
#include "graphics/AnimFrames.h"
#include "graphics/win/ButtonSprite.h"
#include "graphics/win/ParticleScene.h"
#include "graphics/win/Screen.h"
#include "graphics/win/SlotBuffers.h"
#include "graphics/win/TextDIB.h"
#include "graphics/win/SurfaceManager.h"
#include "core/ArcFile.h"
#include "program/BrowserWindow.h"
#include "program/Environment.h"
#include "core/FrameTimer.h"
#include "core/GameState.h"
#include "core/win/InputManager.h"
#include "core/Log.h"
#include "program/MovieManager.h"
#include "core/win/MsgBox.h"
#include "core/Settings.h"
#include "program/VorbisAcm.h"
#include "sound/SoundBuffers.h"
#include "sound/SoundDriver.h"
#include "sound/VoiceLevel.h"
#include "script/win/CmdMessage.h"
#include "script/win/CmdTable.h"
#include "ui/win/ConfigWindow.h"
#include "ui/win/ObjWnd.h"
#include "ui/win/SaveData.h"
#include "ui/SaveFile.h"
#include "ui/win/SaveWindow.h"
#include "ui/win/ScreenShot.h"
#include "ui/MessageSkip.h"
#include "ui/BitmapFont.h"
#include "ui/TextBox.h"

#include <new>
#include <stdlib.h>
#include <time.h>

bool sysConfigHandedOver = false;

const char kSysConfigFile[] = "SYSCONFIG.INI";
const char kConfigFile[] = "CONFIG.INI";
const char kMessageSkipFile[] = "MSKIP.DAT";

namespace {

enum { kFramesPerSecond = 60 };

const char kGraphicArchive[] = ".\\Data\\GRP.ARC";
const char kSoundArchive[] = ".\\Data\\SND.ARC";

const char kTextNoMemory[] = "メモリが足りません。";
const char kTextNoMenu[] = "システムメニューがロードできませんでした。";
const char kTextGraphicArchive[] =
    "グラフィックアーカイブのセットアップに失敗しました。\n"
    "『GRP.ARC』が存在しないか、破損しています。\n"
    "ゲームを再インストールしてください。";
const char kTextSoundArchive[] =
    "サウンドアーカイブのセットアップに失敗しました。\n"
    "『SND.ARC』が存在しないか、破損しています。\n"
    "ゲームを再インストールしてください。";
const char kTextLayers[] =
    "レイヤ構造の初期化に失敗しました。\nビデオメモリが不足している可能性があります。";
const char kTextBgBuffers[] = "背景バッファの初期化に失敗しました。";
const char kTextCharBuffers[] = "キャラクタバッファの初期化に失敗しました。";
const char kTextMessageWindow[] = "メッセージウインドウの初期化に失敗しました。";
const char kTextBitmapFont[] = "ビットマップフォントの作成に失敗しました。";
const char kTextChoices[] = "選択肢の初期化に失敗しました。";
const char kLogChoicePicture[] = "選択肢スプライト : SELECT.PNG のロードに失敗しました。\n";
const char kChoicePicture[] = "SELECT.PNG";
const char kTextMessageSkipSave[] = "既読メッセージデータの保存に失敗しました。";
const char kTextSoundDriver[] = "サウンドドライバの初期化に失敗しました。";
const char kTextVorbisAcm[] = "vorbis.acmのインストールに失敗しました。";
const char kTextScriptDriver[] = "スクリプトドライバの初期化に失敗しました。";
const char kTextConfigSave[] = "コンフィグデータの保存に失敗しました。";
const char kTextSysConfigSave[] = "システム環境設定データの保存に失敗しました。";

// The caller owns the returned archive and has to delete it. Null means the player has already
// seen a message, either for lack of memory or the given failure text; an archive object that
// could not be opened is deleted here.
CArcFile* OpenArchive(HWND window, const char* path, const char* failure)
{
    CArcFile* archive = new (std::nothrow) CArcFile;
    if (!archive) {
        AppMessageBox(window, kTextNoMemory, MB_ICONERROR);
        return nullptr;
    }
    if (!archive->Open(path)) {
        AppMessageBox(window, failure, MB_ICONERROR);
        delete archive;
        return nullptr;
    }
    return archive;
}

// Called before the work it names, so the last such line in the log tells which step was running
// when the shutdown stopped.
void Step(const char* line)
{
    ReportLog("[CleanupApp]: %s\n", line);
}


// Takes the global pointer by reference so that it becomes null itself. A second shutdown then
// deletes null, which does nothing.
void DeleteArchive(CArcFile*& archive)
{
    delete archive;
    archive = nullptr;
}

// The steps run without handlers of their own: an exception that leaves one of them skips all the
// later ones and ends in the catch of CleanupApp. Keep users ahead of what they use when adding a
// step.
void CleanupSteps()
{
    Step("コンフィグウインドウで作成されている可能性があるオブジェクトを破棄しています。");
    winConfigCleanup();
    Step("パーティクルを破棄しています。");
    particleCleanup();
    Step("ウェブブラウザを破棄しています。");
    CleanupBrowser();
    Step("背景アニメーションフレームデータを破棄しています。");
    gani_Free();
    Step("セーブファイルリストを破棄しています。");
    savelistClear();
    Step("メッセージスキップデータを保存しています。");
    // A failed save only shows its message; the shutdown goes on. The three saves depend on no
    // pointer, so a second run of the cleanup writes these files again.
    if (!msgSkip.Save(kMessageSkipFile))
        DeviceMessageBox(kTextMessageSkipSave, MB_ICONERROR);
    Step("コンフィグデータを保存しています。");
    if (!ConfigSave(kConfigFile))
        DeviceMessageBox(kTextConfigSave, MB_ICONERROR);
    Step("システム環境設定データを保存しています。");
    // The flag is tested first, so after a hand-over the file is not touched and no failure box
    // can appear.
    if (!sysConfigHandedOver && !SysConfigSave(kSysConfigFile))
        DeviceMessageBox(kTextSysConfigSave, MB_ICONERROR);
    Step("<GameCleanup>を開始します。");
    GameCleanup();
    Step("<GameCleanup>は完了しました。");
    Step("ムービー管理のインスタンスを破棄しています。");
    CleanupMovieManager();
    Step("入力管理のインスタンスを破棄しています。");
    delete inputManager;
    inputManager = nullptr;
    Step("サウンドの解放中です。");
    StopSoundDriver();
    Step("オブジェクトウインドウを破棄しています。");
    objwndDestroyAll();
    Step("選択肢を破棄しています。");
    // Has to come before the layers are released, because the choices are first taken off their
    // layer.
    CleanupChoiceSprites();
    Step("レイヤー構造を破棄しています。");
    CleanupLayerStructure();
    Step("グラフィックのアーカイブファイルを解放しています。");
    // Both archives go after the game cleanup, since the voice and effect buffers were created on
    // the sound archive.
    DeleteArchive(grpArchive);
    Step("サウンドのアーカイブファイルを解放しています。");
    DeleteArchive(sndArchive);
    Step("サーフェス管理のインスタンスを破棄しています。");
    CleanupSurfaceManager();
    Step("描画関係のインスタンスを破棄しています。");
    CleanupDisplay();
    Step("メニューを破棄しています。");
    if (mainMenu) {
        DestroyMenu(mainMenu);
        mainMenu = nullptr;
    }
    Step("VORBIS.ACMを破棄しています。");
    RemoveVorbisAcm();
}

// Never fails: without a driver the game runs silent.
bool InitSound(HWND window)
{
    // Set before the driver is started, so the voice source is in place even when the start fails
    // and the function returns early.
    anim_SetVoiceSource(sndVoiceLevelSource());
    if (!StartSoundDriver(window)) {
        DeviceMessageBox(kTextSoundDriver, MB_ICONERROR);
        return true;
    }
    // Reached with a running driver only; the options are built from the configured Limitter value
    // and applied once.
    SndOptionRecord options = sndStartupOptions(Limitter);
    sndSetOption(&options);
    return true;
}

} // namespace

CArcFile* OpenGraphicArchive(HWND window, const char* title)
{
    return OpenArchive(window, kGraphicArchive, kTextGraphicArchive);
}

CArcFile* OpenSoundArchive(HWND window, const char* title)
{
    return OpenArchive(window, kSoundArchive, kTextSoundArchive);
}

CInputManager* InitInputManager(HWND window, const char* title)
{
    CInputManager* manager = new (std::nothrow) CInputManager(window);
    if (!manager)
        DeviceMessageBox(kTextNoMemory, MB_ICONERROR);
    return manager;
}

// Makes the background, character and sound buffers in that order and stops at the first failure.
// What was made before it is not released here; appGameCleanup does that.
bool appInitGameBuffers()
{
    if (!bgbuf_Create()) {
        DeviceMessageBox(kTextBgBuffers, MB_ICONERROR);
        return false;
    }
    if (!charbuf_Create()) {
        DeviceMessageBox(kTextCharBuffers, MB_ICONERROR);
        return false;
    }
    // A failure of the sound buffers shows no box from this function, unlike the two cases above.
    return InitSoundBuffers();
}

bool InitSoundBuffers()
{
    // Without SND.ARC (null) neither the voice nor the effects can be made, which ends the set-up.
    if (!voicebuf_Create(sndArchive))
        return false;
    // The effects are cleaned up even though their own creation failed, which covers a set made
    // only in part. Releases run in reverse order of creation.
    if (!sebuf_Create(sndArchive)) {
        sebuf_Cleanup();
        voicebuf_Cleanup();
        return false;
    }
    // The music comes from a folder relative to the current directory, not from the sound archive.
    if (!bgmbuf_Create(".\\bgm")) {
        bgmbuf_Cleanup();
        sebuf_Cleanup();
        voicebuf_Cleanup();
        return false;
    }
    return true;
}

// Has its own catch, so an exception from one buffer skips the remaining buffers but does not
// reach the caller. Each release is logged before and after: a first line without its second names
// the buffer that threw.
void appGameCleanup()
{
    try {
        ReportLog("[GameCleanup]: 背景バッファを解放しています。\n");
        bgbuf_Cleanup();
        ReportLog("[GameCleanup]: 背景バッファを解放しました。\n");
        ReportLog("[GameCleanup]: キャラクタバッファを解放しています。\n");
        charbuf_Cleanup();
        ReportLog("[GameCleanup]: キャラクタバッファを解放しました。\n");
        ReportLog("[GameCleanup]: ボイスバッファを解放しています。\n");
        voicebuf_Cleanup();
        ReportLog("[GameCleanup]: ボイスバッファを解放しました。\n");
        ReportLog("[GameCleanup]: ＳＥバッファを解放しています。\n");
        sebuf_Cleanup();
        ReportLog("[GameCleanup]: ＳＥバッファを解放しました。\n");
        ReportLog("[GameCleanup]: ＢＧＭバッファを解放しています。\n");
        bgmbuf_Cleanup();
        ReportLog("[GameCleanup]: ＢＧＭバッファを解放しました。\n");
    } catch (...) {
        ReportLog("GameCleanup():CleanupApp():例外がスローされました。\n");
    }
}

// The message window: its object window, the bitmap font, the choices and the text boxes of
// the message and the speaker's name, all on the text layer.
bool InitMessageWindow()
{
    if (!objwndLoad(grpArchive, OBJWND_MESSAGE)) {
        DeviceMessageBox(kTextMessageWindow, MB_ICONERROR);
        return false;
    }
    if (!msgFont.Load(grpArchive, "SJIS_0B.png", "SJIS_1B.png", "SJIS_2B.png", 29, 29)) {
        DeviceMessageBox(kTextBitmapFont, MB_ICONERROR);
        return false;
    }
    // Needs the font loaded above, because every choice's text box is given msgFont.
    if (!InitChoiceSprites()) {
        DeviceMessageBox(kTextChoices, MB_ICONERROR);
        return false;
    }
    msgTextBox.SetFontLayer(&msgFont, layer4);
    msgTextBox.SetArea(80, 493, 720, 594, 24, 24);
    nameTextBox.SetFontLayer(&msgFont, layer4);
    nameTextBox.SetArea(80, 440, 309, 469, 24, 24);
    return true;
}

bool InitChoiceSprites()
{
    // A game reset takes the choices off their layer with everything else.
    savedataHooks.removeChoices = msgRemoveChoiceSprites;
    // Button ids start at 1 while the array starts at 0: choiceSprites[0] gets id 1 and
    // choiceSprites[7] gets id 8.
    for (int i = 0; i < CHOICE_COUNT; ++i) {
        choiceSprites[i] = new (std::nothrow) CButtonSprite;
        if (!choiceSprites[i])
            return false;
        if (!choiceSprites[i]->Load(grpArchive, kChoicePicture, i + 1)) {
            ErrorLog(kLogChoicePicture);
            return false;
        }
        if (!choiceTextBox[i].SetFontLayer(&msgFont, layer4))
            return false;
    }
    return true;
}

void CleanupChoiceSprites()
{
    // The sprites leave the layer before they are deleted, so that it does not keep pointers to
    // freed objects.
    msgRemoveChoiceSprites();
    // The loop variable is a reference, so the array slot itself is cleared and a second call
    // finds only nulls.
    for (CButtonSprite*& sprite : choiceSprites) {
        delete sprite;
        sprite = nullptr;
    }
}

// Uses the font that InitMessageWindow loads and layer4 from the layer structure, so it has to run
// after both.
bool InitFolderTextBox()
{
    folderTextBox.SetFontLayer(&msgFont, layer4);
    folderTextBox.SetArea(281, 196, 358, 225, 24, 24);
    return true;
}

bool InitApp()
{
    srand((unsigned)time(nullptr));
    // The system settings have to be filled, from the file or by default, before the display and
    // the surface manager read sysConfig.
    if (!SysConfigLoad(kSysConfigFile))
        SysConfigDefault();
    if (!ConfigLoad(kConfigFile))
        ConfigDefault();
    // A missing or damaged record of read messages only makes every message count as unread.
    msgSkip.Load(kMessageSkipFile);
    // Loaded ahead of the display, which is handed the menu on creation.
    mainMenu = LoadMenuA(appInstance, MAKEINTRESOURCEA(IDR_MAINMENU));
    if (!mainMenu) {
        DeviceMessageBox(kTextNoMenu, MB_ICONERROR);
        return false;
    }
    grpArchive = OpenGraphicArchive(mainWnd, caption);
    if (!grpArchive)
        return false;
    // A missing sound archive has shown its message; the sound buffers then cannot be made.
    sndArchive = OpenSoundArchive(mainWnd, caption);
    displayDevice = InitDisplay(&sysConfig, mainWnd, mainMenu, caption);
    if (!displayDevice)
        return false;
    surfaceManager = InitSurfaceManager(&sysConfig, caption, displayDevice);
    if (!surfaceManager)
        return false;
    // Must precede InitMessageWindow, which places its text boxes on layer4.
    if (!InitLayerStructure()) {
        DeviceMessageBox(kTextLayers, MB_ICONERROR);
        return false;
    }
    particle_InstallScene();
    if (!InitMessageWindow())
        return false;
    textDIB.Create(800, 600);
    InitFolderTextBox();
    screenShot.Create(mainWnd, THUMB_WIDTH, THUMB_HEIGHT, 24);   // a failure only leaves saves without thumbnails
    InitSound(mainWnd);
    if (!InstallVorbisAcm()) {
        DeviceMessageBox(kTextVorbisAcm, MB_ICONERROR);
        return false;
    }
    inputManager = InitInputManager(mainWnd, caption);
    if (!inputManager)
        return false;
    movieManager = InitMovieManager(caption);
    if (!movieManager)
        return false;
    // 19: the script driver on .\Data\SCR.ARC at "main".
    if (!scriptOpenGame()) {
        DeviceMessageBox(kTextScriptDriver, MB_ICONERROR);
        return false;
    }
    // At 60 frames per second one frame lasts about 16.7 ms.
    frameTimer.SetFps(kFramesPerSecond);
    gameStateReset(&gameState);
    // The last step decides the result of the whole set-up: when the sound archive was missing,
    // this is where InitApp comes to return false.
    return InitGameBuffers();
}

// The catch keeps exceptions from travelling into the caller, which may be a window procedure.
void CleanupApp()
{
    try {
        CleanupSteps();
    } catch (...) {
        ReportLog("CleanupApp():例外がスローされました。\n");
    }
}
