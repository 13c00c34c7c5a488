/*
 * Draws and drives the save and load windows over one shared slot list. SaveInitialize and
 * LoadInitialize go through OpenWindow, which installs SaveProc or LoadProc; the proc then turns
 * wheel steps and clicks into list calls until it closes the window and sets its state to
 * TCB_ENDED. The selected slot is top plus cursor, and rows, thumbnails and buttons are drawn from
 * saveList, so a change of folder needs a new path, then a refresh, then a redraw. Layers 4 and 5
 * change places while a window is open and go back on closing.
 */
#include "ui/win/SaveWindow.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "graphics/win/ButtonSprite.h"
#include "graphics/win/Layer.h"
#include "graphics/win/Screen.h"
#include "graphics/win/Sprite.h"
#include "graphics/win/Surface.h"
#include "graphics/win/TextDIB.h"
#include "resources/game/resource.h"
#include "core/GameArchives.h"
#include "core/win/AppGlobals.h"
#include "core/win/SystemInfo.h"
#include "core/FrameFlags.h"
#include "core/GameState.h"
#include "core/win/InputManager.h"
#include "core/win/GameActions.h"
#include "core/win/MsgBox.h"
#include "core/PathUtil.h"
#include "core/Settings.h"
#include "ui/win/ObjWnd.h"
#include "ui/win/Popup.h"
#include "ui/win/SaveData.h"
#include "ui/win/ScreenShot.h"
#include "ui/win/SysWindow.h"
#include "ui/TextBox.h"

// Each item owns its thumbnail sprite. OpenWindow fills the list through savelistOpen and
// CloseWindow empties it, so the contents count only while a window is open.
SaveListItem saveList[SAVE_SLOT_COUNT];

