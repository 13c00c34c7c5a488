// Damaged script files and resume blocks: a table of faults, then a seeded mutation loop over
// assembled scripts. Every case must end in a clear result (a refused start, a failed run, the
// end of the script) and never touch memory outside the context; the sanitizers watch.
#include "VmFixture.h"

#include <chrono>
#include <functional>
#include <stdio.h>
#include <stdlib.h>

namespace {

// Feeds broken script files, resume blocks and archives to the machine and the archive reader. The
// table tests damage one known field of an assembled script at a time and compare the start
// result, then run the script out and read strings from it. The mutation tests draw their edits,
// register values and host results from one seeded generator, so the order of the draws is part of
// what a seed reproduces. They mostly accept either success or refusal, and rely on bounds checks
// and on sanitizers to expose a stray access.
const char kBase[] =
    "label main\n"
    "  mov r0, 3\n"
    "  msgPut \"hello\"\n"
    "  call \"other\", \"entry\"\n"
    "  callb sub\n"
    "  ret\n"
    "block sub\n"
    "  add v1, v1, 1\n"
    "  hostw 2, 0\n"
    "  ret\n";

// Reached from kBase with r0 = 3, so the indirect store puts 5 into variable 3.
const char kOther[] = "label entry\n  mov [r0], 5\n  hostw 3, 0\n  ret\n";

void PutLe32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = (uint8_t)(v >> (8 * i));
}

// Each byte is widened before its shift; a top byte of 0x80 or more would otherwise be shifted
// into the sign bit of an int.
uint32_t Le32(const Bytes& b, size_t at)
{
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// Runs until the script ends, at most `runs` times; the last result.
int RunOut(VmTest* t, int runs, int (VmTest::*run)())
{
    // A failed run does not stop the loop, since the machine goes on after the failed instruction
    // on the next run. Only the end of the script or the run limit does.
    int result = YX_RUN_OK;
    for (int i = 0; i < runs && result != YX_RUN_END; ++i)
        result = (t->*run)();
    return result;
}

bool WriteFile(const char* path, const Bytes& bytes)
{
    FILE* fp = fopen(path, "wb");
    if (!fp)
        return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    return fclose(fp) == 0 && ok;
}

// xorshift32: the same sequence in both trees.
struct Rng {
    // The state must not be zero: shifts and exclusive ors of zero give zero again, and the
    // sequence would stand still.
    uint32_t s;
    uint32_t Next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Gives 0 to n - 1. For n = 0 it returns 0 without a division and without advancing the
    // sequence.
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
};

}  // namespace

// The using declaration makes the protected Run public under this class, so that &YxDamage::Run
// can be passed to RunOut. Its type is still a pointer to a member of VmTest.
class YxDamage : public VmTest {
public:
    using VmTest::Run;
};

struct DamageCase {
    const char* what;
    std::function<void(Bytes&)> apply;
    int start;          // the result of the start
};

