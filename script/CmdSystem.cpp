/*
 * Carries out script commands on the variables, the seen-graphics map, the menu and the waits. The
 * handlers fetch arguments with scriptArg or scriptStringArg, pass them to plain functions, and
 * either return the success or put a result in yxArg[0]. Operations on a block of variables check
 * the range before they touch yxVar. The waits share gameState.wait, waitTimer and
 * scriptDriver.m_bRun: waitStart must come before execWait, which registers a task and stops the
 * script, and that task later sets it running again. Click does both steps in one call.
 */
#include "script/CmdSystem.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/LittleEndian.h"
#include "core/GameState.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/TCBList.h"
#include "core/PathUtil.h"

#ifdef ML_HAVE_EXTRADATA
#include "ui/ExtraData.h"
#endif

// Reset by waitStart, not by execWait, so time spent between the two commands counts towards the
// wait: of a wait of 1000 with 300 already gone, 700 remain.
CTimer waitTimer;

namespace {

// These defaults let the pointers of scriptHost be called without a null check before the game
// fills them. While NoClick is in place no click arrives, so Click() can end only through skip
// mode.
bool NoClick() { return false; }
void NoMenu(int) {}
void NoLock(int, int, int) {}
void NoSpeakers() {}

const char kTextBadRange[] = "スクリプト：変数の範囲が不正です (%d, %d)\n";
const char kTextBadName[] = "スクリプト：ファイル名が不正です\n";
const char kTextRegistWait[] = "ＴＣＢレジスト：execWait()\n";
const char kTextRegistClick[] = "ＴＣＢレジスト：Click()\n";

// Logs a bad range and gives false; callers return at once, before any variable is read or
// written.
bool CheckRange(int first, int count)
{
    if (varRangeValid(first, count))
        return true;
    ErrorLog(kTextBadRange, first, count);
    return false;
}

// Lives on the heap because the task outlasts the call of execWait. execWait frees it itself only
// when registration fails.
struct ExecWaitParam {
    uint32_t time;
    int32_t clickable;
};

// Shared end of both waits: clears the wait state so that a new wait may begin, lets the script
// run again, and marks the task as ended through its state.
void EndWait(int* state)
{
    gameState.wait = WAIT_NONE;
    scriptDriver.m_bRun = 1;
    *state = TCB_ENDED;
}

// Checks the timed wait on each run. A wait that is not clickable ignores clicks and skip mode
// alike and ends by time alone.
int ExecWaitTask(int id, int* state, void* param)
{
    const ExecWaitParam* p = static_cast<const ExecWaitParam*>(param);
    uint32_t t = waitTimer.GetTime();
    if (p->clickable) {
        // Skip mode pretends that the time is up, so the comparison at the end of the function
        // closes the wait in this same run.
        if (scriptIsSkip())
            t = p->time;
        // A click ends the wait early, whatever the time. It is asked for even in skip mode, so a
        // click made then is consumed too.
        if (scriptHost.takeLeftClick()) {
            EndWait(state);
            return 1;
        }
    }
    if (t >= p->time)
        EndWait(state);
    return 1;
}

// Waits with no time limit. In skip mode the test stops at its first half, so the click of that
// frame is left unconsumed.
int ClickTask(int id, int* state, void* param)
{
    if (scriptIsSkip() || scriptHost.takeLeftClick())
        EndWait(state);
    return 1;
}

#ifdef ML_HAVE_EXTRADATA
// May give null, so callers test the result before they use it.
CExtraData* Extra() { return scriptDriver.GetExtraData(); }
#endif

} // namespace

// Filled by position, so the order must follow the members of ScriptHost. The two click functions
// have the same type, and swapping them would still compile.
ScriptHost scriptHost = { NoClick, NoClick, NoMenu, NoLock, NoSpeakers };

bool scriptIsSkip() { return gameState.skip != 0; }
bool scriptIsAuto() { return gameState.autoMode != 0; }

// --- variables ------------------------------------------------------------------------------