namespace {

enum {
    // The longest title made or edited here, in bytes: 20 two-byte characters or 40 single-byte
    // ones.
    kTitleBytes = 40,
    kFontHeight = 12,
    kTextGrey = 64,
    // Offsets from a row's top left corner: for row 0 at 389,124 the label goes to 487,132, the
    // date to 487,152 and the title to 487,172.
    kTextX = 98,
    kLabelY = 8,
    kDateY = 28,
    kTitleY = 48,
    kThumbX = 10,
    kThumbY = 4,
    // States handed to SetLock together with the lock flag: selected and disabled buttons are
    // locked, enabled ones are not.
    kEnabled = 0,
    kSelected = 2,
    kDisabled = 3,
};

struct RowRect { int left, top, right, bottom; };
// Screen coordinates, with all four edges counted as inside by the hit test. Two lines lie between
// rows (192 and 193 after row 0) and belong to neither.
const RowRect kRows[SAVELIST_ROWS] = {
    { 389, 124, 736, 191 }, { 389, 194, 736, 261 }, { 389, 264, 736, 331 },
    { 389, 334, 736, 401 }, { 389, 404, 736, 471 },
};

const char kEmptyDate[] = "未使用";
const char kAskDelete[] = "本当に削除してよろしいですか？";
const char kAskDeleteTitle[] = "削除確認";
const char kAskOverwrite[] = "上書きしてよろしいですか？";
const char kSaveFailed[] = "セーブファイルの保存に失敗しました。";
const char kThumbFailed[] = "スクリーンショットの保存に失敗しました。";
const char kLineRegistSave[] = "ＴＣＢレジスト：SaveInitialize()\n";
const char kLineRegistLoad[] = "ＴＣＢレジスト：LoadInitialize()\n";
// No closing NUL, so it is compared with memcmp over four bytes.
const char kSaveMagic[4] = { 'S', 'A', 'V', 'E' };

// Static because the procs work on them after the opener has returned. An opening takes folder,
// top and cursor from the remembered globals, not from what the view last held.
SaveListView saveView;
SaveListView loadView;
SysWindowState saveState;
SysWindowState loadState;

bool Pressed(int key)
{
    return inputManager && inputManager->CheckKey(key);
}

void ClearInput()
{
    if (inputManager)
        inputManager->ClearAll();
}

void DropThumbnail(SaveListItem* item)
{
    if (!item->thumbnail)
        return;
    // The sprite leaves the layer before it is deleted, so that the layer is not left pointing at
    // freed memory.
    if (layer5)
        layer5->RemoveSprite(item->thumbnail);
    delete item->thumbnail;
    item->thumbnail = nullptr;
}

void SetLabel(SaveListItem* item, int slot)
{
    snprintf(item->label, sizeof item->label, "No.%02d", slot + 1);
}

void ResetItem(SaveListItem* item, int slot)
{
    // The thumbnail must go first: the memset wipes the item's pointer to it.
    DropThumbnail(item);
    memset(item, 0, sizeof *item);
    SetLabel(item, slot);
    strcpy(item->date, kEmptyDate);
}

bool SlotFile(const SaveListView* view, int slot, char* out, size_t size)
{
    return savedataSlotPath(view->path, slot, out, size);
}

// The thumbnail is read by name through the picture loader, which takes only names inside the
// game's folder: the folder path relative to the current directory.
bool ThumbName(const SaveListView* view, int slot, char* out, size_t size)
{
    char dir[SAVE_PATH_SIZE];
    const char* rel = view->path;
    // The prefix is cut when the path starts with the current directory: C:\Game\Save\Folder01
    // under C:\Game leaves \Save\Folder01, and the loop below takes off the backslash.
    if (GetCurrentDirectoryA(sizeof dir, dir) && strncmp(rel, dir, strlen(dir)) == 0)
        rel += strlen(dir);
    while (*rel == '\\')
        ++rel;
    return savedataThumbPath(rel, slot, out, size);
}

// The caller owns the sprite. Null when there is no name, no memory or no loadable picture; the
// row is then drawn without one and the next draw tries again.
CSprite* LoadThumbnail(const SaveListView* view, int slot)
{
    char name[SAVE_PATH_SIZE];
    if (!ThumbName(view, slot, name, sizeof name))
        return nullptr;
    CSprite* sprite = new (std::nothrow) CSprite;
    if (sprite && !sprite->Load(nullptr, name)) {
        delete sprite;
        return nullptr;
    }
    return sprite;
}

void Lock(int window, int part, int locked, int state)
{
    if (CButtonSprite* button = objwndGetButton(window, part, 1))
        button->SetLock(locked, state);
}

void DirtyWholeScreen()
{
    if (mainScreen)
        mainScreen->GetDirtyList()->Add(0, 0, SYSWIN_SCREEN_W, SYSWIN_SCREEN_H);
}

void ClearTextLayer()
{
    if (layer4 && layer4->GetSurface())
        layer4->GetSurface()->Fill(0, nullptr);
}

// The texts of the list are drawn into layer 4, which is put above the window for the time.
void RelinkForList(bool open)
{
    if (!layer3 || !layer4 || !layer5)
        return;
    // Open gives the chain 3, 5, 4 and closed 3, 4, 5. Links are set in both directions and the
    // last layer ends the chain. Layer 4 is emptied either way, so that text drawn for one order
    // does not show in the other.
    CLayer* first = open ? layer5 : layer4;
    CLayer* second = open ? layer4 : layer5;
    layer3->SetNext(first);
    first->SetPrev(layer3);
    first->SetNext(second);
    second->SetPrev(first);
    second->SetNext(nullptr);
    ClearTextLayer();
    DirtyWholeScreen();
}

void Redraw(SaveListView* view)
{
    // savelistDraw only adds text, so the rows drawn before must be cleared or they would show
    // through.
    textDIB.Clear();
    savelistDraw(view);
}

int Selected(const SaveListView* view)
{
    // Top 3 with cursor 2 is slot 5. The result indexes saveList unchecked, so top must stay
    // within 0-15 and cursor within 0-4, which gives 19 at most.
    return view->top + view->cursor;
}

void ActionButtonsFor(const SaveListView* view)
{
    bool used = saveList[Selected(view)].used != 0;
    bool save = view->window == SAVEWIN_ID;
    // An empty slot can be saved into but not loaded, deleted or renamed, so there only the save
    // window's action button stays on.
    savelistSetActionButtons(view->window, used, used, used || save);
}

void RememberSave(const SaveListView* view)
{
    // A save moves the load window's starting place too, so that it opens at the slot just
    // written.
    SaveFolder = LoadFolder = view->folder;
    SaveSelectTop = LoadSelectTop = view->top;
    SaveSelect = LoadSelect = view->cursor;
}

bool OpenWindow(SaveListView* view, SysWindowState* state, int window, TCBPROC proc, const char* line,
                int mode, int folder, int top, int cursor)
{
    // True here does not mean that a window is open: a blocked transition leaves the view and the
    // state as they were.
    if (syswinTransitionBlocked())
        return true;
    // Done before anything is attached, so a failure needs nothing undone.
    if (!savelistCreateFolders())
        return false;
    CObjWnd* root = objwndLoadAs(grpArchive, window);
    if (!root)
        return false;
    root->Attach(layer5, 1);
    // A refusal is undone by hand, the root leaving layer 5 before it is destroyed.
    if (!syswinBegin(state, proc, line)) {
        root->Attach(layer5, 0);
        objwndDestroy(window);
        return false;
    }
    syswinEnter(state, mode);
    RelinkForList(true);
    // The view must be filled before savelistOpen, which finds the buttons through view->window
    // and brings the other three values into range. Zeroing also sets loadChosen to 0.
    memset(view, 0, sizeof *view);
    view->window = window;
    view->folder = folder;
    view->top = top;
    view->cursor = cursor;
    savelistOpen(view);
    return true;
}

void CloseWindow(SaveListView* view, SysWindowState* state)
{
    // Thumbnails leave layer 5 first, then the root, which is detached before it is destroyed. The
    // message window is redrawn after the layers are back in order and layer 4 has been emptied.
    // The view is left as it is, since LoadTerminate still reads its path, top and cursor.
    savelistClear();
    if (CObjWnd* root = objwndGet(view->window))
        root->Attach(layer5, 0);
    objwndDestroy(view->window);
    RelinkForList(false);
    MsgWindowRedraw();
    syswinResume(state);
    syswinLeave(state);
}

// The clicks both windows treat alike.
void CommonInput(SaveListView* view, int hit)
{
    // The button id is itself the folder value kept in the view, 1146 standing for Folder01.
    if (hit >= SAVELIST_FOLDER_FIRST && hit <= SAVELIST_FOLDER_LAST) {
        savelistSelectFolder(view, hit);
        return;
    }
    switch (hit) {
    case SAVELIST_PAGE_UP: savelistScrollUp(view); break;
    case SAVELIST_PAGE_DOWN: savelistScrollDown(view); break;
    case SAVELIST_DELETE: savelistDelete(view); break;
    case SAVELIST_RENAME: savelistRename(view); break;
    // May be a click on a row, which is found by mouse position and not by the hit id.
    default: savelistHitTest(view); break;
    }
}

// A scroll request of the wheel or Page Up/Down; true when there was one.
bool TakeScroll(SaveListView* view)
{
    // One row per call however large the delta: -240 scrolls down once and the rest is dropped.
    if (wheelDelta == 0)
        return false;
    if (wheelDelta < 0)
        savelistScrollDown(view);
    else
        savelistScrollUp(view);
    wheelDelta = 0;
    return true;
}

// The pop-up menu's save and load buttons open these windows.
struct InstallOpeners {
    // The static object below runs this while the program starts, so no other call has to install
    // the openers.
    InstallOpeners()
    {
        popupOpenSave = SaveInitialize;
        popupOpenLoad = LoadInitialize;
    }
} installOpeners;

} // namespace

