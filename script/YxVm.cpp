/*
 * Runs compiled scripts: instruction words are fetched from the current frame's block and executed
 * until a host command goes to the callback. The context holds one file image at a time, so a call
 * into another file overwrites it and Return loads the caller's file again. Registers, arguments
 * and variables are global arrays shared by all contexts, while frames, resume area and image lie
 * in the memory given to yxCreateContext. A failing step notes its reason with Fault, and an outer
 * function writes it with Report. yxRun with a file and label only pushes the first frame; calls
 * without them execute.
 */
#include "script/YxVm.h"

#include <stdio.h>
#include <string.h>

#include "core/Log.h"
#include "core/LittleEndian.h"

int16_t yxVar[YX_VAR_COUNT];
int32_t yxReg[YX_REG_COUNT];
// Instructions reach these too, as the registers from YX_ARG_REG up.
int32_t yxArg[YX_ARG_COUNT];

namespace {

// Byte offsets for Field32, which reads the image directly because the older header is shorter
// than YxHeader. They must agree with the layout asserted for YxHeader.
enum { HEADER_MAGIC = 0, HEADER_BLOCKS = 8, HEADER_LABELS = 16, HEADER_LABEL_COUNT = 20,
       HEADER_CODE = 24, HEADER_NAMES = 32, HEADER_STRING_INDEX = 40, HEADER_STRING_COUNT = 44,
       HEADER_STRING_DATA = 48 };

const char kExtension[] = ".YX";

// Why the last instruction, call or load failed; one line of ERRORLOG.TXT each, at most
// kMaxFaultLines for one context so a failing loop cannot flood the log.
const char kFaultPrefix[] = "スクリプト：";
const char kFaultNoFile[] = "ファイルがありません";
const char kFaultTooLarge[] = "ファイルが大きすぎます";
const char kFaultUnreadable[] = "ファイルが読めません";
const char kFaultDamaged[] = "ファイルが壊れています";
const char kFaultNoLabel[] = "ラベルがありません";
const char kFaultNameTooLong[] = "名前が長すぎます";
const char kFaultBadName[] = "名前がファイルの外にあります";
const char kFaultBadBlock[] = "ブロック番号が範囲外です";
const char kFaultStackFull[] = "呼び出しが深すぎます";
const char kFaultBadRegister[] = "レジスタ番号が範囲外です";
const char kFaultBadVariable[] = "変数番号が範囲外です";
const char kFaultBadJump[] = "ジャンプ先がブロックの外です";
const char kFaultCutOff[] = "命令がブロックの終わりで切れています";
enum { kMaxFaultLines = 64, kFaultTextSize = 256 };

// The noted reason is a pointer to one of the constants above and waits here until Report uses it.
const char* s_pszFault = nullptr;
// Room for a name of 31 bytes, the extension and the NUL, 35 bytes in all.
char s_szFaultDetail[YX_NAME_SIZE + 4];
char s_szLastError[kFaultTextSize];
int s_nFaultLines = 0;

// Notes the reason of a failure; false, for the failing step to return.
bool Fault(const char* reason, const char* detail = nullptr)
{
    s_pszFault = reason;
    // Copied, since the detail may be a local buffer of the failing function that is gone when
    // Report runs.
    snprintf(s_szFaultDetail, sizeof(s_szFaultDetail), "%s", detail ? detail : "");
    return false;
}

struct Operand {
    int type;
    int32_t raw;        // the signed byte or 16-bit value as it stands in the file
};

struct Instruction {
    uint16_t word;
    int32_t pos;        // of the word, in the code area
    // Operands from count up to 2 are filled by Fetch as YX_OPD_ZERO, so the executing functions
    // may read all three.
    int count;
    Operand opd[3];
};

// --- little-endian fields -------------------------------------------------------------------

// --- the context's parts --------------------------------------------------------------------

uint32_t ImageOffsetFor(int depth) { return (uint32_t)(offsetof(YxContext, frames) + YX_FRAME_SIZE * depth); }
// The image begins right behind the last of the depth frames, so its place is fixed by the depth
// given at creation.
uint8_t* Image(YxContext* c) { return (uint8_t*)c + ImageOffsetFor(c->depth); }
YxFrame* Current(YxContext* c) { return c->frameIndex >= 0 ? &c->frames[c->frameIndex] : nullptr; }

// The size test matters after a failed load, when imageSize is 0 but the magic of an earlier file
// may still be in memory.
bool IsYx02(YxContext* c) { return c->imageSize >= 4 && memcmp(Image(c), YX_MAGIC, 4) == 0; }

// A field of the loaded file, or 0 past its end.
uint32_t Field32(YxContext* c, uint32_t offset)
{
    // The sum is made in 64 bits: offset 0xFFFFFFFC plus 4 would wrap to 0 in 32 bits and pass the
    // test.
    return (uint64_t)offset + 4 <= c->imageSize ? leRead32(Image(c) + offset) : 0;
}

// Callers build offset from 32-bit fields widened to 64 bits, so the addition here cannot wrap.
bool InFile(YxContext* c, uint64_t offset, uint64_t bytes) { return offset + bytes <= c->imageSize; }

// A NUL-terminated text that lies in the file; null when it runs past its end.
const char* TextAt(YxContext* c, uint64_t offset)
{
    if (offset >= c->imageSize)
        return nullptr;
    const uint8_t* p = Image(c) + offset;
    return memchr(p, 0, c->imageSize - (size_t)offset) ? (const char*)p : nullptr;
}

bool CopyName(char* dst, const char* src)
{
    // At most 31 bytes are taken, which leaves room for the NUL in a YX_NAME_SIZE buffer.
    if (!src || strlen(src) >= YX_NAME_SIZE)
        return false;
    strcpy(dst, src);
    return true;
}

// Writes the noted failure of a step in `file` at code position `pos` (-1: none) to the log.
void Report(const char* file, int32_t pos)
{
    char where[YX_NAME_SIZE + 24];
    if (pos >= 0)
        snprintf(where, sizeof(where), "%s%s %d", file, kExtension, (int)pos);
    else
        snprintf(where, sizeof(where), "%s%s", file, kExtension);
    // The detail names another file or a label; the failing file itself is named already.
    char self[YX_NAME_SIZE + sizeof(kExtension)];
    snprintf(self, sizeof(self), "%s%s", file, kExtension);
    bool detail = s_szFaultDetail[0] != 0 && !scrarcNamesEqual(s_szFaultDetail, self);
    snprintf(s_szLastError, sizeof(s_szLastError), "%s%s：%s%s%s%s", kFaultPrefix, where,
             s_pszFault ? s_pszFault : kFaultDamaged, detail ? "（" : "", detail ? s_szFaultDetail : "",
             detail ? "）" : "");
    // Cleared so that a later report cannot repeat an old reason; with none noted, the text falls
    // back to kFaultDamaged.
    s_pszFault = nullptr;
    s_szFaultDetail[0] = 0;
    // Only the log is limited. s_szLastError is set above in any case, so yxGetLastError stays
    // current after the last permitted line.
    if (s_nFaultLines < kMaxFaultLines) {
        ++s_nFaultLines;
        ErrorLog("%s\n", s_szLastError);
    }
}

// --- registers and variables ----------------------------------------------------------------

bool ReadVar(int32_t n, int32_t* v)
{
    if (n < 0 || n >= YX_VAR_COUNT)
        return Fault(kFaultBadVariable);
    *v = yxVar[n];
    return true;
}

bool WriteVar(int32_t n, int32_t v)
{
    if (n < 0 || n >= YX_VAR_COUNT)
        return Fault(kFaultBadVariable);
    // Only the low 16 bits are kept: 40000 is stored as -25536.
    yxVar[n] = (int16_t)(uint16_t)(v & 0xFFFF);
    return true;
}

// Three ranges share one numbering: plain registers below YX_OVERLAY_REG, then registers laid over
// pairs of variables, then the argument array from YX_ARG_REG.
bool ReadRegister(int32_t n, int32_t* v)
{
    if (n < 0 || n >= YX_REGISTER_COUNT)
        return Fault(kFaultBadRegister);
    if (n < YX_OVERLAY_REG) {
        *v = yxReg[n];
    } else if (n < YX_ARG_REG) {
        // Each overlay register takes two variables, low half first. The low half is widened
        // without its sign so that it cannot disturb the high half: low -1 and high 1 read as
        // 0x1FFFF, or 131071.
        int lo = YX_OVERLAY_VAR + 2 * (n - YX_OVERLAY_REG);
        *v = (int32_t)((uint32_t)(uint16_t)yxVar[lo + 1] << 16 | (uint16_t)yxVar[lo]);
    } else {
        *v = yxArg[n - YX_ARG_REG];
    }
    return true;
}

// An instruction's store: the low 16 bits, sign-extended.
bool WriteRegister(int32_t n, int32_t v)
{
    if (n < 0 || n >= YX_REGISTER_COUNT)
        return Fault(kFaultBadRegister);
    int32_t full = (int16_t)(uint16_t)(v & 0xFFFF);
    if (n < YX_OVERLAY_REG) {
        yxReg[n] = full;
    } else if (n < YX_ARG_REG) {
        int lo = YX_OVERLAY_VAR + 2 * (n - YX_OVERLAY_REG);
        yxVar[lo] = (int16_t)full;
        // The high variable gets the sign, so that ReadRegister gives the stored value back: -5 is
        // written as the pair -5 and -1.
        yxVar[lo + 1] = (int16_t)(full < 0 ? -1 : 0);
    } else {
        yxArg[n - YX_ARG_REG] = full;
    }
    return true;
}

// yxGetValue: the operand's value (a register's full 32 bits); false for a bad index.
bool GetValue(const Operand& o, int32_t* v)
{
    int32_t n = 0;
    switch (o.type) {
    case YX_OPD_REG:
        return ReadRegister(o.raw, v);
    case YX_OPD_REGVAR:
        // The register supplies the variable number, which ReadVar checks in turn; a bad number at
        // either step fails the instruction.
        return ReadRegister(o.raw, &n) && ReadVar(n, v);
    case YX_OPD_VAR:
        return ReadVar(o.raw, v);
    case YX_OPD_VARVAR:
        return ReadVar(o.raw, &n) && ReadVar(n, v);
    case YX_OPD_ZERO:
        *v = 0;
        return true;
    default:
        *v = o.raw;
        return true;
    }
}

// yxSetValue: a store to the operand; immediates take nothing.
bool SetValue(const Operand& o, int32_t v)
{
    int32_t n = 0;
    switch (o.type) {
    case YX_OPD_REG:
        return WriteRegister(o.raw, v);
    case YX_OPD_REGVAR:
        return ReadRegister(o.raw, &n) && WriteVar(n, v);
    case YX_OPD_VAR:
        return WriteVar(o.raw, v);
    case YX_OPD_VARVAR:
        return ReadVar(o.raw, &n) && WriteVar(n, v);
    // Succeeds without storing, so an instruction whose first operand is an immediate runs on with
    // its result dropped.
    default:
        return true;
    }
}

// --- files, labels and blocks ---------------------------------------------------------------

// Checks what the machine reads of a freshly loaded file.
bool CheckImage(YxContext* c)
{
    bool yx02 = IsYx02(c);
    uint32_t headerSize = yx02 ? YX_HEADER_SIZE : YX_OLD_HEADER_SIZE;
    if (c->imageSize < headerSize)
        return false;
    // The first four areas exist in both layouts and the last two only in YX02, so the order must
    // stay as it is for areaCount to pick the right ones.
    static const uint32_t areas[] = { HEADER_BLOCKS, HEADER_LABELS, HEADER_CODE, HEADER_NAMES,
                                      HEADER_STRING_INDEX, HEADER_STRING_DATA };
    int areaCount = yx02 ? 6 : 4;
    // An area offset equal to the file size passes, as an empty area at the end has. What lies
    // inside the blocks and strings is checked at use, by GetBlock and yxGetString.
    for (int i = 0; i < areaCount; ++i)
        if (Field32(c, areas[i]) > c->imageSize)
            return false;
    // Every label entry must lie whole in the file.
    uint64_t at = Field32(c, HEADER_LABELS);
    uint32_t labels = Field32(c, HEADER_LABEL_COUNT);
    // A huge label count cannot keep this loop running: each entry takes at least three bytes, a
    // NUL and the block number, so the end of the file stops it.
    for (uint32_t i = 0; i < labels; ++i) {
        const char* name = TextAt(c, at);
        if (!name)
            return false;
        at += strlen(name) + 1;
        if (!InFile(c, at, 2))
            return false;
        at += 2;
    }
    return true;
}

// yxLoadFile: reads `name` + ".YX" whole into the image. A missing, unreadable, oversized or
// damaged file fails and leaves no file loaded.
bool LoadFile(YxContext* c, const char* name)
{
    char entryName[YX_NAME_SIZE + sizeof(kExtension)];
    if (!name || !*name || strlen(name) >= YX_NAME_SIZE)
        return Fault(kFaultNoFile, name);
    strcpy(entryName, name);
    strcat(entryName, kExtension);
    ScrArcHandle entry = scrarcOpenEntry(c->archive, entryName);
    if (entry == SCRARC_BAD_HANDLE)
        return Fault(kFaultNoFile, entryName);
    long size = scrarcGetSize(c->archive, entry);
    const char* fault = size >= 0 && size <= YX_IMAGE_SIZE ? nullptr : kFaultTooLarge;
    // From here on the image is overwritten, so the old file is forgotten first. The failures
    // above return earlier and leave it loaded.
    c->imageSize = 0;
    c->currentFile[0] = 0;
    if (!fault && !scrarcRead(c->archive, entry, Image(c), (size_t)size))
        fault = kFaultUnreadable;
    scrarcCloseEntry(c->archive, entry);
    if (fault)
        return Fault(fault, entryName);
    // Set before CheckImage, because Field32, TextAt and InFile all measure against it.
    c->imageSize = (uint32_t)size;
    if (!CheckImage(c)) {
        c->imageSize = 0;
        return Fault(kFaultDamaged, entryName);
    }
    // Kept without the extension; Call copies it into the frame, and Return compares the two to
    // see whether a reload is needed.
    strcpy(c->currentFile, name);
    return true;
}

// yxFindLabel: block number of the first label named `label` (ASCII case ignored), or -1.
int FindLabel(YxContext* c, const char* label)
{
    uint64_t at = Field32(c, HEADER_LABELS);
    uint32_t labels = Field32(c, HEADER_LABEL_COUNT);
    for (uint32_t i = 0; i < labels; ++i) {
        const char* name = TextAt(c, at);
        if (!name)
            return -1;
        at += strlen(name) + 1;
        if (!InFile(c, at, 2))
            return -1;
        // With duplicate names the first one wins. The block number is an unsigned 16-bit value,
        // so it cannot be confused with the -1 for no match.
        if (scrarcNamesEqual(name, label))
            return leRead16(Image(c) + at);
        at += 2;
    }
    return -1;
}

// The block's start and end in the code area, when both lie in the file.
bool GetBlock(YxContext* c, int32_t block, int32_t* start, int32_t* end)
{
    if (block < 0)
        return Fault(kFaultBadBlock);
    // The entry is bounded by the file itself, as the header's block count is not read.
    uint64_t entry = (uint64_t)Field32(c, HEADER_BLOCKS) + (uint64_t)block * YX_BLOCK_ENTRY_SIZE;
    if (!InFile(c, entry, YX_BLOCK_ENTRY_SIZE))
        return Fault(kFaultBadBlock);
    uint32_t first = leRead32(Image(c) + entry);
    uint32_t length = leRead32(Image(c) + entry + 4);
    // This also keeps the casts below in range: start and end cannot exceed the file size, which
    // LoadFile holds to YX_IMAGE_SIZE.
    if (!InFile(c, (uint64_t)Field32(c, HEADER_CODE) + first, length))
        return Fault(kFaultBadBlock);
    *start = (int32_t)first;
    *end = (int32_t)(first + length);
    return true;
}

// yxCall. A call past the stack's depth pushes nothing; any other failure leaves the new, empty
// frame on the stack, from which the next run returns at once.
bool Call(YxContext* c, const char* file, const char* label, int32_t block)
{
    // With depth 4 the frames are 0 to 3, so a call made from frame 3 is refused before anything
    // changes.
    if (c->frameIndex + 1 >= c->depth)
        return Fault(kFaultStackFull);
    ++c->frameIndex;
    YxFrame* frame = Current(c);
    // A zeroed frame has pc 0 and end 0, which Fetch treats as a finished block. A failure below
    // therefore leaves a frame that is simply popped.
    memset(frame, 0, sizeof(*frame));
    if (file) {
        // Loading replaces the image that may hold both names.
        char fileName[YX_NAME_SIZE];
        char labelName[YX_NAME_SIZE];
        if (!CopyName(fileName, file) || !CopyName(labelName, label))
            return Fault(kFaultNameTooLong);
        if (!LoadFile(c, fileName))
            return false;
        block = FindLabel(c, labelName);
        if (block < 0)
            return Fault(kFaultNoLabel, labelName);
    }
    // A call by block number arrives here directly and stays in the file now loaded.
    int32_t start = 0, end = 0;
    if (!GetBlock(c, block, &start, &end))
        return false;
    // The caller's own pc needs no saving: Fetch has already moved it past the call instruction.
    frame->pc = start;
    frame->end = end;
    strcpy(frame->file, c->currentFile);
    return true;
}

// yxReturn: false when no frame is left or the caller's file cannot be loaded again (then the
// stack is emptied, so the script stays ended).
bool Return(YxContext* c)
{
    if (c->frameIndex >= 0)
        --c->frameIndex;
    YxFrame* frame = Current(c);
    if (!frame)
        return false;
    // Calls within one file return without a reload. A load that failed after clearing currentFile
    // leaves an empty name there, so a caller with a named file gets its image back.
    if (!scrarcNamesEqual(frame->file, c->currentFile) && !LoadFile(c, frame->file)) {
        // Reported here because Execute treats false as an ordinary end of the script and writes
        // nothing.
        Report(frame->file, -1);
        c->frameIndex = -1;
        return false;
    }
    return true;
}

// --- fetch and execute ----------------------------------------------------------------------

enum FetchResult { FETCH_OK, FETCH_NONE, FETCH_BAD };

// yxFetch. An instruction whose operands run past the block's end is damaged.
FetchResult Fetch(YxContext* c, Instruction* in)
{
    YxFrame* frame = Current(c);
    // A word needs two bytes: with end 10, pc 8 is the last that can be fetched, and a single byte
    // left at 9 ends the block quietly.
    if (frame->pc < 0 || frame->pc >= frame->end - 1)
        return FETCH_NONE;
    uint64_t code = Field32(c, HEADER_CODE);
    // The end of the block is tested against the file once, so the reads below only have to
    // compare with frame->end.
    if (!InFile(c, code + (uint32_t)frame->end, 0))
        return FETCH_BAD;
    const uint8_t* base = Image(c) + code;
    int32_t pc = frame->pc;
    in->word = leRead16(base + pc);
    in->pos = pc;
    pc += 2;
    int cls = yxWordClass(in->word);
    in->count = cls == YX_CLASS_HOST ? 0 : yxWordCount(in->word);
    for (int i = 0; i < in->count; ++i) {
        int type = yxWordType(in->word, i);
        // The type bits of the first operand have no effect in class 2; it is a jump distance,
        // block number or name offset of 16 bits.
        int bytes = (cls == YX_CLASS_CONTROL && i == 0) ? 2 : yxOperandBytes(type);
        if (pc + bytes > frame->end)
            return FETCH_BAD;
        in->opd[i].type = (cls == YX_CLASS_CONTROL && i == 0) ? YX_OPD_IMM : type;
        in->opd[i].raw = bytes == 1 ? (int8_t)base[pc] : (int16_t)leRead16(base + pc);
        pc += bytes;
    }
    // Missing operands read as 0, so a conditional jump with only two operands compares its value
    // with 0.
    for (int i = in->count; i < 3; ++i) {
        in->opd[i].type = YX_OPD_ZERO;
        in->opd[i].raw = 0;
    }
    // Moved only after the whole instruction was read. When an operand is cut off, pc still stands
    // at the instruction, the position Execute then logs.
    frame->pc = pc;
    return FETCH_OK;
}

int32_t Low16(int32_t v) { return (int16_t)(uint16_t)(v & 0xFFFF); }

// The arithmetic table. Division and remainder by zero give 0; operation 12 gives 0.
int32_t ArithResult(int op, int32_t a, int32_t b)
{
    // Arith passes values already reduced to 16 bits, so nothing overflows here: -32768 times
    // itself is 1073741824, and -32768 / -1 is 32768.
    switch (op) {
    case YX_ARITH_MOV: return a;
    case YX_ARITH_ADD: return a + b;
    case YX_ARITH_SUB: return a - b;
    case YX_ARITH_MUL: return a * b;
    case YX_ARITH_DIV: return b ? a / b : 0;
    case YX_ARITH_MOD: return b ? a % b : 0;
    case YX_ARITH_AND: return a & b;
    case YX_ARITH_OR: return a | b;
    case YX_ARITH_XOR: return a ^ b;
    case YX_ARITH_NOT: return ~a;
    case YX_ARITH_EQ: return a == b;
    case YX_ARITH_NE: return a != b;
    case YX_ARITH_LAND: return a != 0 && b != 0;
    case YX_ARITH_GT: return a > b;
    case YX_ARITH_GE: return a >= b;
    default: return 0;
    }
}

// yxArith: operands 2 and 3 as their low 16 bits, the result stored through operand 1.
bool Arith(const Instruction& in)
{
    int32_t a = 0, b = 0;
    if (!GetValue(in.opd[1], &a) || !GetValue(in.opd[2], &b))
        return false;
    // A register may hold a full 32-bit value, but arithmetic sees only its low half: 65537 counts
    // as 1. Conditional jumps compare the whole value instead.
    int32_t result = ArithResult(yxWordOp(in.word), Low16(a), Low16(b));
    return in.count == 0 || SetValue(in.opd[0], result);
}

bool Jump(YxContext* c, const Instruction& in)
{
    YxFrame* frame = Current(c);
    // The distance counts from behind the instruction word, not behind its operands: for a word at
    // 100, 0 leads to 102 and -2 back to 100.
    int32_t target = in.pos + 2 + in.opd[0].raw;
    // A target equal to the end is allowed; the next Fetch then finds nothing and the block
    // returns.
    if (target < 0 || target > frame->end)
        return Fault(kFaultBadJump);
    frame->pc = target;
    return true;
}

// yxBranch: jumps, conditional jumps and calls; operands 2 and 3 compare as signed 32 bits.
bool Control(YxContext* c, const Instruction& in)
{
    int op = yxWordOp(in.word);
    int32_t x = 0, y = 0;
    switch (op) {
    case YX_CTL_JMP:
        return Jump(c, in);
    case YX_CTL_CALLBLOCK:
        return Call(c, nullptr, nullptr, in.opd[0].raw);
    case YX_CTL_CALL: {
        uint32_t names = Field32(c, HEADER_NAMES);
        // Offsets count from the name area. A negative one gives null here, and so does a name
        // that has no NUL before the end of the file.
        const char* file = in.opd[0].raw < 0 ? nullptr : TextAt(c, (uint64_t)names + (uint32_t)in.opd[0].raw);
        const char* label = in.opd[1].raw < 0 ? nullptr : TextAt(c, (uint64_t)names + (uint32_t)in.opd[1].raw);
        if (!file || !label) {
            // As with a missing file, the failed call leaves its empty frame.
            Call(c, nullptr, nullptr, -1);
            // Noted after the call above, whose own reason, a bad block number, would otherwise be
            // the one logged.
            return Fault(kFaultBadName);
        }
        return Call(c, file, label, -1);
    }
    case YX_CTL_JNZ:
    case YX_CTL_JEQ:
    case YX_CTL_JNE:
    case YX_CTL_JGT:
    case YX_CTL_JGE:
        break;
    // Operations without a case do nothing and execution goes on; YX_CTL_RET is handled in Execute
    // and does not come here.
    default:
        return true;
    }
    if (!GetValue(in.opd[1], &x) || !GetValue(in.opd[2], &y))
        return false;
    bool taken = op == YX_CTL_JNZ ? x != 0 : op == YX_CTL_JEQ ? x == y : op == YX_CTL_JNE ? x != y
               : op == YX_CTL_JGT ? x > y : x >= y;
    return taken ? Jump(c, in) : true;
}

// yxResumePoint: true when the pending snapshot belongs to this frame and was taken over.
bool ResumePoint(YxContext* c)
{
    YxResumeArea* r = &c->resume;
    YxFrame* frame = Current(c);
    // An empty file name means that no snapshot is pending. The block's end must match as well, so
    // a snapshot is not applied to another block of the same file that ends elsewhere.
    if (!r->frame.file[0] || !scrarcNamesEqual(r->frame.file, frame->file) ||
        r->frame.end != frame->end || r->frame.pc < 0 || r->frame.pc > frame->end)
        return false;
    frame->pc = r->frame.pc;
    // Registers and arguments are taken over only now, since the code run from the label up to
    // this point may have changed them.
    memcpy(yxReg, r->reg, sizeof(yxReg));
    memcpy(yxArg, r->arg, sizeof(yxArg));
    // Marks the snapshot as used, so a later resume point in the same block does not jump back
    // again.
    r->frame.file[0] = 0;
    return true;
}

int HostCommand(YxContext* c, uint16_t word, YxHostProc callback, void* user)
{
    // While a snapshot is pending, its saved command must survive the host commands that run
    // before the resume point; otherwise the wrong one would be issued again.
    if (!c->resume.frame.file[0])
        c->resume.command = word;
    if (!callback)
        return YX_RUN_FAIL;
    return callback(c, yxWordCommand(word), yxWordArgc(word), user) ? YX_RUN_OK : YX_RUN_FAIL;
}

bool IsHostWord(uint16_t word)
{
    // A saved word of 0, as when no host command had run yet, has class 0 and is not issued.
    return yxWordClass(word) == YX_CLASS_HOST && yxWordCommand(word) != YX_HOST_INTERNAL;
}

// yxExecute: runs until and including the next host command.
int Execute(YxContext* c, YxHostProc callback, void* user)
{
    // The limit gives control back to the host when a script loops without a host command.
    for (int steps = 0; steps < YX_RUN_STEP_LIMIT; ++steps) {
        if (!Current(c))
            return YX_RUN_END;
        Instruction in;
        FetchResult fetched = Fetch(c, &in);
        if (fetched == FETCH_NONE) {
            // The end of a block acts like a return instruction, and execution goes on in the
            // caller within the same run.
            if (!Return(c))
                return YX_RUN_END;
            continue;
        }
        // Taken after a possible Return above, and kept for the log because Control may push
        // another frame.
        YxFrame* frame = Current(c);
        if (fetched == FETCH_BAD) {
            // The rest of a damaged block is passed over.
            Fault(kFaultCutOff);
            Report(frame->file, frame->pc);
            // The next run finds this block finished and returns to the caller instead of meeting
            // the same damage again.
            frame->pc = frame->end;
            return YX_RUN_FAIL;
        }
        switch (yxWordClass(in.word)) {
        case YX_CLASS_NOP:
            break;
        case YX_CLASS_ARITH:
            // After a failure the next run continues behind this instruction, because Fetch has
            // already advanced pc.
            if (!Arith(in)) {
                Report(frame->file, in.pos);
                return YX_RUN_FAIL;
            }
            break;
        case YX_CLASS_CONTROL:
            if (yxWordOp(in.word) == YX_CTL_RET) {
                if (!Return(c))
                    return YX_RUN_END;
            } else if (!Control(c, in)) {
                // A failed call leaves its frame above this one, which stays as it was.
                Report(frame->file, in.pos);
                return YX_RUN_FAIL;
            }
            break;
        default:
            if (yxWordCommand(in.word) != YX_HOST_INTERNAL)
                return HostCommand(c, in.word, callback, user);
            if (yxArg[0] == YX_INTERNAL_RETURN) {
                if (!Return(c))
                    return YX_RUN_END;
            } else if (yxArg[0] == YX_INTERNAL_RESUME && ResumePoint(c) &&
                       IsHostWord(c->resume.command)) {
                // The saved pc lies behind the host command that was running at the save, so that
                // command is issued once more, with the restored arguments, before the script goes
                // on.
                return HostCommand(c, c->resume.command, callback, user);
            }
            break;
        }
    }
    // The stack is unchanged by reaching the limit, so the next run continues where this one
    // stopped.
    return YX_RUN_OK;
}

}  // namespace

