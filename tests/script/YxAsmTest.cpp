// The assembler: exact encodings, host commands by name, and errors with their line numbers.
#include "VmFixture.h"

namespace {

// Casting each byte to uint32_t before the shift keeps a top byte of 0x80 or more from being
// shifted into the sign of an int. There is no range check, so at + 3 must lie inside b.
uint32_t Le32(const Bytes& b, size_t at)
{
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// The code area of a one-block file.
Bytes Code(const std::string& text)
{
    // The label goes on a line of its own in front, because an instruction outside a block is an
    // error.
    Bytes image = assemble("label main\n" + text);
    // The header word at 24 is the start of the code area and the word at 32 the start of the
    // names that follow it. The bytes between them are the code exactly, so even one byte of
    // padding would break the comparisons below.
    uint32_t code = Le32(image, 24), names = Le32(image, 32);
    return Bytes(image.begin() + code, image.begin() + names);
}

}  // namespace

TEST(YxAsm, Encodings)
{
    struct Case {
        const char* text;
        Bytes code;
    };
    // Jump offsets count from the offset field itself: in "jmp x" the field is at 2 and the target
    // at 4, giving 2, and in "jnz v1, x" the target is at 0, giving -2 or FE FF. A host word is
    // 0xC000 + command * 32 + argument count, so 0x60 with one argument is 0xCC01, stored as 01
    // CC. Before it, a mov puts the argument in register 0x40. "end" and "resume" are both command
    // 0 with a count of 0, and differ only in the value moved there, 0 or 4.
    const Case cases[] = {
        { "mov r1, 5", { 0x20, 0x42, 0x01, 0x05, 0x00 } },
        { "add v300, [r2], [v7]", { 0x8B, 0x47, 0x2C, 0x01, 0x02, 0x07, 0x00 } },
        { "not r0, nil", { 0x38, 0x66, 0x00, 0x00, 0x00 } },
        { "sub r0, r1, -1", { 0x04, 0x4B, 0x00, 0x01, 0xFF, 0xFF } },
        { "jmp x\nx:", { 0x00, 0x81, 0x02, 0x00 } },
        { "x:\njnz v1, x", { 0x10, 0xA6, 0xFE, 0xFF, 0x01, 0x00 } },
        { "callb 3", { 0x00, 0x85, 0x03, 0x00 } },
        { "ret", { 0x00, 0x8C } },
        { "hostw 0x1FF, 31", { 0xFF, 0xFF } },
        { "host 0x60, 2", { 0x20, 0x42, 0x40, 0x02, 0x00, 0x01, 0xCC } },
        { "bgLoad 2", { 0x20, 0x42, 0x40, 0x02, 0x00, 0x01, 0xCC } },
        { "end", { 0x20, 0x42, 0x40, 0x00, 0x00, 0x00, 0xC0 } },
        { "resume", { 0x20, 0x42, 0x40, 0x04, 0x00, 0x00, 0xC0 } },
        { ".word 0x1234, -1\n.byte 7, 255", { 0x34, 0x12, 0xFF, 0xFF, 0x07, 0xFF } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, Code(c.text)) << c.text;
}

TEST(YxAsm, FileLayoutStringsNamesAndLabels)
{
    Bytes image = assemble(
        "label main\n  msgPut \"a\"\n  msgPut \"a\"\n  call \"f\", \"main\"\n"
        "block hidden\n  ret\nlabel two\n  callb hidden\n");
    // This one is an ASSERT because the reads below index into the header and would run past a
    // shorter image.
    ASSERT_GE(image.size(), (size_t)YX_HEADER_SIZE);
    EXPECT_EQ(0, memcmp(image.data(), "YX02", 4));
    EXPECT_EQ(image.size(), Le32(image, 4));
    EXPECT_EQ(3u, Le32(image, 12)) << "blocks";
    EXPECT_EQ(2u, Le32(image, 20)) << "labels: main and two";
    EXPECT_EQ(1u, Le32(image, 44)) << "equal strings share one; call names are not strings";
    uint32_t labels = Le32(image, 16);
    // Each label record is the name, a zero byte and a 16-bit block index. The plain block
    // "hidden" gets no record but still takes index 1, so "two" carries 2. That makes 5 + 2 + 4 +
    // 2 = 13 bytes.
    EXPECT_EQ(0, memcmp(&image[labels], "main\0\0\0two\0\x02\0", 13));
    uint32_t names = Le32(image, 32);
    EXPECT_EQ(0, memcmp(&image[names], "f\0main\0", 7));
}

TEST(YxAsm, ShiftJisStringsKeepTheirTrailBytes)
{
    // 表 is 0x95 0x5C: its second byte is a backslash and must not start an escape.
    Bytes image = assemble("label main\n  msgPut \"表\\\"\\x41\\n\"\n");
    // The header word at 48 is where the string bytes start. Comparing from there to the end of
    // the image also shows that no terminator or padding follows the last string.
    uint32_t data = Le32(image, 48);
    EXPECT_EQ(Bytes({ 0x95, 0x5C, '"', 'A', '\n' }), Bytes(image.begin() + data, image.end()));
}

TEST(YxAsm, ErrorsNameTheLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        { "mov r0, 1", "line 1: instruction outside a block" },
        { "label main\n  frob r0", "line 2: unknown instruction 'frob'" },
        { "label main\n\n  add r0, 1", "line 3: add takes 3 operands" },
        { "label main\n  mov 1, r0", "line 2: the destination must be" },
        { "label main\n  jmp nowhere", "line 2: jump target 'nowhere' not in this block" },
        { "label main\nx:\nx:", "line 3: jump target 'x' defined twice" },
        { "label main\nlabel main", "line 2: block 'main' defined twice" },
        { "label main\n  mov r128, 1", "line 2: register number past 127" },
        { "label main\n  mov r0, 70000", "line 2: value out of 16-bit range" },
        { "label main\n  msgPut \"open", "line 2: string not closed" },
        { "label main\n  call \"a2345678901234567890123456789012\", \"x\"", "line 2: name 'a2345" },
        { "label a2345678901234567890123456789012", "line 1: label name longer than 31 bytes" },
        { "label main\n  host 512", "line 2: host command must be 0 to 511" },
        { "label main\n  callb nosuch", "line 2: unknown block 'nosuch'" },
        { "label main\n  mov r0, 08x", "line 2: bad number '08x'" },
        { "label main\n  mov r0, @", "line 2: unexpected character 0x40" },
        { "label main\n  hostw 1, 32", "line 2: hostw takes a command and an argument count" },
        { "; nothing", "line 1: no block" },
    };
    for (const Case& c : cases) {
        Bytes image;
        std::string error;
        EXPECT_FALSE(yxasmAssemble(c.text, strlen(c.text), &image, &error)) << c.text;
        // A position of 0 means the message begins with the expected text, so a case may give just
        // the start of a longer message. A message without the text gives npos and fails as well.
        EXPECT_EQ(0u, error.find(c.error)) << c.text << " gave: " << error;
    }
}

// Lookup ignores case. An instruction such as mov is not a host command, and it gives -1 just as a
// null name does.
TEST(YxAsm, HostNamesMatchTheCommandTable)
{
    EXPECT_EQ(0x36, yxasmHostCommand("msgPut"));
    EXPECT_EQ(0x36, yxasmHostCommand("MSGPUT"));
    EXPECT_EQ(0xD1, yxasmHostCommand("textScriptRun"));
    EXPECT_EQ(0x22, yxasmHostCommand("Input"));
    EXPECT_EQ(-1, yxasmHostCommand("mov"));
    EXPECT_EQ(-1, yxasmHostCommand(nullptr));
}
