/*
 * Answers a box from a ring of queued answers if one waits; otherwise shows it, through the wired
 * device where the call allows that, else with MessageBoxA. Queued and shown boxes both raise
 * shownCount, but only queued ones record their text. Dialogs bypass the queue and the count.
 */
#include "core/win/MsgBox.h"

#include "core/win/AppGlobals.h"

#include <string.h>

namespace {

enum { kQueueSize = 16, kTextSize = 1024 };

int queued[kQueueSize];
int queueHead = 0;
int queueCount = 0;
int shownCount = 0;
char lastText[kTextSize];
MsgBoxDevice device = {};

// Takes a queued answer; false when none is waiting.
bool TakeQueued(const char* text, int* answer)
{
    if (queueCount == 0)
        return false;
    *answer = queued[queueHead];
    // The ring wraps: with head 14 and three answers waiting, they sit in slots 14, 15 and 0, and
    // the next one goes to (14 + 3) % 16 = 1.
    queueHead = (queueHead + 1) % kQueueSize;
    --queueCount;
    ++shownCount;
    strncpy(lastText, text ? text : "", kTextSize - 1);
    // strncpy adds no NUL when the text fills the buffer.
    lastText[kTextSize - 1] = '\0';
    return true;
}

} // namespace

int AppMessageBox(HWND owner, const char* text, UINT type)
{
    int answer;
    if (TakeQueued(text, &answer))
        return answer;
    ++shownCount;
    return MessageBoxA(owner, text, caption, type);
}

int DeviceMessageBox(const char* text, UINT type)
{
    return DeviceMessageBoxTitled(text, caption, type);
}

int DeviceMessageBoxTitled(const char* text, const char* title, UINT type)
{
    int answer;
    if (TakeQueued(text, &answer))
        return answer;
    ++shownCount;
    // A false from the device means it showed nothing and left answer unset, so the plain box
    // follows.
    if (device.box && device.box(text, title, type, &answer))
        return answer;
    return MessageBoxA(mainWnd, text, title, type);
}

INT_PTR DeviceDialogBox(int templateId, DLGPROC proc)
{
    INT_PTR result;
    if (device.dialog && device.dialog(templateId, proc, &result))
        return result;
    return DialogBoxParamA(appInstance, MAKEINTRESOURCEA(templateId), mainWnd, proc, 0);
}

void msgboxWireDevice(const MsgBoxDevice& wiredDevice)
{
    device = wiredDevice;
}

void msgboxQueueAnswer(int answer)
{
    // A seventeenth waiting answer is dropped silently.
    if (queueCount == kQueueSize)
        return;
    queued[(queueHead + queueCount) % kQueueSize] = answer;
    ++queueCount;
}

void msgboxClearAnswers()
{
    queueHead = queueCount = shownCount = 0;
    lastText[0] = '\0';
}

int msgboxShownCount()
{
    return shownCount;
}

const char* msgboxLastText()
{
    return lastText;
}