// --- interface ------------------------------------------------------------------------------

const char* yxGetLastError() { return s_szLastError; }

int yxGetContextSize(int depth)
{
    if (depth < 1 || depth > YX_MAX_DEPTH)
        return -1;
    // The image part always has its full size, because files of different lengths are loaded into
    // it in turn.
    return (int)ImageOffsetFor(depth) + YX_IMAGE_SIZE;
}

YxContext* yxCreateContext(void* memory, ScrArchive* archive, int depth)
{
    if (!memory || depth < 1 || depth > YX_MAX_DEPTH)
        return nullptr;
    YxContext* c = (YxContext*)memory;
    // Only the part before the image is cleared; imageSize 0 keeps the image bytes from being read
    // until a file is loaded.
    memset(c, 0, ImageOffsetFor(depth));
    c->stateOffset = (uint32_t)offsetof(YxContext, depth);
    c->imageOffset = ImageOffsetFor(depth);
    c->archive = archive;
    c->depth = depth;
    // The cleared value 0 would mean one frame on the stack; -1 means none, so a run before any
    // call gives YX_RUN_END.
    c->frameIndex = -1;
    // The fault counter and last error are shared, so creating a context resets them for the
    // others too.
    s_nFaultLines = 0;
    s_szLastError[0] = 0;
    return c;
}

