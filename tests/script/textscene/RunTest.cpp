// The text scene script run over a script archive and a recording engine: line counting and the
// message key, labels and jumps, the resume block, every command form, and the inline waits that
// a load or the program's end cuts short.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FakeEngine.h"
#include "script/ScrArcWriter.h"
#include "script/ScriptArchive.h"
#include "script/TextInterpreter.h"
#include "script/TextScript.h"
#include "script/YxVm.h"
#include "core/GameState.h"

namespace {

#define SJ_HAI "\x82\xCD\x82\xA2"       // はい
#define SJ_IIE "\x82\xA2\x82\xA2\x82\xA6" // いいえ
#define SJ_HYO "\x95\x5C"               // 表, second byte 0x5C

// The value of AI holds a comma, so a voice line only gets the full "AI, MIO" when the quotes are
// honoured.
const char kDefines[] = "#define AI \"AI, MIO\"\r\n#define MIO mio\r\n";

// A script archive in the test's folder holding the scene and "tcharid.h".
class Archive {
public:
    // Writes the archive to disk and opens it again. Passing a null defines leaves "tcharid.h"
    // out.
    Archive(const char* name, const std::string& scene, const char* defines = kDefines)
    {
        CScrArcWriter writer;
        writer.Add(name, scene.data(), scene.size());
        if (defines)
            writer.Add("tcharid.h", defines, strlen(defines));
        EXPECT_TRUE(writer.Write("SCR.ARC"));
        const int size = scrarcGetDirSize("SCR.ARC");
        // At least one byte is allocated, so data() is usable even when the size query fails. The
        // buffer is lent to the open archive and has to live as long as it does.
        m_memory.resize(size > 0 ? size : 1);
        m_pArchive = scrarcOpen("SCR.ARC", m_memory.data(), size);
        EXPECT_NE(m_pArchive, nullptr);
    }
    // The archive is closed in the destructor body, before the members and with them its directory
    // memory are destroyed.
    ~Archive()
    {
        if (m_pArchive)
            scrarcClose(m_pArchive);
    }
    ScrArchive* Get() { return m_pArchive; }

private:
    std::vector<char> m_memory;
    ScrArchive* m_pArchive;
};

// Lines of ERRORLOG.TXT that hold the text.
int ErrorLines(const char* text)
{
    // A log that does not exist counts as 0. Binary mode keeps the bytes unchanged for the
    // comparison.
    FILE* f = fopen("ERRORLOG.TXT", "rb");
    if (!f)
        return 0;
    std::string all;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
        all.append(buffer, n);
    fclose(f);
    int count = 0;
    // This counts occurrences, so a line holding the text twice counts twice.
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
        ++count;
    return count;
}

// The columns of one line: index -> text, the rest empty.
std::string Cols(const std::map<int, std::string>& cols)
{
    // For example, {1: "fade", 3: "bg"} becomes ",fade,,bg". A value that holds commas has to
    // bring its own quotes, or it would spread over several columns.
    std::string line;
    // A map is sorted by key, so the last element has the highest column.
    const int last = cols.empty() ? 0 : cols.rbegin()->first;
    for (int i = 0; i <= last; ++i) {
        if (i)
            line += ",";
        auto it = cols.find(i);
        if (it != cols.end())
            line += it->second;
    }
    return line;
}

// Each test gets its own task list and engine. Start builds a script over a fresh archive, the
// test steps it with Run, and engine.Joined() gives the calls made so far. The test owns the
// script and deletes it before the next Start, which closes the archive the script was built on.
class TextSceneTest : public ::testing::Test {
protected:
    // The script variables are global and would carry values over from the test before.
    TextSceneTest() : engine(&list) { memset(yxVar, 0, sizeof(yxVar)); }
    // Drops tasks a test left unfinished, together with their counters.
    ~TextSceneTest() override { list.Clear(); }

    // A script over its own archive; the construction calls are cleared.
    CTextScript* Start(const std::string& scene, const void* block = nullptr,
                       size_t blockSize = TS_RPD2_SIZE)
    {
        // The old archive is closed first because both use the file SCR.ARC. With the second reset
        // alone, the new file would be written while the old archive is still open.
        archive.reset();
        archive.reset(new Archive("scene", scene));
        CTextScript* script = new CTextScript(archive->Get(), "scene", block, &engine, blockSize);
        engine.Clear();
        return script;
    }
    int32_t Count(CTextScript* script)
    {
        // Stays -1 if the script does not report a count, which no expected value matches.
        int32_t count = -1;
        script->GetPosition(nullptr, 0, &count);
        return count;
    }

