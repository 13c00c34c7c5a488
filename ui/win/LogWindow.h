// The message-log window (window 103 on layer 3, in the message window's place): the message
// log three entries at a time, scrolled by its buttons, the wheel and Page Up / Page Down, with
// a button per row that plays the entry's voice again. Its six text boxes draw on layer 4.
#pragma once

class CArcFile;
class CTextBox;
struct MsgLogEntry;

enum {
    LOGWND_ID = 103,
    LOGWND_SCROLLBAR = 104,
    LOGWND_VOICE_FIRST = 1109,   // 1109 to 1111: the voice buttons of rows 0 to 2
    LOGWND_BACK3 = 1112,
    LOGWND_BACK1 = 1113,
    LOGWND_FORWARD1 = 1114,
    LOGWND_FORWARD3 = 1115,
    LOGWND_CLOSE = 1116,
    LOGWND_ROWS = 3,
};

extern CTextBox logNameTextBox[LOGWND_ROWS];
extern CTextBox logMsgTextBox[LOGWND_ROWS];

// False when the window cannot be opened (the caller shows its box); true also when a screen
// transition keeps it from opening.
bool MessageLogInitialize();
void MessageLogTerminate();
int MessageLogProc(int id, int* state, void* param);
void MessageLogCommit();
// One entry back or forward; true when the view changed.
bool MessageLogScrollBack();
bool MessageLogScrollForward();
// The voice from ".\Voice\<name>.wav", else "<name>.wav" in the archive (may be null).
bool MessageLogPlayVoice(const char* name, CArcFile* archive);
// The entry shown in a row (0 to 2), or null.
const MsgLogEntry* MessageLogRow(int row);