// Nothing to free: the memory belongs to whoever passed it to yxCreateContext.
void yxDestroyContext(YxContext*) {}

int yxRun(YxContext* context, const char* file, const char* label, YxHostProc callback, void* user)
{
    if (!context)
        return YX_RUN_FAIL;
    if (file && label) {
        // The new frame goes on top of those already there, so a script that was running continues
        // when this one returns.
        if (Call(context, file, label, -1))
            return YX_RUN_OK;
        Report(file, -1);
        return YX_RUN_FAIL;
    }
    return Execute(context, callback, user);
}

int yxGetString(YxContext* context, int index, char* dst, int dstLen)
{
    // A bad index or a missing file leaves length 0, which the caller gets as an empty string and
    // not as an error.
    const uint8_t* text = nullptr;
    uint32_t length = 0;
    if (context && index >= 0 && context->imageSize) {
        YxContext* c = context;
        if (IsYx02(c)) {
            uint64_t entry = (uint64_t)Field32(c, HEADER_STRING_INDEX) +
                             (uint64_t)index * YX_STRING_ENTRY_SIZE;
            if ((uint32_t)index < Field32(c, HEADER_STRING_COUNT) &&
                InFile(c, entry, YX_STRING_ENTRY_SIZE)) {
                // In this layout the length comes from the index entry and the text needs no NUL.
                // Both ranges, entry and text, must lie in the file.
                uint64_t at = (uint64_t)Field32(c, HEADER_STRING_DATA) + leRead32(Image(c) + entry);
                uint32_t bytes = leRead32(Image(c) + entry + 4);
                if (InFile(c, at, bytes)) {
                    text = Image(c) + at;
                    length = bytes;
                }
            }
        } else {
            // Here index is a byte offset into the name area, not a string number, and a text
            // without a NUL runs to the end of the file.
            uint64_t at = (uint64_t)Field32(c, HEADER_NAMES) + (uint32_t)index;
            if (at < c->imageSize) {
                text = Image(c) + at;
                const void* nul = memchr(text, 0, c->imageSize - (size_t)at);
                length = nul ? (uint32_t)((const uint8_t*)nul - text) : c->imageSize - (uint32_t)at;
            }
        }
    }
    // Without a buffer the full length is given, NUL not counted, so a buffer for the whole text
    // needs one byte more.
    if (!dst)
        return (int)length;
    if (dstLen <= 0)
        return 0;
    // A text of 20 bytes for a buffer of 8 is cut to 7 and the NUL; the return value is then 7.
    if (length > (uint32_t)dstLen - 1)
        length = (uint32_t)dstLen - 1;
    if (length)
        memcpy(dst, text, length);
    dst[length] = 0;
    return (int)length;
}

