#include "program/Environment.h"

#include "resources/game/resource.h"
#include "core/Log.h"
#include "core/win/MsgBox.h"
#include "core/PathUtil.h"

#include <cpuid.h>
#include <imm.h>
#include <stdio.h>
#include <string.h>

const char kText256Colours[] =
    "256色モードでは実行できません。\n画面の色数を16ビット以上に設定してください。";

namespace {

const char kTextPathTooLong[] =
    "ファイルまでのパスが長すぎるため実行できません。\n"
    "あまりにも長いフォルダ名や、フォルダの階層が深すぎることが考えられます。\n"
    "インストール場所を変更してください。";
const char kTextNotFixedDisk[] = "固定ハードディスク以外からの起動はできません。";
const char kTextNoMMX[] = "MMXテクノロジに対応していないPCでは起動できません。";
const char kTextScreenTooSmall[] = "800×600ドット未満の解像度ではゲームを起動することができません。";
const char kTextSaveFolder[] =
    "セーブフォルダを作成できません。\n"
    "Windows2000/XPをお使いの場合は管理者権限でログインしていない可能性があります。\n"
    "このまま続けた場合はファイルのセーブが行えなくなりますが続けますか？";
const char kTextSaveWrite[] =
    "ファイルの書き込みができません。\n"
    "Windows2000/XPをお使いの場合は管理者権限でログインしていない可能性があります。\n"
    "このまま続けた場合はファイルのセーブが行えなくなりますが続けますか？";

const char kSaveFolder[] = "Save";
const char kWriteTestFile[] = ".\\Save\\WRITETEST.DAT";

enum { kMinWidth = 800, kMinHeight = 600, kMinBpp = 9 };

bool Refuse(const char* text)
{
    AppMessageBox(nullptr, text, MB_ICONERROR);
    return false;
}

// Yes goes on with saving impossible; No, the default, ends the program.
bool AskGoOnWithoutSaving(const char* text)
{
    return AppMessageBox(nullptr, text, MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2) == IDYES;
}

// Inverts the ID bit of EFLAGS; a processor that lets it change has CPUID.
bool HasCpuid()
{
    unsigned before, after;
    __asm__ volatile(
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl $0x200000, %0\n\t"
        "pushl %0\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "pushl %1\n\t"
        "popfl"
        : "=&r"(after), "=&r"(before)
        :
        : "cc");
    return ((after ^ before) & 0x200000) != 0;
}

HIMC keptImeContext = nullptr;

} // namespace

bool IsAlreadyRunning(const char* mutexName)
{
    // The handle stays open for the life of the process: it is what marks this instance.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, mutexName);
    return mutex && GetLastError() == ERROR_ALREADY_EXISTS;
}

bool ActivateOtherInstance(const char* wndClass, const char* wndCaption)
{
    HWND other = FindWindowA(wndClass, wndCaption);
    if (!other)
        return false;
    if (IsIconic(other))
        ShowWindow(other, SW_RESTORE);
    SetForegroundWindow(GetLastActivePopup(other));
    return true;
}

void CenterRectOnScreen(RECT& rect)
{
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    rect.left = CenterOffset(GetSystemMetrics(SM_CXSCREEN), width);
    rect.top = CenterOffset(GetSystemMetrics(SM_CYSCREEN), height);
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
}

bool MoveRect(RECT* rect, int x, int y)
{
    if (!rect)
        return false;
    int width = rect->right - rect->left;
    int height = rect->bottom - rect->top;
    rect->left = x;
    rect->top = y;
    rect->right = x + width;
    rect->bottom = y + height;
    return true;
}

bool HasMMX()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    if (info.dwProcessorType == PROCESSOR_INTEL_386 || info.dwProcessorType == PROCESSOR_INTEL_486)
        return false;
    if (!HasCpuid())
        return false;
    unsigned a, b, c, d;
    __cpuid(0, a, b, c, d);
    if (a < 1)
        return false;
    __cpuid(1, a, b, c, d);
    return (d & (1u << 23)) != 0;
}

void EnableIME(HWND window, bool on)
{
    if (!on) {
        if (!keptImeContext)
            keptImeContext = ImmAssociateContext(window, nullptr);
    } else if (keptImeContext) {
        ImmAssociateContext(window, keptImeContext);
        keptImeContext = nullptr;
    }
}

ATOM RegisterWndClass(HINSTANCE instance, WNDPROC proc, const char* name)
{
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = name;
    return RegisterClassA(&wc);
}

bool AppPath(char* out, size_t size, const char* relative)
{
    int n = snprintf(out, size, "%s%s", appDir, relative);
    return n >= 0 && (size_t)n < size;
}

bool CheckSingleInstance()
{
    char mutexName[kResourceTextSize] = "";
    LoadStringA(appInstance, IDS_MUTEX_NAME, mutexName, sizeof mutexName);
    if (!IsAlreadyRunning(mutexName))
        return false;
    ActivateOtherInstance(className, caption);
    return true;
}

bool CheckPathLength()
{
    // The folder comes from the module itself, not from argv[0], which is whatever the
    // launcher wrote. A name that fills the buffer was cut and counts as too long.
    char module[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, module, sizeof module);
    char dir[MAX_PATH] = "";
    if (n > 0 && n < sizeof module - 1)
        GetDirPart(module, dir, sizeof dir);
    if (dir[0] == '\0' || !ProgramDirFits(dir))
        return Refuse(kTextPathTooLong);
    if (!SetCurrentDirectoryA(dir))
        return Refuse(kTextPathTooLong);
    strcpy(appDir, dir);
    return true;
}

bool CheckScreenSize()
{
    if (GetDisplayWidth() < kMinWidth || GetDisplayHeight() < kMinHeight)
        return Refuse(kTextScreenTooSmall);
    return true;
}

bool CheckSaveWrite()
{
    FILE* fp = fopen(kWriteTestFile, "wb");
    if (!fp)
        return AskGoOnWithoutSaving(kTextSaveWrite);
    // A buffered byte reaches the disk only at the close: a full disk shows there.
    bool written = fputc(0, fp) != EOF;
    written = (fclose(fp) == 0) && written;
    DeleteFileA(kWriteTestFile);
    if (!written)
        return AskGoOnWithoutSaving(kTextSaveWrite);
    return true;
}

bool CheckSaveFolder()
{
    char folder[MAX_PATH];
    if (!AppPath(folder, sizeof folder, kSaveFolder))
        return AskGoOnWithoutSaving(kTextSaveFolder);
    if (DirExists(folder))
        return CheckSaveWrite();
    if (CreateDirectoryA(folder, nullptr))
        return true;
    return AskGoOnWithoutSaving(kTextSaveFolder);
}

bool CheckEnvironment()
{
    // The single-instance check comes first and the program's folder is made current before the
    // logs are cleared: a second start must not wipe the running game's logs, and a start from
    // another folder must not write there.
    if (CheckSingleInstance())
        return false;
    if (!CheckPathLength())
        return false;
    LogSetFolder(appDir);
    ClearErrorLog();
    ClearReportLog();
    if (GetDisplayBpp() < kMinBpp)
        return Refuse(kText256Colours);
    if (GetDriveTypeA(nullptr) != DRIVE_FIXED)
        return Refuse(kTextNotFixedDisk);
    if (!HasMMX())
        return Refuse(kTextNoMMX);
    if (!CheckScreenSize())
        return false;
    return CheckSaveFolder();
}
