/*
 * Runs a scenario on one virtual-machine context and turns the host commands it raises into
 * handler calls. Open builds the command table, the archive, the context and the first frame;
 * Reset takes them down again. Step, called once a frame, advances the text scene script while one
 * runs and otherwise yxRun, whose callback scriptHostCommand leads through Dispatch to a handler
 * in m_table. Handlers find their arguments in the shared yxArg, and the scenario's variables live
 * in the shared yxVar, which Resume refills from an "RPD2" block.
 */
#include "script/ScriptDriver.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#include "script/TextSceneDriver.h"
#include "script/TextScript.h"
#include "core/Log.h"
#include "core/LittleEndian.h"
#include "core/PathUtil.h"

#ifdef ML_HAVE_EXTRADATA
#include "ui/ExtraData.h"
#endif

CScriptDriver scriptDriver;
const ScriptCommand* scriptOpcodeTable = scriptCoreCommands;
bool (*scriptReloadedProbe)() = nullptr;

namespace {

const char kExtraName[] = "extra";
const char kExtraSaveName[] = "SYSCONFIG.INI";
const char kTextNotBuilt[] = "スクリプト：コマンド 0x%02X (%d) はこの版にありません\n";
const char kTextUnknown[] = "スクリプト：コマンド 0x%02X (%d) は未定義です\n";
const char kTextResumeRefused[] = "スクリプト：再開データが壊れています\n";

// A start label is also the name of its file: a plain name that fits a frame.
bool IsPlainName(const char* name)
{
    size_t n = name ? strlen(name) : 0;
    // A null name counts as empty. The upper limit leaves room for the NUL, which the strcpy into
    // m_szStartLabel in Open relies on.
    if (n == 0 || n >= YX_NAME_SIZE)
        return false;
    return pathNameSafe(name) && strpbrk(name, "\\/") == nullptr && strstr(name, "..") == nullptr;
}

// Takes the pointer by reference and clears it, so that a second Reset finds nothing left to free.
void FreeBlock(void*& p)
{
    free(p);
    p = nullptr;
}

} // namespace

CScriptDriver::CScriptDriver()
    : m_pDirMemory(nullptr), m_pMachineMemory(nullptr), m_pArchive(nullptr), m_pMachine(nullptr),
      m_bRun(0), m_pTextScript(nullptr), m_bInStep(0), m_pTextBlock(nullptr), m_pExtra(nullptr)
{
    m_szStartLabel[0] = 0;
    memset(m_table, 0, sizeof(m_table));
    memset(m_dwLogged, 0, sizeof(m_dwLogged));
}

CScriptDriver::~CScriptDriver()
{
    Reset();
}

bool CScriptDriver::LoadCommandTable(const ScriptCommand* table)
{
    memset(m_table, 0, sizeof(m_table));
    if (!table)
        return false;
    // The walk stops at the end pair alone, so a table without one would be read past its end.
    // Slots that no pair names stay null, which Dispatch reports as unknown commands.
    for (const ScriptCommand* e = table; e->command != SCRIPT_TABLE_END; ++e) {
        if (e->command < 1 || e->command > YX_HOST_MAX || !e->handler) {
            memset(m_table, 0, sizeof(m_table));
            return false;
        }
        m_table[e->command] = e->handler;
    }
    return true;
}

ScriptHandler CScriptDriver::GetHandler(int command) const
{
    return command >= 0 && command < SCRIPT_COMMAND_SLOTS ? m_table[command] : nullptr;
}

bool CScriptDriver::Open(const char* path, const char* label, const void* block, size_t blockSize)
{
    // Whatever was open is closed before the arguments are checked, so a refused Open also ends
    // the old scenario. The label must not point into m_szStartLabel, which Reset empties.
    Reset();
    if (!path || !IsPlainName(label) || !LoadCommandTable(scriptOpcodeTable)) {
        Reset();
        return false;
    }
    int dirSize = scrarcGetDirSize(path);
    // An unusable file gives -1, which must not reach malloc as a huge size_t.
    if (dirSize > 0)
        m_pDirMemory = malloc((size_t)dirSize);
    if (m_pDirMemory)
        m_pArchive = scrarcOpen(path, m_pDirMemory, dirSize);
    if (m_pArchive) {
        m_pMachineMemory = malloc((size_t)yxGetContextSize(YX_DRIVER_DEPTH));
        if (m_pMachineMemory)
            m_pMachine = yxCreateContext(m_pMachineMemory, m_pArchive, YX_DRIVER_DEPTH);
    }
    if (!m_pMachine) {
        Reset();
        return false;
    }
#ifdef ML_HAVE_EXTRADATA
    m_pExtra = new (std::nothrow) CExtraData(nullptr, kExtraName);   // tolerated when it fails
#else
    (void)kExtraName;
#endif
    m_bRun = 1;
    // Stored before Resume runs, because Resume hands m_szStartLabel to yxLoadState as the start
    // label.
    strcpy(m_szStartLabel, label);
    int result = block ? Resume(block, blockSize, m_szStartLabel)
                       : yxRun(m_pMachine, m_szStartLabel, m_szStartLabel, nullptr, nullptr);
    if (result != 0) {
        Reset();
        return false;
    }
    return true;
}