bool savelistFormatDate(const SaveTime& t, char* out, size_t outSize)
{
    // The day is held to 31 for every month. The year limit keeps the text at four digits, so
    // 2004, 3, 7, 9, 5, 2 gives "2004/03/07  09:05:02", 20 characters.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
        t.second > 59 || t.year > 9999) {
        return false;
    }
    int n = snprintf(out, outSize, "%4d/%02d/%02d  %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                     t.minute, t.second);
    // snprintf returns the length it needed, so a text cut to fit counts as a failure.
    return n > 0 && (size_t)n < outSize;
}

// The item changes only after every check has passed. Its used flag is left to the caller.
bool savelistReadHeader(SaveListItem* item, const char* path)
{
    FILE* fp = fopen(path, "rb");
    if (!fp)
        return false;
    // The head of the file in order: four bytes of magic, four of version, the time, the title.
    uint8_t head[8 + sizeof(SaveTime) + SAVE_TITLE_SIZE];
    bool whole = fread(head, 1, sizeof head, fp) == sizeof head;
    fclose(fp);
    int32_t version = 0;
    memcpy(&version, head + 4, 4);
    if (!whole || memcmp(head, kSaveMagic, 4) != 0 || version != SAVE_VERSION)
        return false;
    SaveTime time;
    memcpy(&time, head + 8, sizeof time);
    // Formatted into a local first, so that a time out of range leaves the item's date alone.
    char date[sizeof item->date];
    if (!savelistFormatDate(time, date, sizeof date))
        return false;
    strcpy(item->date, date);
    memcpy(item->title, head + 8 + sizeof time, SAVE_TITLE_SIZE);
    item->title[SAVE_TITLE_SIZE - 1] = 0;   // a damaged file's title may run on
    return true;
}