    // Declared before the engine, which takes its address when it is constructed.
    CTCBList list;
    fake::Engine engine;
    std::unique_ptr<Archive> archive;
};

TEST_F(TextSceneTest, CommentsAndEmptyLinesDoNotCount)
{
    CTextScript* s = Start(",A,one\r\n// note\r\n\r\n:L1\r\n,B,two\r\n");
    // Of the five lines, the comment and the empty one are gone, which leaves the two messages and
    // the label.
    EXPECT_EQ(s->GetQueue().GetLineCount(), 3);
    EXPECT_EQ(s->Run(), TS_RUN_GOES_ON);
    // The interpreter adds the control text \p\l to the end of each message.
    EXPECT_EQ(engine.Joined(), "msgPutName(A,one\\p\\l);");
    EXPECT_EQ(s->Run(), TS_RUN_GOES_ON);    // a label outside jump mode takes a step
    EXPECT_EQ(Count(s), 2);
    engine.Clear();
    EXPECT_EQ(s->Run(), TS_RUN_GOES_ON);
    EXPECT_EQ(engine.Joined(), "msgPutName(B,two\\p\\l);");
    char name[8];
    int32_t count = 0;
    s->GetPosition(name, sizeof(name), &count);
    EXPECT_STREQ(name, "scene");
    EXPECT_EQ(count, 3);                    // the message key of the last line
    EXPECT_EQ(s->Run(), TS_RUN_ENDED);
    delete s;
}

TEST_F(TextSceneTest, JumpSkipsForwardInOneStep)
{
    // The first column "x" does not keep the command from running. The target is written L2 and
    // the label l2, so a match here shows that case is ignored.
    CTextScript* s = Start("x,jmp,L2\n,S,m1\n:l2\n,S,m2\n,jmp,nowhere\n,S,m3\n");
    EXPECT_EQ(s->Run(), TS_RUN_GOES_ON);
    EXPECT_EQ(engine.Joined(), "");         // m1 skipped, the label (any case) consumed
    EXPECT_EQ(Count(s), 3);
    EXPECT_FALSE(s->HasJumpTarget());
    EXPECT_EQ(s->Run(), TS_RUN_GOES_ON);
    EXPECT_EQ(engine.Joined(), "msgPutName(S,m2\\p\\l);");
    // The search runs over m3 to the end of the queue within this one step, so the step already
    // reports the end.
    EXPECT_EQ(s->Run(), TS_RUN_ENDED);      // a label that never comes ends the script
    EXPECT_EQ(engine.Joined(), "msgPutName(S,m2\\p\\l);");
    delete s;
}

TEST_F(TextSceneTest, LabelNameWithoutColonEndsSearch)
{
    // The third line begins with the bare name and no colon. It stops the search but is used up
    // like a label, so its own message is never put out.
    CTextScript* s = Start(",jmp,L2\n,S,m1\nL2,S,skipped\n,S,m2\n");
    s->Run();
    EXPECT_EQ(Count(s), 3);
    s->Run();
    EXPECT_EQ(engine.Joined(), "msgPutName(S,m2\\p\\l);");
    delete s;
}

TEST_F(TextSceneTest, NewScriptPlacesCharactersAndDestructorLocksSaving)
{
    // Built by hand instead of through Start, because Start clears the construction calls that are
    // checked here.
    Archive a("scene", ",S,x\n");
    CTextScript* s = new CTextScript(a.Get(), "scene", nullptr, &engine);
    // Nine character slots with two calls each, so slot n is found at 2n and 2n + 1: index 16 is
    // the position of slot 8 and index 7 the order of slot 3.
    EXPECT_EQ(engine.calls.size(), 18u);
    EXPECT_EQ(engine.calls[0], "chSetPos(0,180,0)");
    EXPECT_EQ(engine.calls[1], "charbuf_SetOrder(0,1)");
    EXPECT_EQ(engine.calls[16], "chSetPos(8,560,0)");
    EXPECT_EQ(engine.calls[7], "charbuf_SetOrder(3,4)");
    // A marker to show that the destructor leaves this variable alone.
    yxVar[701] = 2;
    engine.Clear();
    delete s;
    EXPECT_EQ(engine.Joined(), "sysSetSaveEnable(0);efxScrollStop();");
    EXPECT_EQ(yxVar[701], 2);
    // A running scroll gets one frame to stop.
    s = new CTextScript(a.Get(), "scene", nullptr, &engine);
    engine.Clear();
    // gameState is global, so the flag is set only around the delete and cleared again before
    // other scripts are built.
    gameState.scroll = 1;
    delete s;
    gameState.scroll = 0;
    EXPECT_EQ(engine.Joined(), "sysSetSaveEnable(0);efxScrollStop();Pump();");

    // Without an engine there is no interpreter, and Run says so with its own result. A scene that
    // is absent or has a refused name still gives a script, one that ends on its first step.
    CTextScript none(a.Get(), "scene", nullptr, nullptr);
    EXPECT_EQ(none.Run(), TS_RUN_NO_INTERPRETER);
    CTextScript missing(a.Get(), "absent", nullptr, &engine);
    EXPECT_EQ(missing.Run(), TS_RUN_ENDED);
    CTextScript unsafe(nullptr, "..\\scene", nullptr, &engine);
    EXPECT_EQ(unsafe.Run(), TS_RUN_ENDED);
}

// Builds a resume block by hand: the magic at 0, the block size at 4, the name at 8 in 64 bytes,
// the line count at 72 and the 16-bit variables from 76 on. Variable 5 therefore sits at 76 + 5 *
// 2. The rest stays zero.
std::vector<uint8_t> Block(const char* name, int32_t count, int16_t var5)
{
    std::vector<uint8_t> b(TS_RPD2_SIZE, 0);
    memcpy(b.data(), "RPD2", 4);
    const uint32_t size = TS_RPD2_SIZE;
    memcpy(b.data() + 4, &size, 4);
    // At most 63 bytes are copied into a zeroed field, so the name is always terminated.
    strncpy((char*)b.data() + 8, name, 63);
    memcpy(b.data() + 72, &count, 4);
    memcpy(b.data() + 76 + 10, &var5, 2);
    return b;
}

// The text of each message is its line number, so the first call after a resume shows where the
// script went on.
const char kSix[] = ",S,l1\n,S,l2\n,S,l3\n,S,l4\n,S,l5\n,S,l6\n";

TEST_F(TextSceneTest, ResumeSkipsToSavedLine)
{
    // The name is given in capitals to show that it is compared without regard to case.
    const std::vector<uint8_t> block = Block("SCENE", 5, 77);
    yxVar[701] = 1;
    CTextScript* s = Start(kSix, block.data());
    EXPECT_EQ(s->GetRestoreResult(), TS_RESTORE_DONE);
    EXPECT_EQ(engine.Joined(), "");         // positions are the saved game's
    EXPECT_EQ(yxVar[701], 0);
    EXPECT_EQ(yxVar[5], 77);
    s->Run();
    // With a count of 5 the first four lines are dropped and the fifth runs again, which brings
    // the count back to 5.
    EXPECT_EQ(engine.Joined(), "msgPutName(S,l5\\p\\l);");
    EXPECT_EQ(Count(s), 5);
    delete s;
}

TEST_F(TextSceneTest, ResumeBlockOfAnotherScriptIsIgnored)
{
    const std::vector<uint8_t> block = Block("other", 5, 77);
    CTextScript* s = Start(kSix, block.data());
    // A well-formed block for another scene is no damage: it gets its own result, none of its
    // variables are taken over, and the script starts at its first line.
    EXPECT_EQ(s->GetRestoreResult(), TS_RESTORE_OTHER_NAME);
    EXPECT_EQ(yxVar[701], 0);
    EXPECT_EQ(yxVar[5], 0);
    s->Run();
    EXPECT_EQ(engine.Joined(), "msgPutName(S,l1\\p\\l);");
    delete s;

    // A count past the end empties the queue.
    const std::vector<uint8_t> far = Block("scene", 100, 0);
    // Six lines cannot satisfy a count of 100, so nothing is left to run.
    s = Start(kSix, far.data());
    EXPECT_EQ(s->Run(), TS_RUN_ENDED);
    delete s;
}

TEST_F(TextSceneTest, ResumeBlockRoundTrip)
{
    CTextScript* s = Start(kSix);
    s->Run();
    s->Run();
    s->Run();
    // The highest variable number that scripts may use, so that a block which drops the end of the
    // variables would be noticed.
    yxVar[9999] = -3;
    // With a null pointer SaveState only returns the size needed; the second call fills the
    // buffer.
    std::vector<uint8_t> block(s->SaveState(nullptr));
    ASSERT_EQ(block.size(), (size_t)TS_RPD2_SIZE);
    EXPECT_EQ(s->SaveState(block.data()), TS_RPD2_SIZE);
    delete s;
    EXPECT_EQ(memcmp(block.data(), "RPD2", 4), 0);
    EXPECT_STREQ((const char*)block.data() + 8, "scene");
    // Cleared so that the -3 found later can only have come from the block.
    memset(yxVar, 0, sizeof(yxVar));
    engine.Clear();
    s = Start(kSix, block.data());
    EXPECT_EQ(yxVar[9999], -3);
    s->Run();
    EXPECT_EQ(engine.Joined(), "msgPutName(S,l3\\p\\l);");   // the saved line runs again
    EXPECT_EQ(Count(s), 3);
    delete s;
}

// Each row spoils one field of a block that is otherwise accepted. The script has to refuse it as
// a whole: one line in the log, no variable changed and all six lines still in the queue.
TEST_F(TextSceneTest, DamagedResumeBlocksAreRefused)
{
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>*)> apply;
    };
    // The name row fills all 64 bytes and leaves no terminator. The count row sets the highest bit
    // of the little-endian number at 72, which makes the count negative.
    const Damage damages[] = {
        { "short", [](std::vector<uint8_t>* b) { b->resize(TS_RPD2_SIZE - 1); } },
        { "magic", [](std::vector<uint8_t>* b) { (*b)[3] = '1'; } },
        { "size", [](std::vector<uint8_t>* b) { (*b)[4] ^= 1; } },
        { "name", [](std::vector<uint8_t>* b) { memset(b->data() + 8, 'A', 64); } },
        { "count", [](std::vector<uint8_t>* b) { (*b)[75] = 0x80; } },
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> block = Block("scene", 3, 77);
        d.apply(&block);
        memset(yxVar, 0, sizeof(yxVar));
        engine.Clear();
        // The log keeps growing from row to row, so only the difference shows that this block was
        // reported once.
        const int logged = ErrorLines("再開データが壊れています");
        CTextScript* s = Start(kSix, block.data(), block.size());
        EXPECT_EQ(s->GetRestoreResult(), TS_RESTORE_DAMAGED) << d.what;
        EXPECT_EQ(ErrorLines("再開データが壊れています"), logged + 1) << d.what;
        EXPECT_EQ(yxVar[5], 0) << d.what;
        EXPECT_EQ(s->GetQueue().GetLineCount(), 6) << d.what;
        delete s;
    }
}