bool varRangeValid(int first, int count)
{
    // An empty range passes whatever first is, even a negative one, so callers must not index with
    // first when count is 0.
    if (count == 0)
        return true;
    // Subtracting instead of adding first + count keeps a huge count from overflowing. With 10000
    // variables and first 9990, a count of 10 passes (10 <= 10) and 11 fails.
    return count > 0 && first >= 0 && first < YX_VAR_COUNT && count <= YX_VAR_COUNT - first;
}

// Checks the whole name before it writes, so out is untouched when the result is false.
bool varMakePath(const char* name, char* out, int size)
{
    if (!name || !out || size <= 0)
        return false;
    size_t n = strlen(name);
    // A length equal to size is refused as well, since the terminator needs a byte: a buffer of
    // 260 takes names of up to 259 bytes.
    if (n >= (size_t)size || !pathNameSafe(name))
        return false;
    // Empty parts (doubled or trailing separators) name no file either.
    for (const char* part = name;;) {
        size_t len = strcspn(part, "\\/");
        // Catches "a//b" at its second part and "a/" at its last one. An empty name fails on the
        // first pass.
        if (len == 0)
            return false;
        if (part[len] == 0)
            break;
        part += len + 1;
    }
    // Runs up to and including n, so the terminator is copied with the name.
    for (size_t i = 0; i <= n; ++i) {
        char c = name[i];
#ifndef _WIN32
        // Outside Windows a backslash does not separate directories, so it is turned into a slash.
        if (c == '\\')
            c = '/';
#endif
        out[i] = c;
    }
    return true;
}

bool varReadRaw(const char* path, int16_t* buffer, int count)
{
    if (!path || !buffer || count <= 0)
        return false;
    FILE* fp = fopen(path, "rb");
    if (!fp)
        return false;
    size_t bytes = (size_t)count * 2;
    uint8_t* raw = static_cast<uint8_t*>(malloc(bytes));
    // The bytes go to a side buffer first and are decoded only after a full read, which is what
    // keeps buffer unchanged on a short file. Bytes beyond count * 2 are ignored.
    bool ok = raw && fread(raw, 1, bytes, fp) == bytes;
    fclose(fp);
    if (ok)
        for (int i = 0; i < count; ++i)
            buffer[i] = (int16_t)leRead16(raw + 2 * i);
    free(raw);
    return ok;
}

bool varWriteRaw(const char* path, const int16_t* buffer, int count)
{
    if (!path || !buffer || count <= 0)
        return false;
    // The values are encoded before the file is opened, because "wb" empties an existing file: a
    // failed allocation thus leaves the old file intact.
    size_t bytes = (size_t)count * 2;
    uint8_t* raw = static_cast<uint8_t*>(malloc(bytes));
    if (!raw)
        return false;
    for (int i = 0; i < count; ++i)
        leWrite16(raw + 2 * i, (uint16_t)buffer[i]);
    FILE* fp = fopen(path, "wb");
    bool ok = fp && fwrite(raw, 1, bytes, fp) == bytes;
    // Buffered data may reach the disk only on closing, so a failing fclose counts as a failed
    // write.
    if (fp && fclose(fp) != 0)
        ok = false;
    free(raw);
    return ok;
}

bool varCopy(int dst, int src, int count)
{
    // Both ranges are checked before anything is copied. If the destination is bad, the source is
    // not checked and only one message is logged.
    if (!CheckRange(dst, count) || !CheckRange(src, count))
        return false;
    yxCopyVars(dst, src, count);
    return true;
}

bool varFill(int first, int value, int count)
{
    if (!CheckRange(first, count))
        return false;
    yxFillVars(first, value, count);
    return true;
}

bool varLoadFile(const char* name, int first, int count)
{
    char path[RAWVAR_PATH_SIZE];
    // An empty range fails here, unlike in varCopy and varFill, and without a message. This also
    // keeps &yxVar[first] from being formed with an unchecked first.
    if (count <= 0 || !CheckRange(first, count))
        return false;
    if (!varMakePath(name, path, sizeof(path))) {
        ErrorLog(kTextBadName);
        return false;
    }
    return varReadRaw(path, &yxVar[first], count);
}

bool varSaveFile(const char* name, int first, int count)
{
    char path[RAWVAR_PATH_SIZE];
    if (count <= 0 || !CheckRange(first, count))
        return false;
    if (!varMakePath(name, path, sizeof(path))) {
        ErrorLog(kTextBadName);
        return false;
    }
    return varWriteRaw(path, &yxVar[first], count);
}

