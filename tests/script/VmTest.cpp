// The machine's instructions, operands, jumps, calls and host-command dispatch.
#include "VmFixture.h"
#include "core/SjisText.h"

// Checks the script machine from the layout of its context up to its error log. Most tests
// assemble a short script, start it at a label and call Run, which executes up to the next
// accepted host command; the variables and recorded calls are then compared. A failed instruction
// also ends a run, and the next run continues after it, so the number of runs in a test mirrors
// the stops in its script. The variable, full-width text and context tests call their functions
// directly without a script.
TEST(YxContextLayout, SizeAndEmptyContext)
{
#if UINTPTR_MAX == 0xFFFFFFFFu
    // The exact size holds for 4-byte pointers only, so it is checked just in 32-bit builds.
    EXPECT_EQ(40 * 16 + 131428, yxGetContextSize(16));
#endif
    // One more frame costs 40 bytes whatever the pointer size.
    EXPECT_EQ(yxGetContextSize(16) + 40, yxGetContextSize(17));
    EXPECT_EQ(-1, yxGetContextSize(0));
    // The fill pattern shows that creating the context sets the fields checked below rather than
    // finding them zero.
    std::vector<uint8_t> memory((size_t)yxGetContextSize(4), 0xCD);
    EXPECT_EQ(nullptr, yxCreateContext(nullptr, nullptr, 4));
    EXPECT_EQ(nullptr, yxCreateContext(memory.data(), nullptr, 0));
    YxContext* c = yxCreateContext(memory.data(), nullptr, 4);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(offsetof(YxContext, depth), c->stateOffset);
    // The script image takes the last YX_IMAGE_SIZE bytes of the block, after the frames.
    EXPECT_EQ((uint32_t)(yxGetContextSize(4) - YX_IMAGE_SIZE), c->imageOffset);
    EXPECT_EQ(-1, c->frameIndex);
    EXPECT_EQ(0, c->currentFile[0]);
    EXPECT_EQ(0, c->resume.frame.file[0]);
    // An empty stack has ended; a null context fails.
    EXPECT_EQ(YX_RUN_END, yxRun(c, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(YX_RUN_FAIL, yxRun(nullptr, nullptr, nullptr, nullptr, nullptr));
}

// For the one-operand instructions mov and not, b is ignored.
struct ArithCase {
    const char* op;
    int a;
    int b;
    int expected;
};

class YxArith : public VmTest, public ::testing::WithParamInterface<ArithCase> {};

TEST_P(YxArith, StoresTheLow16BitsOfTheResult)
{
    const ArithCase& t = GetParam();
    // strcmp gives 0 on a match, so the second operand is left out exactly for mov and not.
    std::string body = std::string("label main\n") + t.op + " v10, " + std::to_string(t.a) +
                       (strcmp(t.op, "mov") && strcmp(t.op, "not") ? ", " + std::to_string(t.b) : "") +
                       "\nhostw 1, 0\n";
    ASSERT_TRUE(StartMain(body));
    m_host.Accept(1);
    EXPECT_EQ(YX_RUN_OK, Run());
    EXPECT_EQ(t.expected, yxVar[10]) << t.op << " " << t.a << ", " << t.b;
}

// Results keep their low 16 bits as a signed value: 30000 + 30000 = 60000 becomes 60000 - 65536 =
// -5536, and 300 * 300 = 90000 becomes 24464. Division cuts toward zero, so -7 / 2 is -3 and the
// remainder -1. The quotient of -32768 and -1 is 32768, which wraps back to -32768.
INSTANTIATE_TEST_SUITE_P(Table, YxArith, ::testing::Values(
    ArithCase{ "mov", -7, 0, -7 },
    ArithCase{ "add", 30000, 30000, -5536 },
    ArithCase{ "add", 32767, 1, -32768 },
    ArithCase{ "sub", -32768, 1, 32767 },
    ArithCase{ "mul", 300, 300, 24464 },
    ArithCase{ "mul", -32768, -32768, 0 },
    ArithCase{ "div", -7, 2, -3 },
    ArithCase{ "div", -32768, -1, -32768 },
    ArithCase{ "div", 5, 0, 0 },                 // division by zero gives 0 and goes on
    ArithCase{ "mod", -7, 2, -1 },
    ArithCase{ "mod", 7, -2, 1 },
    ArithCase{ "mod", 5, 0, 0 },
    ArithCase{ "and", 0x0FF0, 0x3C3C, 0x0C30 },
    ArithCase{ "or", 0x0F00, 0x00F0, 0x0FF0 },
    ArithCase{ "xor", -1, 0x00FF, -256 },
    ArithCase{ "not", 0, 0, -1 },
    ArithCase{ "eq", 3, 3, 1 },
    ArithCase{ "eq", 3, 4, 0 },
    ArithCase{ "ne", 3, 4, 1 },
    ArithCase{ "op12", 3, 4, 0 },
    ArithCase{ "land", 2, 0, 0 },
    ArithCase{ "land", -1, 5, 1 },
    ArithCase{ "gt", -1, -2, 1 },
    ArithCase{ "gt", 2, 2, 0 },
    ArithCase{ "ge", 2, 2, 1 },
    ArithCase{ "ge", -32768, 32767, 0 },
    // Immediates are 16-bit: 65535 is -1.
    ArithCase{ "add", 65535, 0, -1 }));

TEST_F(VmTest, OperandTypesReadAndStore)
{
    ASSERT_TRUE(StartMain(
        "label main\n"
        "  mov r0, 100\n"
        "  mov [r0], 11\n"        // type 1: variable 100
        "  mov v5, 200\n"
        "  mov [v5], 22\n"        // type 3: variable 200
        "  add v6, [r0], [v5]\n"  // 33
        "  mov r1, nil\n"         // type 7 reads 0
        "  mov v7, r1\n"
        "  mov v8, 5\n"
        "  .word 0x4795, 8, 8, 0x1234\n"  // add v8, v8, 0x1234 as type 5
        "  .word 0x42B0, 9, 7\n"          // mov v9, 7 as type 6
        "  hostw 1, 0\n"));
    m_host.Accept(1);
    // Set beforehand so that the 0 expected in v7 must come from the script, not from the cleared
    // variables.
    yxVar[7] = 99;
    EXPECT_EQ(YX_RUN_OK, Run());
    EXPECT_EQ(11, yxVar[100]);
    EXPECT_EQ(22, yxVar[200]);
    EXPECT_EQ(33, yxVar[6]);
    EXPECT_EQ(0, yxVar[7]);
    EXPECT_EQ(5 + 0x1234, yxVar[8]);
    EXPECT_EQ(7, yxVar[9]);
}

TEST_F(VmTest, RegistersOverlayTheTopVariablesAndArgumentsAreR64On)
{
    ASSERT_TRUE(StartMain(
        "label main\n"
        "  mov r32, -2\n"        // variables 9936 (low) and 9937 (high)
        "  mov r63, 0x1234\n"    // variables 9998 and 9999
        "  mov r95, 7\n"         // yxArg[31]
        "  jeq r34, r66, same\n" // r34 = variables 9940/9941, compared in 32 bits
        "  mov v0, 1\n"
        "same:\n"
        "  hostw 1, 0\n"));
    m_host.Accept(1);
    // Register rN from r32 to r63 covers variables 9936 + 2 * (N - 32) and the next, low half
    // first. So r34 reads 1 * 65536 + 0x1234 = 0x11234, equal to r66 in yxArg[2]. A 16-bit read
    // would see 0x1234, miss the jump and set v0 to 1.
    yxVar[9940] = 0x1234;
    yxVar[9941] = 1;
    yxArg[2] = 0x11234;
    EXPECT_EQ(YX_RUN_OK, Run());
    EXPECT_EQ(-2, yxVar[9936]);
    // The high half of r32 holds the sign of -2, so it is -1 and not 0.
    EXPECT_EQ(-1, yxVar[9937]);
    EXPECT_EQ(0x1234, yxVar[9998]);
    EXPECT_EQ(0, yxVar[9999]);
    EXPECT_EQ(7, yxArg[31]);
    EXPECT_EQ(0, yxVar[0]) << "r34 read as 0x11234";
}

TEST_F(VmTest, WideCommandResultComparesIn32BitsButCountsAs16InArithmetic)
{
    ASSERT_TRUE(StartMain(
        "label main\n"
        "  hostw 2, 0\n"             // stores 70000 in r64
        "  mov v1, 0\n"
        "  jgt r64, 30000, big\n"
        "  mov v1, 5\n"
        "big:\n"
        "  add v2, r64, 0\n"
        "  mov r0, r64\n"
        "  hostw 1, 0\n"));
    m_host.Accept(1);
    m_host.handlers[2] = [](YxContext*, int) { yxArg[0] = 70000; return 1; };
    EXPECT_EQ(YX_RUN_OK, Run());
    // The second run is needed because command 2 ended the first one.
    EXPECT_EQ(YX_RUN_OK, Run());
    // The jump sees the full 70000. Cut to 16 bits it would be 70000 - 65536 = 4464, not above
    // 30000, and v1 would become 5. The sum and the move below do get 4464.
    EXPECT_EQ(0, yxVar[1]);
    EXPECT_EQ(4464, yxVar[2]);
    EXPECT_EQ(4464, yxReg[0]);
}

// Every bad index fails its instruction (2); the next run goes on after it.
class YxBadIndex : public VmTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(YxBadIndex, FailsTheInstructionAndGoesOn)
{
    // r0 and v1 hold the numbers just outside the variables, 10000 and -1, for the cases that
    // index through them.
    ASSERT_TRUE(StartMain(std::string("label main\n  mov r0, 10000\n  mov v1, -1\n") +
                          GetParam() + "\n  mov v2, 9\n  hostw 1, 0\n"));
    m_host.Accept(1);
    EXPECT_EQ(YX_RUN_FAIL, Run()) << GetParam();
    EXPECT_EQ(YX_RUN_OK, Run());
    EXPECT_EQ(9, yxVar[2]);
    // The failed instruction must not reach the host, so the closing command is the one call
    // recorded.
    EXPECT_EQ(1u, m_host.calls.size());
}

// The raw words form operands outside the usual syntax. Jump offsets are signed 16-bit values, so
// 0x7000 leads far forward and 0x8000 means -32768, before the code.
INSTANTIATE_TEST_SUITE_P(Table, YxBadIndex, ::testing::Values(
    "mov r96, 1",            // register past 95
    "mov v3, r127",
    ".word 0x4220\n.byte 0xFF\n.word 1",  // mov r-1, 1 (a negative register byte)
    "mov [r0], 1",           // variable 10000 through a register
    "mov v3, [r0]",
    "mov [v1], 1",           // variable -1 through a variable
    "mov v10000, 1",         // variable past 9999
    "mov v3, v32767",
    "jeq r100, 0, x\nx:",    // a bad operand of a conditional jump
    ".word 0x8100, 0x7000",  // a jump past the block's end
    ".word 0x8100, 0x8000",  // a jump before the code area
    "callb -1",
    ".word 0x8A20, 0x7FFF, 0"));  // a call with a file name past the name area

TEST_F(VmTest, JumpOffsetsCountFromTheEndOfTheWord)
{
    Bytes image = assemble("label main\n  jmp next\nnext:\n  jeq r0, r1, after\nafter:\n  ret\n");
    // Block 0 starts the code area: jmp word, offset 2; jeq word, offset 4, two register bytes.
    uint32_t code = image[24] | image[25] << 8;
    // The offset is stored at code + 2, where the instruction word ends; adding 2 gives code + 4,
    // the start of the jeq. There the word ends at code + 6, and 4 more bytes skip the offset and
    // two registers to reach code + 10.
    EXPECT_EQ(2, image[code + 2] | image[code + 3] << 8);
    EXPECT_EQ(4, image[code + 6] | image[code + 7] << 8);
}

TEST_F(VmTest, ConditionalJumpsAndLoops)
{
    ASSERT_TRUE(StartMain(
        "label main\n"
        "  mov r0, 0\n"
        "  mov v0, 0\n"
        "loop:\n"
        "  add r0, r0, 1\n"
        "  add v0, v0, r0\n"
        "  jne r0, 100, loop\n"     // v0 = 5050
        "  jnz v9, skipped\n"
        "  mov v1, 1\n"
        "skipped:\n"
        "  jge r0, 100, ge\n"
        "  mov v2, 1\n"
        "ge:\n"
        "  hostw 1, 0\n"));
    m_host.Accept(1);
    EXPECT_EQ(YX_RUN_OK, Run());
    // The sum of 1 to 100 is 100 * 101 / 2 = 5050, so the loop body ran exactly 100 times.
    EXPECT_EQ(5050, yxVar[0]);
    // v9 is 0, so the jnz falls through and v1 is set. The jge with r0 = 100 is taken, which
    // leaves v2 at 0.
    EXPECT_EQ(1, yxVar[1]);
    EXPECT_EQ(0, yxVar[2]);
}

TEST_F(VmTest, EmptyBlocksReturnAtOnceAndCommandZeroEndsTheScript)
{
    ASSERT_TRUE(Open({ { "main.YX", assemble(
        "label main\n  callb empty\n  callb one\n  hostw 1, 0\n  end\n  hostw 1, 0\n"
        "block empty\n"
        "block one\n  .byte 0\n") } }));
    ASSERT_EQ(YX_RUN_OK, yxRun(m_context, "main", "main", nullptr, nullptr));
    m_host.Accept(1);
    // Both calls return without an error, the second from a block of one byte, too short for an
    // instruction word. The run then reaches command 1.
    EXPECT_EQ(YX_RUN_OK, Run());
    EXPECT_EQ(YX_RUN_END, Run());   // host command 0 with r64 = 0 in the outermost frame
    // The second command 1 stands after the end and must not be called.
    EXPECT_EQ(1u, m_host.calls.size());
    EXPECT_EQ(YX_RUN_END, Run());
}

TEST_F(VmTest, CallsIntoAnotherFileReloadTheCallerOnReturn)
{
    ASSERT_TRUE(Open({
        { "main.YX", assemble("label main\n  mov v0, 1\n  call \"Other\", \"Entry\"\n"
                              "  hostw 3, 0\n  callb sub\n  hostw 4, 0\n"
                              "block sub\n  mov v2, 3\n  ret\n") },
        { "OTHER.yx", assemble("label first\n  ret\nlabel entry\n  mov v1, 2\n  hostw 2, 0\n  ret\n") },
    }));
    ASSERT_EQ(YX_RUN_OK, yxRun(m_context, "main", "main", nullptr, nullptr));
    for (int c = 2; c <= 4; ++c)
        m_host.Accept(c);
    EXPECT_EQ(YX_RUN_OK, Run());
    EXPECT_EQ(2, m_host.calls.back().command);
    EXPECT_EQ("Other", CurrentFile());       // the name as the call gave it
    EXPECT_STREQ("Other", m_context->currentFile);
    // The return to main has to load main.YX again, or the rest of the block would be read from
    // the other file's code.
    EXPECT_EQ(YX_RUN_OK, Run());
    EXPECT_EQ(3, m_host.calls.back().command);
    EXPECT_EQ("main", CurrentFile());
    EXPECT_EQ(YX_RUN_OK, Run());
    EXPECT_EQ(4, m_host.calls.back().command);
    EXPECT_EQ(1, yxVar[0]);
    EXPECT_EQ(2, yxVar[1]);
    EXPECT_EQ(3, yxVar[2]);
    EXPECT_EQ(YX_RUN_END, Run());
}

TEST_F(VmTest, FailedCallsGoOnAfterTheCallOnTheNextRun)
{
    // Four ways for a call to fail: a missing file, a missing label in a file that exists, a block
    // number past the last one, and a missing file whose name has 31 characters.
    ASSERT_TRUE(Open({
        { "main.YX", assemble("label main\n  call \"missing\", \"main\"\n  hostw 1, 0\n"
                              "  call \"other\", \"nolabel\"\n  hostw 2, 0\n"
                              "  callb 7\n  hostw 3, 0\n"
                              "  call \"a234567890123456789012345678901\", \"x\"\n  hostw 4, 0\n") },
        { "other.YX", assemble("label entry\n  ret\n") },
    }));
    ASSERT_EQ(YX_RUN_OK, yxRun(m_context, "main", "main", nullptr, nullptr));
    for (int c = 1; c <= 4; ++c) {
        m_host.Accept(c);
        EXPECT_EQ(YX_RUN_FAIL, Run()) << "call " << c;
        EXPECT_EQ(YX_RUN_OK, Run()) << "after call " << c;
        EXPECT_EQ(c, m_host.calls.back().command);
        // Matters most for the second call, where the other file exists: after the failure the
        // caller's code must still be the one that runs.
        EXPECT_EQ("main", CurrentFile());
    }
    EXPECT_EQ(YX_RUN_END, Run());
    // The start itself fails for a missing file or label.
    EXPECT_EQ(YX_RUN_FAIL, yxRun(m_context, "main", "nothere", nullptr, nullptr));
    EXPECT_EQ(YX_RUN_FAIL, yxRun(m_context, "nofile", "main", nullptr, nullptr));
}

TEST_F(VmTest, CallsBeyondTheStackDepthFailWithoutTouchingMemory)
{
    ASSERT_TRUE(Open({ { "main.YX", assemble(
        "label main\n  add v0, v0, 1\n  callb 0\n  hostw 1, 0\n") } }, 4));
    ASSERT_EQ(YX_RUN_OK, yxRun(m_context, "main", "main", nullptr, nullptr));
    m_host.Accept(1);
    // Block 0 calls itself, so each new frame adds 1 to v0. With a depth of 4 the frames 0 to 3
    // fill up, and the fourth nested call fails with v0 = 4.
    EXPECT_EQ(YX_RUN_FAIL, Run());          // the fifth frame has no room
    EXPECT_EQ(4, yxVar[0]);
    EXPECT_EQ(3, m_context->frameIndex);
    // The failed call leaves the stack as it was, so each frame still has its own command 1 to
    // reach, one for each run.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(YX_RUN_OK, Run());        // each frame goes on to its host command, returns
    EXPECT_EQ(YX_RUN_END, Run());
}

TEST_F(VmTest, LabelsMatchWithoutRegardToCaseAndTheFirstWins)
{
    ASSERT_TRUE(Open({ { "main.YX", assemble(
        "label Main\n  hostw 1, 0\nlabel MAIN\n  hostw 2, 0\n") } }));
    ASSERT_EQ(YX_RUN_OK, yxRun(m_context, "MAIN", "main", nullptr, nullptr));
    // Command 2 is not accepted, so choosing the second label would fail the run.
    m_host.Accept(1);
    EXPECT_EQ(YX_RUN_OK, Run());
    EXPECT_EQ(1, m_host.calls.back().command);
}

TEST_F(VmTest, HostCommandsGetTheirArgumentsAndEndTheRun)
{
    ASSERT_TRUE(StartMain(
        "label main\n"
        "  msgPutName \"name\", \"text\"\n"  // 0x38, two string arguments
        "  host 0x1FF, 1, -2, v3\n"
        "  mov v0, r64\n"
        "  host 0x16\n"
        "  hostw 0x60, 31\n"
        "  hostw 1, 0\n"));
    // The start executes no instruction, so v3 can still be set before the first run.
    yxVar[3] = 1234;
    m_host.Accept(0x38);
    // A command hands its result back in yxArg[0], which the script reads as r64.
    m_host.handlers[0x1FF] = [](YxContext*, int) { yxArg[0] = 42; return 1; };
    EXPECT_EQ(YX_RUN_OK, Run());
    ASSERT_EQ(1u, m_host.calls.size());     // one host command a run
    EXPECT_EQ(0x38, m_host.calls[0].command);
    ASSERT_EQ(2, m_host.calls[0].argc);
    char name[16], text[16];
    EXPECT_EQ(4, yxGetString(m_context, m_host.calls[0].args[0], name, sizeof(name)));
    EXPECT_EQ(4, yxGetString(m_context, m_host.calls[0].args[1], text, sizeof(text)));
    EXPECT_STREQ("name", name);
    EXPECT_STREQ("text", text);
    EXPECT_EQ(YX_RUN_OK, Run());
    EXPECT_EQ(0x1FF, m_host.calls[1].command);
    EXPECT_EQ((std::vector<int32_t>{ 1, -2, 1234 }), m_host.calls[1].args);
    // A command the table does not hold fails the run; the script goes on after it.
    EXPECT_EQ(YX_RUN_FAIL, Run());
    EXPECT_EQ(42, yxVar[0]);
    EXPECT_EQ(0x16, m_host.calls[2].command);
    EXPECT_EQ(0, m_host.calls[2].argc);
    // Without a callback a command fails too.
    EXPECT_EQ(YX_RUN_FAIL, yxRun(m_context, nullptr, nullptr, nullptr, nullptr));
    m_host.Accept(1);
    EXPECT_EQ(YX_RUN_OK, Run());
    EXPECT_EQ(1, m_host.calls.back().command);
    EXPECT_EQ(YX_RUN_END, Run());
}

TEST_F(VmTest, ALoopWithoutHostCommandsYieldsAndGoesOn)
{
    // Three instructions a turn, so the step limit does not end on a multiple of 65536 turns.
    ASSERT_TRUE(StartMain("label main\nloop:\n  add v0, v0, 1\n  mov v1, v0\n  jmp loop\n"));
    // The run ends with success although no command was reached, so a script that loops cannot
    // hang its caller. The next run takes the loop up where it stopped.
    EXPECT_EQ(YX_RUN_OK, Run());
    int16_t after = yxVar[0];
    EXPECT_NE(0, after);
    EXPECT_EQ(YX_RUN_OK, Run());
    EXPECT_NE(after, yxVar[0]);
    EXPECT_TRUE(m_host.calls.empty());
}

TEST_F(VmTest, StringsAreCopiedAndBounded)
{
    ASSERT_TRUE(StartMain(
        "label main\n  host 1, \"01234567890123456789\", \"\", \"表示\"\n"));
    m_host.Accept(1);
    ASSERT_EQ(YX_RUN_OK, Run());
    int s20 = m_host.calls[0].args[0];
    char buf[32];
    memset(buf, 'x', sizeof(buf));
    // The result counts the bytes copied without the NUL: a buffer of 8 takes 7 characters. A null
    // buffer asks for the full length, 20.
    EXPECT_EQ(7, yxGetString(m_context, s20, buf, 8));
    EXPECT_STREQ("0123456", buf);
    EXPECT_EQ(20, yxGetString(m_context, s20, nullptr, 0));
    EXPECT_EQ(0, yxGetString(m_context, s20, buf, 0));
    EXPECT_EQ(0, yxGetString(m_context, m_host.calls[0].args[1], buf, sizeof(buf)));
    EXPECT_STREQ("", buf);
    EXPECT_EQ(4, yxGetString(m_context, m_host.calls[0].args[2], buf, sizeof(buf)));
    // The text is stored as Shift-JIS. The second byte of its first character is 0x5C, the code of
    // a backslash, and must not be taken for an escape.
    EXPECT_STREQ("\x95\x5c\x8e\xa6", buf);
    // An index at or past the count, or negative, gives an empty string.
    EXPECT_EQ(0, yxGetString(m_context, 3, buf, sizeof(buf)));
    EXPECT_STREQ("", buf);
    EXPECT_EQ(0, yxGetString(m_context, -1, buf, sizeof(buf)));
    EXPECT_EQ(0, yxGetString(nullptr, 0, buf, sizeof(buf)));
}

TEST(YxVars, FillAndCopyAreClippedAndCopyRunsForward)
{
    clearMachineGlobals();
    // Ten values from 9998 would run to 10007; two fit. A range that starts at -2 loses its first
    // two values in the same way and fills 0 and 1.
    yxFillVars(9998, 7, 10);
    EXPECT_EQ(7, yxVar[9998]);
    EXPECT_EQ(7, yxVar[9999]);
    EXPECT_EQ(0, yxArg[0]);
    yxFillVars(-2, 3, 4);
    EXPECT_EQ(3, yxVar[0]);
    EXPECT_EQ(3, yxVar[1]);
    EXPECT_EQ(0, yxVar[2]);
    yxFillVars(5, 9, 0);
    EXPECT_EQ(0, yxVar[5]);
    yxFillVars(10, 70000, 1);
    // 70000 is cut to its low 16 bits, 70000 - 65536 = 4464.
    EXPECT_EQ(4464, yxVar[10]);

    yxVar[100] = 1;
    yxVar[101] = 2;
    yxCopyVars(102, 100, 4);        // overlapping upwards repeats the pattern
    // Variable 104 is copied from 102, which this same call has just written. A copy that saved
    // the source first would give 1, 2, 1, 2, 0, 0.
    EXPECT_EQ((std::vector<int16_t>{ 1, 2, 1, 2, 1, 2 }),
              std::vector<int16_t>(yxVar + 100, yxVar + 106));
    yxCopyVars(9998, 100, 50);
    EXPECT_EQ(1, yxVar[9998]);
    EXPECT_EQ(2, yxVar[9999]);
    EXPECT_EQ(0, yxArg[0]);
    yxCopyVars(200, 9999, 5);
    // Only variable 9999 lies inside the source range, so one value is copied and 201 keeps its 0.
    EXPECT_EQ(2, yxVar[200]);
    EXPECT_EQ(0, yxVar[201]);
    yxCopyVars(-1, 100, 3);
    yxCopyVars(300, -1, 3);
    EXPECT_EQ(0, yxVar[300]);
}

// The text goes in; used is the number of bytes taken from it and code the resulting two-byte
// character.
struct FullWidthCase {
    const char* text;
    int used;
    uint16_t code;
};

TEST(SjisFullWidth, Table)
{
    // A voiced mark adds 1 to the code of the kana before it and takes a second byte: 0xB1 alone
    // gives 0x82A0, with 0xDE 0x82A1. A lone lead byte takes one byte and gets a zero trail byte.
    const FullWidthCase cases[] = {
        { "", 0, 0 },
        { " ", 1, 0x8140 }, { "A", 1, 0x8260 }, { "a", 1, 0x8281 }, { "0", 1, 0x824F },
        { "\"", 1, 0x8168 }, { "'", 1, 0x8166 }, { "\\", 1, 0x818F }, { "~", 1, 0x8150 },
        { "!", 1, 0x8149 }, { "z", 1, 0x829A }, { "}", 1, 0x8170 },
        { "\x82\xa0", 2, 0x82A0 }, { "\xe0\x40", 2, 0xE040 }, { "\x81", 1, 0x8100 },
        { "\xa1", 1, 0x8142 }, { "\xa5", 1, 0x8145 }, { "\xa6", 1, 0x82F0 }, { "\xb0", 1, 0x815B },
        { "\xb1", 1, 0x82A0 }, { "\xdd", 1, 0x82F1 },
        { "\xb6\xde", 2, 0x82AA },    // half-width "ka" + voiced mark: "ga"
        { "\xca\xdf", 2, 0x82CF },    // "ha" + semi-voiced mark: "pa"
        { "\xb1\xde", 2, 0x82A1 },    // whatever the kana
        { "\xde", 1, 0x00DE }, { "\x7f", 1, 0x007F }, { "\xa0", 1, 0x00A0 }, { "\n", 1, 0x000A },
    };
    for (const FullWidthCase& c : cases) {
        // Starts with a value that no case expects, so the empty text also has to store its 0.
        uint16_t code = 0xFFFF;
        // The cast prints byte values above 0x7F as positive numbers in the failure message.
        EXPECT_EQ(c.used, sjisGetFullWidth(c.text, &code)) << (int)(unsigned char)c.text[0];
        EXPECT_EQ(c.code, code) << (int)(unsigned char)c.text[0];
    }
}

namespace {

// A missing file counts as no lines. ch is an int so that EOF stays distinct from the byte 0xFF.
int CountLines(const char* path)
{
    FILE* fp = fopen(path, "rb");
    if (!fp)
        return 0;
    int lines = 0, ch;
    while ((ch = fgetc(fp)) != EOF)
        lines += ch == '\n';
    fclose(fp);
    return lines;
}

}  // namespace

TEST_F(VmTest, FailuresAreNamedAndLoggedWithinALimit)
{
    // Lines left by an earlier run would spoil the count at the end.
    remove("ERRORLOG.TXT");
    ASSERT_TRUE(Open({ { "main.YX", assemble(
        "label main\n  call \"missing\", \"x\"\n  mov v0, r99\n  callb 5\n"
        "loop:\n  mov r0, [v1]\n  jmp loop\n") } }));
    EXPECT_STREQ("", yxGetLastError());
    EXPECT_EQ(YX_RUN_FAIL, yxRun(m_context, "main", "nolabel", nullptr, nullptr));
    EXPECT_STREQ("スクリプト：main.YX：ラベルがありません（nolabel）", yxGetLastError());
    ASSERT_EQ(YX_RUN_OK, yxRun(m_context, "main", "main", nullptr, nullptr));
    EXPECT_EQ(YX_RUN_FAIL, Run());
    // The number after the file name is the byte position of the failed instruction. The call
    // takes 2 + 2 + 2 = 6 bytes and the mov 2 + 2 + 1 = 5, so the later failures stand at 6, 11
    // and 15.
    EXPECT_STREQ("スクリプト：main.YX 0：ファイルがありません（missing.YX）", yxGetLastError());
    EXPECT_EQ(YX_RUN_FAIL, Run());
    EXPECT_STREQ("スクリプト：main.YX 6：レジスタ番号が範囲外です", yxGetLastError());
    EXPECT_EQ(YX_RUN_FAIL, Run());
    EXPECT_STREQ("スクリプト：main.YX 11：ブロック番号が範囲外です", yxGetLastError());
    // Makes [v1] point at variable -5, so the mov fails on each turn of the loop.
    yxVar[1] = -5;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(YX_RUN_FAIL, Run());
    EXPECT_STREQ("スクリプト：main.YX 15：変数番号が範囲外です", yxGetLastError());
    // There were 4 + 100 = 104 failures; the log stops at 64 lines, while the last error is still
    // kept up to date.
    EXPECT_EQ(64, CountLines("ERRORLOG.TXT"));
}
