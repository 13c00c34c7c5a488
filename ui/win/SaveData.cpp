/*
 * Writes the running game to a save file and brings it back. A save is the SaveImage laid out as
 * in memory, then the script's resume block, then the message log; savedataSave keeps the previous
 * file as a backup until the new one is complete. savedataLoad reads and checks the whole file
 * before it touches the game, then retires the script, tears everything down in GameReset and
 * rebuilds it in Restore. The script, log, choices and effects are reached through savedataHooks,
 * while most other state lives in globals such as gameState, charbuf and bgbuf.
 */
#include "ui/win/SaveData.h"

#include <windows.h>
#include <string.h>

#include <string>

#include "graphics/AnimFrames.h"
#include "graphics/win/Layer.h"
#include "graphics/win/ParticleScene.h"
#include "graphics/win/Screen.h"
#include "graphics/win/SlotBuffers.h"
#include "graphics/win/Surface.h"
#include "core/win/GameActions.h"
#include "core/GameArchives.h"
#include "core/FrameFlags.h"
#include "core/GameState.h"
#include "core/Log.h"
#include "core/TCBList.h"
#include "script/win/CmdPicture.h"
#include "script/ScriptDriver.h"
#include "sound/SoundBuffers.h"
#include "ui/MessageLog.h"
#include "ui/win/ObjWnd.h"
#include "ui/TextBox.h"
#include "ui/SystemData.h"
#include "core/PathUtil.h"
#include "core/SjisText.h"

namespace {

const char kScriptArchive[] = "./Data/SCR.ARC";
ParticleEmitter savedParticles[2];   // the stored emitters, for the particle set-up of a load
const char kStartLabel[] = "main";
int ScriptSaveState(void* block);
bool ScriptRestart(const void* block, int size);
void ScriptRetire() { scriptDriver.Reset(); }
bool LogWrite(FILE* fp) { return msgLog.Write(fp); }
bool LogRead(FILE* fp) { return msgLog.Read(fp); }
void RestoreEffects(const GameState* state);

} // namespace

const char kTextLoadFailed[] = "ロード処理に失敗しました。";

// A null hook is skipped where it would be called, with two exceptions: without the script's save
// hook a save fails, and without the log's write hook an empty log is written.
SaveDataHooks savedataHooks = { ScriptSaveState, ScriptRestart, ScriptRetire, LogWrite, LogRead, nullptr,
                                RestoreEffects };