// Bubble sort in place that shortens each pass to the last swap of the one before. Ascending, 3 1
// 2 4 becomes 1 2 3 4 in the first pass with the last swap at i = 2, so last becomes 1 and one
// more comparison finishes it.
bool varSort(int first, int count, int descending)
{
    if (!CheckRange(first, count))
        return false;
    // An empty range may start anywhere: no pointer into the variables is formed for it.
    if (count < 2)
        return true;
    int16_t* v = &yxVar[first];
    int last = count - 1;
    while (last > 0) {
        int swapped = 0;
        for (int i = 1; i <= last; ++i) {
            // Equal values do not count as out of order; swapping them would keep the loop from
            // ending.
            bool outOfOrder = descending ? v[i - 1] < v[i] : v[i - 1] > v[i];
            if (outOfOrder) {
                int16_t t = v[i - 1];
                v[i - 1] = v[i];
                v[i] = t;
                // Everything from i on is in its final place if no later swap follows. A pass
                // without swaps leaves 0, which ends the outer loop.
                swapped = i - 1;
            }
        }
        last = swapped;
    }
    return true;
}

// Stores value in the first variable of the range that holds 0. Storing 0 reports success but
// leaves that variable free for the next call.
bool varPutFree(int first, int value, int count)
{
    if (!CheckRange(first, count))
        return false;
    for (int i = first; i < first + count; ++i)
        if (yxVar[i] == 0) {
            // Variables keep 16 bits: 70000 is stored as 4464.
            yxVar[i] = (int16_t)value;
            return true;
        }
    return false;
}

// Counts the variables that are not 0. A bad range gives 0 as well, the same as a range of zeros.
int varCountSet(int first, int count)
{
    if (!CheckRange(first, count))
        return 0;
    int n = 0;
    for (int i = first; i < first + count; ++i)
        n += yxVar[i] != 0;
    return n;
}

// The first matching key wins. For pairs {5, 50, 7, 70} and key 7 the match is at i = 1 and
// pairs[3] gives 70. A missing key gives 0, just like a stored value of 0.
int varLookupPair(const int32_t* pairs, int pairCount, int key)
{
    for (int i = 0; i < pairCount; ++i)
        if (pairs[2 * i] == key)
            return pairs[2 * i + 1];
    return 0;
}

bool varSetList(int first, int count, const int32_t* values)
{
    if (!CheckRange(first, count))
        return false;
    for (int i = 0; i < count; ++i)
        yxVar[first + i] = (int16_t)values[i];
    return true;
}

// --- seen graphics --------------------------------------------------------------------------

void cgmapAdd(const char* name)
{
#ifdef ML_HAVE_EXTRADATA
    // Without ML_HAVE_EXTRADATA, or while there is no extra data, the name is dropped and
    // cgmapFind reports 0.
    if (Extra() && name)
        Extra()->AddGraphic(name, 1);
#endif
}

int cgmapFind(const char* name)
{
#ifdef ML_HAVE_EXTRADATA
    if (Extra() && name)
        return Extra()->FindGraphic(name);
#endif
    return 0;
}

// Treats each variable of the range as a string number and counts the strings found in the map.
// Two variables with the same number count twice.
int cgmapCount(YxContext* machine, int first, int count)
{
    if (!machine || !CheckRange(first, count))
        return 0;
    int n = 0;
    for (int i = first; i < first + count; ++i) {
        char name[SCRIPT_STRING_SIZE];
        // The call without a buffer only asks for the length. A string that does not fit with its
        // terminator is passed over, so that no shortened name is looked up.
        if (yxGetString(machine, yxVar[i], nullptr, 0) >= (int)sizeof(name))
            continue;
        yxGetString(machine, yxVar[i], name, sizeof(name));
        if (name[0] && cgmapFind(name) != 0)
            ++n;
    }
    return n;
}

// --- system ---------------------------------------------------------------------------------

void sysSetSaveEnable(int value) { gameState.saveAllowed = value; }
void sysEnableMenu(int enable) { scriptHost.enableMenu(enable); }
int sysIs2D() { return DrawMode; }

