// The YX virtual machine: runs compiled script files (".YX", layout in script/YxFile.h) from the
// script archive until the next host command, hands that command to a callback and returns; the
// caller runs it again on a later frame. Variables and registers are globals shared by every
// script file, the text scene script and the host commands, so there is one machine in the
// program; its context (frame stack, resume area and the image of the current file) lives in
// memory that the caller supplies.
//
// Registers r0-r95 (32-bit): r0-r31 are yxReg; r32+k occupies variables 9936+2k (low half) and
// 9937+2k (high half); r64-r95 are the host commands' argument registers yxArg (a command's
// result goes to r64). An instruction stores the low 16 bits of its value, sign-extended.
//
// Every index read from a script file (registers, variables, blocks, labels, names, strings,
// jumps, the call depth) is checked: a bad one fails that instruction (the run gives 2) and the
// machine goes on after it on the next run; nothing outside the context, the registers and the
// variables is ever touched.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "script/ScriptArchive.h"
#include "script/YxFile.h"

enum {
    YX_VAR_COUNT = 10000,
    YX_REG_COUNT = 32,
    YX_ARG_COUNT = 32,
    YX_REGISTER_COUNT = 96,
    YX_OVERLAY_REG = 32,            // first register kept in the variables
    YX_OVERLAY_VAR = 9936,          // the variable that holds r32's low half
    YX_ARG_REG = 64,                // r64 = yxArg[0]
    YX_SYSTEM_VAR_FIRST = 6000,     // 6000-7999 are written to save\system.dat
    YX_SYSTEM_VAR_COUNT = 2000,
    YX_START_REASON_VAR = 701,      // 2 title return, 1 load, 0 text scene script resumed
    YX_FRAME_SIZE = 40,
    YX_RESUME_AREA_SIZE = 300,
    YX_DRIVER_DEPTH = 16,           // frames of the driver's machine
    YX_MAX_DEPTH = 4096,
    YX_RPD1_SIZE = 20580,
    // Instructions one run executes at most without a host command; then it yields (result 0)
    // and goes on at the next run, so a script caught in a loop leaves the program responsive.
    YX_RUN_STEP_LIMIT = 1 << 18,
};

extern int16_t yxVar[YX_VAR_COUNT];
extern int32_t yxReg[YX_REG_COUNT];
extern int32_t yxArg[YX_ARG_COUNT];

// One call frame: the file it runs in, the program counter and the block's end (byte offsets
// in that file's code area).
struct YxFrame {
    char file[YX_NAME_SIZE];
    int32_t pc;
    int32_t end;
};

// A snapshot that yxLoadState leaves pending until the script reaches its resume point; an
// empty frame file name means nothing is pending. The command word is also where every host
// command under way is kept for yxSaveState.
struct YxResumeArea {
    YxFrame frame;
    uint16_t command;
    int32_t reg[YX_REG_COUNT];
    int32_t arg[YX_ARG_COUNT];
};

// The context head. On the 32-bit target the layout is the 16-byte head {state offset, image
// offset, archive, reserved} and then the state part; the reserved word holds the size of the
// loaded file (0 while none is loaded). The frames (depth of them) follow the head, then the
// image of the current file at imageOffset.
struct YxContext {
    uint32_t stateOffset;
    uint32_t imageOffset;
    ScrArchive* archive;
    uint32_t imageSize;
    int32_t depth;
    int32_t frameIndex;             // -1: the stack is empty
    char currentFile[YX_NAME_SIZE]; // name of the file in the image, without ".YX"
    YxResumeArea resume;
    YxFrame frames[1];              // depth frames
};

static_assert(sizeof(YxFrame) == YX_FRAME_SIZE, "YxFrame layout");
static_assert(sizeof(YxResumeArea) == YX_RESUME_AREA_SIZE, "YxResumeArea layout");
static_assert(offsetof(YxResumeArea, command) == 40, "YxResumeArea layout");
static_assert(offsetof(YxResumeArea, reg) == 44, "YxResumeArea layout");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(YxContext, depth) == 16, "YxContext layout");
static_assert(offsetof(YxContext, currentFile) == 24, "YxContext layout");
static_assert(offsetof(YxContext, resume) == 56, "YxContext layout");
static_assert(offsetof(YxContext, frames) == 356, "YxContext layout");
#endif

// The resume block "RPD1" (20580 bytes, little-endian).
enum {
    YX_RPD1_STATE = 24,             // frame file name[32], pc, end, command word, 258 unused
    YX_RPD1_STATE_SIZE = 300,
    YX_RPD1_REGS = 324,             // r0-r31
    YX_RPD1_ARGS = 452,             // r64-r95
    YX_RPD1_VARS = 580,             // variables 0-9999
};
#define YX_RPD1_MAGIC "RPD1"

// Host-command callback: command 1 to 511, the word's argument count, what yxRun was given as
// user. The arguments are in r64 onwards. Non-zero for success.
typedef int (*YxHostProc)(YxContext* context, int command, int argc, void* user);

// Bytes of a context with `depth` frames (40 x depth + 131428 on the 32-bit target).
int yxGetContextSize(int depth);
// Fills memory (yxGetContextSize bytes) as an empty context; null for null memory or a depth
// outside 1 to YX_MAX_DEPTH.
YxContext* yxCreateContext(void* memory, ScrArchive* archive, int depth);
void yxDestroyContext(YxContext* context);

enum {
    YX_RUN_OK = 0,          // the host command succeeded (or the run yielded)
    YX_RUN_END = 1,         // the frame stack ran empty
    YX_RUN_FAIL = 2,        // a command or an instruction failed
};
// With file and label: pushes a frame at that label of that file (0, or 2 when the call fails);
// nothing runs. Otherwise runs up to and including the next host command.
int yxRun(YxContext* context, const char* file, const char* label, YxHostProc callback, void* user);

// The last failure of a load, call or instruction as one line of text ("" when none since the
// context was created); each is also written to ERRORLOG.TXT, at most 64 lines a context.
const char* yxGetLastError();

// String `index` of the current file: copies at most dstLen - 1 bytes and a NUL; the bytes copied.
// A null dst gives the string's whole length. A missing or damaged string is empty.
int yxGetString(YxContext* context, int index, char* dst, int dstLen);
// Program counter of the current frame (0 with none); its file name into nameBuf (len bytes).
int yxGetPosition(YxContext* context, char* nameBuf, int len);

// "RPD1": the size; fills block when not null.
int yxSaveState(YxContext* context, void* block);
// Refuses (2, nothing changed) a null argument, a block shorter than its header says, a magic
// other than "RPD1", a size other than 20580 or section offsets other than 24, 324, 452 and 580.
// Else empties the stack, calls label in file (2 when that fails), leaves the saved frame and
// registers pending for the resume point and copies the variables. 0 on success.
int yxLoadState(YxContext* context, const void* block, const char* file, const char* label,
                size_t blockSize = YX_RPD1_SIZE);

// Variables first .. first + count - 1 receive value; the range is clipped to 0-9999.
void yxFillVars(int first, int value, int count);
// Copies count variables from src to dst upwards one by one (an overlap with dst above src
// repeats the pattern); both ranges are clipped to 0-9999.
void yxCopyVars(int dst, int src, int count);

