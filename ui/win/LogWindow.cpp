/*
 * Shows the message log three entries at a time in a window that replaces the message window.
 * Opening puts the message window and the choices away and fills the rows with the newest entries.
 * MessageLogProc then turns wheel and mouse input into steps through the log, and redraws after a
 * step that changed the view. The rows, the cursor and the direction of the last step belong
 * together: the direction tells whether the cursor stands on the top or the bottom row. Closing
 * destroys the window first and then brings back what opening put away.
 */
#include "ui/win/LogWindow.h"

#include <stdio.h>
#include <stdlib.h>

#include "graphics/win/ButtonSprite.h"
#include "graphics/win/Layer.h"
#include "graphics/win/Screen.h"
#include "graphics/win/SlotBuffers.h"
#include "graphics/win/Surface.h"
#include "script/win/CmdMessage.h"
#include "core/PathUtil.h"
#include "core/GameArchives.h"
#include "core/ArcFile.h"
#include "core/GameState.h"
#include "core/win/InputManager.h"
#include "core/win/AppGlobals.h"
#include "core/Settings.h"
#include "sound/SoundBuffers.h"
#include "sound/SoundDriver.h"
#include "ui/BitmapFont.h"
#include "ui/MessageLog.h"
#include "ui/win/ObjWnd.h"
#include "ui/win/Popup.h"
#include "ui/win/SysWindow.h"
#include "ui/TextBox.h"

CTextBox logNameTextBox[LOGWND_ROWS];
CTextBox logMsgTextBox[LOGWND_ROWS];