namespace {

const char kLogReadFailed[] = "セーブファイル : %s の読み込みに失敗しました。（%s）\n";
const char kSaveMagic[4] = { 'S', 'A', 'V', 'E' };

bool Write(FILE* fp, const void* p, size_t n)
{
    return savefileWrite(fp, p, n);
}

int ScriptSaveState(void* block)
{
    return scriptDriver.SaveState(block);
}

// A null block opens the script at its start label with a resume size of 0, whatever size was
// passed.
bool ScriptRestart(const void* block, int size)
{
    scriptDriver.Reset();
    return scriptDriver.Open(kScriptArchive, kStartLabel, block, block ? (size_t)size : 0);
}

// Runs after Restore has filled savedParticles, which particleRestore reads here. The particles
// are shown only if they were set up in the save, could be restored and were visible.
void RestoreEffects(const GameState* state)
{
    if (state->animName[0])
        SubGrpAnimRegist(state->animName, state->animLoop);
    // The stored count is already scaled by the Particle setting.
    if (state->particleSet == 1 &&
        particleRestore(state->particleCount, state->particleImage, state->particleBlend, savedParticles) &&
        state->particleShown == 1)
        particleShow(0);
}

void ClearTexts()
{
    CTextBox* boxes[2 + CHOICE_TEXTBOX_COUNT] = { &nameTextBox, &msgTextBox };
    for (int i = 0; i < CHOICE_TEXTBOX_COUNT; ++i)
        boxes[2 + i] = &choiceTextBox[i];
    for (CTextBox* box : boxes) {
        box->ClearText();
        box->ClearLogText();
        box->m_bPaused = 0;
    }
}

// The sound's base name: no directory, no extension (the music channel adds both again).
std::string BaseName(const char* name)
{
    // Both results are offsets from the start of name. For "bgm/track01.ogg", start is 4 and dot
    // is 11, which leaves the 7 characters "track01"; without a dot the name runs to its end.
    size_t start, dot;
    pathNameParts(name, &start, &dot);
    size_t end = dot == kNoDot ? strlen(name) : dot;
    return std::string(name + start, end - start);
}

void RestoreSound(const SaveImage& image)
{
    for (int ch = 0; ch < SAVE_CHANNELS; ++ch) {
        const CSoundState& s = image.se[ch];
        sebuf_SetPan(ch, s.nPan);
        sebuf_SetVolume(ch, s.nVolume);
        sebuf_SetFadeMode(ch, s.nFadeMode);
        if (s.szName[0])
            sebuf_Load(ch, s.szName);   // sound effects are not restarted
    }
    for (int ch = 0; ch < SAVE_CHANNELS; ++ch) {
        const CSoundState& s = image.bgm[ch];
        bgmbuf_SetPan(ch, s.nPan);
        bgmbuf_SetVolume(ch, s.nVolume);
        bgmbuf_SetFadeMode(ch, s.nFadeMode);
        if (!s.szName[0])
            continue;
        bgmbuf_Load(ch, BaseName(s.szName).c_str());
        // Music that was fading out is loaded but stays silent. Music that was steady or fading in
        // starts again with the fade mode cleared, so it does not repeat the fade.
        if (s.bPlaying && (s.nFadeMode == SOUND_FADE_NONE || s.nFadeMode == SOUND_FADE_IN)) {
            bgmbuf_SetFadeMode(ch, SOUND_FADE_NONE);
            bgmbuf_Play(ch, 0);
        }
    }
    // The voice is not restored: no voice plays after a load.
}

bool WriteLog(FILE* fp)
{
    if (savedataHooks.logWrite)
        return savedataHooks.logWrite(fp);
    static const uint8_t kEmptyLog[12] = { 'M', 'L', 'O', 'G', 1, 0, 0, 0, 0, 0, 0, 0 };
    return Write(fp, kEmptyLog, sizeof kEmptyLog);
}

// The field is zeroed first and the plain copy stops one byte short of its end, so a copied title
// stays terminated and the unused bytes are zero. A null title without the filter leaves the field
// empty.
void FillTitle(char out[SAVE_TITLE_SIZE], const char* title, bool filter)
{
    memset(out, 0, SAVE_TITLE_SIZE);
    if (filter)
        savedataFilterTitle(title, out, SAVE_TITLE_SIZE);
    else if (title)
        strncpy(out, title, SAVE_TITLE_SIZE - 1);
}

// The comparison is strict because the terminator needs a byte of the field too.
bool TitleFits(const char* title)
{
    return !title || strlen(title) < SAVE_TITLE_SIZE;
}

bool WriteAll(FILE* fp)
{
    SaveImage image;
    if (!savedataGather(&image))
        return false;
    const uint8_t* p = (const uint8_t*)&image;
    // savedataCreate has already written the magic, version, time and title, so the image is
    // written from state onwards. Those earlier fields must add up to exactly this offset, or
    // everything after them in the file shifts.
    size_t fixed = offsetof(SaveImage, state);
    return Write(fp, p + fixed, sizeof image - fixed) && savedataWriteScript(fp) && WriteLog(fp);
}

void ClearLayer(CLayer* layer)
{
    if (!layer)
        return;
    layer->m_covered.Clear();
    layer->m_toRedraw.Clear();
}

bool RestoreCharacters(const SaveImage& image)
{
    for (int i = 0; i < CHAR_SLOT_COUNT; ++i) {
        const CharRecord& r = image.chars[i];
        CCharacter* c = charbuf[i];
        if (!c || !r.base.name[0])
            continue;
        if (!c->Load(grpArchive, r.base.name))
            return false;
        // With a scroll in progress at the time of the save, the character is put at the scroll's
        // target instead of the halfway position in its record.
        if (gameState.scroll == 1)
            c->SetPosition(gameState.charTarget[i].x, gameState.charTarget[i].y);
        else
            c->SetPosition(r.base.x, r.base.y);
        c->SetBasePosition(r.base.baseX, r.base.baseY);
        c->m_nOption = r.base.option;
    }
    charbuf_LoadOrder(image.charOrder);
    // Characters enter the layer in the stored draw order.
    for (int position = 0; position < CHAR_SLOT_COUNT; ++position) {
        // The order comes from the file, so each entry is checked before it is used as an index.
        // Loading goes by slot, but attaching has to follow this order because it decides which
        // character is drawn on top.
        int d = charOrder[position];
        if (d < 0 || d >= CHAR_SLOT_COUNT || !charbuf[d] || !image.chars[d].base.name[0])
            continue;
        const CharRecord& r = image.chars[d];
        if (r.base.attached)
            charbuf[d]->Attach(layer2, nullptr);
        if (r.eyePlaying)
            charbuf[d]->SetEyeAnim(1);
        else
            charbuf[d]->SetEyeFrame(r.eyeFrame);
    }
    return true;
}

bool RestoreBackgrounds(const SaveImage& image)
{
    for (int i = 0; i < BG_SLOT_COUNT; ++i) {
        const BgRecord& r = image.bgs[i];
        CBackground* b = bgbuf[i];
        if (!b)
            continue;
        // The position is set even for a slot without a picture; only loading and attaching need a
        // name.
        if (gameState.scroll == 1)
            b->SetPosition(gameState.bgTarget[i].x, gameState.bgTarget[i].y);
        else
            b->SetPosition(r.x, r.y);
        b->SetBasePosition(r.baseX, r.baseY);
        b->m_nOption = r.option;
        if (!r.name[0])
            continue;
        if (!b->Load(grpArchive, r.name))
            return false;
        if (r.attached)
            b->Attach(layer1, nullptr);
    }
    return true;
}

// Everything after the reset; false when the game cannot go on.
bool Restore(const SaveContents& contents)
{
    const SaveImage& image = contents.image;
    // This has to come first: the restoring of characters and backgrounds below reads scroll and
    // the targets from gameState.
    gameState = image.state;
    gameState.skip = 0;
    gameState.autoMode = 0;
    if (!RestoreCharacters(image) || !RestoreBackgrounds(image))
        return false;
    RestoreSound(image);
    particle_CopySaved(&particleBack, &image.particles[0]);
    particle_CopySaved(&particleFront, &image.particles[1]);
    // particleRestore needs the emitters as they were stored, so a copy is kept apart from the
    // running particleBack and particleFront.
    savedParticles[0] = image.particles[0];
    savedParticles[1] = image.particles[1];
    if (savedataHooks.restoreEffects)
        savedataHooks.restoreEffects(&gameState);
    if (savedataHooks.scriptRestart &&
        !savedataHooks.scriptRestart(contents.script.data(), (int)contents.script.size()))
        return false;
    // The resume block brought the save's own system flags back; the flags gained since that
    // save are in the file and are merged over them, then kept.
    if (sysdataMerge(kSystemDataFile))
        sysdataSave(kSystemDataFile);
    return true;
}

} // namespace

