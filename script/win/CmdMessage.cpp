/*
 * Runs the script's messages, choices and object inputs as tasks spread over the frames. A handler
 * fetches the strings, then SetupMsgPut or Input registers a task in tcbList and clears
 * scriptDriver.m_bRun, so the script stands still until the task sets it again. msgTask reveals
 * the text through msgRevealStep; a stop at a pause or a full page goes to ReaderAdvances and,
 * once the reader lets it go on, to AdvancePart, which writes the log. The two input tasks leave
 * their result in yxArg[0]. The text boxes, the reveal counter and the voice and speaker names are
 * shared by all messages, so they hold the state of one message at a time.
 */
#include "script/win/CmdMessage.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include <windows.h>

#include "script/win/CmdUi.h"
#include "script/YxVm.h"
#include "graphics/win/ButtonSprite.h"
#include "graphics/win/Character.h"
#include "graphics/win/Layer.h"
#include "graphics/win/Screen.h"
#include "graphics/win/SlotBuffers.h"
#include "core/GameState.h"
#include "core/win/InputManager.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/win/GameActions.h"
#include "core/Settings.h"
#include "core/TCBList.h"
#include "core/Timer.h"
#include "sound/SoundBuffers.h"
#include "sound/SoundDriver.h"
#include "ui/win/ObjWnd.h"
#include "ui/MessageSkip.h"
#include "ui/MessageLog.h"
#include "ui/LineBreak.h"
#include "ui/TextBox.h"

namespace {

// Bytes of the element at p of a normalised text: an escape run, a line end or one character.
size_t ElementLength(const char* p)
{
    if (int n = txt_EscapeLength(p))
        return (size_t)n;
    if (int n = txt_LineEndLength(p))
        return (size_t)n;
    // Two bytes per character, but a lone last byte counts as 1 so that the copy does not run past
    // the terminator.
    return p[1] ? 2 : 1;
}

} // namespace

// Normalises the text and copies it element by element, so a cut never splits an escape run or a
// character. On false for lack of room, out still holds the elements that fitted, terminated: with
// size 5 and three two-byte characters, two are kept (4 bytes) and the third is refused because 4
// + 2 >= 5.
bool msgConvertText(char* out, int size, const char* text)
{
    if (!out || size < 1)
        return false;
    out[0] = 0;
    std::string full = txt_Normalize(text);
    size_t used = 0;
    while (used < full.size()) {
        size_t n = ElementLength(full.c_str() + used);
        if (used + n >= (size_t)size)
            return false;
        memcpy(out + used, full.c_str() + used, n);
        used += n;
        out[used] = 0;
    }
    return true;
}

// --- the message ----------------------------------------------------------------------------

int msgRevealCounter = 0;
// Voice of the current message as the script named it, without an added extension; AdvancePart
// writes it to the log.
char msgVoiceName[MSG_VOICENAME_SIZE];
// Speakers of the voice now playing, kept so that msgRestoreSpeakers can start their mouths again.
char msgSpeakers[MSG_TEXT_SIZE];
// Set when a part has been advanced; EndMessage then clears the name box. A message that ends
// without an advance leaves the name standing.
int msgNamePending = 0;
// Buttons of the choices, top to bottom. InputChoices refuses to start when one it needs is null.
CButtonSprite* choiceSprites[CHOICE_COUNT];

namespace {

const char kTextRegistMsg[] = "ＴＣＢレジスト：SetupMsgPut()";
const char kTextRegistInput[] = "ＴＣＢレジスト：Input()";
const char kVoiceExtension[] = ".wav";
enum { STRING_NONE = 65535, CURSOR_NUDGE_UP = 10, CURSOR_NUDGE_DOWN = 5 };

// Auto mode: time since the wait began or since the voice was last heard.
CTimer msgAutoTimer;
// The part waiting for the reader filled the page: its advance clears the box. The box reports
// the full page only once; while paused it reports a pause.
bool msgPageWaiting = false;

bool TakeKey(int key)
{
    if (!inputManager || !inputManager->CheckKey(key))
        return false;
    // Clearing all the keys keeps the same click from being taken again, for example to finish the
    // text and then also to advance it.
    inputManager->ClearAll();
    return true;
}

// GetKeyState sets the high bit while the key is down, which makes the SHORT negative.
bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }

bool VoicePlaying() { return voicebuf_IsPlaying() != 0; }

void StopLipSync()
{
    charbuf_StopMouthAnim();
    charbuf_StartEyeAnim();
}

void ClearBox(CTextBox& box)
{
    box.ClearText();
    box.ClearLogText();
}

void SetLookColour(CTextBox& box, bool read)
{
    box.SetTextColor(read ? (uint32_t)RgbTextLook : (uint32_t)MSG_WHITE);
}

// The message key's read flag (1 read, 0 not yet); mark records it as read.
bool MessageRead(int argIndex, bool mark)
{
    char name[MSG_KEYNAME_SIZE];
    int id = 0;
    scriptDriver.GetMessageKey(name, sizeof name, &id, argIndex);
    return msgSkip.Check(name, id, mark) == 1;
}

void SkipOffUnlessAllowed(int allowed)
{
    if (gameState.skip && !allowed)
        SkipModeOff();
}

// The voice name with ".wav" when it has no extension; false when it does not fit.
bool VoiceFileName(const char* voice, char* out, size_t size)
{
    size_t start = 0, dot = 0;
    pathNameParts(voice, &start, &dot);
    const char* ext = dot != kNoDot ? "" : kVoiceExtension;
    // "abc" becomes "abc.wav", while a name with an extension stays as it is. A negative snprintf
    // result turns into a huge size_t and so fails the test as well.
    return (size_t)snprintf(out, size, "%s%s", voice, ext) < size;
}

void StartVoice(const char* voice, const char* speakers)
{
    msgVoiceName[0] = 0;
    if (!voice || !voice[0])
        return;
    char file[MSG_VOICENAME_SIZE];
    if (!VoiceFileName(voice, file, sizeof file))
        return;
    // Stored before the load, so the log entry keeps the voice name even when the file does not
    // load or is not played.
    snprintf(msgVoiceName, sizeof msgVoiceName, "%s", voice);
    if (!voicebuf_Load(file))
        return;
    voicebuf_SetFadeMode(0);
    if (VolumeVOICE == 0 || gameState.skip)
        return;
    // The speakers are recorded and their mouths moved only when the voice has really started.
    if (voicebuf_Play(0) && speakers && speakers[0]) {
        snprintf(msgSpeakers, sizeof msgSpeakers, "%s", speakers);
        msgStartLipSync(msgSpeakers);
    }
}

// One part of the message is done: its log entry, and the box made ready for the next part.
bool AdvancePart(int result)
{
    char keyName[SCRIPT_STRING_SIZE] = "";
    if (YxContext* machine = scriptDriver.GetMachine())
        yxGetPosition(machine, keyName, sizeof keyName);
    // The log comes first: when it refuses the entry, nothing has been changed and the part is
    // still waiting. The voice name stays until EndMessage, so later parts of the same message are
    // logged with it too.
    if (!msgLog.Add(yxArg[0], keyName, nameTextBox.m_strLogText.c_str(),
                    msgTextBox.m_strLogText.c_str(), msgVoiceName))
        return false;
    msgTextBox.ClearLogText();
    msgTextBox.m_bPaused = 0;
    if (VoicePlaying()) {
        voicebuf_Stop();
        StopLipSync();
    }
    msgSpeakers[0] = 0;
    // After a full page the box later reports only a pause, so the flag decides as well as the
    // result; a plain pause keeps the text and goes on behind it.
    if (result == MSGSTEP_PAGE || msgPageWaiting)
        msgTextBox.ClearArea();
    msgPageWaiting = false;
    msgNamePending = 1;
    return true;
}