void savelistTitleFrom(const char* text, char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return;
    snprintf(out, outSize, "%s", text ? text : "");
    // The copy may split a two-byte character at the end of a full buffer. With a 64-byte buffer
    // that lies beyond byte 40, so this cut removes it.
    sjisCut(out, kTitleBytes);
}

bool savelistCreateFolders()
{
    char dir[SAVE_PATH_SIZE], save[SAVE_PATH_SIZE], folder[SAVE_PATH_SIZE];
    if (!GetCurrentDirectoryA(sizeof dir, dir))
        return false;
    int n = snprintf(save, sizeof save, "%s\\Save", dir);
    if (n < 0 || n >= (int)sizeof save)
        return false;
    // Folder numbers start at 1. The first failure ends the loop and the folders made before it
    // stay.
    for (int i = 1; i <= SAVE_FOLDER_COUNT; ++i)
        if (!savedataFolderPath(save, i, folder, sizeof folder) || !CreateDir(folder))
            return false;
    return true;
}

void savelistOpen(SaveListView* view)
{
    // The three values come from globals and are checked separately, each falling back to its
    // first position. The drawing and the selection index saveList with them unchecked.
    if (view->folder < SAVELIST_FOLDER_FIRST || view->folder > SAVELIST_FOLDER_LAST)
        view->folder = SAVELIST_FOLDER_FIRST;
    if (view->top < 0 || view->top > SAVELIST_TOP_MAX)
        view->top = 0;
    if (view->cursor < 0 || view->cursor >= SAVELIST_ROWS)
        view->cursor = 0;
    // The order matters: the folder sets the path, the refresh reads the files under it, and the
    // draw shows what was read.
    savelistSetFolder(view, view->folder);
    savelistRefresh(view);
    Redraw(view);
    savelistSetRowButtons(view);
    objwndSetScrollRange(view->window, SAVELIST_SCROLLBAR, SAVELIST_TOP_MAX);
    objwndSetScrollPos(view->window, SAVELIST_SCROLLBAR, view->top);
}

void savelistSetFolder(SaveListView* view, int folder)
{
    char dir[SAVE_PATH_SIZE];
    // The path stays empty when the directory cannot be had or the text does not fit, so a cut
    // path is never used.
    view->path[0] = 0;
    if (GetCurrentDirectoryA(sizeof dir, dir)) {
        // Button 1148 gives 1148 - 1146 + 1 = 3, so Folder03.
        int n = snprintf(view->path, sizeof view->path, "%s\\Save\\Folder%02d", dir,
                         folder - SAVELIST_FOLDER_FIRST + 1);
        if (n < 0 || n >= (int)sizeof view->path)
            view->path[0] = 0;
    }
    for (int id = SAVELIST_FOLDER_FIRST; id <= SAVELIST_FOLDER_LAST; ++id)
        Lock(view->window, id, id == folder ? 1 : 0, id == folder ? kSelected : kEnabled);
}