bool savedataWriteHeader(FILE* fp)
{
    int32_t version = SAVE_VERSION;
    return Write(fp, kSaveMagic, 4) && Write(fp, &version, 4);
}

bool savedataWriteTitle(FILE* fp, const char* title)
{
    if (!TitleFits(title))
        return false;
    SYSTEMTIME now;
    GetLocalTime(&now);
    static_assert(sizeof now == sizeof(SaveTime), "SYSTEMTIME is the stored time");
    char field[SAVE_TITLE_SIZE];
    FillTitle(field, title, true);
    return Write(fp, &now, sizeof now) && Write(fp, field, sizeof field);
}

// On success the caller owns the open file, positioned just after the title. On failure the file
// is closed before it is deleted, since Windows does not delete a file that fopen still holds
// open.
FILE* savedataCreate(const char* path, const char* title)
{
    FILE* fp = fopen(path, "wb");
    if (!fp)
        return nullptr;
    if (!savedataWriteHeader(fp) || !savedataWriteTitle(fp, title)) {
        fclose(fp);
        DeleteFileA(path);
        return nullptr;
    }
    return fp;
}

bool savedataGather(SaveImage* image)
{
    *image = SaveImage();   // zero, the sound states at their initial values
    memcpy(image->magic, kSaveMagic, 4);
    image->version = SAVE_VERSION;
    image->state = gameState;
    charbuf_SaveOrder(image->charOrder);
    charbuf_GetRecords(image->chars);
    bgbuf_GetRecords(image->bgs);
    // The three calls stop at the first failure. The result is returned only after the particles
    // are filled in, and a false makes WriteAll give up the save.
    bool sound = voicebuf_GetState(&image->voice) && sebuf_GetStates(image->se) && bgmbuf_GetStates(image->bgm);
    image->particles[0] = particleBack;
    image->particles[1] = particleFront;
    for (ParticleEmitter& p : image->particles) {
        p.particles = 0;   // this run's handles mean nothing to another
        p.texture = 0;
    }
    return sound;
}

// The hook is called twice: with null it returns the size of the block, then it fills a buffer of
// that size. A different size the second time means the block does not match its buffer, and the
// save fails.
bool savedataWriteScript(FILE* fp)
{
    if (!savedataHooks.scriptSaveState)
        return false;
    int size = savedataHooks.scriptSaveState(nullptr);
    if (size <= 0)
        return false;
    std::vector<uint8_t> block((size_t)size);
    if (savedataHooks.scriptSaveState(block.data()) != size)
        return false;
    return savefileWriteScript(fp, block.data(), size);
}