struct LineCase {
    // One script line without its line end; the loop adds it.
    std::string line;
    std::string calls;
};

// Column 1 holds the command or the speaker and column 2 its options or the message text. Columns
// 3 to 6 are the backgrounds 0 to 3, the characters start at 7, the effects take 16 to 19 and the
// music 20 to 23. So a name in column 10 loads character 3, and "off" in column 21 concerns music
// channel 1. The expected text gives the order of the calls as well as their arguments.
TEST_F(TextSceneTest, CommandTable)
{
    // A fade loads its pictures between PrepareScreen and the effect, a quake only after its last
    // wait. Times in column 2 are in steps, so time=10 gives 1000, but sound fades are passed on
    // unscaled. A background is removed only by lower-case "off", whereas "Off" is loaded as a
    // name. Refused names make no load call, though their position is still set. With a "#" column
    // a speaker missing from the defines gives an empty second argument, and a refused voice name
    // falls back to the plain message.
    const LineCase cases[] = {
        { Cols({ { 1, "fade" }, { 2, "\"out,white,time=5\"" }, { 3, "bg01" }, { 7, "ch_a.cdd" } }),
          "PrepareScreen();Wait();bgLoad(0,bg01,1);chLoad(0,ch_a);buttons();efxFade(3,500);"
          "efxRun();Wait();SyncDrawScreen(1);Wait();buttons();" },
        { ",fade,\"in,disable_click\"",
          "PrepareScreen();Wait();buttons();efxFade(0,30);efxRun();Wait();SyncDrawScreen(0);"
          "Wait();buttons();" },
        { ",fade,\"flash,black\",bg02",
          "PrepareScreen();Wait();bgLoad(0,bg02,1);buttons();efxRun();Wait();SyncDrawScreen(1);"
          "Wait();buttons();" },
        { ",FADE,\"flash,white,time=10\"",
          "PrepareScreen();Wait();buttons();efxFlash(0,8,66);efxRun();Wait();SyncDrawScreen(1);"
          "Wait();buttons();" },
        { ",fade,,bg03", "bgLoad(0,bg03,1);" },
        { ",quake,\"vertical,async,time=3\",bg04",
          "PrepareScreen();Wait();efxQuake(1,16,300);efxRun();Wait();SyncDrawScreen(1);Wait();"
          "bgLoad(0,bg04,1);" },
        { ",quake,horizonal", "PrepareScreen();Wait();efxQuake(0,16,30);efxRun();Wait();"
                              "SyncDrawScreen(1);Wait();" },
        { ",scroll,end", "efxScrollStop();Pump();" },
        { ",scroll,\"up,distance=100,time=10\"",
          "efxScrollStop();Pump();efxScroll(0,100,1000);Wait();" },
        { ",scroll,\"right,async\"", "efxScrollStop();Pump();efxScroll(3,0,30);Pump();" },
        { Cols({ { 1, "anim" }, { 20, "\"theme,volume=64\"" } }),
          "bgmLoad(0,theme);bgmVolume(0,64);bgmPlay(0);" },
        { Cols({ { 1, "soundfade" }, { 2, "time=10" }, { 16, "off" }, { 21, "OFF" } }),
          "seFadeOut(0,1000);bgmFadeOut(1,1000);" },
        { Cols({ { 1, "efx" }, { 16, "off" }, { 17, "\"door,volume=9\"" }, { 22, "fadeout=700" },
                 { 23, "\"m2,fadein=2000\"" } }),
          "seStop(0);seLoad(1,door);sePlay(1);bgmFadeOut(2,700);bgmLoad(3,m2);bgmFadeIn(3,2000);" },
        { Cols({ { 3, "off" }, { 4, "Off" }, { 5, "x=10" }, { 6, "\"bg9,x=1,y=2\"" } }),
          "bgLoad(0,,0);bgLoad(1,Off,1);bgSetPos(2,10,0);bgSetPos(3,1,2);bgLoad(3,bg9,1);" },
        { Cols({ { 1, "anim" }, { 7, "OFF" }, { 8, "..\\evil" }, { 9, "c:\\x.cdd" },
                 { 10, "chara\\ai.v1.cdd" } }),
          "chLoad(0,);chLoad(3,chara\\ai.v1);" },
        { Cols({ { 1, "anim" }, { 16, "..\\se" }, { 20, "\\abs" }, { 3, "\"/bg,x=5\"" } }),
          "bgSetPos(0,5,0);" },
        { Cols({ { 1, "call" }, { 3, "bg" } }), "" },
        { Cols({ { 1, "jmp" }, { 3, "bg" } }), "" },
        { ",wait,start", "waitStart();" },
        { ",wait,\"time=5,click\"", "execWait(500,1);" },
        { ",wait", "" },
        { ",set_particle,\"before,windrad=5\",bg", "bgLoad(0,bg,1);" },
        { ",particle_fade,\"out,time=5\"", "particleStop(500);" },
        { ",particle_fade,in", "particleFadeIn(30);" },
        { ",particle_fade,cross", "" },
        { "#v001,AI," SJ_HYO "x", "msgPutVoice(v001,AI, MIO,AI," SJ_HYO "x\\p\\l);" },
        { "#v002,NOBODY,t", "msgPutVoice(v002,,NOBODY,t\\p\\l);" },
        { "#v003,,t", "msgPutVoice(v003,,,t\\p\\l);" },
        { "#..\\v,AI,t", "msgPutName(AI,t\\p\\l);" },
        { ",,plain", "msgPutName(,plain\\p\\l);" },
        { "x,AI", "" },
        { Cols({ { 1, "AI" }, { 2, "t" }, { 3, "bg" }, { 16, "se" }, { 20, "bgm" }, { 7, "c" } }),
          "seLoad(0,se);sePlay(0);bgmLoad(0,bgm);bgmPlay(0);bgLoad(0,bg,1);chLoad(0,c);"
          "msgPutName(AI,t\\p\\l);" },
        { "// ,fade,out", "" },
        { ":label,fade,out", "" },
    };
    // Each row gets its own script and a single step. The result of Run is not checked, because a
    // row that is only a comment leaves an empty queue.
    for (const LineCase& c : cases) {
        CTextScript* s = Start(c.line + "\n");
        s->Run();
        EXPECT_EQ(engine.Joined(), c.calls) << c.line;
        delete s;
    }
    // A lower bound, since the log may hold lines from earlier runs.
    EXPECT_GE(ErrorLines("..\\evil は使えません"), 1);
}