// The part has stopped at a pause or a full page: the box waits for the reader.
void BeginWaiting(int result)
{
    // Noted before the early return below, because the full page is reported only once.
    if (result == MSGSTEP_PAGE)
        msgPageWaiting = true;
    // Called in every waiting frame; without this return the auto timer would restart each time
    // and never run out.
    if (msgTextBox.m_bPaused)
        return;
    if (gameState.autoMode)
        msgAutoTimer.Reset();
    msgTextBox.m_bPaused = 1;
}

// Paused or page full: whether the reader lets the message go on in this frame.
bool ReaderAdvances(int result)
{
    BeginWaiting(result);
    // Skip mode goes on at once, without a look at voice, timer or mouse.
    if (gameState.skip)
        return true;
    if (gameState.autoMode) {
        // The timer restarts while a mouth moves or an audible voice plays, so AutoChangeSpeed
        // counts from the end of the speech. A voice at volume 0 does not hold the text up.
        if (charbuf_IsMouthAnimPlaying() || (VoicePlaying() && VolumeVOICE != 0)) {
            msgAutoTimer.Reset();
            return false;
        }
        return msgAutoTimer.GetTime() >= (uint32_t)AutoChangeSpeed;
    }
    return TakeKey(VK_LBUTTON);
}

// The text has run out: lets the script go on and drops the state of this message.
void EndMessage()
{
    if (msgNamePending) {
        msgNamePending = 0;
        ClearBox(nameTextBox);
    }
    msgVoiceName[0] = 0;
    scriptDriver.m_bRun = 1;
    gameState.mode = GAMEMODE_NONE;
}

// One frame of the message. It reveals text, waits or ends according to the step result, and
// returns 0 only when the log refuses a finished part.
int msgTask(int, int* state, void*)
{
    int interval = gameState.autoMode ? AutoTextSpeed : NormalTextSpeed;
    int r = msgRevealStep(&msgRevealCounter, interval, gameState.skip);
    // The mouths close with the voice (those not started by it are left alone).
    if (!VoicePlaying() && charbuf_IsMouthAnimPlaying())
        StopLipSync();
    if (r == MSGSTEP_TYPING) {
        // A click finishes the part; where it stops, the reader's next click goes on.
        if (TakeKey(VK_LBUTTON)) {
            // Flush runs to the next stop. If that is the end of the text, nothing is done here
            // and the next frame's step leads to EndMessage.
            int stop = msgTextBox.Flush();
            if (stop == MSGSTEP_PAUSED || stop == MSGSTEP_PAGE)
                BeginWaiting(stop);
        }
    } else if (r == MSGSTEP_PAUSED || r == MSGSTEP_PAGE) {
        if (ReaderAdvances(r) && !AdvancePart(r))
            return 0;
    } else {
        EndMessage();
        *state = TCB_ENDED;
    }
    return 1;
}

} // namespace

// Counts calls and moves the box one step when the count reaches the interval: with 3, two calls
// return MSGSTEP_TYPING and the third steps and sets the counter to 0. An interval of 0 or less,
// or all, flushes to the next stop instead.
int msgRevealStep(int* counter, int interval, int all)
{
    int n = counter ? ++*counter : 0;
    if (interval <= 0 || all) {
        if (counter)
            *counter = 0;
        return msgTextBox.Flush();
    }
    // A paused box skips the count, so its pause is reported in every frame and the reader's click
    // is not delayed.
    if (!msgTextBox.m_bPaused && n < interval)
        return MSGSTEP_TYPING;
    if (counter)
        *counter = 0;
    return msgTextBox.Step();
}

// Does a message frame with the whole text shown at once, whatever the text speed. Unlike msgTask
// it does not end the message when the text has run out; false means that the log refused the
// part.
bool msgCommitFrame()
{
    int r = msgRevealStep(&msgRevealCounter, 0, 1);
    if (!VoicePlaying() && charbuf_IsMouthAnimPlaying())
        StopLipSync();
    if (r == MSGSTEP_PAUSED || r == MSGSTEP_PAGE)
        if (ReaderAdvances(r))
            return AdvancePart(r);
    return true;
}