TEST_F(YxDamage, DamagedFilesAreRefusedOrRunSafely)
{
    const Bytes good = assemble(kBase);
    const Bytes other = assemble(kOther);
    // The header holds the file offsets of the block table at 8, the label table at 16 and the
    // code at 24. The cases below also edit the name area at 32, the string index at 40 and the
    // string data at 48.
    const uint32_t blocks = Le32(good, 8), labels = Le32(good, 16), code = Le32(good, 24);
    const DamageCase cases[] = {
        { "intact", [](Bytes&) {}, YX_RUN_OK },
        { "empty file", [](Bytes& b) { b.clear(); }, YX_RUN_FAIL },
        { "header cut short", [](Bytes& b) { b.resize(30); }, YX_RUN_FAIL },
        { "block table past the end", [](Bytes& b) { PutLe32(b, 8, 0x10000); }, YX_RUN_FAIL },
        { "label table past the end", [](Bytes& b) { PutLe32(b, 16, (uint32_t)b.size() + 1); }, YX_RUN_FAIL },
        { "label count past the table", [](Bytes& b) { PutLe32(b, 20, 0x7FFFFFFF); }, YX_RUN_FAIL },
        { "code area past the end", [](Bytes& b) { PutLe32(b, 24, 0xFFFFFFFFu); }, YX_RUN_FAIL },
        { "name area past the end", [](Bytes& b) { PutLe32(b, 32, 0x80000000u); }, YX_RUN_FAIL },
        { "string index past the end", [](Bytes& b) { PutLe32(b, 40, (uint32_t)b.size() + 8); }, YX_RUN_FAIL },
        { "string data past the end", [](Bytes& b) { PutLe32(b, 48, (uint32_t)b.size() + 1); }, YX_RUN_FAIL },
        { "label names an unknown block", [labels](Bytes& b) { b[labels + 5] = 0x40; }, YX_RUN_FAIL },
        { "block runs past the end", [blocks](Bytes& b) { PutLe32(b, blocks + 4, 0x1000); }, YX_RUN_FAIL },
        { "block start wraps", [blocks](Bytes& b) { PutLe32(b, blocks, 0xFFFFFFF0u); }, YX_RUN_FAIL },
        { "file larger than the image", [](Bytes& b) { b.resize(YX_IMAGE_SIZE + 1); }, YX_RUN_FAIL },
        { "label name without its NUL", [labels](Bytes& b) {
              // A label is its name, a NUL and then the block number, so cutting after 3 bytes
              // leaves "mai" with no end. The later areas are moved to the cut, as their old
              // offsets would be refused first and hide the case.
              b.resize(labels + 3);
              PutLe32(b, 24, labels);
              PutLe32(b, 32, labels);
              PutLe32(b, 40, labels);
              PutLe32(b, 48, labels);
          }, YX_RUN_FAIL },
        { "string count past the index", [](Bytes& b) { PutLe32(b, 44, 0x7FFFFFFF); }, YX_RUN_OK },
        { "sub block bigger than the code", [blocks](Bytes& b) { PutLe32(b, blocks + 12, 0xFFFF); }, YX_RUN_OK },
        { "instruction cut off by its block", [blocks, code](Bytes& b) {
              // The first block ends one byte into the first instruction's operands.
              PutLe32(b, blocks + 4, 3);
              (void)code;
          }, YX_RUN_OK },
        { "garbage code", [code, blocks](Bytes& b) {
              // The first block starts at the code area, and the second word of its table entry is
              // its size, so exactly that block is overwritten. The pattern depends on the offset
              // alone and is the same on each run.
              uint32_t end = code + Le32(b, blocks + 4);
              for (uint32_t i = code; i < end; ++i)
                  b[i] = (uint8_t)(i * 37 + 11);
          }, YX_RUN_OK },
    };
    for (const DamageCase& d : cases) {
        Bytes bytes = good;
        d.apply(bytes);
        // The variables, registers and arguments are global, and SetUp runs once for the whole
        // table, so each case clears them itself.
        clearMachineGlobals();
        ASSERT_TRUE(Open({ { "main.YX", bytes }, { "other.YX", other } })) << d.what;
        EXPECT_EQ(d.start, yxRun(m_context, "main", "main", nullptr, nullptr)) << d.what;
        for (int c = 1; c < 64; ++c)
            m_host.Accept(c);
        // This holds for refused starts too, because a machine without a frame reports the end at
        // once.
        EXPECT_EQ(YX_RUN_END, RunOut(this, 32, &YxDamage::Run)) << d.what;
        char text[64];
        // The results are not compared, as they differ between cases. The calls need only stay
        // inside the image, even with no script loaded.
        yxGetString(m_context, 0, text, sizeof(text));
        yxGetString(m_context, 0x7FFFFFFF, text, sizeof(text));
    }
}

TEST_F(YxDamage, StringEntriesOutsideTheDataGiveEmptyStrings)
{
    Bytes bytes = assemble(kBase);
    // An index entry holds its length in the second word, hence index + 4 for the first string.
    uint32_t index = Le32(bytes, 40);
    PutLe32(bytes, index + 4, 0x10000);     // length past the file
    ASSERT_TRUE(Open({ { "main.YX", bytes } }));
    ASSERT_EQ(YX_RUN_OK, yxRun(m_context, "main", "main", nullptr, nullptr));
    // The old content shows that the call stores a NUL itself instead of leaving the buffer alone.
    char text[16] = "x";
    EXPECT_EQ(0, yxGetString(m_context, 0, text, sizeof(text)));
    EXPECT_STREQ("", text);
    EXPECT_EQ(0, yxGetString(m_context, 0, nullptr, 0));
}

TEST_F(YxDamage, OlderLayoutTakesStringsFromTheNameArea)
{
    Bytes bytes = assemble(kBase);
    // With this magic a string number is a byte offset into the name area. That area holds
    // "other", a NUL and "entry", so 0 gives "other", 6 gives "entry" and 7 gives "ntry".
    memcpy(bytes.data(), "YX01", 4);
    bytes.resize(Le32(bytes, 40));          // the older layout ends with the name area
    ASSERT_TRUE(Open({ { "main.YX", bytes } }));
    ASSERT_EQ(YX_RUN_OK, yxRun(m_context, "main", "main", nullptr, nullptr));
    char text[16];
    EXPECT_EQ(5, yxGetString(m_context, 0, text, sizeof(text)));
    EXPECT_STREQ("other", text);
    EXPECT_EQ(4, yxGetString(m_context, 7, text, sizeof(text)));
    EXPECT_STREQ("ntry", text);
    EXPECT_EQ(0, yxGetString(m_context, 1000, text, sizeof(text)));
    // A name area whose last text has no NUL is clipped at the end of the file.
    bytes.pop_back();
    ASSERT_TRUE(Open({ { "main.YX", bytes } }));
    ASSERT_EQ(YX_RUN_OK, yxRun(m_context, "main", "main", nullptr, nullptr));
    EXPECT_EQ(5, yxGetString(m_context, 6, text, sizeof(text)));
    EXPECT_STREQ("entry", text);
}