int yxGetPosition(YxContext* context, char* nameBuf, int len)
{
    YxFrame* frame = context ? Current(context) : nullptr;
    if (nameBuf && len > 0) {
        const char* name = frame ? frame->file : "";
        // Bounded by the frame's name field, then by the buffer. A len of 1 leaves room for the
        // NUL only.
        size_t n = strnlen(name, YX_NAME_SIZE - 1);
        if (n > (size_t)len - 1)
            n = (size_t)len - 1;
        memcpy(nameBuf, name, n);
        nameBuf[n] = 0;
    }
    // Without a frame this is 0, which is also a valid position; the empty name tells the two
    // apart.
    return frame ? frame->pc : 0;
}

int yxSaveState(YxContext* context, void* block)
{
    // A null block only asks for the size to allocate.
    if (!block)
        return YX_RPD1_SIZE;
    uint8_t* b = (uint8_t*)block;
    memset(b, 0, YX_RPD1_SIZE);
    memcpy(b, YX_RPD1_MAGIC, 4);
    leWrite32(b + 4, YX_RPD1_SIZE);
    // The section offsets are constants, yet they are stored so that yxLoadState can refuse a
    // block laid out differently.
    leWrite32(b + 8, YX_RPD1_STATE);
    leWrite32(b + 12, YX_RPD1_REGS);
    leWrite32(b + 16, YX_RPD1_ARGS);
    leWrite32(b + 20, YX_RPD1_VARS);
    // Only the top frame is saved, not its callers. With no frame the name stays empty, and
    // ResumePoint later takes that as nothing to resume.
    YxFrame* frame = context ? Current(context) : nullptr;
    if (frame) {
        memcpy(b + YX_RPD1_STATE, frame->file, YX_NAME_SIZE);
        leWrite32(b + YX_RPD1_STATE + 32, (uint32_t)frame->pc);
        leWrite32(b + YX_RPD1_STATE + 36, (uint32_t)frame->end);
    }
    if (context)
        leWrite16(b + YX_RPD1_STATE + 40, context->resume.command);
    for (int i = 0; i < YX_REG_COUNT; ++i)
        leWrite32(b + YX_RPD1_REGS + 4 * i, (uint32_t)yxReg[i]);
    for (int i = 0; i < YX_ARG_COUNT; ++i)
        leWrite32(b + YX_RPD1_ARGS + 4 * i, (uint32_t)yxArg[i]);
    for (int i = 0; i < YX_VAR_COUNT; ++i)
        leWrite16(b + YX_RPD1_VARS + 2 * i, (uint16_t)yxVar[i]);
    return YX_RPD1_SIZE;
}