// Starts a message and returns its task id, or -1. kind is the number of the script argument whose
// message key is looked up.
int SetupMsgPut(int kind, const char* voice, const char* speakers, const char* name, const char* text)
{
    if (!text)
        return -1;
    // Registered before the boxes are touched, so a failure leaves the picture and the script
    // running as they were.
    int id = tcbList.Regist(msgTask, nullptr);
    if (id < 0) {
        ErrorLog(kTextRegistMsg);
        return -1;
    }
    bool read = MessageRead(kind, true);
    SetLookColour(nameTextBox, read);
    SetLookColour(msgTextBox, read);
    // Skipping stops at unread text unless the setting allows it or Ctrl is held. This comes
    // before StartVoice, which plays nothing while skip is on.
    if (!read && gameState.skip && !SkipNoLook && !CtrlHeld())
        SkipModeOff();
    // An unchanged name is not set again, and a missing or empty one leaves the old name in the
    // box.
    if (name && name[0] && nameTextBox.m_strLogText != name) {
        ClearBox(nameTextBox);
        nameTextBox.SetText(name);
        nameTextBox.Flush();
    }
    msgTextBox.SetText(text);
    StartVoice(voice, speakers);
    scriptDriver.m_bRun = 0;
    msgRevealCounter = 0;
    msgPageWaiting = false;
    gameState.mode = GAMEMODE_MESSAGE;
    return id;
}

int msgPut(const char* text) { return SetupMsgPut(MSG_KIND_PUT, nullptr, nullptr, nullptr, text); }

int msgPutName(const char* name, const char* text)
{
    return SetupMsgPut(MSG_KIND_NAME, nullptr, nullptr, name, text);
}

int msgPutVoice(const char* voice, const char* speakers, const char* name, const char* text)
{
    return SetupMsgPut(MSG_KIND_VOICE, voice, speakers, name, text);
}

// Takes a list parted by commas or spaces. "A, B" gives "A", an empty name between comma and
// space, which is passed over, and "B".
void msgStartLipSync(const char* speakers)
{
    if (!speakers)
        return;
    char list[MSG_TEXT_SIZE];
    // The loop writes terminators into the list, so it works on a copy; callers pass msgSpeakers
    // itself, which must stay whole.
    snprintf(list, sizeof list, "%s", speakers);
    for (char* name = list; *name;) {
        size_t len = strcspn(name, ", ");
        char* next = name + len + (name[len] ? 1 : 0);
        name[len] = 0;
        if (!len) {
            name = next;
            continue;
        }
        char full[MSG_TEXT_SIZE];
        // The name is looked up in its normalised form.
        msgConvertText(full, sizeof full, name);
        if (CCharacter* character = charbuf_Find(full)) {
            character->SetEyeAnim(0);
            character->SetMouthAnim(1);
        }
        name = next;
    }
}

void msgRestoreSpeakers()
{
    // All eyes first: msgStartLipSync then stops those of the speakers again, which the other
    // order would undo.
    charbuf_StartEyeAnim();
    if (msgSpeakers[0] && VoicePlaying())
        msgStartLipSync(msgSpeakers);
}

// --- choices --------------------------------------------------------------------------------

void msgRemoveChoiceSprites()
{
    if (!layer3)
        return;
    for (CButtonSprite* sprite : choiceSprites)
        if (sprite)
            layer3->RemoveSprite(sprite);
}

