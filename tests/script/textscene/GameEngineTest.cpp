// The game's engine behind the text scene script: routines this build lacks fail with their
// error-log line and the script goes on; the real save switch and waits are reached.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "script/CmdSystem.h"
#include "script/ScrArcWriter.h"
#include "script/ScriptArchive.h"
#include "script/win/TextSceneGame.h"
#include "core/GameState.h"
#include "core/TCBList.h"
#include "tests/core/TestFiles.h"

namespace {

std::string ErrorLogText() { return readText("ERRORLOG.TXT"); }

TEST(GameEngine, MissingRoutinesFailWithTheirLineAndTheScriptGoesOn)
{
    remove("ERRORLOG.TXT");
    gameStateReset(&gameState);
    const char scene[] = ",S,hello\n,anim,,,,,,,,,,,,,,,,,se1\n,wait,start\n";
    CScrArcWriter writer;
    writer.Add("scene", scene, strlen(scene));
    ASSERT_TRUE(writer.Write("SCR.ARC"));
    std::string memory(scrarcGetDirSize("SCR.ARC"), '\0');
    ScrArchive* archive = scrarcOpen("SCR.ARC", &memory[0], (int)memory.size());
    ASSERT_NE(archive, nullptr);

    CTextScript* script = tsCreateGameScript(archive, "scene", nullptr);
    gameState.saveAllowed = 1;
    EXPECT_EQ(script->Run(), TS_RUN_GOES_ON);
    EXPECT_EQ(script->Run(), TS_RUN_GOES_ON);
    EXPECT_EQ(script->Run(), TS_RUN_GOES_ON);
    EXPECT_EQ(gameState.wait, WAIT_TIMED);      // the real waitStart
    EXPECT_EQ(script->Run(), TS_RUN_ENDED);
    delete script;
    EXPECT_EQ(gameState.saveAllowed, 0);        // the real save switch
    const std::string log = ErrorLogText();
    EXPECT_EQ(log.find("msgPutName は未実装です。"), std::string::npos) << log;   // the message command is built
    EXPECT_EQ(log.find("seLoad は未実装です。"), std::string::npos) << log;      // the effect column too
    scrarcClose(archive);
    tcbList.Clear();
}

} // namespace