void autoSkipOff()
{
    gameState.skip = 0;
    gameState.autoMode = 0;
    // Covers ids 1100 to 1103 and gives each locked 0 and state 0, so no button stays locked for a
    // mode that has just been cleared.
    for (int id = MSGBTN_FIRST; id <= MSGBTN_LAST; ++id)
        scriptHost.lockMessageButton(id, 0, 0);
}

// --- waits ----------------------------------------------------------------------------------

bool waitStart()
{
    // Refused while either kind of wait is pending, so the timer of a running wait is not reset.
    if (gameState.wait != WAIT_NONE)
        return false;
    gameState.wait = WAIT_TIMED;
    waitTimer.Reset();
    return true;
}

int execWait(uint32_t time, int clickable)
{
    // waitStart must have set WAIT_TIMED first; otherwise there is no valid starting time to
    // measure from.
    if (gameState.wait != WAIT_TIMED)
        return -1;
    ExecWaitParam* p = static_cast<ExecWaitParam*>(malloc(sizeof(ExecWaitParam)));
    int id = p ? tcbList.Regist(ExecWaitTask, p) : -1;
    if (id < 0) {
        free(p);
        ErrorLog(kTextRegistWait);
        return -1;
    }
    // Filled only after registration, which relies on Regist not running the task at once.
    p->time = time;
    p->clickable = clickable;
    // Stops the script until EndWait sets the flag again.
    scriptDriver.m_bRun = 0;
    return id;
}

int Click()
{
    if (gameState.wait != WAIT_NONE)
        return -1;
    gameState.wait = WAIT_CLICK;
    int id = tcbList.Regist(ClickTask, nullptr);
    if (id < 0) {
        ErrorLog(kTextRegistClick);
        // Undone on failure; otherwise waitStart and Click would refuse every later call.
        gameState.wait = WAIT_NONE;
        return -1;
    }
    scriptDriver.m_bRun = 0;
    return id;
}

// --- handlers -------------------------------------------------------------------------------

int cmdNop(YxContext*, int, int, CScriptDriver*) { return 1; }
int cmdWaitStart(YxContext*, int, int, CScriptDriver*) { return waitStart(); }
int cmdExecWait(YxContext*, int, int count, CScriptDriver*)
{
    // Turns the task id into the handlers' result: an id from 0 up gives 1, and -1 gives 0.
    return execWait((uint32_t)scriptArg(count, 0), scriptArg(count, 1)) >= 0;
}
int cmdClick(YxContext*, int, int, CScriptDriver*) { return Click() >= 0; }