namespace {

struct ChoiceParam {
    int count;
};

void EndChoices()
{
    msgRemoveChoiceSprites();
    for (CTextBox& box : choiceTextBox)
        ClearBox(box);
    gameState.mode = GAMEMODE_NONE;
    gameState.choices = 0;
}

void MoveCursorToSelection(int nudge)
{
    int x = 0, y = 0;
    layer3->GetSelectedHitPoint(&x, &y);
    if (inputManager)
        inputManager->SetMousePos(x + nudge, y + nudge);
}

// Up (prev) or Down: the neighbouring choice, or the last (first) one from outside the choices.
void SelectNeighbour(int count, bool prev)
{
    int hit = layer3->GetHitId();
    int selected = 0;
    if (hit >= 1 && hit <= count)
        selected = prev ? layer3->SelectPrevHit() : layer3->SelectNextHit();
    // From choice 2 of 3, Down selects 3. When the cursor is on no choice, or the step lands
    // outside 1 to count, Down selects 1 and Up selects count.
    if (selected < 1 || selected > count)
        layer3->SelectHit(prev ? count : 1);
    // The mouse follows the selection, since a click is judged by the hit area under the cursor.
    MoveCursorToSelection(CURSOR_NUDGE_UP);
    inputManager->ClearAll();
}

// Waits for a click on a choice and hands its number, counted from 1, to the script in yxArg[0]. A
// click elsewhere is used up without effect.
int InputChoiceTask(int, int* state, void* param)
{
    int count = static_cast<ChoiceParam*>(param)->count;
    if (!layer3 || !inputManager)
        return 1;
    if (inputManager->CheckKey(VK_UP)) {
        SelectNeighbour(count, true);
    } else if (inputManager->CheckKey(VK_DOWN)) {
        SelectNeighbour(count, false);
    } else if (inputManager->CheckKey(VK_LBUTTON)) {
        int hit = layer3->GetHitId();
        inputManager->ClearAll();
        if (hit >= 1 && hit <= count) {
            EndChoices();
            yxArg[0] = hit;
            scriptDriver.m_bRun = 1;
            *state = TCB_ENDED;
        }
    }
    return 1;
}

int InputChoices(const char* const* texts, int count)
{
    if (!texts || count < 1 || count > CHOICE_COUNT || !layer3)
        return -1;
    // All buttons and texts are checked before the first one is shown, so a refusal leaves nothing
    // on the layer.
    for (int i = 0; i < count; ++i)
        if (!choiceSprites[i] || !texts[i])
            return -1;
    int y = CHOICE_TOP;
    for (int i = 0; i < count; ++i) {
        CButtonSprite* sprite = choiceSprites[i];
        // Centred across the screen; each button starts CHOICE_GAP below the bottom of the one
        // before.
        sprite->SetPosition((SCREEN_WIDTH_2D - sprite->m_nW) / 2, y);
        layer3->AddSprite(nullptr, sprite);
        y += sprite->m_nH + CHOICE_GAP;
        CTextBox& box = choiceTextBox[i];
        // Choice i has its text in script argument i + 1. Its read flag is only asked for here,
        // not set.
        SetLookColour(box, MessageRead(i + 1, false));
        RECT rc = sprite->GetRect();
        box.SetArea(rc.left, rc.top, rc.right, rc.bottom, CHOICE_PITCH, CHOICE_PITCH);
        box.SetText(texts[i]);
        box.Flush();
    }
    scriptDriver.m_bRun = 0;
    ChoiceParam* param = new ChoiceParam{ count };
    // The task owns param from here on and frees it through tcbDeleteParam; after a failed Regist
    // it still belongs to this function.
    int id = tcbList.Regist(InputChoiceTask, param, TCB_RUNNING, 0, tcbDeleteParam<ChoiceParam>);
    if (id < 0) {
        delete param;
        // Undoes the buttons, the texts and the script stop, or the script would wait for a task
        // that does not exist.
        EndChoices();
        scriptDriver.m_bRun = 1;
        ErrorLog(kTextRegistInput);
        return -1;
    }
    gameState.mode = GAMEMODE_CHOICE;
    gameState.choices = count;
    SkipOffUnlessAllowed(SkipSelectAfter);
    return id;
}

} // namespace

// --- input on a user-interface object -------------------------------------------------------