int yxLoadState(YxContext* context, const void* block, const char* file, const char* label,
                size_t blockSize)
{
    const uint8_t* b = (const uint8_t*)block;
    // All of these tests come before the first change, so a refused block leaves the context and
    // the variables as they were.
    if (!context || !b || !file || !label || blockSize < YX_RPD1_SIZE ||
        memcmp(b, YX_RPD1_MAGIC, 4) != 0 || leRead32(b + 4) != YX_RPD1_SIZE ||
        leRead32(b + 8) != YX_RPD1_STATE || leRead32(b + 12) != YX_RPD1_REGS ||
        leRead32(b + 16) != YX_RPD1_ARGS || leRead32(b + 20) != YX_RPD1_VARS)
        return YX_RUN_FAIL;
    // The old stack is dropped, and the script starts anew at the given label; the saved position
    // is applied only when it reaches its resume point.
    context->frameIndex = -1;
    memset(&context->resume, 0, sizeof(context->resume));
    if (!Call(context, file, label, -1)) {
        Report(file, -1);
        return YX_RUN_FAIL;
    }
    YxResumeArea* r = &context->resume;
    memcpy(r->frame.file, b + YX_RPD1_STATE, YX_NAME_SIZE);
    // The name comes from outside data and may lack its NUL.
    r->frame.file[YX_NAME_SIZE - 1] = 0;
    r->frame.pc = (int32_t)leRead32(b + YX_RPD1_STATE + 32);
    r->frame.end = (int32_t)leRead32(b + YX_RPD1_STATE + 36);
    r->command = leRead16(b + YX_RPD1_STATE + 40);
    for (int i = 0; i < YX_REG_COUNT; ++i)
        r->reg[i] = (int32_t)leRead32(b + YX_RPD1_REGS + 4 * i);
    for (int i = 0; i < YX_ARG_COUNT; ++i)
        r->arg[i] = (int32_t)leRead32(b + YX_RPD1_ARGS + 4 * i);
    // Variables are restored at once, unlike the registers, so the code between the label and the
    // resume point already sees the saved values.
    for (int i = 0; i < YX_VAR_COUNT; ++i)
        yxVar[i] = (int16_t)leRead16(b + YX_RPD1_VARS + 2 * i);
    return YX_RUN_OK;
}

