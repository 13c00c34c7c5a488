// Layout of the compiled script files (".YX") and of their instruction words.
//
// A file is one header, then its sections at the offsets the header names: the block table
// (8-byte {start, length} entries counted from the code area), the label table (NUL-terminated
// names each followed by a u16 block number), the code area, the name area (NUL-terminated names
// that call instructions point to) and, in the "YX02" layout, the string index (8-byte
// {offset, length} entries into the string data) and the string data. All integers are
// little-endian. Other magics select the older layout, where a string is a NUL-terminated text
// at a byte offset of the name area.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    YX_HEADER_SIZE = 52,            // "YX02" header; the older one ends at 40
    YX_OLD_HEADER_SIZE = 40,
    YX_BLOCK_ENTRY_SIZE = 8,
    YX_STRING_ENTRY_SIZE = 8,
    YX_NAME_SIZE = 32,              // file and label names, NUL included
    YX_IMAGE_SIZE = 131072,         // the largest file the machine holds
};

#define YX_MAGIC "YX02"

struct YxHeader {
    char magic[4];                  // "YX02"
    uint32_t fileSize;              // written by our tools; the engine does not read it
    uint32_t blockTable;
    uint32_t blockCount;            // written by our tools; the engine does not read it
    uint32_t labelTable;
    uint32_t labelCount;
    uint32_t codeArea;
    uint32_t codeSize;              // written by our tools; the engine does not read it
    uint32_t nameArea;
    uint32_t nameSize;              // written by our tools; the engine does not read it
    uint32_t stringIndex;           // "YX02" only
    uint32_t stringCount;           // "YX02" only
    uint32_t stringData;            // "YX02" only
};

static_assert(sizeof(YxHeader) == YX_HEADER_SIZE, "YxHeader is a file record");
static_assert(offsetof(YxHeader, blockTable) == 8, "YxHeader layout");
static_assert(offsetof(YxHeader, labelTable) == 16, "YxHeader layout");
static_assert(offsetof(YxHeader, labelCount) == 20, "YxHeader layout");
static_assert(offsetof(YxHeader, codeArea) == 24, "YxHeader layout");
static_assert(offsetof(YxHeader, nameArea) == 32, "YxHeader layout");
static_assert(offsetof(YxHeader, stringIndex) == 40, "YxHeader layout");
static_assert(offsetof(YxHeader, stringCount) == 44, "YxHeader layout");
static_assert(offsetof(YxHeader, stringData) == 48, "YxHeader layout");

// Instruction word. Classes 0-2: class in bits 14-15, operation in 10-13, operand count in 8-9,
// operand types in 6-7, 3-5 and 0-2. Class 3 (host command): command in bits 5-13, argument
// count in bits 0-4. Operand types 0 and 1 take a signed byte, types 2 to 7 a signed 16-bit value;
// in class 2 the first operand is always a 16-bit immediate.
enum YxClass {
    YX_CLASS_NOP = 0,
    YX_CLASS_ARITH = 1,
    YX_CLASS_CONTROL = 2,
    YX_CLASS_HOST = 3,
};

enum YxOperandType {
    YX_OPD_REG = 0,         // register n
    YX_OPD_REGVAR = 1,      // variable whose number is in register n
    YX_OPD_VAR = 2,         // variable n
    YX_OPD_VARVAR = 3,      // variable whose number is in variable n
    YX_OPD_IMM = 4,         // 4, 5 and 6: the value itself
    YX_OPD_IMM5 = 5,
    YX_OPD_IMM6 = 6,
    YX_OPD_ZERO = 7,        // reads 0
};

enum YxArithOp {
    YX_ARITH_MOV = 0, YX_ARITH_ADD, YX_ARITH_SUB, YX_ARITH_MUL, YX_ARITH_DIV, YX_ARITH_MOD,
    YX_ARITH_AND, YX_ARITH_OR, YX_ARITH_XOR, YX_ARITH_NOT, YX_ARITH_EQ, YX_ARITH_NE,
    YX_ARITH_12, YX_ARITH_LAND, YX_ARITH_GT, YX_ARITH_GE,
};

enum YxControlOp {
    YX_CTL_JMP = 0,
    YX_CTL_CALLBLOCK = 1,
    YX_CTL_CALL = 2,
    YX_CTL_RET = 3,
    YX_CTL_JNZ = 9,
    YX_CTL_JEQ = 10,
    YX_CTL_JNE = 11,
    YX_CTL_JGT = 14,
    YX_CTL_JGE = 15,
};

enum {
    YX_HOST_INTERNAL = 0,       // host command 0: r64 = 0 returns, r64 = 4 is a resume point
    YX_INTERNAL_RETURN = 0,
    YX_INTERNAL_RESUME = 4,
    YX_HOST_MAX = 511,
    YX_HOST_MAX_ARGS = 31,
};

inline int yxWordClass(uint16_t w) { return w >> 14; }
inline int yxWordOp(uint16_t w) { return (w >> 10) & 15; }
inline int yxWordCount(uint16_t w) { return (w >> 8) & 3; }
inline int yxWordType(uint16_t w, int operand)     // operand 0, 1 or 2
{
    return operand == 0 ? (w >> 6) & 3 : operand == 1 ? (w >> 3) & 7 : w & 7;
}
inline int yxWordCommand(uint16_t w) { return (w >> 5) & 0x1FF; }
inline int yxWordArgc(uint16_t w) { return w & 0x1F; }

inline uint16_t yxMakeWord(int cls, int op, int count, int t1, int t2, int t3)
{
    return (uint16_t)((cls & 3) << 14 | (op & 15) << 10 | (count & 3) << 8 | (t1 & 3) << 6 |
                      (t2 & 7) << 3 | (t3 & 7));
}
inline uint16_t yxMakeHostWord(int command, int argc)
{
    return (uint16_t)(YX_CLASS_HOST << 14 | (command & 0x1FF) << 5 | (argc & 0x1F));
}
// Bytes an operand of this type takes (operand 0 of class 2 always takes 2).
inline int yxOperandBytes(int type) { return type <= YX_OPD_REGVAR ? 1 : 2; }
