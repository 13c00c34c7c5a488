/*
 * Assembles script text into a binary image in two passes over its lines. The first pass numbers
 * the blocks by name, so that a call can refer to a block further down. The second turns each line
 * into tokens, then operands, then code bytes for the block that is open. Jumps are written with
 * an empty offset and patched when their block closes, after which the bytes go to the writer that
 * builds the image. Errors are thrown from any depth and caught in one place, which adds the
 * current line number.
 */
#include "tools/yxasm/YxAsm.h"

#include "script/YxFile.h"
#include "script/YxVm.h"
#include "script/YxWriter.h"
#include "core/SjisText.h"

#include <ctype.h>
#include <map>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// A command word of the text and the number that goes into the host word; the search ignores case.
struct HostName {
    const char* name;
    int command;
};

// The engine's host-command table by name.
const HostName kHostNames[] = {
    { "waitStart", 0x01 }, { "execWait", 0x02 }, { "Click", 0x03 }, { "varCopy", 0x05 },
    { "varFill", 0x06 }, { "varLoadFile", 0x07 }, { "varSaveFile", 0x08 }, { "varSort", 0x09 },
    { "sysSetSaveEnable", 0x0A }, { "sysEnableMenu", 0x0E }, { "sysIs2D", 0x0F },
    { "cgmapAdd", 0x10 }, { "cgmapFind", 0x11 }, { "bgmGetLevel", 0x12 }, { "bgmSetLevel", 0x13 },
    { "autoSkipOff", 0x14 }, { "cgmapCount", 0x15 }, { "uiOpen", 0x20 }, { "uiClose", 0x21 },
    { "Input", 0x22 }, { "uiAddChild", 0x23 }, { "uiShow", 0x24 }, { "uiLoadWindow", 0x25 },
    { "uiConfigWindow", 0x26 }, { "uiOpenByName", 0x27 }, { "uiSetButton", 0x28 },
    { "uiRemoveChild", 0x29 }, { "uiMoveChild", 0x2A }, { "msgClear", 0x34 }, { "msgPut", 0x36 },
    { "msgPutName", 0x38 }, { "msgPutVoice", 0x39 }, { "mlogClear", 0x3B },
    { "PrepareScreen", 0x40 }, { "efxRun", 0x41 }, { "SyncDrawScreen", 0x42 },
    { "efxSetTime", 0x43 }, { "sysScreenMode", 0x44 }, { "efxFade", 0x50 }, { "efxQuake", 0x51 },
    { "efxFlash", 0x52 }, { "efxScroll", 0x54 }, { "efxScrollStop", 0x55 }, { "bgLoad", 0x60 },
    { "bgAnimStart", 0x61 }, { "bgAnimStop", 0x62 }, { "bgSetOption", 0x64 }, { "bgSetPos", 0x65 },
    { "cgmapLoadList", 0x66 }, { "cgmapSetFlags", 0x67 }, { "chLoad", 0x70 }, { "chSetPos", 0x72 },
    { "chSetOrder", 0x73 }, { "chSetOption", 0x74 }, { "chSetEyeMode", 0x75 },
    { "chLoadAt", 0x76 }, { "voicePlay", 0x80 }, { "voiceSync", 0x81 }, { "voiceStop", 0x82 },
    { "voiceFadeOut", 0x83 }, { "voiceVolume", 0x84 }, { "bgmLoad", 0x90 }, { "bgmPlay", 0x91 },
    { "bgmSync", 0x92 }, { "bgmStop", 0x93 }, { "bgmFadeIn", 0x94 }, { "bgmFadeOut", 0x95 },
    { "bgmXFade", 0x96 }, { "bgmVolume", 0x97 }, { "seLoad", 0xB0 }, { "sePlay", 0xB1 },
    { "seSync", 0xB2 }, { "seStop", 0xB3 }, { "seFadeIn", 0xB4 }, { "seFadeOut", 0xB5 },
    { "seXFade", 0xB6 }, { "seVolume", 0xB7 }, { "seParam", 0xB8 }, { "moviePlay", 0xC1 },
    { "webOpen", 0xD0 }, { "textScriptRun", 0xD1 }, { "regParticle", 0xE0 },
    { "particleFadeIn", 0xE1 }, { "particleStop", 0xE2 }, { "varPutFree", 0xF0 },
    { "varCountSet", 0xF1 }, { "varLookupPair", 0xF2 }, { "varSetList", 0xF3 },
};