void CScriptDriver::Reset()
{
#ifdef ML_HAVE_EXTRADATA
    if (m_pExtra) {
        m_pExtra->Save(kExtraSaveName);
        delete m_pExtra;
    }
#else
    (void)kExtraSaveName;
#endif
    m_pExtra = nullptr;
    m_bRun = 0;
    // The text scene script is ended while the context and the archive still exist.
    tsEndDriverScript(this);
    FreeBlock(m_pTextBlock);
    // The order matters: the context was created on the archive, and the archive record, with its
    // open FILE pointer, lies in m_pDirMemory. So the context goes first, then the archive, and
    // their memory last.
    if (m_pMachine)
        yxDestroyContext(m_pMachine);
    m_pMachine = nullptr;
    if (m_pArchive)
        scrarcClose(m_pArchive);
    m_pArchive = nullptr;
    FreeBlock(m_pMachineMemory);
    FreeBlock(m_pDirMemory);
    m_szStartLabel[0] = 0;
    memset(m_table, 0, sizeof(m_table));
    memset(m_dwLogged, 0, sizeof(m_dwLogged));
}

bool CScriptDriver::FirstLog(int command)
{
    if (command < 0 || command >= SCRIPT_COMMAND_SLOTS)
        return false;
    // One bit a command: 0x25 (37) is bit 5 of word 1. Dispatch and scriptNotBuilt share these
    // bits.
    uint32_t bit = 1u << (command & 31);
    if (m_dwLogged[command >> 5] & bit)
        return false;
    m_dwLogged[command >> 5] |= bit;
    return true;
}

int CScriptDriver::Step()
{
    if (m_bInStep)
        return SCRIPT_STEP_OK;
    m_bInStep = 1;
    int result = StepOnce();
    m_bInStep = 0;
    return result;
}

int CScriptDriver::StepOnce()
{
    if (!m_bRun || !m_pMachine)
        return SCRIPT_STEP_OK;
    // A text scene script runs one line a step in place of the machine; when it ends, the
    // machine goes on in the same step.
    if (m_pTextScript) {
        // An ended script falls through to the machine below; a result other than ended or goes-on
        // becomes SCRIPT_STEP_FAIL.
        int result = tsStepDriverScript(this);
        if (result != TS_RUN_ENDED)
            return result == TS_RUN_GOES_ON ? SCRIPT_STEP_OK : SCRIPT_STEP_FAIL;
    }
    if (scriptReloadedProbe && scriptReloadedProbe())
        return SCRIPT_STEP_OK;
    // Tested again because the text script's last line or the probe may have closed the driver or
    // cleared m_bRun since the test at the top.
    if (!m_pMachine || !m_bRun)
        return SCRIPT_STEP_OK;
    // Null names push no new frame: the machine goes on from where it stands, and its result is
    // passed on unchanged as a SCRIPT_STEP value.
    return yxRun(m_pMachine, nullptr, nullptr, scriptHostCommand, this);
}

int CScriptDriver::Dispatch(YxContext* machine, int command, int count, CScriptDriver* driver)
{
    if (!driver || !machine || machine != driver->m_pMachine)
        return 0;
    ScriptHandler handler = driver->GetHandler(command);
    if (!handler) {
        // The log line comes once, but the command fails on every call.
        if (driver->FirstLog(command))
            ErrorLog(kTextUnknown, command, command);
        return 0;
    }
    return handler(machine, command, count, driver) ? 1 : 0;
}