namespace {

enum { kPitch = 24, kDisabledState = 3, kDrawMode2D = 1, kVoicePathSize = 300 };

const char kLineRegist[] = "ＴＣＢレジスト：MessageLogInitialize()\n";

const RECT kNameAreas[LOGWND_ROWS] = {
    { 74, 88, 74 + 229, 88 + 29 }, { 74, 232, 74 + 229, 232 + 29 }, { 74, 376, 74 + 229, 376 + 29 } };
const RECT kTextAreas[LOGWND_ROWS] = {
    { 68, 128, 68 + 640, 128 + 101 }, { 68, 272, 68 + 640, 272 + 101 }, { 68, 416, 68 + 640, 416 + 101 } };

SysWindowState logState;
MsgLogPos cursor;
// Pointers that msgLog hands out, not to be deleted here; null marks an empty row.
const MsgLogEntry* rows[LOGWND_ROWS];   // top (oldest, row 0), middle, bottom
bool wentBack;                          // the last step went back: the cursor is on the top row
bool steppedBack;                       // a step back has happened since opening
bool messageWasShown;                   // the message window was on layer 3 at opening

enum { TOP, MIDDLE, BOTTOM };

void ClearRows()
{
    for (auto& row : rows)
        row = nullptr;
}

// False without an input manager, so a branch taken on a true result may use inputManager
// unchecked.
bool Pressed(int key)
{
    return inputManager && inputManager->CheckKey(key);
}

void AttachMessageWindow(int on)
{
    if (CObjWnd* message = objwndGet(OBJWND_MESSAGE))
        message->Attach(layer3, on);
}

// The message window comes back only when it was shown: a script may have hidden it.
void RestoreMessageWindow()
{
    if (messageWasShown)
        AttachMessageWindow(1);
}

void DestroyLogWindow()
{
    if (CObjWnd* root = objwndGet(LOGWND_ID))
        root->Attach(layer3, 0);
    objwndDestroy(LOGWND_ID);
}

// The count is forced into 0 to CHOICE_COUNT, because ShowChoices uses it to index choiceSprites.
int ShownChoices()
{
    int n = gameState.choices;
    return n < 0 ? 0 : n > CHOICE_COUNT ? CHOICE_COUNT : n;
}

// The shown choices leave layer 3 while the log is open and come back above the message window.
void ShowChoices(bool on)
{
    if (!layer3)
        return;
    for (int i = 0; i < ShownChoices(); ++i) {
        CSprite* sprite = choiceSprites[i];
        if (!sprite)
            continue;
        if (on)
            layer3->AddSprite(nullptr, sprite);
        else
            layer3->RemoveSprite(sprite);
    }
}

// The eye and mouth animations are stopped along with a playing voice, so that the character does
// not go on speaking in silence.
void StopVoice()
{
    if (voicebuf_IsPlaying()) {
        voicebuf_Stop();
        charbuf_StopEyeAnim();
        charbuf_StopMouthAnim();
    }
}

// A box keeps its text and its log text apart, so both have to be emptied.
void ClearBoxes()
{
    for (int i = 0; i < LOGWND_ROWS; ++i) {
        for (CTextBox* box : { &logNameTextBox[i], &logMsgTextBox[i] }) {
            box->ClearText();
            box->ClearLogText();
        }
    }
}

void SetUpBoxes()
{
    for (int i = 0; i < LOGWND_ROWS; ++i) {
        const RECT& n = kNameAreas[i];
        const RECT& t = kTextAreas[i];
        logNameTextBox[i].SetFontLayer(&msgFont, layer4);
        logNameTextBox[i].SetArea(n.left, n.top, n.right, n.bottom, kPitch, kPitch);
        logMsgTextBox[i].SetFontLayer(&msgFont, layer4);
        logMsgTextBox[i].SetArea(t.left, t.top, t.right, t.bottom, kPitch, kPitch);
    }
}

void ShowText(CTextBox* box, const std::string& text)
{
    if (text.empty())
        return;
    box->SetText(text.c_str());
    box->Flush();
}

void ShowRowTexts(int i)
{
    ShowText(&logNameTextBox[i], rows[i]->name);
    ShowText(&logMsgTextBox[i], rows[i]->text);
}

// The rows' buttons have consecutive ids: row 2 is button 1109 + 2 = 1111. A missing button is
// passed over.
void LockVoiceButton(int row, int locked, int state)
{
    if (CButtonSprite* button = objwndGetButton(LOGWND_ID, LOGWND_VOICE_FIRST + row, 0))
        button->SetLock(locked, state);
}

void Redraw()
{
    ClearBoxes();
    for (int i = 0; i < LOGWND_ROWS; ++i) {
        if (!rows[i])
            continue;
        // The button is locked first and released only if the entry has a voice, so it does not
        // keep the state of the entry shown in this row before.
        LockVoiceButton(i, 1, kDisabledState);
        if (!rows[i]->voice.empty())
            LockVoiceButton(i, 0, 0);
        ShowRowTexts(i);
    }
}

// The newest entries, up to three, in reading order; the cursor stays on the top row's entry.
void FillNewest()
{
    // This start value lies outside the log, and the first Prev from it returns the newest entry.
    cursor.module = -1;
    cursor.entry = 0;
    ClearRows();
    for (auto& row : rows)
        if (!msgLog.Prev(&cursor, &row))
            break;
    // Prev returns the newest entry first, so the rows come out reversed: for A, B, C the loop
    // yields C, B, A, and swapping the ends restores the order. With two entries the top and
    // middle are swapped and the bottom stays empty; a single entry stays on top.
    if (rows[BOTTOM]) {
        const MsgLogEntry* t = rows[TOP];
        rows[TOP] = rows[BOTTOM];
        rows[BOTTOM] = t;
    } else if (rows[MIDDLE]) {
        const MsgLogEntry* t = rows[TOP];
        rows[TOP] = rows[MIDDLE];
        rows[MIDDLE] = t;
    }
}

// Three entries or fewer are all in view, so there is nowhere to scroll.
bool Scrollable()
{
    return msgLog.Count() > LOGWND_ROWS;
}

CObjWnd* LogPart(int id)
{
    CObjWnd* root = objwndGet(LOGWND_ID);
    return root ? root->Find(id) : nullptr;
}

void Close(int* state)
{
    MessageLogTerminate();
    *state = TCB_ENDED;
}

// The scroll bar moves only when the rows have moved, which keeps its position in step with the
// view.
bool Back()
{
    if (!MessageLogScrollBack())
        return false;
    objwndScrollDec(LOGWND_ID, LOGWND_SCROLLBAR);
    return true;
}

bool Forward()
{
    if (!MessageLogScrollForward())
        return false;
    objwndScrollInc(LOGWND_ID, LOGWND_SCROLLBAR);
    return true;
}

void PlayRowVoice(int row)
{
    if (row >= 0 && row < LOGWND_ROWS && rows[row] && !rows[row]->voice.empty())
        MessageLogPlayVoice(rows[row]->voice.c_str(), sndArchive);
}

// The step the left click asked for; true when the view changed.
bool OnClick(int hit, int* state)
{
    bool moved = false;
    switch (hit) {
    case LOGWND_VOICE_FIRST:
    case LOGWND_VOICE_FIRST + 1:
    case LOGWND_VOICE_FIRST + 2:
        PlayRowVoice(hit - LOGWND_VOICE_FIRST);
        break;
    case LOGWND_BACK3:
        // Three single steps, so that near the end of the log the view still goes as far as it
        // can. One successful step is enough to ask for a redraw.
        for (int i = 0; i < LOGWND_ROWS; ++i)
            moved |= Back();
        break;
    case LOGWND_BACK1:
        moved = Back();
        break;
    case LOGWND_FORWARD1:
        moved = Forward();
        break;
    case LOGWND_FORWARD3:
        for (int i = 0; i < LOGWND_ROWS; ++i)
            moved |= Forward();
        break;
    case LOGWND_CLOSE:
        Close(state);
        break;
    }
    return moved;
}

// Reads the whole voice file from the stream; null on a short read or without memory.
void* ReadAll(FILE* stream, long size)
{
    // Zero stands for an empty file or a failed seek, and ftell reports failure as -1.
    if (size <= 0)
        return nullptr;
    void* data = malloc((size_t)size);
    if (data && fread(data, 1, (size_t)size, stream) != (size_t)size) {
        free(data);
        data = nullptr;
    }
    return data;
}

}  // namespace