TEST_F(TextSceneTest, ParticleSlots)
{
    // "before" fills slot 1, while the registering line describes slot 0. The engine gets both
    // motions, slot 0 first: entries 0 and 12 are the defaults 20 and 800, then 5 and 7 from slot
    // 1.
    CTextScript* s = Start(",set_particle,\"before,windrad=5,bias_y=7\"\n"
                           ",reg_particle,\"snow.png,num=100,add,windrad=99\"\n");
    s->Run();
    s->Run();
    EXPECT_EQ(engine.Joined(), "regParticle(100,1,snow.png,20,800,5,7);");
    // The reference points into the interpreter and is valid only until the script is deleted.
    const CParticleParam& slot0 = s->GetInterpreter()->GetParticleSlot(0);
    EXPECT_EQ(slot0.image, "snow.png");
    EXPECT_EQ(slot0.motion[0], 20);     // the registering line's own motion is not kept
    delete s;
}

TEST_F(TextSceneTest, SetAndDefine)
{
    // A var of -1 marks a line that must not write anything. The value is cut to 16 bits, so 70000
    // is stored as 70000 - 65536 = 4464. The prefix has to be lower case here, unlike the selector
    // of a select line.
    const struct { const char* line; int var; int value; } sets[] = {
        { ",set,gflg_100=5", 100, 5 }, { ",set,gflg_9999=-2", 9999, -2 },
        { ",set,gflg_7=70000", 7, (int16_t)70000 },
        { ",set,gflg_10000=1", -1, 0 }, { ",set,gflg_-1=1", -1, 0 }, { ",set,GFLG_3=1", -1, 0 },
        { ",set,gflg_3", -1, 0 }, { ",set,gflg", -1, 0 }, { ",set,gflg_=4", -1, 0 },
    };
    for (const auto& c : sets) {
        memset(yxVar, 0, sizeof(yxVar));
        CTextScript* s = Start(std::string(c.line) + "\n");
        s->Run();
        // Counting the variables that are not zero shows that no other one was written by mistake.
        int nonZero = 0;
        for (int i = 0; i < YX_VAR_COUNT; ++i)
            nonZero += yxVar[i] != 0;
        if (c.var >= 0) {
            EXPECT_EQ(yxVar[c.var], c.value) << c.line;
            EXPECT_EQ(nonZero, c.value ? 1 : 0) << c.line;
        } else {
            EXPECT_EQ(nonZero, 0) << c.line;
        }
        delete s;
    }

    // Backgrounds 0 and 3 get positions and the two between them nothing, to show that a missing
    // column is placed at 0,0 and not skipped.
    std::map<int, std::string> cols = { { 1, "define" }, { 3, "\"x=1,y=2\"" }, { 6, "y=4" } };
    // Character i gets x = 10 * i and the order i, so a shifted column would show up in the
    // numbers. The last one fills column 14, which makes exactly 15 columns. Character 8 has no
    // column and still gets zeros.
    for (int i = 0; i < 8; ++i)
        cols[7 + i] = "\"x=" + std::to_string(10 * i) + ",z=" + std::to_string(i) + "\"";
    CTextScript* s = Start(Cols(cols) + "\n" + ",define,,bg\n");
    s->Run();
    const std::string calls = engine.Joined();
    EXPECT_NE(calls.find("bgSetPos(0,1,2);bgSetPos(1,0,0);bgSetPos(2,0,0);bgSetPos(3,0,4);"),
              std::string::npos);
    EXPECT_NE(calls.find("chSetPos(7,70,0);charbuf_SetOrder(7,7);chSetPos(8,0,0);"
                         "charbuf_SetOrder(8,0);"), std::string::npos);
    engine.Clear();
    s->Run();                           // fewer than 15 columns: nothing
    EXPECT_EQ(engine.Joined(), "");
    delete s;
}