void savelistRefresh(SaveListView* view)
{
    savelistClear();
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
        char path[SAVE_PATH_SIZE];
        SaveListItem* item = &saveList[slot];
        // Only the header is read here, so a used slot may still be refused by the full check in
        // LoadTerminate. Thumbnails wait until the row is drawn.
        if (SlotFile(view, slot, path, sizeof path) && FileExists(path) && savelistReadHeader(item, path))
            item->used = 1;
        else
            strcpy(item->date, kEmptyDate);
    }
}

void savelistClear()
{
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot)
        ResetItem(&saveList[slot], slot);
}

void savelistDraw(SaveListView* view)
{
    // Only visible rows keep a sprite: with top 3, slots 0-2 and 8-19 give theirs up.
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot)
        if (slot < view->top || slot >= view->top + SAVELIST_ROWS)
            DropThumbnail(&saveList[slot]);
    folderTextBox.ClearText();
    folderTextBox.ClearLogText();
    char number[8];
    snprintf(number, sizeof number, "%02d", view->folder - SAVELIST_FOLDER_FIRST + 1);
    folderTextBox.SetText(number);
    textDIB.SetFont(kFontHeight, 0, nullptr);
    textDIB.m_crText = RGB(kTextGrey, kTextGrey, kTextGrey);
    for (int row = 0; row < SAVELIST_ROWS; ++row) {
        int slot = view->top + row;
        SaveListItem* item = &saveList[slot];
        const RowRect& r = kRows[row];
        textDIB.TextOut(r.left + kTextX, r.top + kLabelY, item->label);
        textDIB.TextOut(r.left + kTextX, r.top + kDateY, item->date);
        if (!item->used)
            continue;
        textDIB.TextOut(r.left + kTextX, r.top + kTitleY, item->title);
        // A sprite kept from the last draw is taken off the layer, because it is added again below
        // at its new place.
        if (!item->thumbnail)
            item->thumbnail = LoadThumbnail(view, slot);
        else if (layer5)
            layer5->RemoveSprite(item->thumbnail);
        if (item->thumbnail && layer5) {
            item->thumbnail->SetPosition(r.left + kThumbX, r.top + kThumbY);
            layer5->AddSprite(nullptr, item->thumbnail);
        }
    }
    // Scrolling changes the selected slot even when the cursor stays, so the buttons are set at
    // each draw.
    ActionButtonsFor(view);
    textDIB.CopyToLayer(layer4);
    folderTextBox.Flush();
}

void savelistSetRowButtons(SaveListView* view)
{
    for (int row = 0; row < SAVELIST_ROWS; ++row) {
        // Row 2 has 1156 + 4 = 1160 and 1161. Both buttons of a pair take the same state, and a
        // row lacking either is passed over.
        int a = SAVELIST_ROW_FIRST + 2 * row;
        CButtonSprite* first = objwndGetButton(view->window, a, 0);
        CButtonSprite* second = objwndGetButton(view->window, a + 1, 0);
        if (!first || !second)
            continue;
        bool on = row == view->cursor;
        first->SetLock(on ? 1 : 0, on ? kSelected : kEnabled);
        second->SetLock(on ? 1 : 0, on ? kSelected : kEnabled);
    }
}

void savelistSetActionButtons(int window, int deleteOn, int renameOn, int actOn)
{
    const int parts[3] = { SAVELIST_DELETE, SAVELIST_RENAME, SAVELIST_ACT };
    const int on[3] = { deleteOn, renameOn, actOn };
    // The lock flag is the opposite of the on flag: on gives 0 and kEnabled, off gives 1 and
    // kDisabled.
    for (int i = 0; i < 3; ++i)
        Lock(window, parts[i], on[i] ? 0 : 1, on[i] ? kEnabled : kDisabled);
}