namespace {

enum {
    HOVER_WINDOW = 1200,
    // Added to a hit id to get the button: hit 5 is item 10005 of window 1200.
    HOVER_ITEM_BASE = 10000,
    HOVER_OFF_STATE = 3,
    MUSIC_WINDOW_FIRST = 1921,
    MUSIC_WINDOW_LAST = 1926,
    MUSIC_CHANNELS = 8,
    MUSIC_PLAYING_FIRST = 4,   // the driver's playing states, 4 to 6
    MUSIC_PLAYING_LAST = 6,
    // Result of an input ended by the right button.
    INPUT_CANCELLED = 0x7FFF,
};

// The input also ends when the music stops; set anew by each InputOnObject.
bool inputMusicWatch = false;

// What InputTask saw last: the hit id under the mouse and the mouse position.
struct InputParam {
    int hoverId;
    int x, y;
};

bool MusicPlays()
{
    for (int channel = 0; channel < MUSIC_CHANNELS; ++channel) {
        int state = sndStreamGetState(channel);
        if (state >= MUSIC_PLAYING_FIRST && state <= MUSIC_PLAYING_LAST)
            return true;
    }
    return false;
}

bool MusicWindowOpen()
{
    for (int id = MUSIC_WINDOW_FIRST; id <= MUSIC_WINDOW_LAST; ++id)
        if (objwndGet(id))
            return true;
    return false;
}

// Does nothing when window 1200 has no button for this id, so ids without a hover item may be
// passed.
void LockHoverItem(int id, int state)
{
    if (CButtonSprite* button = objwndGetButton(HOVER_WINDOW, HOVER_ITEM_BASE + id, 0))
        button->SetLock(1, state);
}

void EndInput(int* state, int result)
{
    yxArg[0] = result;
    scriptDriver.m_bRun = 1;
    gameState.mode = GAMEMODE_NONE;
    *state = TCB_ENDED;
}

// Moves the mouse to the new selection. InputTask sees the changed position in the next frame and
// updates the hover item from it.
void SelectOnLayer5(bool prev, int nudge)
{
    if (prev)
        layer5->SelectPrevHit();
    else
        layer5->SelectNextHit();
    int x = 0, y = 0;
    layer5->GetSelectedHitPoint(&x, &y);
    inputManager->SetMousePos(x + nudge, y + nudge);
}

// One frame of an input on layer 5. It ends with the hit id of a left click, INPUT_CANCELLED for
// the right button or -1 when the watched music stops; uiKeyLock shuts off only Up and Down.
int InputTask(int, int* state, void* param)
{
    InputParam* p = static_cast<InputParam*>(param);
    if (!layer5 || !inputManager)
        return 1;
    int x = 0, y = 0;
    inputManager->GetMousePos(&x, &y);
    if (x != p->x || y != p->y) {
        inputManager->ClearAll();
        int hit = layer5->GetHitId();
        inputHover(hit, p->hoverId);
        p->hoverId = hit;
        p->x = x;
        p->y = y;
    }
    if (!uiKeyLock && inputManager->CheckKey(VK_UP)) {
        SelectOnLayer5(true, CURSOR_NUDGE_UP);
    } else if (!uiKeyLock && inputManager->CheckKey(VK_DOWN)) {
        SelectOnLayer5(false, CURSOR_NUDGE_DOWN);
    } else if (inputManager->CheckKey(VK_RBUTTON)) {
        EndInput(state, INPUT_CANCELLED);
    } else if (inputManager->CheckKey(VK_LBUTTON)) {
        int hit = layer5->GetHitId();
        // Hit id 0 means no area under the cursor, and the input goes on.
        if (hit != 0) {
            inputMusicWatch = false;
            EndInput(state, hit);
        }
    } else if (inputMusicWatch && !MusicPlays()) {
        inputMusicWatch = false;
        EndInput(state, -1);   // the music of the window has ended
    }
    return 1;
}

int InputOnObject(int id)
{
    if (!objwndGet(id))
        return -1;
    // The -1 values make the first frame look like a mouse move, so an item already under the
    // cursor is hovered at once.
    InputParam* param = new InputParam{ -1, -1, -1 };
    int task = tcbList.Regist(InputTask, param, TCB_RUNNING, 0, tcbDeleteParam<InputParam>);
    if (task < 0) {
        delete param;
        ErrorLog(kTextRegistInput);
        return -1;
    }
    scriptDriver.m_bRun = 0;
    // Watched only if music plays already; otherwise the first frame without a key would end the
    // input with -1.
    inputMusicWatch = MusicWindowOpen() && MusicPlays();
    SkipOffUnlessAllowed(SkipSelectAfter);
    return task;
}

} // namespace