int cmdVarCopy(YxContext*, int, int count, CScriptDriver*)
{
    return varCopy(scriptArg(count, 0), scriptArg(count, 1), scriptArg(count, 2));
}
int cmdVarFill(YxContext*, int, int count, CScriptDriver*)
{
    return varFill(scriptArg(count, 0), scriptArg(count, 1), scriptArg(count, 2));
}
int cmdVarLoadFile(YxContext* m, int, int count, CScriptDriver*)
{
    char name[RAWVAR_PATH_SIZE];
    if (!scriptStringArg(m, count, 0, name, sizeof(name)))
        return 0;
    return varLoadFile(name, scriptArg(count, 1), scriptArg(count, 2));
}
int cmdVarSaveFile(YxContext* m, int, int count, CScriptDriver*)
{
    char name[RAWVAR_PATH_SIZE];
    if (!scriptStringArg(m, count, 0, name, sizeof(name)))
        return 0;
    return varSaveFile(name, scriptArg(count, 1), scriptArg(count, 2));
}
int cmdVarSort(YxContext*, int, int count, CScriptDriver*)
{
    return varSort(scriptArg(count, 0), scriptArg(count, 1), scriptArg(count, 2));
}
int cmdSysSetSaveEnable(YxContext*, int, int count, CScriptDriver*)
{
    sysSetSaveEnable(scriptArg(count, 0));
    return 1;
}
int cmdSysEnableMenu(YxContext*, int, int count, CScriptDriver*)
{
    sysEnableMenu(scriptArg(count, 0));
    return 1;
}
int cmdSysIs2D(YxContext*, int, int, CScriptDriver*)
{
    // The result goes to the script through yxArg[0]; the return value only tells that the command
    // succeeded.
    yxArg[0] = sysIs2D();
    return 1;
}
int cmdCgmapAdd(YxContext* m, int, int count, CScriptDriver*)
{
    char name[SCRIPT_STRING_SIZE];
    if (scriptStringArg(m, count, 0, name, sizeof(name)))
        cgmapAdd(name);
    return 1;
}
int cmdCgmapFind(YxContext* m, int, int count, CScriptDriver*)
{
    char name[SCRIPT_STRING_SIZE];
    // A name that cannot be fetched reads as not found, and the command still succeeds.
    yxArg[0] = scriptStringArg(m, count, 0, name, sizeof(name)) ? cgmapFind(name) : 0;
    return 1;
}
int cmdAutoSkipOff(YxContext*, int, int, CScriptDriver*)
{
    autoSkipOff();
    return 1;
}
int cmdCgmapCount(YxContext* m, int, int count, CScriptDriver*)
{
    yxArg[0] = cgmapCount(m, scriptArg(count, 0), scriptArg(count, 1));
    return 1;
}
int cmdVarPutFree(YxContext*, int, int count, CScriptDriver*)
{
    // The arguments are read before yxArg[0] is overwritten with the outcome. The command returns
    // 1 even when nothing was stored.
    yxArg[0] = varPutFree(scriptArg(count, 0), scriptArg(count, 1), scriptArg(count, 2)) ? 1 : 0;
    return 1;
}
int cmdVarCountSet(YxContext*, int, int count, CScriptDriver*)
{
    yxArg[0] = varCountSet(scriptArg(count, 0), scriptArg(count, 1));
    return 1;
}
int cmdVarLookupPair(YxContext*, int, int count, CScriptDriver*)
{
    // Pairs from a2 on; never more than the instruction carries.
    int carried = count >= 1 ? (count - 1) / 2 : 0;
    // count is the index of the last argument, so with count 7 the pairs fill a2 to a7 and carried
    // is 3. A wanted 5 is cut to 3, and a negative one to 0.
    int wanted = scriptArg(count, 0);
    int pairs = wanted < 0 ? 0 : wanted < carried ? wanted : carried;
    yxArg[0] = varLookupPair(&yxArg[2], pairs, scriptArg(count, 1));
    return 1;
}
int cmdVarSetList(YxContext*, int, int count, CScriptDriver*)
{
    // A negative count would turn into a huge size in the memcpy below.
    if (count < 0)
        return 1;
    int first = scriptArg(count, 0);
    int32_t values[YX_ARG_COUNT];
    // With count 3, a1 to a3 are copied and go to the variables first to first + 2.
    memcpy(values, &yxArg[1], sizeof(int32_t) * (size_t)count);
    return varSetList(first, count, values);
}

// Every command that makes no platform call. The game's table (all commands) is installed at
// start-up.
const ScriptCommand scriptCoreCommands[] = {
    { 0x01, cmdWaitStart }, { 0x02, cmdExecWait }, { 0x03, cmdClick }, { 0x04, cmdNop },
    { 0x05, cmdVarCopy }, { 0x06, cmdVarFill }, { 0x07, cmdVarLoadFile }, { 0x08, cmdVarSaveFile },
    { 0x09, cmdVarSort }, { 0x0A, cmdSysSetSaveEnable }, { 0x0C, cmdNop }, { 0x0E, cmdSysEnableMenu },
    { 0x0F, cmdSysIs2D }, { 0x10, cmdCgmapAdd }, { 0x11, cmdCgmapFind }, { 0x14, cmdAutoSkipOff },
    { 0x15, cmdCgmapCount }, { 0x16, cmdNop }, { 0x3A, cmdNop }, { 0x53, cmdNop }, { 0x63, cmdNop },
    { 0x71, cmdNop }, { 0xC0, cmdNop }, { 0xC2, cmdNop }, { 0xC3, cmdNop },
    { 0xF0, cmdVarPutFree }, { 0xF1, cmdVarCountSet }, { 0xF2, cmdVarLookupPair },
    { 0xF3, cmdVarSetList },
    { SCRIPT_TABLE_END, nullptr },
};