void savelistHitTest(SaveListView* view)
{
    int x = -1, y = -1;
    if (!inputManager || !inputManager->GetMousePos(&x, &y))
        return;
    for (int row = 0; row < SAVELIST_ROWS; ++row) {
        const RowRect& r = kRows[row];
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) {
            // The texts do not depend on the cursor, so only the buttons are updated. A click
            // outside the rows leaves the selection alone.
            view->cursor = row;
            savelistSetRowButtons(view);
            ActionButtonsFor(view);
            return;
        }
    }
}

void savelistScrollUp(SaveListView* view)
{
    if (view->top <= 0) {
        view->top = 0;
        return;
    }
    // The cursor keeps its row, so the selection moves with the list: top 4 and cursor 2 go from
    // slot 6 to slot 5.
    --view->top;
    Redraw(view);
    objwndScrollDec(view->window, SAVELIST_SCROLLBAR);
}

void savelistScrollDown(SaveListView* view)
{
    // At top 15 the last row shows slot 19; one step more would draw from beyond the list.
    if (view->top >= SAVELIST_TOP_MAX) {
        view->top = SAVELIST_TOP_MAX;
        return;
    }
    ++view->top;
    Redraw(view);
    objwndScrollInc(view->window, SAVELIST_SCROLLBAR);
}

void savelistSelectFolder(SaveListView* view, int folder)
{
    view->folder = folder;
    savelistSetFolder(view, folder);
    // The refresh also drops the old folder's thumbnails, which would otherwise be shown for the
    // same slots here. Top and cursor go to 0 before the redraw, which reads both.
    savelistRefresh(view);
    view->top = 0;
    view->cursor = 0;
    objwndSetScrollPos(view->window, SAVELIST_SCROLLBAR, 0);
    Redraw(view);
    savelistSetRowButtons(view);
}