TEST_F(YxDamage, ACallerFileThatVanishesEndsTheScript)
{
    ASSERT_TRUE(Open({ { "main.YX", assemble(kBase) }, { "other.YX", assemble(kOther) } }));
    ASSERT_EQ(YX_RUN_OK, yxRun(m_context, "main", "main", nullptr, nullptr));
    // The number that msgPut assembles to. The first run ends at this command, the second at
    // command 3 inside other.YX.
    m_host.Accept(0x36);
    m_host.Accept(3);
    EXPECT_EQ(YX_RUN_OK, Run());
    EXPECT_EQ(YX_RUN_OK, Run());            // inside other.YX
    EXPECT_EQ("other", CurrentFile());
    // The archive now holds only other.YX: the return to main cannot load it.
    scrarcClose(m_archive);
    // The old archive had to be closed before this, since the new one reuses m_dir as its memory.
    // One entry needs 24 + 16 = 40 bytes and m_dir was sized for two, so it fits.
    ASSERT_TRUE(packArchive("SCR.ARC", { { "other.YX", assemble(kOther) } }));
    m_archive = scrarcOpen("SCR.ARC", m_dir.data(), (int)m_dir.size());
    ASSERT_NE(nullptr, m_archive);
    // The context keeps its own archive pointer, which would otherwise still lead to the closed
    // one.
    m_context->archive = m_archive;
    EXPECT_EQ(YX_RUN_END, Run());
    EXPECT_EQ(YX_RUN_END, Run());
}