TEST_F(TextSceneTest, SelectByVariable)
{
    // With a variable as selector the words after it are pairs of label and value, and the script
    // jumps to the label whose value equals the variable: 1 leads to L2. The value 2 matches no
    // pair, so the script goes on with the next line.
    const std::string scene = ",select,\"gflg100,L1,0,L2,1\"\n,S,next\n:L1\n,S,one\n:L2\n,S,two\n";
    const struct { int value; const char* first; } cases[] = {
        { 1, "msgPutName(S,two\\p\\l);" }, { 0, "msgPutName(S,one\\p\\l);" },
        { 2, "msgPutName(S,next\\p\\l);" },
    };
    for (const auto& c : cases) {
        yxVar[100] = (int16_t)c.value;
        engine.Clear();
        CTextScript* s = Start(scene);
        // This step runs the select line and also skips to the label, so the message comes with
        // the second one.
        s->Run();
        if (c.value == 2) {
            EXPECT_EQ(engine.Joined(), "");
        }
        s->Run();
        EXPECT_EQ(engine.Joined(), c.first) << c.value;
        delete s;
    }
}

TEST_F(TextSceneTest, SelectByChoice)
{
    // Without a selector the pairs are label and text. The texts go to Input in order, and after
    // the wait the answer is read from yxArg[0].
    const std::string scene = ",select,\"L1," SJ_HAI ",L2," SJ_IIE "\"\n,S,next\n:L1\n,S,one\n"
                              ":L2\n,S,two\n";
    // Answers count from 1, so 2 takes the second label. Neither 0 nor 3 belongs to one of the two
    // texts, and both go on with the next line.
    const struct { int choice; const char* calls; } cases[] = {
        { 2, "Input(100," SJ_HAI "," SJ_IIE ");Wait();msgPutName(S,two\\p\\l);" },
        { 1, "Input(100," SJ_HAI "," SJ_IIE ");Wait();msgPutName(S,one\\p\\l);" },
        { 3, "Input(100," SJ_HAI "," SJ_IIE ");Wait();msgPutName(S,next\\p\\l);" },
        { 0, "Input(100," SJ_HAI "," SJ_IIE ");Wait();msgPutName(S,next\\p\\l);" },
    };
    for (const auto& c : cases) {
        engine.choice = c.choice;
        CTextScript* s = Start(scene);
        s->Run();
        s->Run();
        EXPECT_EQ(engine.Joined(), c.calls) << c.choice;
        delete s;
    }
    // Nine choices: the first eight are shown.
    CTextScript* s = Start(",select,\"a,1,b,2,c,3,d,4,e,5,f,6,g,7,h,8,i,9\"\n");
    s->Run();
    // The labels are the letters and the texts the digits, so the record ends with 8 and the ninth
    // text is missing.
    EXPECT_EQ(engine.calls[0], "Input(100,1,2,3,4,5,6,7,8)");
    delete s;
    // A label without a text makes no pair, so the player is not asked at all.
    s = Start(",select,L1\n");
    s->Run();
    EXPECT_EQ(engine.Joined(), "");
    delete s;
}