const MsgLogEntry* MessageLogRow(int row)
{
    return row >= 0 && row < LOGWND_ROWS ? rows[row] : nullptr;
}

void MessageLogCommit()
{
    msgCommitFrame();
}

bool MessageLogInitialize()
{
    if (syswinTransitionBlocked())
        return true;
    MessageLogCommit();
    CObjWnd* message = objwndGet(OBJWND_MESSAGE);
    // Has to be noted before the next line detaches the window, after which it would count as
    // hidden.
    messageWasShown = message && message->IsAttached();
    AttachMessageWindow(0);
    CObjWnd* root = objwndLoadAs(grpArchive, LOGWND_ID);
    if (!root) {
        RestoreMessageWindow();
        return false;
    }
    root->Attach(layer3, 1);
    // The last step that can fail; the log window is removed again and the message window returns
    // if it was shown.
    if (!syswinBegin(&logState, MessageLogProc, kLineRegist)) {
        DestroyLogWindow();
        RestoreMessageWindow();
        return false;
    }
    StopVoice();
    // Ten entries give a range of 7: position 0 shows the oldest three, position 7 the newest
    // three. The bar starts at the end because the newest are shown first.
    int range = Scrollable() ? msgLog.Count() - LOGWND_ROWS : 0;
    objwndSetScrollRange(LOGWND_ID, LOGWND_SCROLLBAR, range);
    objwndSetScrollPos(LOGWND_ID, LOGWND_SCROLLBAR, range);
    SetUpBoxes();
    // The message text is on this layer too, so it is wiped here and drawn again by
    // MsgWindowRedraw on closing.
    if (layer4 && layer4->GetSurface())
        layer4->GetSurface()->Fill(0, nullptr);
    ShowChoices(false);
    FillNewest();
    for (int i = 0; i < LOGWND_ROWS; ++i) {
        if (rows[i])
            ShowRowTexts(i);
        if (!rows[i] || rows[i]->voice.empty())
            LockVoiceButton(i, 1, kDisabledState);
    }
    // A scroll request left from before the window opened is not meant for it.
    wheelDelta = 0;
    syswinEnter(&logState, GAMEMODE_LOG);
    // FillNewest leaves the cursor on the top row's entry, just as a step back does.
    wentBack = true;
    steppedBack = false;
    return true;
}

// The log goes completely before the old screen returns: first the message window, then the
// choices, which have to lie above it, and last the texts on layer 4.
void MessageLogTerminate()
{
    StopVoice();
    DestroyLogWindow();
    ClearBoxes();
    ClearRows();
    syswinResume(&logState);
    RestoreMessageWindow();
    ShowChoices(true);
    MsgWindowRedraw();
    syswinLeave(&logState);
}

