#include "script/win/CmdUi.h"

#include <string.h>

#include <map>
#include <new>

#include "graphics/win/ButtonSprite.h"
#include "graphics/win/Screen.h"
#include "core/GameArchives.h"
#include "core/GameState.h"
#include "core/PathUtil.h"
#include "ui/win/ObjWnd.h"
#include "ui/win/Popup.h"

uint8_t uiKeyLock;

namespace {

bool LocksKeys(int id) { return id >= UI_KEYLOCK_FIRST && id <= UI_KEYLOCK_LAST; }

CLayer* WindowLayer(int id) { return id == UI_MESSAGE_WINDOW ? layer3 : layer5; }

// The registry overwrites an entry without destroying its window, which would stay on its layer
// with no way to close it: a window that one built from a file of the script's replaced is
// destroyed here.
void DropReplaced(const std::map<int, CObjWnd*>& before)
{
    for (const auto& entry : before)
        if (objwndGet(entry.first) != entry.second)
            delete entry.second;
}

void Show(CObjWnd* root, int x, int y)
{
    root->Move(x, y);
    root->Attach(layer5, 1);
    gameState.mode = GAMEMODE_SCRIPTWINDOW;
    if (LocksKeys(root->m_nId))
        uiKeyLock = 1;
}

} // namespace

void uiOpen(int id, int x, int y)
{
    // The message window belongs to the game (on layer 3): the script shows and hides it with
    // uiShow, and closing it here would leave its sprites on layer 3 once destroyed.
    if (!layer5 || id == UI_MESSAGE_WINDOW)
        return;
    // Opening an open window again opens it afresh; the loader refuses an id in use.
    uiClose(id);
    if (CObjWnd* root = objwndLoadAs(grpArchive, id))
        Show(root, x, y);
}

int uiOpenByName(const char* name, int x, int y)
{
    if (!layer5 || !name || !pathNameSafe(name))
        return -1;
    std::map<int, CObjWnd*> before = objwndMap;
    int id = objwndCreate(grpArchive, name);
    DropReplaced(before);
    CObjWnd* root = id == -1 ? nullptr : objwndGet(id);
    if (!root)
        return -1;
    Show(root, x, y);
    return id;
}

bool uiClose(int id)
{
    CObjWnd* root = id == UI_MESSAGE_WINDOW ? nullptr : objwndGet(id);
    if (!root)
        return false;
    root->Attach(layer5, 0);
    objwndDestroy(id);
    gameState.mode = GAMEMODE_NONE;
    if (LocksKeys(id))
        uiKeyLock = 0;
    return true;
}

bool uiAddChild(int id, int partId, int x, int y, const char* picture)
{
    CObjWnd* root = objwndGet(id);
    if (!root || !picture || !pathNameSafe(picture))
        return false;
    WddRecord record = {};
    size_t n = strlen(picture);
    if (n >= sizeof record.name)
        return false;
    record.id = partId;
    record.type = WDD_TYPE_BUTTON;
    record.x = x;
    record.y = y;
    memcpy(record.name, picture, n + 1);
    CObjWndPicture* part = new (std::nothrow) CObjWndPicture;
    if (!part)
        return false;
    if (!part->Load(grpArchive, &record)) {
        delete part;
        return false;
    }
    part->SetParent(root);
    root->AddChild(part);
    // A hidden window keeps its new button hidden until it is shown again.
    if (root->IsAttached())
        part->Attach(root->m_pLayer, 1);
    return true;
}

void uiShow(int id, int flag)
{
    CObjWnd* root = objwndGet(id);
    CLayer* layer = WindowLayer(id);
    if (root && layer)
        root->Attach(layer, flag ? 1 : 0);
}

void uiLoadWindow() { PopupOpenLoadWindow(); }
void uiConfigWindow() { PopupOpenConfigWindow(); }

bool uiSetButton(int windowId, int partId, int state, int locked)
{
    CButtonSprite* button = objwndGetButton(windowId, partId, 1);
    if (!button)
        return false;
    button->SetLock(locked, state);
    return true;
}

bool uiRemoveChild(int windowId, int partId)
{
    CObjWnd* root = objwndGet(windowId);
    return root && root->RemoveChild(partId);
}

bool uiMoveChild(int windowId, int partId, int x, int y)
{
    CObjWnd* root = objwndGet(windowId);
    CObjWnd* part = root ? root->Find(partId) : nullptr;
    if (!part)
        return false;
    // CObjWnd::Move places only a root at (x, y); a part inside the window takes them as its
    // place relative to its parent first, or the command would not move it at all.
    part->m_nX = x;
    part->m_nY = y;
    part->Move(x, y);
    return true;
}

// --- handlers -------------------------------------------------------------------------------

namespace {

int Arg(int count, int i) { return (int)scriptArg(count, i); }

} // namespace

int cmdUiOpen(YxContext*, int, int count, CScriptDriver*)
{
    uiOpen(Arg(count, 0), Arg(count, 1), Arg(count, 2));
    return 1;
}

int cmdUiClose(YxContext*, int, int count, CScriptDriver*)
{
    return uiClose(Arg(count, 0));
}

int cmdUiAddChild(YxContext* machine, int, int count, CScriptDriver*)
{
    char picture[UI_NAME_SIZE];
    if (!scriptStringArg(machine, count, 4, picture, sizeof picture))
        return 0;
    return uiAddChild(Arg(count, 0), Arg(count, 1), Arg(count, 2), Arg(count, 3), picture);
}

int cmdUiShow(YxContext*, int, int count, CScriptDriver*)
{
    uiShow(Arg(count, 0), Arg(count, 1));
    return 1;
}

int cmdUiOpenByName(YxContext* machine, int, int count, CScriptDriver*)
{
    char name[UI_NAME_SIZE];
    if (!scriptStringArg(machine, count, 0, name, sizeof name))
        return 1;
    int id = uiOpenByName(name, Arg(count, 1), Arg(count, 2));
    if (id != -1)
        yxArg[0] = id;
    return 1;
}

int cmdUiLoadWindow(YxContext*, int, int, CScriptDriver*)
{
    uiLoadWindow();
    return 1;
}

int cmdUiConfigWindow(YxContext*, int, int, CScriptDriver*)
{
    uiConfigWindow();
    return 1;
}

int cmdUiSetButton(YxContext*, int, int count, CScriptDriver*)
{
    int state = Arg(count, 2);
    if (state < 1 || state > 3)
        state = 0;
    return uiSetButton(Arg(count, 0), Arg(count, 1), state, Arg(count, 3) == 1 ? 1 : 0);
}

int cmdUiRemoveChild(YxContext*, int, int count, CScriptDriver*)
{
    uiRemoveChild(Arg(count, 0), Arg(count, 1));
    return 1;
}

int cmdUiMoveChild(YxContext*, int, int count, CScriptDriver*)
{
    uiMoveChild(Arg(count, 0), Arg(count, 1), Arg(count, 2), Arg(count, 3));
    return 1;
}