TEST_F(TextSceneTest, TasksThatFailToRegisterAreNotWaitedFor)
{
    // Every task routine now returns -1. The script goes on without waiting, and as efxRun has
    // failed it leaves out SyncDrawScreen too, but a fade still restores the buttons.
    engine.registerTasks = false;
    CTextScript* s = Start(",fade,out,bg\n,quake,normal\n");
    s->Run();
    EXPECT_EQ(engine.Joined(), "PrepareScreen();bgLoad(0,bg,1);buttons();efxFade(1,30);efxRun();"
                               "buttons();");
    engine.Clear();
    s->Run();
    EXPECT_EQ(engine.Joined(), "PrepareScreen();efxQuake(2,16,30);efxRun();");
    delete s;
}

// A load (or WM_QUIT) during an inline wait ends the line there; the load deletes the script
// from inside the nested frame, so nothing of it may be touched afterwards.
TEST_F(TextSceneTest, WaitsEndOnReloadAndQuit)
{
    const std::string scene = Cols({ { 1, "fade" }, { 2, "out" }, { 3, "bg" } }) + "\n" +
                              ",jmp,L\n";
    // Each wait takes three pump steps, so steps 1 to 3 fall into the wait after PrepareScreen, 4
    // to 6 into the one after efxRun and 7 to 9 into the one after SyncDrawScreen. A load at step
    // 5 therefore cuts the second wait and a quit at step 8 the third. The last row has no event
    // and shows the full line.
    const struct { int reloadAt; int quitAt; const char* calls; } cases[] = {
        { 2, -1, "PrepareScreen();Wait();" },
        { -1, 1, "PrepareScreen();Wait();" },
        { 5, -1, "PrepareScreen();Wait();bgLoad(0,bg,1);buttons();efxFade(1,30);efxRun();Wait();" },
        { -1, 8, "PrepareScreen();Wait();bgLoad(0,bg,1);buttons();efxFade(1,30);efxRun();Wait();"
                 "SyncDrawScreen(1);Wait();" },
        { -1, -1, "PrepareScreen();Wait();bgLoad(0,bg,1);buttons();efxFade(1,30);efxRun();Wait();"
                  "SyncDrawScreen(1);Wait();buttons();" },
    };
    for (const auto& c : cases) {
        CTextScript* s = Start(scene);
        // The engine lives through all rows, so the pump still holds the steps and flags of the
        // row before.
        fake::pump().reloadAt = c.reloadAt;
        fake::pump().quitAt = c.quitAt;
        fake::pump().reloaded = fake::pump().quitting = false;
        fake::pump().steps = 0;
        CTextScript* victim = s;
        // Stands in for the load, which deletes the script while its own Run is still on the
        // stack. Setting the pointer to null lets the test see that the event took place.
        fake::pump().onEvent = [&victim]() {
            delete victim;
            victim = nullptr;
        };
        // Run has to return normally although the script may be gone by now. After this line s is
        // used only in the row without an event.
        EXPECT_EQ(s->Run(), TS_RUN_GOES_ON);
        const std::string calls = engine.Joined();
        EXPECT_EQ(calls.substr(0, strlen(c.calls)), c.calls) << c.reloadAt << " " << c.quitAt;
        if (c.reloadAt < 0 && c.quitAt < 0) {
            EXPECT_EQ(calls, c.calls);
            // Without an event nobody else has deleted the script.
            delete s;
        } else {
            EXPECT_EQ(victim, nullptr);
            // The destructor's own calls are all that follow the cut.
            EXPECT_EQ(calls.substr(strlen(c.calls)), "sysSetSaveEnable(0);efxScrollStop();");
        }
        // The callback refers to the local variable victim and must not outlive this round.
        fake::pump().onEvent = nullptr;
        // A wait that was cut short leaves its task in the list, and the next row would run it
        // too.
        list.Clear();
    }
}

