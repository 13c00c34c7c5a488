// The resume block "RPD1": save during a command, restore into a fresh machine, resume points.
#include "VmFixture.h"

namespace {

const char kScene[] =
    "label main\n"
    "  mov v50, 1\n"
    "  callb scene\n"
    "  hostw 9, 0\n"
    "block scene\n"
    "  mov r3, 0\n"
    "  resume\n"               // where a restored game picks up again
    "  add r3, r3, 1\n"
    "  mov r64, r3\n"
    "  hostw 5, 1\n"           // the command under way when the game is saved
    "  mov v51, r3\n"
    "  hostw 6, 0\n"
    "block other\n"
    "  resume\n"
    "  hostw 7, 0\n";

}  // namespace

TEST_F(VmTest, ResumeBlockRoundTripRepeatsTheCommandUnderWay)
{
    ASSERT_TRUE(StartMain(kScene));
    for (int c : { 5, 6, 7, 9 })
        m_host.Accept(c);
    ASSERT_EQ(YX_RUN_OK, Run());
    ASSERT_EQ(5, m_host.calls.back().command);
    yxReg[7] = -77;
    yxArg[3] = 123456;
    yxVar[1234] = 4321;
    ASSERT_EQ(YX_RPD1_SIZE, yxSaveState(m_context, nullptr));
    std::vector<uint8_t> block(YX_RPD1_SIZE);
    ASSERT_EQ(YX_RPD1_SIZE, yxSaveState(m_context, block.data()));
    EXPECT_EQ(0, memcmp(block.data(), "RPD1", 4));
    EXPECT_STREQ("main", (const char*)&block[24]);
    EXPECT_EQ(yxMakeHostWord(5, 1), block[64] | block[65] << 8);

    // A fresh machine: the script starts from "main" again and takes over at the resume point.
    clearMachineGlobals();
    yxReg[3] = 999;
    ASSERT_TRUE(Open({ { "main.YX", assemble(kScene) } }));
    m_host.calls.clear();
    ASSERT_EQ(YX_RUN_OK, yxLoadState(m_context, block.data(), "main", "main"));
    EXPECT_EQ(4321, yxVar[1234]) << "variables at once";
    EXPECT_EQ(999, yxReg[3]) << "live registers wait for the resume point";
    EXPECT_EQ(YX_RUN_OK, Run());
    ASSERT_EQ(1u, m_host.calls.size());
    EXPECT_EQ(5, m_host.calls[0].command);
    EXPECT_EQ(1, m_host.calls[0].argc);
    EXPECT_EQ(1, m_host.calls[0].args[0]);
    EXPECT_EQ(1, yxVar[50]);
    EXPECT_EQ(1, yxReg[3]);
    EXPECT_EQ(-77, yxReg[7]);
    EXPECT_EQ(123456, yxArg[3]);
    EXPECT_EQ(0, m_context->resume.frame.file[0]) << "no longer pending";
    EXPECT_EQ(YX_RUN_OK, Run());
    EXPECT_EQ(6, m_host.calls.back().command);
    EXPECT_EQ(1, yxVar[51]);
    // Saved again: the same position and command as before.
    std::vector<uint8_t> again(YX_RPD1_SIZE);
    yxSaveState(m_context, again.data());
    EXPECT_EQ(YX_RUN_OK, Run());
    EXPECT_EQ(9, m_host.calls.back().command);
    EXPECT_EQ(YX_RUN_END, Run());
}

TEST_F(VmTest, ResumePointsElsewhereOrWithoutASnapshotDoNothing)
{
    ASSERT_TRUE(StartMain(kScene));
    for (int c : { 5, 6, 7, 9 })
        m_host.Accept(c);
    ASSERT_EQ(YX_RUN_OK, Run());
    std::vector<uint8_t> block(YX_RPD1_SIZE);
    yxSaveState(m_context, block.data());
    // Without a snapshot the resume point in "other" passes on to its command.
    ASSERT_EQ(YX_RUN_OK, yxRun(m_context, "main", "main", nullptr, nullptr));
    // Restored at the label of the other block: its resume point does not match.
    ASSERT_TRUE(Open({ { "main.YX", assemble(std::string(kScene) + "label second\n  callb other\n") } }));
    ASSERT_EQ(YX_RUN_OK, yxLoadState(m_context, block.data(), "main", "second"));
    m_host.calls.clear();
    EXPECT_EQ(YX_RUN_OK, Run());
    ASSERT_EQ(1u, m_host.calls.size());
    EXPECT_EQ(7, m_host.calls[0].command);
    EXPECT_NE(0, m_context->resume.frame.file[0]) << "still pending";
}

TEST_F(VmTest, DamagedResumeBlocksAreRefusedUnchanged)
{
    ASSERT_TRUE(StartMain(kScene));
    std::vector<uint8_t> good(YX_RPD1_SIZE);
    yxSaveState(m_context, good.data());
    struct Damage {
        size_t at;
        uint8_t value;
    };
    const Damage damages[] = { { 0, 'X' }, { 4, 0x63 }, { 8, 25 }, { 12, 0 }, { 16, 0 }, { 20, 0 } };
    for (const Damage& d : damages) {
        std::vector<uint8_t> block = good;
        block[d.at] = d.value;
        block[YX_RPD1_VARS] = 0x55;
        yxVar[0] = 7;
        int frame = m_context->frameIndex;
        EXPECT_EQ(YX_RUN_FAIL, yxLoadState(m_context, block.data(), "main", "main")) << d.at;
        EXPECT_EQ(7, yxVar[0]);
        EXPECT_EQ(frame, m_context->frameIndex);
    }
    EXPECT_EQ(YX_RUN_FAIL, yxLoadState(m_context, nullptr, "main", "main"));
    EXPECT_EQ(YX_RUN_FAIL, yxLoadState(m_context, good.data(), nullptr, "main"));
    EXPECT_EQ(YX_RUN_FAIL, yxLoadState(m_context, good.data(), "main", "main", YX_RPD1_SIZE - 1));
    // A good block whose label is missing fails the call.
    EXPECT_EQ(YX_RUN_FAIL, yxLoadState(m_context, good.data(), "main", "nolabel"));
    // A saved frame name without its NUL and a saved position outside the block are harmless.
    std::vector<uint8_t> block = good;
    memset(&block[24], 'm', 32);
    ASSERT_EQ(YX_RUN_OK, yxLoadState(m_context, block.data(), "main", "main"));
    for (int c : { 5, 6, 7, 9 })
        m_host.Accept(c);
    for (int i = 0; i < 8 && Run() != YX_RUN_END; ++i) {
    }
    block = good;
    block[56] = 0xFF;
    block[57] = 0x7F;
    ASSERT_EQ(YX_RUN_OK, yxLoadState(m_context, block.data(), "main", "main"));
    int result = YX_RUN_OK;
    for (int i = 0; i < 8 && (result = Run()) != YX_RUN_END; ++i) {
    }
    EXPECT_EQ(YX_RUN_END, result);
}