void yxFillVars(int first, int value, int count)
{
    if (count <= 0 || first >= YX_VAR_COUNT)
        return;
    long last = (long)first + count;       // one past
    // Parts outside the array are clipped, not refused: first -2 with count 5 fills variables 0 to
    // 2. The end was computed before first is raised, so the count does not shift.
    if (first < 0)
        first = 0;
    if (last > YX_VAR_COUNT)
        last = YX_VAR_COUNT;
    for (long i = first; i < last; ++i)
        yxVar[i] = (int16_t)(uint16_t)(value & 0xFFFF);
}

void yxCopyVars(int dst, int src, int count)
{
    // Unlike in yxFillVars, a negative start copies nothing; only the far end is clipped, to
    // whichever range runs out first.
    if (count <= 0 || dst < 0 || src < 0 || dst >= YX_VAR_COUNT || src >= YX_VAR_COUNT)
        return;
    if (count > YX_VAR_COUNT - dst)
        count = YX_VAR_COUNT - dst;
    if (count > YX_VAR_COUNT - src)
        count = YX_VAR_COUNT - src;
    // Copies upward, so overlapping ranges with dst above src repeat values: src 0, dst 1, count 3
    // puts variable 0 into 1, 2 and 3.
    for (int i = 0; i < count; ++i)
        yxVar[dst + i] = yxVar[src + i];
}