struct ArithName {
    const char* name;
    int op;
    // Counts the destination as well: "add" takes a destination and two sources, "not" a
    // destination and one.
    int operands;
};

const ArithName kArithNames[] = {
    { "mov", YX_ARITH_MOV, 2 }, { "add", YX_ARITH_ADD, 3 }, { "sub", YX_ARITH_SUB, 3 },
    { "mul", YX_ARITH_MUL, 3 }, { "div", YX_ARITH_DIV, 3 }, { "mod", YX_ARITH_MOD, 3 },
    { "and", YX_ARITH_AND, 3 }, { "or", YX_ARITH_OR, 3 }, { "xor", YX_ARITH_XOR, 3 },
    { "not", YX_ARITH_NOT, 2 }, { "eq", YX_ARITH_EQ, 3 }, { "ne", YX_ARITH_NE, 3 },
    { "op12", YX_ARITH_12, 3 }, { "land", YX_ARITH_LAND, 3 }, { "gt", YX_ARITH_GT, 3 },
    { "ge", YX_ARITH_GE, 3 },
};

struct JumpName {
    const char* name;
    int op;
    int values;     // operands compared besides the target
};

const JumpName kJumpNames[] = {
    { "jmp", YX_CTL_JMP, 0 }, { "jnz", YX_CTL_JNZ, 1 }, { "jeq", YX_CTL_JEQ, 2 },
    { "jne", YX_CTL_JNE, 2 }, { "jgt", YX_CTL_JGT, 2 }, { "jge", YX_CTL_JGE, 2 },
};

// --- tokens ---------------------------------------------------------------------------------

enum TokenKind { TOK_IDENT, TOK_NUMBER, TOK_STRING, TOK_COMMA, TOK_LBRACKET, TOK_RBRACKET, TOK_COLON };

struct Token {
    TokenKind kind;
    // Left empty for numbers and punctuation; value matters for TOK_NUMBER alone.
    std::string text;   // identifier, or a string's bytes
    long value;
};

struct AsmError {
    std::string message;
};

// The dot is let in so that ".word" and ".byte" come out as single identifiers.
bool IsIdentStart(unsigned char c) { return isalpha(c) || c == '_' || c == '.'; }
bool IsIdentChar(unsigned char c) { return isalnum(c) || c == '_' || c == '.'; }

int HexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decimal, or hexadecimal after 0x; an optional sign.
bool ParseNumber(const std::string& text, long* value)
{
    // Index of the first character after the sign. For "-0x10" it is 1, the prefix moves it to 3,
    // the digits give 1 and then 16, and the result is -16.
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    int base = 10;
    // At least one character must follow the prefix; a bare "0x" is read as decimal and fails on
    // the x.
    if (text.size() > i + 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // One to eight digits, leading zeros included, not counting sign and prefix.
    if (i >= text.size() || text.size() - i > 8)
        return false;
    long v = 0;
    for (; i < text.size(); ++i) {
        int d = HexDigit((unsigned char)text[i]);
        if (d < 0 || d >= base)
            return false;
        v = v * base + d;
    }
    *value = text[0] == '-' ? -v : v;
    return true;
}

// Appends the tokens of one line to out; a blank or comment line adds none. On failure error is
// set, and out may hold the tokens before the bad one.
bool Tokenize(const std::string& line, std::vector<Token>* out, std::string* error)
{
    size_t i = 0;
    while (i < line.size()) {
        unsigned char c = (unsigned char)line[i];
        // A semicolon inside a string never gets here, because the string branch consumes it.
        if (c == ';')
            break;
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        Token t{ TOK_COMMA, std::string(), 0 };
        if (c == ',' || c == '[' || c == ']' || c == ':') {
            t.kind = c == ',' ? TOK_COMMA : c == '[' ? TOK_LBRACKET : c == ']' ? TOK_RBRACKET : TOK_COLON;
            ++i;
        } else if (IsIdentStart(c)) {
            t.kind = TOK_IDENT;
            while (i < line.size() && IsIdentChar((unsigned char)line[i]))
                t.text += line[i++];
        } else if (isdigit(c) || c == '-' || c == '+') {
            t.kind = TOK_NUMBER;
            size_t start = i;
            if (c == '-' || c == '+')
                ++i;
            // Takes letters as well as digits, so "12ab" is rejected as one bad number and not
            // split into a number and a name.
            while (i < line.size() && isalnum((unsigned char)line[i]))
                ++i;
            std::string number = line.substr(start, i - start);
            if (!ParseNumber(number, &t.value)) {
                *error = "bad number '" + number + "'";
                return false;
            }
        } else if (c == '"') {
            t.kind = TOK_STRING;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                unsigned char b = (unsigned char)line[i];
                if (b == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                // A lead byte takes the next byte with it, before the quote and escape tests can
                // see that byte.
                if (sjisIsLeadByte(b) && i + 1 < line.size()) {
                    // The second byte may be a backslash or a quote.
                    t.text += line[i];
                    t.text += line[i + 1];
                    i += 2;
                    continue;
                }
                if (b == '\\' && i + 1 < line.size()) {
                    char e = line[i + 1];
                    i += 2;
                    if (e == 'n') t.text += '\n';
                    else if (e == 't') t.text += '\t';
                    else if (e == '\\' || e == '"') t.text += e;
                    else if (e == 'x' && i + 1 < line.size() && HexDigit(line[i]) >= 0 && HexDigit(line[i + 1]) >= 0) {
                        // i already stands past the x, so the two hex digits are at i and i + 1:
                        // \x41 gives 4 * 16 + 1 = 65.
                        t.text += (char)(HexDigit(line[i]) * 16 + HexDigit(line[i + 1]));
                        i += 2;
                    } else {
                        *error = "bad escape in string";
                        return false;
                    }
                    continue;
                }
                t.text += line[i++];
            }
            // The text is cut into lines before this point, so a string has to end on the line
            // where it starts.
            if (!closed) {
                *error = "string not closed";
                return false;
            }
        } else {
            char buf[64];
            snprintf(buf, sizeof(buf), "unexpected character 0x%02X", c);
            *error = buf;
            return false;
        }
        out->push_back(t);
    }
    return true;
}

// --- operands -------------------------------------------------------------------------------

struct Operand {
    // A YX_OPD_ type, or -1 for a bare name that the instruction has to resolve.
    int type;
    int32_t value;
    std::string name;       // a jump target or block name, or a string's bytes
    bool isString = false;  // "text": its string number, given when it is emitted
};

// rN or vN: the number, or -1.
long RegisterOrVar(const std::string& word, char prefix)
{
    // The prefix must be passed in lower case, since only the word's letter is lowered. "R12"
    // gives 12 for 'r', while "r1x" gives -1 and can be a name.
    if (word.size() < 2 || tolower((unsigned char)word[0]) != prefix)
        return -1;
    for (size_t i = 1; i < word.size(); ++i)
        if (!isdigit((unsigned char)word[i]))
            return -1;
    return strtol(word.c_str() + 1, nullptr, 10);
}

class CAssembler {
public:
    bool Run(const char* text, size_t size, std::vector<uint8_t>* image, std::string* error);

private:
    struct Fixup {
        size_t at;          // of the 16-bit offset field
        // Where the jump's instruction word starts; the offset is measured from the byte after
        // that word.
        int32_t wordPos;
        std::string target;
        // A missing target is noticed only when the block closes, so the jump's own line is kept
        // for the message.
        int line;
    };

    // Throws and does not return, and the code after each call relies on that. Run catches the
    // error.
    void Fail(const std::string& message) { throw AsmError{ message }; }
    void PreScan(const std::vector<std::string>& lines);
    void Statement(const std::vector<Token>& tokens);
    void BeginBlock(const std::vector<Token>& tokens, bool withLabel);
    void EndBlock();
    size_t ParseOperand(const std::vector<Token>& tokens, size_t i, Operand* out);
    std::vector<Operand> ParseOperands(const std::vector<Token>& tokens, size_t i);
    void NeedBlock();
    void Emit8(int32_t v);
    void Emit16(int32_t v);
    void EmitOperand(const Operand& o);
    void EmitArith(int op, const std::vector<Operand>& ops);
    void EmitMoveArg(int index, const Operand& value);
    void EmitHost(int command, const std::vector<Operand>& args);
    void EmitJump(const JumpName& jump, const std::vector<Operand>& ops);
    int BlockNumber(const Operand& o);
    int NameOffset(const Operand& o);
    int CommandNumber(const Operand& o);

    CYxWriter m_writer;
    // Filled by PreScan before any code is made. The numbers must agree with those AddBlock hands
    // out, as callb writes them into the code.
    std::map<std::string, int> m_blockNames;
    // The block being filled, or -1 before the first one is opened.
    int m_block = -1;
    // Bytes of the open block alone; offsets in m_targets and m_fixups are positions in this
    // vector, so EndBlock clears all three together.
    std::vector<uint8_t> m_code;
    // Jump targets belong to one block, so the same name can be used again in another.
    std::map<std::string, int32_t> m_targets;
    std::vector<Fixup> m_fixups;
    int m_line = 0;
};

// Reads one operand starting at token i and returns the index of the token after it: i + 3 for a
// bracketed form, otherwise i + 1.
size_t CAssembler::ParseOperand(const std::vector<Token>& tokens, size_t i, Operand* out)
{
    if (i >= tokens.size())
        Fail("operand missing");
    const Token& t = tokens[i];
    out->name.clear();
    out->value = 0;
    out->isString = false;
    if (t.kind == TOK_LBRACKET) {
        if (i + 2 >= tokens.size() || tokens[i + 1].kind != TOK_IDENT || tokens[i + 2].kind != TOK_RBRACKET)
            Fail("expected [rN] or [vN]");
        long r = RegisterOrVar(tokens[i + 1].text, 'r');
        long v = RegisterOrVar(tokens[i + 1].text, 'v');
        if (r >= 0 && r <= 127) {
            out->type = YX_OPD_REGVAR;
            out->value = (int32_t)r;
        } else if (v >= 0 && v <= 32767) {
            out->type = YX_OPD_VARVAR;
            out->value = (int32_t)v;
        } else {
            Fail("expected [rN] (N up to 127) or [vN] (N up to 32767)");
        }
        return i + 3;
    }
    if (t.kind == TOK_NUMBER) {
        // Admits the signed and the unsigned 16-bit range; -1 and 65535 both end up as the bytes
        // FF FF.
        if (t.value < -32768 || t.value > 65535)
            Fail("value out of 16-bit range");
        out->type = YX_OPD_IMM;
        out->value = (int32_t)t.value;
        return i + 1;
    }
    if (t.kind == TOK_STRING) {
        // In the instruction word a string is an immediate like any number; the value behind it
        // becomes the string's number when it is emitted.
        out->type = YX_OPD_IMM;
        out->isString = true;
        out->name = t.text;
        return i + 1;
    }
    if (t.kind != TOK_IDENT)
        Fail("operand expected");
    // The forms rN and vN and the word nil are tried before names, so a jump target or block with
    // such a name cannot be referred to.
    long r = RegisterOrVar(t.text, 'r');
    long v = RegisterOrVar(t.text, 'v');
    if (r >= 0) {
        if (r > 127)
            Fail("register number past 127");
        out->type = YX_OPD_REG;
        out->value = (int32_t)r;
    } else if (v >= 0) {
        if (v > 32767)
            Fail("variable number past 32767");
        out->type = YX_OPD_VAR;
        out->value = (int32_t)v;
    } else if (asciiEqualNoCase(t.text.c_str(), "nil")) {
        out->type = YX_OPD_ZERO;
    } else {
        // Only jumps, callb and the host forms give a name a meaning; EmitOperand rejects it
        // elsewhere.
        out->type = -1;     // a name: jump target or block
        out->name = t.text;
    }
    return i + 1;
}

// Reads the comma-separated operands from token i to the end of the line. No tokens at all gives
// an empty list, which instructions without operands depend on.
std::vector<Operand> CAssembler::ParseOperands(const std::vector<Token>& tokens, size_t i)
{
    std::vector<Operand> ops;
    while (i < tokens.size()) {
        Operand o;
        i = ParseOperand(tokens, i, &o);
        ops.push_back(o);
        if (i < tokens.size()) {
            if (tokens[i].kind != TOK_COMMA)
                Fail("',' expected between operands");
            // Steps over the comma; one at the end of the line is an error and is not ignored.
            if (++i >= tokens.size())
                Fail("operand missing after ','");
        }
    }
    return ops;
}

void CAssembler::NeedBlock()
{
    if (m_block < 0)
        Fail("instruction outside a block (begin one with 'label NAME' or 'block NAME')");
}

void CAssembler::Emit8(int32_t v)
{
    if (v < -128 || v > 255)
        Fail("byte out of range");
    m_code.push_back((uint8_t)v);
}

// Writes the low byte first: 0x1234 becomes 34 12, and -2 becomes FE FF.
void CAssembler::Emit16(int32_t v)
{
    if (v < -32768 || v > 65535)
        Fail("word out of range");
    m_code.push_back((uint8_t)v);
    m_code.push_back((uint8_t)(v >> 8));
}

// Writes the value that follows an instruction word. Its width comes from the operand type, so it
// must match the type packed into that word.
void CAssembler::EmitOperand(const Operand& o)
{
    if (o.type < 0)
        Fail("unknown name '" + o.name + "' as a value");
    if (o.isString) {
        // The string enters the writer here, and its number has to stay within the positive signed
        // 16-bit range.
        int number = m_writer.AddString(o.name.data(), o.name.size());
        if (number > 32767)
            Fail("too many strings");
        Emit16(number);
    } else if (yxOperandBytes(o.type) == 1) {
        if (o.value > 127)
            Fail("register number past 127");
        Emit8(o.value);
    } else {
        Emit16(o.value);
    }
}

void CAssembler::EmitArith(int op, const std::vector<Operand>& ops)
{
    // Relies on the writable operand types being numbered from 0 up to YX_OPD_VARVAR.
    if (ops[0].type < 0 || ops[0].type > YX_OPD_VARVAR)
        Fail("the destination must be a register or a variable");
    int t[3] = { 0, 0, 0 };
    // A bare name has type -1, which must not reach the packed word; it counts as 0 here, and
    // EmitOperand then stops with the unknown name.
    for (size_t i = 0; i < ops.size(); ++i)
        t[i] = ops[i].type < 0 ? 0 : ops[i].type;
    Emit16(yxMakeWord(YX_CLASS_ARITH, op, (int)ops.size(), t[0], t[1], t[2]));
    for (const Operand& o : ops)
        EmitOperand(o);
}

// Emits a mov into the argument register for index, counted from YX_ARG_REG.
void CAssembler::EmitMoveArg(int index, const Operand& value)
{
    Operand reg{ YX_OPD_REG, YX_ARG_REG + index, std::string(), false };
    EmitArith(YX_ARITH_MOV, { reg, value });
}

// Emits one mov for each argument, in order, and then the host word with the command and the
// count. The registers have to be loaded before that word.
void CAssembler::EmitHost(int command, const std::vector<Operand>& args)
{
    if (args.size() > YX_HOST_MAX_ARGS)
        Fail("more than 31 arguments");
    for (size_t i = 0; i < args.size(); ++i)
        EmitMoveArg((int)i, args[i]);
    Emit16(yxMakeHostWord(command, (int)args.size()));
}

// Emits the instruction word, the 16-bit offset and then the compared values. The text names the
// target last, but its offset comes first in the code.
void CAssembler::EmitJump(const JumpName& jump, const std::vector<Operand>& ops)
{
    if ((int)ops.size() != jump.values + 1)
        Fail(std::string(jump.name) + " takes " + std::to_string(jump.values + 1) + " operands");
    const Operand& target = ops.back();
    if (target.type >= 0)
        Fail("jump target must be a name");
    int t[3] = { 0, 0, 0 };
    for (int i = 0; i < jump.values; ++i)
        t[i + 1] = ops[i].type;
    // Taken before the word is emitted, while the fixup below takes its field position after it,
    // so the two differ by 2.
    int32_t wordPos = (int32_t)m_code.size();
    Emit16(yxMakeWord(YX_CLASS_CONTROL, jump.op, jump.values + 1, 0, t[1], t[2]));
    m_fixups.push_back(Fixup{ m_code.size(), wordPos, target.name, m_line });
    // Holds the place of the offset until EndBlock knows where the target is.
    Emit16(0);
    for (int i = 0; i < jump.values; ++i)
        EmitOperand(ops[i]);
}

// Resolves a block given by name or by number. A number is passed on as it stands; a string or a
// register is refused.
int CAssembler::BlockNumber(const Operand& o)
{
    if (o.type == YX_OPD_IMM && !o.isString)
        return o.value;
    auto it = m_blockNames.find(o.name);
    if (o.type >= 0 || it == m_blockNames.end())
        Fail("unknown block '" + o.name + "'");
    return it->second;
}

int CAssembler::NameOffset(const Operand& o)
{
    if (!o.isString)
        Fail("call takes \"file\", \"label\"");
    // The result is a position in the writer's name area, negative when the name is too long.
    int offset = m_writer.AddName(o.name.c_str());
    if (offset < 0)
        Fail("name '" + o.name + "' longer than 31 bytes");
    if (offset > 32767)
        Fail("name area past 32767 bytes");
    return offset;
}

int CAssembler::CommandNumber(const Operand& o)
{
    // Anything but a plain number is looked up by name, so a quoted command name works too. A
    // register has an empty name, finds nothing and fails with -1.
    int command = o.type == YX_OPD_IMM && !o.isString ? o.value : yxasmHostCommand(o.name.c_str());
    if (command < 0 || command > YX_HOST_MAX)
        Fail("host command must be 0 to 511 or a command name");
    return command;
}

void CAssembler::BeginBlock(const std::vector<Token>& tokens, bool withLabel)
{
    if (tokens.size() != 2 || tokens[1].kind != TOK_IDENT)
        Fail(std::string(withLabel ? "label" : "block") + " takes one name");
    // Has to come before m_block changes, because EndBlock stores the collected code under the old
    // number.
    EndBlock();
    // The block is added empty to get its number; EndBlock supplies the code later.
    m_block = m_writer.AddBlock(std::vector<uint8_t>());
    // A label's name goes into the image; the name after "block" is known only to the assembler.
    if (withLabel && !m_writer.AddLabel(tokens[1].text.c_str(), m_block))
        Fail("label name longer than 31 bytes");
}

// Patches the jumps of the open block, hands its code to the writer and clears the per-block
// state. Does nothing when no block was opened.
void CAssembler::EndBlock()
{
    if (m_block < 0)
        return;
    for (const Fixup& f : m_fixups) {
        auto it = m_targets.find(f.target);
        if (it == m_targets.end()) {
            // Points the message at the jump, as m_line has moved on to the line that closed the
            // block.
            m_line = f.line;
            Fail("jump target '" + f.target + "' not in this block");
        }
        // Counted from the end of the instruction word. With the word at 10, a target at 20 gives
        // 20 - 12 = 8, and a target at 4 gives -8, stored as F8 FF.
        int32_t offset = it->second - (f.wordPos + 2);
        if (offset < -32768 || offset > 32767) {
            m_line = f.line;
            Fail("jump too far");
        }
        m_code[f.at] = (uint8_t)offset;
        m_code[f.at + 1] = (uint8_t)(offset >> 8);
    }
    m_writer.SetBlock(m_block, m_code);
    m_code.clear();
    m_targets.clear();
    m_fixups.clear();
}

void CAssembler::Statement(const std::vector<Token>& all)
{
    std::vector<Token> tokens = all;
    // Jump targets before the statement.
    while (tokens.size() >= 2 && tokens[0].kind == TOK_IDENT && tokens[1].kind == TOK_COLON) {
        NeedBlock();
        // The target is the position of the next byte to be emitted, so it may also mark the end
        // of the block.
        if (!m_targets.insert({ tokens[0].text, (int32_t)m_code.size() }).second)
            Fail("jump target '" + tokens[0].text + "' defined twice");
        // Dropping the name and its colon lets several targets stand before one instruction.
        tokens.erase(tokens.begin(), tokens.begin() + 2);
    }
    if (tokens.empty())
        return;
    if (tokens[0].kind != TOK_IDENT)
        Fail("instruction expected");
    const char* word = tokens[0].text.c_str();
    // Handled before NeedBlock, since these words open the first block and would otherwise be
    // refused.
    if (asciiEqualNoCase(word, "label") || asciiEqualNoCase(word, "block")) {
        BeginBlock(tokens, asciiEqualNoCase(word, "label"));
        return;
    }
    NeedBlock();
    // Operands are read before the instruction is known, so a malformed operand is reported ahead
    // of an unknown instruction.
    std::vector<Operand> ops = ParseOperands(tokens, 1);
    for (const ArithName& a : kArithNames) {
        if (asciiEqualNoCase(word, a.name)) {
            if ((int)ops.size() != a.operands)
                Fail(std::string(a.name) + " takes " + std::to_string(a.operands) + " operands");
            EmitArith(a.op, ops);
            return;
        }
    }
    for (const JumpName& j : kJumpNames) {
        if (asciiEqualNoCase(word, j.name)) {
            EmitJump(j, ops);
            return;
        }
    }
    if (asciiEqualNoCase(word, "callb")) {
        if (ops.size() != 1)
            Fail("callb takes a block");
        Emit16(yxMakeWord(YX_CLASS_CONTROL, YX_CTL_CALLBLOCK, 1, 0, 0, 0));
        // The block is stored as a 16-bit number, not as an offset, so no fixup is needed.
        Emit16(BlockNumber(ops[0]));
    } else if (asciiEqualNoCase(word, "call")) {
        if (ops.size() != 2)
            Fail("call takes \"file\", \"label\"");
        // Both names become 16-bit offsets into the name area, written file first and label
        // second.
        int file = NameOffset(ops[0]);
        int label = NameOffset(ops[1]);
        Emit16(yxMakeWord(YX_CLASS_CONTROL, YX_CTL_CALL, 2, 0, YX_OPD_IMM, 0));
        Emit16(file);
        Emit16(label);
    } else if (asciiEqualNoCase(word, "ret")) {
        if (!ops.empty())
            Fail("ret takes no operands");
        Emit16(yxMakeWord(YX_CLASS_CONTROL, YX_CTL_RET, 0, 0, 0, 0));
    } else if (asciiEqualNoCase(word, "end") || asciiEqualNoCase(word, "resume")) {
        if (!ops.empty())
            Fail(std::string(word) + " takes no operands");
        // Both words put a code into the first argument register and issue the internal host
        // command, whose word carries a count of 0 even though a register was loaded.
        Operand code{ YX_OPD_IMM, asciiEqualNoCase(word, "end") ? YX_INTERNAL_RETURN : YX_INTERNAL_RESUME, std::string(), false };
        EmitMoveArg(0, code);
        Emit16(yxMakeHostWord(YX_HOST_INTERNAL, 0));
    } else if (asciiEqualNoCase(word, "host")) {
        if (ops.empty())
            Fail("host takes a command and its arguments");
        // The first operand is the command, and the rest are its arguments.
        EmitHost(CommandNumber(ops[0]), std::vector<Operand>(ops.begin() + 1, ops.end()));
    } else if (asciiEqualNoCase(word, "hostw")) {
        if (ops.size() != 2 || ops[1].type != YX_OPD_IMM || ops[1].isString || ops[1].value < 0 ||
            ops[1].value > 31)
            Fail("hostw takes a command and an argument count 0 to 31");
        // Emits the host word alone, with no moves; the code before it must have loaded as many
        // argument registers as the count says.
        Emit16(yxMakeHostWord(CommandNumber(ops[0]), ops[1].value));
    } else if (asciiEqualNoCase(word, ".word") || asciiEqualNoCase(word, ".byte")) {
        bool words = asciiEqualNoCase(word, ".word");
        // Takes any number of values, each checked against the width of its directive.
        for (const Operand& o : ops) {
            if (o.type != YX_OPD_IMM || o.isString)
                Fail("raw data must be numbers");
            words ? Emit16(o.value) : Emit8(o.value);
        }
    } else if (yxasmHostCommand(word) >= 0) {
        // Command names are tried last, so the instruction words above win over a command of the
        // same name.
        EmitHost(yxasmHostCommand(word), ops);
    } else {
        Fail("unknown instruction '" + tokens[0].text + "'");
    }
}

// Gives each named block its number in order of appearance, starting at 0, so that callb can name
// a block defined later. It looks for the same two-word form that BeginBlock accepts.
void CAssembler::PreScan(const std::vector<std::string>& lines)
{
    int blocks = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        std::vector<Token> tokens;
        std::string error;
        if (!Tokenize(lines[n], &tokens, &error))
            continue;   // reported in the main pass
        if (tokens.size() == 2 && tokens[0].kind == TOK_IDENT && tokens[1].kind == TOK_IDENT &&
            (asciiEqualNoCase(tokens[0].text.c_str(), "label") || asciiEqualNoCase(tokens[0].text.c_str(), "block"))) {
            // Block names are compared with case, unlike the words "label" and "block": "Main" and
            // "main" are two blocks.
            if (!m_blockNames.insert({ tokens[1].text, blocks }).second) {
                m_line = (int)n + 1;
                Fail("block '" + tokens[1].text + "' defined twice");
            }
            ++blocks;
        }
    }
}