void inputHover(int newId, int oldId)
{
    if (newId == oldId)
        return;
    // The old item is locked into its off state before the new one is set to state 0.
    LockHoverItem(oldId, HOVER_OFF_STATE);
    LockHoverItem(newId, 0);
}

// CHOICE_INPUT_ID shows the texts as choices; another id waits on that window and ignores the
// texts. Returns the task id or -1.
int Input(int id, const char* const* texts, int count)
{
    if (id == CHOICE_INPUT_ID)
        return InputChoices(texts, count);
    return InputOnObject(id);
}

// --- handlers -------------------------------------------------------------------------------

namespace {

// String argument i; fails for the string number 65535 and for a text that does not fit.
bool cmdGetString(YxContext* machine, int count, int i, char* dst, int size)
{
    // Emptied first, so the caller has a valid string even on failure.
    if (dst && size > 0)
        dst[0] = 0;
    if (scriptArg(count, i) == STRING_NONE)
        return false;
    return scriptStringArg(machine, count, i, dst, size);
}

} // namespace

int cmdMsgClear(YxContext*, int, int, CScriptDriver*)
{
    // Calls only ClearText; ClearBox would drop the text gathered for the log as well.
    msgTextBox.ClearText();
    return 1;
}

int cmdMlogClear(YxContext*, int, int, CScriptDriver*)
{
    msgLog.Clear();
    return 1;
}

int cmdMsgPut(YxContext* machine, int, int count, CScriptDriver*)
{
    char text[MSG_TEXT_SIZE];
    // 0 can be a valid task id, so the result is compared with -1.
    return cmdGetString(machine, count, 0, text, sizeof text) && msgPut(text) != -1;
}

int cmdMsgPutName(YxContext* machine, int, int count, CScriptDriver*)
{
    char name[MSG_NAME_SIZE], text[MSG_TEXT_SIZE];
    return cmdGetString(machine, count, 0, name, sizeof name) &&
           cmdGetString(machine, count, 1, text, sizeof text) && msgPutName(name, text) != -1;
}

int cmdMsgPutVoice(YxContext* machine, int, int count, CScriptDriver*)
{
    char voice[MSG_VOICE_SIZE], speakers[MSG_TEXT_SIZE], name[MSG_TEXT_SIZE], text[MSG_TEXT_SIZE];
    return cmdGetString(machine, count, 0, voice, sizeof voice) &&
           cmdGetString(machine, count, 1, speakers, sizeof speakers) &&
           cmdGetString(machine, count, 2, name, sizeof name) &&
           cmdGetString(machine, count, 3, text, sizeof text) &&
           msgPutVoice(voice, speakers, name, text) != -1;
}

int cmdInput(YxContext* machine, int, int count, CScriptDriver*)
{
    int n = count;   // a1 .. a<count>
    if (n < 0 || n > CHOICE_COUNT)
        return 0;
    // Static, so the texts take no stack space; the next call overwrites them.
    static char texts[CHOICE_COUNT][MSG_TEXT_SIZE];
    const char* list[CHOICE_COUNT];
    for (int i = 0; i < n; ++i) {
        // One unreadable text refuses the whole input before anything is shown.
        if (!cmdGetString(machine, count, i + 1, texts[i], sizeof texts[i]))
            return 0;
        list[i] = texts[i];
    }
    return Input(scriptArg(count, 0), list, n) != -1;
}