void savelistDelete(SaveListView* view)
{
    int slot = Selected(view);
    if (!saveList[slot].used)
        return;
    // No is the default button, so Enter alone deletes nothing.
    if (DeviceMessageBoxTitled(kAskDelete, kAskDeleteTitle, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    char path[SAVE_PATH_SIZE];
    if (SlotFile(view, slot, path, sizeof path))
        DeleteFileA(path);
    ResetItem(&saveList[slot], slot);
    Redraw(view);
}

void savelistRename(SaveListView* view)
{
    int slot = Selected(view);
    SaveListItem* item = &saveList[slot];
    if (!item->used)
        return;
    // The edit works on a copy, so the list keeps the old title unless the file was rewritten.
    char title[SAVE_TITLE_SIZE];
    strcpy(title, item->title);
    sjisCut(title, kTitleBytes);   // the dialog's buffer holds 40 bytes and a NUL
    // The dialog borrows this local buffer, so the pointer is cleared before the function returns.
    // The dialog's result is not looked at: whatever the buffer then holds is written.
    commentBuffer = title;
    DeviceDialogBox(IDD_COMMENT, CommentDlgProc);
    commentBuffer = nullptr;
    char path[SAVE_PATH_SIZE];
    if (!SlotFile(view, slot, path, sizeof path) || !savedataRewriteTitle(path, title))
        return;
    strcpy(item->title, title);
    Redraw(view);
}

int savelistSave(SaveListView* view)
{
    int slot = Selected(view);
    SaveListItem* item = &saveList[slot];
    if (item->used && DeviceMessageBox(kAskOverwrite, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return 1;
    // While choices are open the title comes from the first choice's text, otherwise from the
    // message.
    const CTextBox& source = gameState.choices > 0 ? choiceTextBox[0] : msgTextBox;
    char title[SAVE_TITLE_SIZE];
    savelistTitleFrom(source.m_strLogText.c_str(), title, sizeof title);
    char path[SAVE_PATH_SIZE], thumb[SAVE_PATH_SIZE];
    if (!SlotFile(view, slot, path, sizeof path) || !savedataSave(path, title)) {
        DeviceMessageBox(kSaveFailed, MB_ICONSTOP);
        return 2;
    }
    DropThumbnail(item);
    // A failed picture is reported but does not fail the save: the slot is still listed and 0
    // returned.
    if (!savedataThumbPath(view->path, slot, thumb, sizeof thumb) || !screenShot.SaveBmp(thumb))
        DeviceMessageBox(kThumbFailed, MB_ICONSTOP);
    // The item is emptied and read back from the file, so the list shows what was really written.
    ResetItem(item, slot);
    if (savelistReadHeader(item, path))
        item->used = 1;
    Redraw(view);
    return 0;
}

bool SaveInitialize()
{
    return OpenWindow(&saveView, &saveState, SAVEWIN_ID, SaveProc, kLineRegistSave, GAMEMODE_SAVE,
                      SaveFolder, SaveSelectTop, SaveSelect);
}

void SaveTerminate()
{
    CloseWindow(&saveView, &saveState);
}

int SaveProc(int id, int* state, void* param)
{
    SaveListView* view = &saveView;
    // A scroll uses up this call; a click made at the same time is looked at in the next one.
    if (TakeScroll(view))
        return 1;
    if (Pressed(VK_RBUTTON)) {
        ClearInput();
        SaveTerminate();
        *state = TCB_ENDED;
        return 1;
    }
    if (!Pressed(VK_LBUTTON))
        return 1;
    // Cleared before acting, so that the same click is not taken again by a dialog or the next
    // call.
    ClearInput();
    int hit = layer5 ? layer5->GetHitId() : 0;
    if (hit == SAVELIST_CLOSE) {
        SaveTerminate();
        *state = TCB_ENDED;
    } else if (hit == SAVELIST_ACT) {
        // The window stays open after a save. A declined or failed one leaves the remembered place
        // alone.
        if (savelistSave(view) == 0)
            RememberSave(view);
    } else {
        CommonInput(view, hit);
    }
    return 1;
}

bool LoadInitialize()
{
    return OpenWindow(&loadView, &loadState, LOADWIN_ID, LoadProc, kLineRegistLoad, GAMEMODE_LOAD,
                      LoadFolder, LoadSelectTop, LoadSelect);
}

void LoadTerminate()
{
    SaveListView* view = &loadView;
    // Closing empties saveList, so the slot's used flag must be tested before this call, as
    // LoadProc does.
    CloseWindow(view, &loadState);
    if (!view->loadChosen)
        return;
    view->loadChosen = 0;
    // A file the load would refuse is refused here, so that the running game's waits go on.
    char path[SAVE_PATH_SIZE];
    if (!SlotFile(view, Selected(view), path, sizeof path) || !savedataCheck(path)) {
        DeviceMessageBox(kTextLoadFailed, MB_ICONERROR);
        return;
    }
    // The nested waits end before the main window reads the request.
    if (RequestLoad(view->path, Selected(view)))
        stateReloaded = 1;
}

int LoadProc(int id, int* state, void* param)
{
    SaveListView* view = &loadView;
    if (TakeScroll(view))
        return 1;
    if (Pressed(VK_RBUTTON)) {
        ClearInput();
        // With the flag at 0 LoadTerminate closes the window and requests nothing.
        view->loadChosen = 0;
        LoadTerminate();
        *state = TCB_ENDED;
        return 1;
    }
    if (!Pressed(VK_LBUTTON))
        return 1;
    ClearInput();
    int hit = layer5 ? layer5->GetHitId() : 0;
    if (hit == SAVELIST_CLOSE) {
        view->loadChosen = 0;
        LoadTerminate();
        *state = TCB_ENDED;
    } else if (hit == SAVELIST_ACT) {
        // A click on an empty slot leaves the window open.
        if (!saveList[Selected(view)].used)
            return 1;
        view->loadChosen = 1;
        LoadTerminate();
        *state = TCB_ENDED;
    } else {
        CommonInput(view, hit);
    }
    return 1;
}
