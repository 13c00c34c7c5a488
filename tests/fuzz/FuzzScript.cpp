// Fuzz readers of scripts and settings: compiled script files and the machine's resume block
// ("RPD1") run by the script machine and by the script driver with its portable commands, text scene scripts and their resume block ("RPD2") run
// over a recording engine, and the values of the two settings files.
#include "tests/fuzz/FuzzReaders.h"

#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>

#include "script/CmdSystem.h"
#include "script/ScrArcWriter.h"
#include "script/ScriptDriver.h"
#include "script/ScriptArchive.h"
#include "script/TextScript.h"
#include "script/YxVm.h"
#include "core/GameState.h"
#include "core/Settings.h"
#include "core/TCBList.h"
#include "tests/script/textscene/FakeEngine.h"
#include "tools/yxasm/YxAsm.h"

namespace {

// All archives here share this one file, so each new one replaces the last and only one may be in
// use at a time.
const char kArchive[] = "fuzz-SCR.ARC";
const int kMaxRuns = 200;            // machine runs or text scene steps for one input
const int kDepth = YX_DRIVER_DEPTH;

// An archive of the given entries in the working folder, opened; null when it cannot be made.
struct Archive {
    // dir is the memory the open archive works in. The destructor closes the archive before the
    // members go, so dir outlives it. When any step fails arc stays null, and the users must check
    // it.
    std::vector<char> dir;
    ScrArchive* arc = nullptr;
    explicit Archive(const std::map<std::string, Bytes>& entries)
    {
        CScrArcWriter writer;
        for (const auto& e : entries)
            if (!writer.Add(e.first.c_str(), e.second.data(), e.second.size()))
                return;
        if (!writer.Write(kArchive))
            return;
        int size = scrarcGetDirSize(kArchive);
        if (size <= 0)
            return;
        dir.resize((size_t)size);
        arc = scrarcOpen(kArchive, dir.data(), size);
    }
    ~Archive()
    {
        if (arc)
            scrarcClose(arc);
    }
};

// ---- the script machine

const char kMainScript[] =
    "label main\n"
    "  mov r0, 3\n"
    "  msgPut \"hello\"\n"
    "  call \"other\", \"entry\"\n"
    "  callb sub\n"
    "  mov r1, 5\n"
    "  add v300, [r2], [v7]\n"
    "x:\n"
    "  hostw 4, 0\n"
    "  sub r1, r1, 1\n"
    "  jnz r1, x\n"
    "  .word 0x1234, -1\n"
    "  ret\n"
    "block sub\n"
    "  add v1, v1, 1\n"
    "  hostw 2, 0\n"
    "  ret\n";
// Stores through r0, which the main script has set to 3 before it calls this entry.
const char kOtherScript[] = "label entry\n  mov [r0], 5\n  hostw 3, 0\n  ret\n";

Bytes assemble(const char* text)
{
    // A text that does not assemble gives an empty image, which runReader reports when it is a
    // seed.
    Bytes image;
    std::string error;
    if (!yxasmAssemble(text, strlen(text), &image, &error))
        image.clear();
    return image;
}

// Answers 1 to each call without looking at what was asked, so the script needs no host behind it.
int acceptAll(YxContext*, int, int, void*)
{
    return 1;
}

// Keeps the context inside its own memory block. The size is asked for with the same depth that
// the context is created with, and the two must agree. The context is destroyed before the block
// is freed.
struct Machine {
    std::vector<uint8_t> memory;
    YxContext* context = nullptr;
    explicit Machine(ScrArchive* arc)
    {
        memory.resize((size_t)yxGetContextSize(kDepth));
        context = yxCreateContext(memory.data(), arc, kDepth);
    }
    ~Machine()
    {
        if (context)
            yxDestroyContext(context);
    }
    // Goes on with a script that has already been started, as the null names show. The budget of
    // 200 runs is needed because a mutated script may loop without end. The context must not be
    // null here.
    void RunOut()
    {
        for (int i = 0; i < kMaxRuns; ++i)
            if (yxRun(context, nullptr, nullptr, acceptAll, nullptr) == YX_RUN_END)
                return;
    }
};

// The variables, registers and arguments are globals that outlive a machine. Clearing them makes
// the result depend on the current input alone, so a kept input shows the same finding when it is
// run by itself.
void clearMachine()
{
    memset(yxVar, 0, sizeof yxVar);
    memset(yxReg, 0, sizeof yxReg);
    memset(yxArg, 0, sizeof yxArg);
}

std::vector<Bytes> yxSeeds()
{
    return {assemble(kMainScript)};
}

void readYx(const Bytes& in)
{
    clearMachine();
    // Only the main script is the mutated input; the other is intact, so a call to it can still
    // succeed.
    Archive a({{"main.YX", in}, {"other.YX", assemble(kOtherScript)}});
    if (!a.arc)
        return;
    // Declared after the archive and so destroyed before it, because the context was created on
    // that archive.
    Machine m(a.arc);
    // The first run names the script and label to start at; only if it succeeds is the rest run.
    if (m.context && yxRun(m.context, "main", "main", nullptr, nullptr) == YX_RUN_OK)
        m.RunOut();
}

// The machine's resume block, saved by the machine itself part-way through the script.
std::vector<Bytes> rpd1Seeds()
{
    clearMachine();
    Archive a({{"main.YX", assemble(kMainScript)}, {"other.YX", assemble(kOtherScript)}});
    if (!a.arc)
        return {Bytes()};
    Machine m(a.arc);
    if (!m.context || yxRun(m.context, "main", "main", nullptr, nullptr) != YX_RUN_OK)
        return {Bytes()};
    std::vector<Bytes> seeds;
    // Saves after each of three runs, which gives blocks from three different points of the
    // script.
    for (int i = 0; i < 3; ++i) {
        yxRun(m.context, nullptr, nullptr, acceptAll, nullptr);
        // The first call, with no buffer, only tells the size; the second fills the block.
        Bytes block((size_t)yxSaveState(m.context, nullptr));
        yxSaveState(m.context, block.data());
        seeds.push_back(block);
    }
    return seeds;
}

void readRpd1(const Bytes& in)
{
    clearMachine();
    Archive a({{"main.YX", assemble(kMainScript)}, {"other.YX", assemble(kOtherScript)}});
    if (!a.arc)
        return;
    Machine m(a.arc);
    // The scripts are intact here and the block is the mutated part. Its true length goes along,
    // so the loader can tell when a block has been cut short.
    if (m.context && yxLoadState(m.context, in.data(), "main", "main", in.size()) == YX_RUN_OK)
        m.RunOut();
}

// ---- the script driver with the commands that make no platform call

const char kDriverScript[] =
    "label main\n"
    "  varFill 500, 7, 4\n"
    "  varSort 500, 4, 1\n"
    "  varCopy 400, 500, 3\n"
    "  varPutFree 300, 55, 4\n"
    "  varCountSet 300, 4\n"
    "  varLookupPair 2, 7, 5, 50, 7, 70\n"
    "  varSetList 700, 1, -2, 60000\n"
    "  varSaveFile \"fuzz.var\", 500, 4\n"
    "  varLoadFile \"fuzz.var\", 600, 4\n"
    "  cgmapAdd \"bg01\"\n"
    "  cgmapFind \"bg01\"\n"
    "  execWait 1, 0\n"
    "  call \"other\", \"entry\"\n"
    "  end\n";

// Steps the driver to the script's end or the step budget, running the tasks between frames.
void stepOut()
{
    // Each turn is one step of the script and one pass over the task list, so a command that waits
    // on a task can get on. The budget ends scripts that never finish.
    for (int i = 0; i < kMaxRuns; ++i) {
        if (scriptDriver.Step() == SCRIPT_STEP_END)
            break;
        tcbList.Exec();
    }
    // The driver and the task list are both globals, so they are emptied here and not left to the
    // next input.
    scriptDriver.Reset();
    tcbList.Clear();
}

// Only writes the file; the driver opens it by name itself, unlike the machine readers, which get
// an open archive.
bool packDriverArchive(const Bytes& main)
{
    CScrArcWriter writer;
    Bytes other = assemble(kOtherScript);
    return writer.Add("main.YX", main.data(), main.size()) && writer.Add("other.YX", other.data(), other.size()) &&
           writer.Write(kArchive);
}

// Puts the shared state that scripts can change back to its start and selects the core command
// table. It must run before the driver is opened, so that no command is looked up in another
// table.
void startDriver()
{
    clearMachine();
    gameStateReset(&gameState);
    tcbList.Clear();
    scriptOpcodeTable = scriptCoreCommands;
}

std::vector<Bytes> driverSeeds()
{
    return {assemble(kDriverScript)};
}

void readDriver(const Bytes& in)
{
    startDriver();
    // With a null block the driver starts at the beginning of the script.
    if (packDriverArchive(in) && scriptDriver.Open(kArchive, "main", nullptr))
        stepOut();
}

// The driver's resume block, saved by the driver part-way through the script.
std::vector<Bytes> driverBlockSeeds()
{
    startDriver();
    if (!packDriverArchive(assemble(kDriverScript)) || !scriptDriver.Open(kArchive, "main", nullptr))
        return {Bytes()};
    // Four steps without running any tasks in between, so the block is taken part-way through.
    for (int i = 0; i < 4; ++i)
        scriptDriver.Step();
    Bytes block((size_t)scriptDriver.SaveState(nullptr));
    scriptDriver.SaveState(block.data());
    // The global driver must not keep this script open once the seed has been made.
    scriptDriver.Reset();
    return {block};
}

void readDriverBlock(const Bytes& in)
{
    startDriver();
    if (packDriverArchive(assemble(kDriverScript)) && scriptDriver.Open(kArchive, "main", in.data(), in.size()))
        stepOut();
}

// ---- the text scene script

const char kDefines[] = "#define AI \"AI, MIO\"\r\n#define MIO mio\r\n";
// The quotes keep commas inside one cell, as in "out,white,time=5". The select and jmp lines name
// the labels L1 and L2, and AI and MIO are replaced through the defines packed beside the scene.
const char kScene[] =
    "// a scene\r\n"
    ",AI,\x82\xA0\x82\xA2\r\n"
    ",fade,\"out,white,time=5\",bg01,,,,ch_a.cdd\r\n"
    ",set,gflg_12=3\r\n"
    ",select,\"\x82\xCD\x82\xA2:L1,\x82\xA2\x82\xA2\x82\xA6:L2\"\r\n"
    ":L1\r\n"
    ",MIO,\x95\x5C\r\n"
    ",quake,\"x=4,y=2,time=3\"\r\n"
    ",jmp,L2\r\n"
    ",wait,10\r\n"
    ":L2\r\n"
    ",soundfade,\"volume=64,time=2\"\r\n"
    ",AI,end\r\n";

struct Scene {
    // Declared first because the engine is constructed with its address and members are built in
    // this order.
    CTCBList list;
    fake::Engine engine;
    Archive archive;
    explicit Scene(const Bytes& text)
        : engine(&list), archive({{"scene", text}, {"tcharid.h", Bytes(kDefines, kDefines + strlen(kDefines))}})
    {
        memset(yxVar, 0, sizeof yxVar);
    }
    // Empties the list while the engine still exists; the members themselves are destroyed after
    // this body.
    ~Scene() { list.Clear(); }
    // Runs the script from the block (or the start) to its end or the step budget.
    void Run(const void* block, size_t blockSize, Bytes* saved = nullptr)
    {
        if (!archive.arc)
            return;
        // The script lives only for this call, while the list, engine and archive belong to the
        // Scene around it.
        CTextScript script(archive.arc, "scene", block, &engine, blockSize);
        for (int i = 0; i < kMaxRuns; ++i) {
            // Saves after four runs and before the fifth. If the script has ended by then the
            // block stays empty, and the seed is reported as not made.
            if (saved && i == 4) {
                saved->resize((size_t)script.SaveState(nullptr));
                script.SaveState(saved->data());
            }
            if (script.Run() != TS_RUN_GOES_ON)
                break;
        }
    }
};

Bytes sceneText()
{
    return Bytes(kScene, kScene + strlen(kScene));
}

std::vector<Bytes> sceneSeeds()
{
    return {sceneText()};
}

void readScene(const Bytes& in)
{
    Scene scene(in);
    scene.Run(nullptr, TS_RPD2_SIZE);
}

// The resume block as the script saves it after a few steps.
std::vector<Bytes> rpd2Seeds()
{
    Bytes block;
    Scene scene(sceneText());
    scene.Run(nullptr, TS_RPD2_SIZE, &block);
    return {block};
}

void readRpd2(const Bytes& in)
{
    Scene scene(sceneText());
    // The block's real size is passed, not the nominal one, so that a shortened block is not read
    // past its end.
    scene.Run(in.data(), in.size());
}

// ---- settings values: an INI text read through the settings rules, as the profile calls do

class TextIni : public CIniAccess {
public:
    explicit TextIni(const Bytes& text)
    {
        std::string section, line;
        for (size_t i = 0; i <= text.size(); ++i) {
            // The loop goes one place past the text and sees a line end there, so a last line
            // without one still counts. The carriage return of a CR LF pair ends the line, and the
            // line feed then ends an empty one, which does nothing.
            char c = i < text.size() ? (char)text[i] : '\n';
            if (c != '\n' && c != '\r') {
                line += c;
                continue;
            }
            // The first equals sign divides the line, so "a=b=c" gives key a and value "b=c".
            // Section and key are joined by a line feed, which neither can contain, so two
            // different pairs never make the same map key. A repeated key keeps its last value.
            size_t eq = line.find('=');
            if (!line.empty() && line[0] == '[' && line.find(']') != std::string::npos)
                section = line.substr(1, line.find(']') - 1);
            else if (eq != std::string::npos)
                m_values[section + "\n" + line.substr(0, eq)] = line.substr(eq + 1);
            line.clear();
        }
    }
    // A missing key gives -1, while a value that does not start with a number gives 0.
    int ReadInt(const char* section, const char* key) override
    {
        auto it = m_values.find(std::string(section) + "\n" + key);
        return it == m_values.end() ? -1 : (int)strtol(it->second.c_str(), nullptr, 10);
    }
    void ReadString(const char* section, const char* key, char* buf, int size) override
    {
        auto it = m_values.find(std::string(section) + "\n" + key);
        std::string v = it == m_values.end() ? "" : it->second;
        if (size <= 0)
            return;
        // One byte is kept for the closing zero, so with a buffer of 4 the value "abcdef" is cut
        // to "abc". A size of 0 or less returns above, before buf is touched.
        size_t n = v.size() < (size_t)size - 1 ? v.size() : (size_t)size - 1;
        memcpy(buf, v.data(), n);
        buf[n] = 0;
    }
    bool WriteString(const char* section, const char* key, const char* value) override
    {
        // Written text is collected apart from the values, so reads on this object do not see it;
        // a new TextIni must be made from Written. The section line is repeated before each key,
        // which the constructor above accepts.
        m_written += std::string("[") + section + "]\n" + key + "=" + value + "\n";
        return true;
    }
    const std::string& Written() const { return m_written; }

private:
    std::map<std::string, std::string> m_values;
    std::string m_written;
};

std::vector<Bytes> settingsSeeds()
{
    // The braces matter: with round brackets this line would declare a function.
    TextIni ini{Bytes()};
    SysConfigValues sys;
    ConfigValues values;
    SysConfigSetDefaults(&sys);
    ConfigSetDefaults(&values);
    SysConfigWrite(&ini, &sys);
    ConfigWrite(&ini, &values);
    const std::string& text = ini.Written();
    return {Bytes(text.begin(), text.end())};
}

void readSettings(const Bytes& in)
{
    TextIni ini(in);
    SysConfigValues sys;
    ConfigValues values;
    SysConfigSetDefaults(&sys);
    ConfigSetDefaults(&values);
    // A read that fails may already have changed some fields, so the defaults are set again.
    if (!SysConfigRead(&ini, &sys))
        SysConfigSetDefaults(&sys);
    if (!ConfigRead(&ini, &values))
        ConfigSetDefaults(&values);
    // Clamping comes before the writing, so the comparison below is between values that are
    // already in range.
    SysConfigClamp(&sys);
    ConfigClamp(&values);
    // What the game writes back must read again to the same values.
    TextIni out{Bytes()};
    SysConfigWrite(&out, &sys);
    ConfigWrite(&out, &values);
    TextIni again(Bytes(out.Written().begin(), out.Written().end()));
    SysConfigValues sys2;
    ConfigValues values2;
    // Compares the raw bytes of both records, which is stricter than a comparison of chosen
    // fields. A difference is no bad memory access that a sanitizer would notice, so abort turns
    // it into a finding; runReader has already put the input on disk.
    if (!SysConfigRead(&again, &sys2) || !ConfigRead(&again, &values2) || memcmp(&sys, &sys2, sizeof sys) ||
        memcmp(&values, &values2, sizeof values))
        abort();
}

} // namespace

void fuzzScriptReaders(std::vector<FuzzReader>* out)
{
    // The rows join the table in main, so these names too are matched against its argument and
    // used in the names of the kept input files.
    out->push_back({"yx", yxSeeds, readYx});
    out->push_back({"rpd1", rpd1Seeds, readRpd1});
    out->push_back({"scriptdrv", driverSeeds, readDriver});
    out->push_back({"drvresume", driverBlockSeeds, readDriverBlock});
    out->push_back({"scene", sceneSeeds, readScene});
    out->push_back({"rpd2", rpd2Seeds, readRpd2});
    out->push_back({"settings", settingsSeeds, readSettings});
}