int scriptHostCommand(YxContext* machine, int command, int argc, void* user)
{
    if (!user)
        return 0;
    // count is the index of the last argument: argc 3 gives count 2 and arguments 0 to 2, which is
    // why scriptArg accepts i equal to count.
    return CScriptDriver::Dispatch(machine, command, argc - 1, static_cast<CScriptDriver*>(user)) == 1;
}

int scriptNotBuilt(YxContext* machine, int command, int count, CScriptDriver* driver)
{
    if (!driver || driver->FirstLog(command))
        ErrorLog(kTextNotBuilt, command, command);
    return 0;
}

int CScriptDriver::SaveState(void* block)
{
    if (!m_pMachine)
        return 0;
    if (m_pTextScript)
        return m_pTextScript->SaveState(block);
    return yxSaveState(m_pMachine, block);
}

int CScriptDriver::Resume(const void* block, size_t blockSize, const char* label)
{
    const uint8_t* b = static_cast<const uint8_t*>(block);
    // Eight bytes cover the magic and the size word read below. Open's default blockSize of 0 is
    // therefore refused when a block is given.
    if (!m_pMachine || !b || !IsPlainName(label) || blockSize < 8) {
        ErrorLog(kTextResumeRefused);
        return 2;
    }
    if (memcmp(b, YX_RPD1_MAGIC, 4) == 0) {
        int result = yxLoadState(m_pMachine, b, m_szStartLabel[0] ? m_szStartLabel : label, label, blockSize);
        if (result != 0)
            ErrorLog(kTextResumeRefused);
        return result;
    }
    if (memcmp(b, SCRIPT_RPD2_MAGIC, 4) == 0) {
        if (leRead32(b + 4) != SCRIPT_RPD2_SIZE || blockSize < SCRIPT_RPD2_SIZE) {
            ErrorLog(kTextResumeRefused);
            return 2;
        }
        // Copied before the old block is freed, so that a failed allocation leaves the old one in
        // place.
        void* copy = malloc(SCRIPT_RPD2_SIZE);
        if (!copy)
            return 2;
        memcpy(copy, b, SCRIPT_RPD2_SIZE);
        FreeBlock(m_pTextBlock);
        m_pTextBlock = copy;
        const uint8_t* vars = b + SCRIPT_RPD2_VARS;
        // Low byte first: 34 12 gives 0x1234, and FF FF gives -1.
        for (int i = 0; i < YX_VAR_COUNT; ++i)
            yxVar[i] = (int16_t)(vars[2 * i] | vars[2 * i + 1] << 8);
        // An "RPD2" block holds no machine position, so the machine starts again at the label; the
        // entry name and line count stay in m_pTextBlock for the text scene script.
        return yxRun(m_pMachine, label, label, nullptr, nullptr) == 0 ? 0 : 2;
    }
    ErrorLog(kTextResumeRefused);
    return 2;
}

void CScriptDriver::GetMessageKey(char* nameBuf, int len, int* out, int index)
{
    if (nameBuf && len > 0)
        nameBuf[0] = 0;
    // A text scene script's lines are its messages: its entry name and the lines taken so far.
    if (m_pTextScript) {
        int32_t count = 0;
        m_pTextScript->GetPosition(nameBuf, len, &count);
        if (out)
            *out = count;
        return;
    }
    // While closed, the name comes back empty but *out is not written, so the caller must give it
    // a value beforehand.
    if (!m_pMachine)
        return;
    if (nameBuf && len > 0)
        yxGetPosition(m_pMachine, nameBuf, len);
    if (out)
        *out = index >= 0 && index < YX_ARG_COUNT ? yxArg[index] : 0;
}

char* scriptReadEntry(const char* name)
{
    ScrArchive* archive = scriptDriver.GetArchive();
    if (!archive || !name)
        return nullptr;
    return scrarcReadEntry(archive, name, nullptr);
}

int32_t scriptArg(int count, int i)
{
    return i >= 0 && i <= count && i < YX_ARG_COUNT ? yxArg[i] : 0;
}

bool scriptStringArg(YxContext* machine, int count, int i, char* dst, int size)
{
    if (!dst || size <= 0)
        return false;
    dst[0] = 0;
    if (!machine || i < 0 || i > count || i >= YX_ARG_COUNT)
        return false;
    // The first call only measures. A length equal to size is refused too, as the NUL would not
    // fit: a 260-byte buffer takes 259 bytes.
    int length = yxGetString(machine, yxArg[i], nullptr, 0);
    if (length < 0 || length >= size)
        return false;
    yxGetString(machine, yxArg[i], dst, size);
    return true;
}