bool MessageLogScrollBack()
{
    if (!Scrollable() || msgLog.IsTop(cursor))
        return false;
    // The cursor is on the top row, so one Prev fetches the new top entry and the other rows move
    // down by one.
    if (wentBack) {
        const MsgLogEntry* older = nullptr;
        if (!msgLog.Prev(&cursor, &older))
            return false;
        rows[BOTTOM] = rows[MIDDLE];
        rows[MIDDLE] = rows[TOP];
        rows[TOP] = older;
    } else {
        // After a step forward the cursor is on the bottom row. With entries 5, 6, 7 shown and the
        // cursor on 7, Prev returns 6, 5 and 4: the view moves by one entry and the cursor ends on
        // the top row.
        ClearRows();
        for (int i = BOTTOM; i >= TOP; --i)
            if (!msgLog.Prev(&cursor, &rows[i]))
                break;
    }
    wentBack = steppedBack = true;
    return true;
}

bool MessageLogScrollForward()
{
    // IsLast is not enough after opening: the newest entry is in view while the cursor stands on
    // the top row. steppedBack blocks a step forward in that state.
    if (!steppedBack || !Scrollable() || msgLog.IsLast(cursor))
        return false;
    if (wentBack) {
        // The reverse case: with 5, 6, 7 shown and the cursor on 5, Next returns 6, 7 and 8, and
        // the cursor ends on the bottom row.
        ClearRows();
        for (auto& row : rows)
            if (!msgLog.Next(&cursor, &row))
                break;
    } else {
        const MsgLogEntry* newer = nullptr;
        if (!msgLog.Next(&cursor, &newer))
            return false;
        rows[TOP] = rows[MIDDLE];
        rows[MIDDLE] = rows[BOTTOM];
        rows[BOTTOM] = newer;
    }
    wentBack = false;
    return true;
}

int MessageLogProc(int, int* state, void*)
{
    if (!objwndGet(LOGWND_ID) || !LogPart(LOGWND_SCROLLBAR)) {
        Close(state);
        return 1;
    }
    bool moved = false;
    // The wheel goes before the mouse buttons. Whatever its size, a delta makes one step, forward
    // when negative and back when positive, and is then used up.
    if (wheelDelta != 0) {
        moved = wheelDelta < 0 ? Forward() : Back();
        wheelDelta = 0;
    } else if (Pressed(VK_RBUTTON)) {
        inputManager->ClearAll();
        Close(state);
        return 1;
    } else if (Pressed(VK_LBUTTON)) {
        inputManager->ClearAll();
        moved = OnClick(layer3 ? layer3->GetHitId() : 0, state);
        // The close button has just destroyed the window and cleared the rows, so nothing may be
        // drawn for it any more.
        if (*state == TCB_ENDED)
            return 1;
    }
    if (DrawMode == kDrawMode2D)
        charbuf_HoldEyeTick();
    if (moved)
        Redraw();
    return 1;
}

bool MessageLogPlayVoice(const char* name, CArcFile* archive)
{
    // Voice names come from save files too: only names that stay inside their folders.
    if (!name || !pathNameSafe(name))
        return false;
    char path[kVoicePathSize];
    FILE* loose = nullptr;
    // A path cut short by snprintf could name another file, so it is not opened and the archive is
    // tried instead.
    if (snprintf(path, sizeof path, "./Voice/%s.wav", name) < (int)sizeof path)
        loose = fopen(path, "rb");
    FILE* stream = loose;
    long size = 0;
    if (loose) {
        if (fseek(loose, 0, SEEK_END) == 0)
            size = ftell(loose);
        // Finding the size left the stream at its end; reading has to begin at the start.
        fseek(loose, 0, SEEK_SET);
    } else {
        int entrySize = 0;
        if (!archive || snprintf(path, sizeof path, "%s.wav", name) >= (int)sizeof path
            || !archive->Seek(path, &stream, &entrySize))
            return false;
        size = entrySize;
    }
    void* data = ReadAll(stream, size);
    // Only the loose file was opened here; the archive's stream is shared and stays open.
    if (loose)
        fclose(loose);
    if (!data)
        return false;
    int loaded = sndVoiceLoad(data, (uint32_t)size);
    free(data);
    if (!loaded)
        return false;
    sndVoiceSetVolume(VolumeVOICE);
    return sndVoicePlay() != 0;
}