// Seeded mutations of assembled scripts, run in the plain-file mode; bounded in count and time.
TEST_F(YxDamage, MutatedScriptsNeverEscapeTheMachine)
{
    const char* sources[] = {
        kBase,
        kOther,
        "label main\n  mov r5, 9990\nloop:\n  mov [r5], r5\n  add r5, r5, 3\n  jgt r5, 10010, done\n"
        "  mov r64, [v9993]\n  host 7, [r5], \"s\"\n  jmp loop\ndone:\n  resume\n  hostw 8, 2\n"
        "  callb 1\n  end\nblock b\n  call \"main\", \"main\"\n  ret\n",
        "label main\n  div v0, r1, r2\n  mod [r3], v4, 0\n  not r40, r41\n  jeq r90, r91, x\n"
        "x:\n  callb 0\n  hostw 0x1FF, 31\n",
    };
    std::vector<Bytes> bases;
    for (const char* s : sources)
        bases.push_back(assemble(s));
    const char* seedText = getenv("ML_FUZZ_SEED");
    Rng rng{ seedText ? (uint32_t)strtoul(seedText, nullptr, 0) : 0x5EED1234u };
    const auto begin = std::chrono::steady_clock::now();
    const int kIterations = 3000;
    const auto kTimeLimit = std::chrono::seconds(20);

    // Sized for the deepest stack, so that the smaller random depths chosen below fit into the
    // same block.
    std::vector<uint8_t> memory((size_t)yxGetContextSize(YX_DRIVER_DEPTH));
    std::vector<uint8_t> saved(YX_RPD1_SIZE);
    m_host.handlers.clear();
    for (int c = 0; c < 512; ++c)
        m_host.handlers[c] = [&rng](YxContext*, int) {
            if (rng.Below(4) == 0)
                yxArg[rng.Below(YX_ARG_COUNT)] = (int32_t)rng.Next();
            return rng.Below(8) != 0;
        };
    // With a null archive, scripts are read as loose files, so the file that kBase calls must lie
    // in the work folder.
    ASSERT_TRUE(WriteFile("other.YX", bases[1]));
    int iterations = 0, started = 0;
    for (; iterations < kIterations && std::chrono::steady_clock::now() - begin < kTimeLimit; ++iterations) {
        Bytes bytes = bases[rng.Below((uint32_t)bases.size())];
        // Mostly the code, where a damaged file still loads and runs; now and then the rest.
        const uint32_t code = Le32(bytes, 24), names = Le32(bytes, 32);
        int edits = 1 + (int)rng.Below(4);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            uint32_t kind = rng.Below(10);
            // The bounds are checked again on each edit because an earlier one may have shortened
            // the file. When they no longer hold, kinds 0 to 5 fall through to the single-bit
            // flip.
            if (kind < 6 && names > code && names <= bytes.size())
                bytes[code + rng.Below(names - code)] = (uint8_t)rng.Next();
            else if (kind < 8)
                bytes[rng.Below((uint32_t)bytes.size())] ^= (uint8_t)(1u << rng.Below(8));
            else if (kind < 9)
                bytes.resize(rng.Below((uint32_t)bytes.size() + 1));
            else if (bytes.size() >= YX_HEADER_SIZE)
                PutLe32(bytes, 4 * rng.Below(13), rng.Below(4) ? rng.Below((uint32_t)bytes.size() + 16) : rng.Next());
        }
        ASSERT_TRUE(WriteFile("main.YX", bytes));
        for (int i = 0; i < YX_ARG_COUNT; ++i)
            yxArg[i] = (int32_t)rng.Next();
        // Values run from -5000 to 14999, so indirect operands hit the variables 0 to 9999 as well
        // as numbers on both sides of them.
        for (int i = 0; i < YX_REG_COUNT; ++i)
            yxReg[i] = (int32_t)(rng.Next() % 20000) - 5000;
        YxContext* c = yxCreateContext(memory.data(), nullptr, 1 + (int)rng.Below(YX_DRIVER_DEPTH));
        ASSERT_NE(nullptr, c);
        // A refused start is a proper outcome here; the count after the loop makes sure that it
        // does not become the usual one.
        if (yxRun(c, "main", "main", nullptr, nullptr) != YX_RUN_OK)
            continue;
        ++started;
        for (int r = 0; r < 12; ++r) {
            if (yxRun(c, nullptr, nullptr, FakeHost::Proc, &m_host) == YX_RUN_END)
                break;
            if (rng.Below(6) == 0) {
                // Saves in the middle of a run, changes one byte at a random place and loads the
                // block back. The result is ignored: whether it is refused or taken over, the
                // following runs must cope with the state.
                yxSaveState(c, saved.data());
                saved[rng.Below(YX_RPD1_SIZE)] ^= (uint8_t)rng.Next();
                yxLoadState(c, saved.data(), "main", rng.Below(2) ? "main" : "entry");
            }
            char text[32];
            // String numbers run from -4 to 59 and buffer sizes from 0 to 32, so negative numbers
            // and an empty buffer both occur.
            yxGetString(c, (int)rng.Below(64) - 4, text, (int)rng.Below(sizeof(text) + 1));
            yxGetPosition(c, text, (int)rng.Below(sizeof(text) + 1));
        }
        // The fake host records each call, and the list would grow over thousands of scripts.
        m_host.calls.clear();
    }
    printf("mutated scripts: %d, started: %d (seed now 0x%08X)\n", iterations, started, rng.s);
    EXPECT_GT(iterations, 100);
    // Guards against a loop that passes because hardly anything ran. With the full 3000 iterations
    // more than 1000 scripts must start.
    EXPECT_GT(started, iterations / 3) << "the mutations should leave many scripts runnable";
}

// Seeded mutations of a script archive: opens fail or read entries inside the file.
TEST(ScrArcDamage, MutatedArchivesOpenSafely)
{
    CScrArcWriter writer;
    writer.Add("main.YX", "abcdefgh", 8);
    writer.Add("other.YX", "xyz", 3);
    writer.Add("tcharid.h", "", 0);
    const std::vector<unsigned char> good = writer.Build();
    Rng rng{ 0xA5C3u };
    for (int i = 0; i < 500; ++i) {
        Bytes bytes(good.begin(), good.end());
        // The bound is drawn again on each pass, so there are one to four edits, with fewer being
        // likelier: a second pass comes three times in four, and a fifth is impossible.
        for (int e = 0; e < 1 + (int)rng.Below(4); ++e) {
            if (rng.Below(5) == 0)
                bytes.resize(rng.Below((uint32_t)bytes.size() + 1));
            else if (!bytes.empty())
                bytes[rng.Below((uint32_t)bytes.size())] = (uint8_t)rng.Next();
        }
        ASSERT_TRUE(WriteFile("FUZZ.ARC", bytes));
        int size = scrarcGetDirSize("FUZZ.ARC");
        if (size < 0)
            continue;
        std::vector<uint8_t> memory((size_t)size);
        ScrArchive* a = scrarcOpen("FUZZ.ARC", memory.data(), size);
        if (!a)
            continue;
        for (int k = 0; k < a->count; ++k) {
            // The sum is taken in 64 bits, since two large 32-bit fields could wrap to a small
            // number and pass.
            EXPECT_LE((uint64_t)a->entries[k].offset + a->entries[k].size, bytes.size());
            long n = 0;
            char* data = scrarcReadEntry(a, a->entries[k].name, &n);
            // The read may return null, which free accepts. With a damaged name the lookup may
            // also find an earlier entry of the same name.
            free(data);
        }
        scrarcClose(a);
    }
}
