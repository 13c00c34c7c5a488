// Runs scripts that the native yxasm assembled and scrarc packed (scrfixture.sh, before the test).
#include "VmFixture.h"

#include <stdlib.h>

// Opens a packed archive from disk and runs its main script with a fake host that accepts three
// commands. Each run ends at one command, so the checks between the runs follow the script from
// its two strings, through the file "scene", to its end. The archive must already exist in the
// Data folder.
TEST(ScriptPacked, ToolOutputRunsInTheMachine)
{
    clearMachineGlobals();
    int dirSize = scrarcGetDirSize("Data/SCR.ARC");
    ASSERT_EQ(3 * 24 + 16, dirSize);
    std::vector<uint8_t> dir((size_t)dirSize);
    ScrArchive* archive = scrarcOpen("Data/SCR.ARC", dir.data(), dirSize);
    ASSERT_NE(nullptr, archive);
    // The size may be left out with a null pointer; the NUL after the data allows the string
    // comparison.
    char* header = scrarcReadEntry(archive, "TCHARID.H", nullptr);
    ASSERT_NE(nullptr, header);
    EXPECT_STREQ("#define TEST 1\n", header);
    free(header);

    std::vector<uint8_t> memory((size_t)yxGetContextSize(YX_DRIVER_DEPTH));
    YxContext* c = yxCreateContext(memory.data(), archive, YX_DRIVER_DEPTH);
    ASSERT_EQ(YX_RUN_OK, yxRun(c, "main", "main", nullptr, nullptr));
    FakeHost host;
    host.Accept(0x38);
    host.Accept(0x01);
    host.Accept(0x1FF);
    ASSERT_EQ(YX_RUN_OK, yxRun(c, nullptr, nullptr, FakeHost::Proc, &host));
    ASSERT_EQ(2, host.calls[0].argc);
    char name[32], text[32];
    // String arguments are numbers, resolved in the file now loaded, so they are read before a
    // later run can move to another script.
    yxGetString(c, host.calls[0].args[0], name, sizeof(name));
    yxGetString(c, host.calls[0].args[1], text, sizeof(text));
    EXPECT_STREQ("ソフィア", name);      // Shift-JIS at run time in both
    EXPECT_STREQ("表示", text);
    ASSERT_EQ(YX_RUN_OK, yxRun(c, nullptr, nullptr, FakeHost::Proc, &host));
    EXPECT_EQ(0x01, host.calls[1].command);
    char file[32];
    yxGetPosition(c, file, sizeof(file));
    EXPECT_STREQ("scene", file);
    ASSERT_EQ(YX_RUN_OK, yxRun(c, nullptr, nullptr, FakeHost::Proc, &host));
    EXPECT_EQ(0x1FF, host.calls[2].command);
    EXPECT_EQ((std::vector<int32_t>{ 3, -40 }), host.calls[2].args);
    EXPECT_EQ(YX_RUN_END, yxRun(c, nullptr, nullptr, FakeHost::Proc, &host));
    scrarcClose(archive);
}
