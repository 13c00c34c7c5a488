// The save window (117) and the load window (118): the twenty slots of one of nine save folders,
// five rows at a time, with number, date, title and thumbnail. Both share one slot list; the
// load window does not load itself but hands the slot to the main window (RequestLoad).
#pragma once

#include "ui/SaveFile.h"

enum {
    SAVEWIN_ID = 117,
    LOADWIN_ID = 118,
    SAVELIST_FOLDER_FIRST = 1146,   // folder buttons 1146-1154: Folder01-Folder09
    SAVELIST_FOLDER_LAST = 1154,
    SAVELIST_ROW_FIRST = 1156,      // row buttons in pairs, 1156/1157 for row 0 ... 1164/1165
    SAVELIST_PAGE_UP = 1166,
    SAVELIST_PAGE_DOWN = 1167,
    SAVELIST_DELETE = 1168,
    SAVELIST_RENAME = 1169,
    SAVELIST_ACT = 1170,
    SAVELIST_CLOSE = 1171,
    SAVELIST_SCROLLBAR = 1172,
    SAVELIST_ROWS = 5,
    SAVELIST_TOP_MAX = SAVE_SLOT_COUNT - SAVELIST_ROWS,   // 15
};

class CSprite;

struct SaveListItem {
    int used;
    char label[32];
    char date[32];
    char title[SAVE_TITLE_SIZE];
    CSprite* thumbnail;
};

// What one open window keeps besides the system-window protocol.
struct SaveListView {
    int window;        // SAVEWIN_ID or LOADWIN_ID
    int folder;        // the folder button id shown
    int top;           // 0-15: the slot in the first row
    int cursor;        // 0-4: the selected row
    char path[SAVE_PATH_SIZE];
    int loadChosen;
};

extern SaveListItem saveList[SAVE_SLOT_COUNT];

// The date text of a save's time: "%4d/%02d/%02d  %02d:%02d:%02d"; false (no text) when a field
// is out of its calendar range, so a damaged header reads as an empty slot.
bool savelistFormatDate(const SaveTime& time, char* out, size_t outSize);
// Reads magic, version 2, time and title of a save file into the item.
bool savelistReadHeader(SaveListItem* item, const char* path);
// The title for a new save from a message text: cut to at most 40 bytes of whole characters.
void savelistTitleFrom(const char* text, char* out, size_t outSize);

bool savelistCreateFolders();
void savelistOpen(SaveListView* view);
void savelistSetFolder(SaveListView* view, int folder);
void savelistRefresh(SaveListView* view);
void savelistClear();
void savelistDraw(SaveListView* view);
void savelistSetRowButtons(SaveListView* view);
void savelistSetActionButtons(int window, int deleteOn, int renameOn, int actOn);
void savelistHitTest(SaveListView* view);
void savelistScrollUp(SaveListView* view);
void savelistScrollDown(SaveListView* view);
void savelistSelectFolder(SaveListView* view, int folder);
void savelistDelete(SaveListView* view);
void savelistRename(SaveListView* view);
// 0 saved, 1 declined, 2 failed.
int savelistSave(SaveListView* view);

bool SaveInitialize();
void SaveTerminate();
int SaveProc(int id, int* state, void* param);
bool LoadInitialize();
void LoadTerminate();
int LoadProc(int id, int* state, void* param);