bool CAssembler::Run(const char* text, size_t size, std::vector<uint8_t>* image, std::string* error)
{
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (text[i] == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += text[i];
        }
    }
    // Adds the last line even when no newline ends it, so lines holds at least one entry for empty
    // text as well.
    lines.push_back(current);
    try {
        PreScan(lines);
        for (size_t n = 0; n < lines.size(); ++n) {
            // Set before anything on the line can fail; counting starts at 1.
            m_line = (int)n + 1;
            std::vector<Token> tokens;
            std::string message;
            if (!Tokenize(lines[n], &tokens, &message))
                Fail(message);
            Statement(tokens);
        }
        // No further label follows the last block to close it; without this call its jumps stay
        // unpatched and its code never reaches the writer.
        EndBlock();
        if (m_writer.GetBlockCount() == 0) {
            m_line = (int)lines.size();
            Fail("no block");
        }
        *image = m_writer.Build();
        // The image has already been handed over when its size is tested, so it counts only if the
        // result is true.
        if (image->size() > YX_IMAGE_SIZE)
            Fail("the file grows past 131072 bytes");
    } catch (const AsmError& e) {
        if (error)
            *error = "line " + std::to_string(m_line) + ": " + e.message;
        return false;
    }
    return true;
}

}  // namespace

// Returns the command number, or -1 for a null or unknown name. Statement uses the -1 to tell
// commands from unknown instructions.
int yxasmHostCommand(const char* name)
{
    for (const HostName& h : kHostNames)
        if (name && asciiEqualNoCase(name, h.name))
            return h.command;
    return -1;
}

bool yxasmAssemble(const char* text, size_t size, std::vector<uint8_t>* image, std::string* error)
{
    // A null text or image gives false without a message; error may be null and is then left out.
    if (!text || !image)
        return false;
    // A new assembler for each call, so no block, name or string carries over from the one before.
    CAssembler assembler;
    return assembler.Run(text, size, image, error);
}