TEST_F(TextSceneTest, ScrollAndChoiceWaitsEndOnReload)
{
    // Each line waits for a task before it would load its picture or jump, so a cut in that wait
    // must leave neither a bgLoad nor a jump target.
    const char* lines[] = { ",scroll,up,bg\n", ",select,\"L1,a\"\n", ",quake,normal,bg\n" };
    for (const char* line : lines) {
        CTextScript* s = Start(line);
        // No callback is set, so this load only raises the flag. The script stays alive, can be
        // asked for its jump target and is deleted by the test.
        fake::pump().reloadAt = 2;
        fake::pump().steps = 0;
        fake::pump().reloaded = false;
        EXPECT_EQ(s->Run(), TS_RUN_GOES_ON);
        EXPECT_EQ(engine.Joined().find("bgLoad"), std::string::npos) << line;
        EXPECT_FALSE(s->HasJumpTarget()) << line;
        delete s;
        list.Clear();
    }
}

} // namespace

namespace {

// Seeded random scripts of command words, options, quotes, Shift-JIS bytes and control bytes:
// every one runs to its end without a fault, one step never runs more lines than it holds.
TEST_F(TextSceneTest, RandomScriptsRunToTheirEnd)
{
    // The comma is listed three times to make it more frequent, so that more of the lines have
    // several columns. The pieces include a lone lead byte, a control byte that ends the text,
    // refused paths and a number too large for 32 bits.
    const char* const pieces[] = {
        ",", ",", ",", "\"", "\r\n", "\n", "\r", ":", "#", "//", "=", " ", "\t", "\\",
        "fade", "quake", "scroll", "select", "jmp", "set", "wait", "define", "soundfade",
        "set_particle", "reg_particle", "particle_fade", "anim", "call", "off", "OFF",
        "in", "out", "white", "flash", "time=", "99999999999", "-5", "0", "7", "gflg",
        "gflg_9999=", "rand=", "L1", ":L1", "x=", "y=", "z=", "volume=", "fadein=", "..",
        "c:", "\\abs", "\x95\x5C", "\x83", "\x01", "start", "click", "num=", "add", "before",
    };
    const int pieceCount = (int)(sizeof(pieces) / sizeof(pieces[0]));
    // A fixed seed gives the same scripts in every run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed]() {
        // The unsigned product wraps at 32 bits by definition. The result is taken from bits 16 to
        // 30, as the low bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 300; ++round) {
        std::string scene;
        const int length = 1 + next() % 200;
        for (int i = 0; i < length; ++i)
            scene += pieces[next() % pieceCount];
        // 0 to 3 covers an answer of none as well as one past a short list.
        engine.choice = (int)(next() % 4);
        yxVar[0] = (int16_t)(next() % 3);
        CTextScript* s = Start(scene);
        // Taken before the first step, as the bound for the loop below.
        const int lines = s->GetQueue().GetLineCount();
        int steps = 0;
        // A step that goes on has to use up at least one line, so the number of steps is limited
        // by the number of lines. Without the limit a script that stands still would hang the
        // test.
        while (s->Run() == TS_RUN_GOES_ON)
            ASSERT_LE(++steps, lines + 1) << scene;
        delete s;
        // Clears what is left of this round's tasks before the next script starts.
        list.Clear();
    }
}

} // namespace