// Returns 1 on success and 0 on failure. A title that is too long is refused before any file is
// touched. The old backup is deleted first because MoveFileA does not replace an existing file; on
// a first save there is nothing to move, and both results are ignored.
int savedataSave(const char* path, const char* title)
{
    char backup[SAVE_PATH_SIZE];
    if (!path || !TitleFits(title) || !savedataBackupName(path, backup, sizeof backup))
        return 0;
    DeleteFileA(backup);
    MoveFileA(path, backup);
    bool written = false;
    if (FILE* fp = savedataCreate(path, title)) {
        written = WriteAll(fp);
        // The close stands on the left of && so that it runs even after a failed write. Its result
        // counts because buffered data may reach the disk only now.
        written = savefileClose(fp) && written;
    }
    if (written) {
        DeleteFileA(backup);
        return 1;
    }
    DeleteFileA(path);
    MoveFileA(backup, path);
    return 0;
}

// Overwrites the title field in place and leaves the rest of the file, including its time, as it
// was. The title is not filtered, and one that is too long is cut to the field instead of being
// refused.
int savedataRewriteTitle(const char* path, const char* title)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    char field[SAVE_TITLE_SIZE];
    FillTitle(field, title, false);
    DWORD written = 0;
    bool ok = SetFilePointer(file, offsetof(SaveImage, title), nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
              WriteFile(file, field, sizeof field, &written, nullptr) && written == sizeof field;
    CloseHandle(file);
    return ok ? 1 : 0;
}

bool GameReset()
{
    gani_Free();
    particleCleanup();
    if (savedataHooks.removeChoices)
        savedataHooks.removeChoices();
    // The old windows must go before the message window is loaded below, because objwndLoadAs
    // returns null for an id that is still registered.
    objwndDestroyAll();
    tcbList.Clear();
    ClearTexts();
    for (CLayer* layer : { layer1, layer2, layer3, layer4, layer5 })
        ClearLayer(layer);
    if (layer4 && layer4->GetSurface())
        layer4->GetSurface()->Fill(0, nullptr);
    if (mainScreen) {
        mainScreen->SelectPage(0);
        mainScreen->Clear(0, 0);
    }
    GameCleanup();
    CObjWnd* message = objwndLoadAs(grpArchive, OBJWND_MESSAGE);
    if (!message)
        return false;
    message->Attach(layer3, 1);
    gameStateReset(&gameState);
    return InitGameBuffers();
}

namespace {

// The file opened and checked whole; null (the reason in the error log) when it is refused.
FILE* OpenChecked(const char* path, SaveContents* contents)
{
    // A null path or a file that does not open returns null without a line in the log; only a file
    // that fails the check is logged. The stream returned is the caller's to close.
    FILE* fp = path ? fopen(path, "rb") : nullptr;
    if (!fp)
        return nullptr;
    SaveError error = savefileReadStream(fp, contents);
    if (error != SAVE_OK) {
        fclose(fp);
        ErrorLog(kLogReadFailed, path, savefileErrorText(error));
        return nullptr;
    }
    return fp;
}

} // namespace

bool savedataCheck(const char* path)
{
    SaveContents contents;
    FILE* fp = OpenChecked(path, &contents);
    if (!fp)
        return false;
    fclose(fp);
    return true;
}

// SAVEDATA_LOAD_FAILED is returned before the script is retired or anything is reset.
// SAVEDATA_LOAD_BROKEN means the old game is already torn down and the new one is incomplete, so
// the caller cannot simply carry on. stateReloaded is set only after a full restore.
int savedataLoad(const char* path)
{
    SaveContents contents;
    FILE* fp = OpenChecked(path, &contents);
    if (!fp)
        return SAVEDATA_LOAD_FAILED;
    // The file is whole and sound; only now is the message log replaced from it.
    bool logRead = true;
    if (savedataHooks.logRead)
        logRead = fseek(fp, (long)contents.logOffset, SEEK_SET) == 0 && savedataHooks.logRead(fp);
    fclose(fp);
    if (!logRead) {
        ErrorLog(kLogReadFailed, path, savefileErrorText(SAVE_ERR_LOG));
        return SAVEDATA_LOAD_FAILED;
    }
    // The flags on disk join the running game's before the driver's close writes them back.
    sysdataMerge(kSystemDataFile);
    if (savedataHooks.scriptRetire)
        savedataHooks.scriptRetire();
    if (!GameReset() || !Restore(contents))
        return SAVEDATA_LOAD_BROKEN;
    stateReloaded = 1;
    return SAVEDATA_LOAD_DONE;
}
