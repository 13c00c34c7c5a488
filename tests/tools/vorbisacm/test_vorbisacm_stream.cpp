// The codec's decoding stream, natively under the sanitizers: the same PCM as the reference
// decoder, full blocks, loop restarts that repeat a step exactly, and damaged input.
#include "tests/tools/vorbisacm/CodecDrive.h"
#include "tools/oggwav/OggWav.h"
#include "tools/vorbisacm/VorbisStream.h"

#include <gtest/gtest.h>
#include <memory>

using namespace codectest;

namespace {

// Feeds fixture Ogg files to CVorbisStream block by block and compares the PCM it returns with
// stored reference PCM. Load reads a fixture and describes it, HintsOf and Open turn that
// description into a stream, and StageOf wraps the stream in the two callbacks that DriveFrom and
// DoStep work with. The stream keeps its position between steps, so the input must follow on from
// the last step or go back to the start of an earlier one. The result of the latest conversion
// lands in a variable of the test, which tells the kinds of failure apart. The OggWav tests at the
// end check the description and the WAVE writer without a stream.
const uint32_t kBlock = 35280; // one 200 ms block of the sound driver at 44100 Hz stereo

struct Fixture {
    std::vector<uint8_t> ogg;
    std::vector<uint8_t> pcm;
    OggWavInfo info;
};

// The checks are EXPECT, not ASSERT, because an ASSERT returns without a value and can't be used
// in a function that returns a Fixture. After a failure here the test is marked as failed but runs
// on with whatever was read.
Fixture Load(const char* name)
{
    Fixture f;
    f.ogg = ReadAll(std::string(name) + ".ogg");
    f.pcm = ReadAll(std::string(name) + ".pcm");
    std::string error;
    EXPECT_FALSE(f.ogg.empty()) << name;
    EXPECT_TRUE(OggWavDescribe(f.ogg.data(), f.ogg.size(), OGGWAVE_TAG_1, &f.info, &error)) << error;
    return f;
}

// Takes the hints from the description of the whole file, so they match the data as long as a test
// doesn't change it afterwards.
VorbisHints HintsOf(const OggWavInfo& info)
{
    VorbisHints h;
    h.avgBytesPerSec = info.format.nAvgBytesPerSec;
    h.extra = info.extra;
    return h;
}

std::unique_ptr<CVorbisStream> Open(const OggWavInfo& info, const VorbisHints& hints)
{
    return std::unique_ptr<CVorbisStream>(
        new CVorbisStream(info.format.nSamplesPerSec, info.format.nChannels, hints));
}

// The callbacks hold the plain pointers s and last, so the stream and the result variable must
// outlive the stage. The size callback can't fail; a refusal is reported by Convert alone, and its
// code stays in *last for the test to read.
Stage StageOf(CVorbisStream* s, VorbisResult* last)
{
    Stage st;
    st.sourceFor = [s](uint32_t out, uint32_t* in) {
        *in = s->SourceBytesFor(out);
        return true;
    };
    st.convert = [s, last](const uint8_t* src, uint32_t n, uint8_t* dst, uint32_t cap, uint32_t* got) {
        *last = s->Convert(src, n, dst, cap, got);
        return *last == VORBIS_OK;
    };
    return st;
}

// Every step but the ones at the end fills its block.
void ExpectFullBlocks(const DriveRun& run, uint32_t block, size_t total)
{
    size_t served = 0;
    for (const Step& s : run.steps) {
        // A step must be full if at least a whole block was left when it began. With 100000 bytes
        // in all and blocks of 35280, the steps at 0 and 35280 are checked, but the one at 70560
        // is not, since 105840 is past the end.
        if (served + block <= total) {
            EXPECT_EQ(s.output.size(), block) << "at output byte " << served;
        }
        served += s.output.size();
    }
}

struct DecodeCase {
    const char* name;
    uint32_t block;
    // False opens the stream with all hints zero, as for a file whose header tells nothing about
    // its length or rate.
    bool hints;
};

class StreamDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(StreamDecode, MatchesReferenceDecoder)
{
    const DecodeCase& c = GetParam();
    Fixture f = Load(c.name);
    VorbisHints hints = HintsOf(f.info);
    if (!c.hints)
        hints = VorbisHints{0, {0, 0, 0}};
    auto stream = Open(f.info, hints);
    VorbisResult last = VORBIS_OK;
    Stage stage = StageOf(stream.get(), &last);
    DriveRun run = DriveFrom(stage, f.ogg, 0, c.block);
    ASSERT_FALSE(run.failed) << last;
    // The length must match exactly, and this is asserted first so that the sample comparison runs
    // on buffers of equal size. Samples may differ by 1, which leaves room for rounding.
    ASSERT_EQ(run.pcm.size(), f.pcm.size());
    EXPECT_LE(MaxSampleDiff(run.pcm, f.pcm), 1);
    ExpectFullBlocks(run, c.block, f.pcm.size());
    // With hints the output size for the whole file is exact. Without them it is an estimate, and
    // the test asks just that it reaches half of the real size.
    if (c.hints)
        EXPECT_EQ(stream->OutputBytesFor((uint32_t)f.ogg.size()), f.pcm.size());
    else
        EXPECT_GE(stream->OutputBytesFor((uint32_t)f.ogg.size()), f.pcm.size() / 2);
}

// The small blocks make the stream hand out decoded sound in pieces: 4412 bytes are 1103 stereo
// frames, and 2 bytes are a single mono sample. The one case without hints shows that decoding
// itself doesn't depend on them.
INSTANTIATE_TEST_SUITE_P(Fixtures, StreamDecode,
                         ::testing::Values(DecodeCase{"stereo44", kBlock, true},
                                           DecodeCase{"mono22", kBlock, true},
                                           DecodeCase{"short44", kBlock, true},
                                           DecodeCase{"long44", kBlock, true},
                                           DecodeCase{"long44", 4412, true},
                                           DecodeCase{"stereo44", 4412, true},
                                           DecodeCase{"stereo44", kBlock, false},
                                           DecodeCase{"mono22", 2, true}));

struct FeedCase {
    const char* name;
    uint32_t inputBytes;
};

class StreamFeed : public ::testing::TestWithParam<FeedCase> {};

// Input in steps of any size, whatever splits between them (a page header, its segment table, a
// packet), decodes the same sound; short steps must not be taken for a restart of an earlier
// step that began with the same bytes.
TEST_P(StreamFeed, AnyInputSizeDecodesTheSound)
{
    const FeedCase& c = GetParam();
    Fixture f = Load(c.name);
    auto stream = Open(f.info, HintsOf(f.info));
    VorbisResult last = VORBIS_OK;
    // The input size no longer follows from what the stream asks for, so a step may bring too
    // little for any output or far more than one block needs.
    Stage stage = FixedInput(StageOf(stream.get(), &last), c.inputBytes);
    DriveRun run = DriveFrom(stage, f.ogg, 0, 4412);
    ASSERT_FALSE(run.failed) << last;
    ASSERT_EQ(run.pcm.size(), f.pcm.size());
    EXPECT_LE(MaxSampleDiff(run.pcm, f.pcm), 1);
}

// An Ogg page header has 27 fixed bytes before its segment table, so 26, 27 and 28 end the first
// step just before, at and just after that border. Steps of 1 byte split every field. 65536 is
// more than the largest Ogg page, 65307 bytes, so one step can bring a whole page and part of the
// next.
INSTANTIATE_TEST_SUITE_P(Steps, StreamFeed,
                         ::testing::Values(FeedCase{"mono22", 1}, FeedCase{"mono22", 2}, FeedCase{"mono22", 26},
                                           FeedCase{"mono22", 27}, FeedCase{"mono22", 28}, FeedCase{"mono22", 63},
                                           FeedCase{"mono22", 255}, FeedCase{"stereo44", 4412},
                                           FeedCase{"stereo44", 65536}),
                         [](const ::testing::TestParamInfo<FeedCase>& i) {
                             // The test name becomes for example mono22_26. The same fixture
                             // occurs with several sizes, and names within a suite must be unique.
                             return std::string(i.param.name) + "_" + std::to_string(i.param.inputBytes);
                         });

// The data's last byte comes alone and an earlier step began with that byte: it still ends the
// stream, where it once restarted that step and the zero fill after it was refused.
TEST(StreamEnd, LastByteAloneIsNoRestart)
{
    for (const char* name : {"stereo44", "long44"}) {
        Fixture f = Load(name);
        // An earlier audio offset whose byte equals the file's last one. The test takes 0 to mean
        // that there is none, and then stops, because without such a byte the case it is about
        // doesn't arise.
        const uint32_t like = OffsetLikeTheLastByte(f.ogg, f.info.extra.dwHeaderBytes);
        ASSERT_NE(like, 0u) << name;
        auto stream = Open(f.info, HintsOf(f.info));
        VorbisResult last = VORBIS_OK;
        Stage stage = StageOf(stream.get(), &last);
        // The two offsets force steps to begin there: the first makes the stream remember a step
        // starting with that byte, the second leaves exactly one byte for the last step.
        DriveRun run = DriveFrom(stage, f.ogg, 0, kBlock, 100000, {like, (uint32_t)f.ogg.size() - 1});
        ASSERT_FALSE(run.failed) << name << ": " << last;
        ASSERT_EQ(run.pcm.size(), f.pcm.size()) << name;
        EXPECT_LE(MaxSampleDiff(run.pcm, f.pcm), 1) << name;
    }
}

// A loop whose step is the data's short last one: after the zero fill, its input is a restart.
TEST(StreamLoop, RestartAtTheShortLastStep)
{
    Fixture f = Load("stereo44");
    const uint32_t lastStart = (uint32_t)f.ogg.size() - 10;
    auto stream = Open(f.info, HintsOf(f.info));
    VorbisResult last = VORBIS_OK;
    Stage stage = StageOf(stream.get(), &last);
    DriveRun run = DriveFrom(stage, f.ogg, 0, kBlock, 100000, {lastStart});
    ASSERT_FALSE(run.failed) << last;
    ASSERT_EQ(run.pcm.size(), f.pcm.size());
    // Points into run.steps, which must not change until the comparison below. If several steps
    // began at lastStart, the last of them is taken.
    const Step* first = nullptr;
    for (const Step& s : run.steps)
        if (s.inputStart == lastStart)
            first = &s;
    ASSERT_TRUE(first != nullptr);
    // Two empty outputs would also be equal, so the first one must hold sound for the comparison
    // to prove anything.
    ASSERT_FALSE(first->output.empty());
    Step again;
    ASSERT_TRUE(DoStep(stage, f.ogg, lastStart, kBlock, &again)) << last;
    EXPECT_EQ(again.output, first->output);
}

// The held PCM comes out of the zero-filled blocks after the data's end.
TEST(StreamEnd, ZeroFilledBlocksDeliverWhatIsHeld)
{
    Fixture f = Load("stereo44");
    auto stream = Open(f.info, HintsOf(f.info));
    VorbisResult last = VORBIS_OK;
    Stage stage = StageOf(stream.get(), &last);
    DriveRun run = DriveFrom(stage, f.ogg, 0, kBlock);
    ASSERT_FALSE(run.failed);
    size_t afterEnd = 0;
    // Steps without input come after the data's end, so their output can only be sound the stream
    // had already taken in.
    for (const Step& s : run.steps)
        if (s.inputBytes == 0)
            afterEnd += s.output.size();
    EXPECT_GT(afterEnd, 0u);
    EXPECT_EQ(run.pcm.size(), f.pcm.size());
}

// A loop restart feeds an earlier step's input again: that step's output comes again exactly,
// and the steps after it continue the sound from there, however often it loops.
TEST(StreamLoop, RestartRepeatsTheStepAndContinues)
{
    Fixture f = Load("long44");
    // Covers a loop to the very start, where the headers are fed again, one right after it, and
    // two deep in the sound. The last needs the longest fixture: step 40, its repeat and ten more
    // reach the end of block 51, which is 1799280 bytes of PCM.
    for (size_t loopStep : {size_t(0), size_t(1), size_t(17), size_t(40)}) {
        auto stream = Open(f.info, HintsOf(f.info));
        VorbisResult last = VORBIS_OK;
        Stage stage = StageOf(stream.get(), &last);
        // First pass up to a loop end a few steps after the loop step.
        std::vector<Step> first;
        uint32_t at = 0;
        size_t outAt = 0, loopOut = 0;
        for (size_t i = 0; i < loopStep + 6; ++i) {
            Step s;
            ASSERT_TRUE(DoStep(stage, f.ogg, at, kBlock, &s)) << last;
            // Noted before outAt moves on, so it is the output offset where the loop step begins,
            // not where it ends.
            if (i == loopStep)
                loopOut = outAt;
            at += s.inputBytes;
            outAt += s.output.size();
            first.push_back(std::move(s));
        }
        for (int pass = 0; pass < 2; ++pass) {
            Step again;
            ASSERT_TRUE(DoStep(stage, f.ogg, first[loopStep].inputStart, kBlock, &again)) << last;
            ASSERT_EQ(again.output, first[loopStep].output) << "loop step " << loopStep;
            // Ten more steps continue the reference from the end of the repeated step.
            uint32_t pos = again.inputStart + again.inputBytes;
            size_t ref = loopOut + again.output.size();
            // The first pass went five steps beyond the loop step, so ten steps run over the old
            // loop end and into sound this stream hasn't decoded yet. The second pass then
            // restarts from there, further on than the first one did.
            for (int i = 0; i < 10; ++i) {
                Step s;
                ASSERT_TRUE(DoStep(stage, f.ogg, pos, kBlock, &s)) << last;
                ASSERT_EQ(s.output.size(), kBlock);
                ASSERT_LE(MaxSampleDiff(s.output, f.pcm, ref), 1) << "pass " << pass << " step " << i;
                pos += s.inputBytes;
                ref += s.output.size();
            }
        }
    }
}

TEST(StreamLoop, InputFromElsewhereIsRefused)
{
    Fixture f = Load("long44");
    auto stream = Open(f.info, HintsOf(f.info));
    VorbisResult last = VORBIS_OK;
    Stage stage = StageOf(stream.get(), &last);
    Step s;
    uint32_t at = 0;
    // Several steps first, so that going back to offset 0 is a real restart and not just the
    // beginning.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(DoStep(stage, f.ogg, at, kBlock, &s));
        at += s.inputBytes;
    }
    // Restart at the first step, then jump to an offset no step started at.
    ASSERT_TRUE(DoStep(stage, f.ogg, 0, kBlock, &s));
    EXPECT_FALSE(DoStep(stage, f.ogg, 12345, kBlock, &s));
    EXPECT_EQ(last, VORBIS_ERR_POSITION);
    // A position error is final: the stream refuses later steps too, and playing on takes a new
    // stream.
    EXPECT_FALSE(DoStep(stage, f.ogg, s.inputStart + s.inputBytes, kBlock, &s)) << "errors stay";
}

struct DamageCase {
    const char* what;
    // Changes a copy of the fixture in place and may shorten it. It gets the info of the undamaged
    // file, so that it can aim at offsets relative to the end of the headers.
    std::function<void(std::vector<uint8_t>&, const OggWavInfo&)> damage;
    VorbisResult expected; // VORBIS_OK: the run ends cleanly
};

class StreamDamage : public ::testing::TestWithParam<int> {};

// The expected results draw the line between errors and quiet ends. Headers that are there but
// broken are an error, since nothing can be decoded without them. Broken audio after good headers
// is passed over, and data that merely stops early, even inside the headers, counts as a normal
// end.
const DamageCase kDamage[] = {
    {"setup header byte", [](std::vector<uint8_t>& d, const OggWavInfo& i) { d[i.extra.dwHeaderBytes - 200] ^= 0x55; },
     VORBIS_ERR_DAMAGED},
    {"no Ogg at the start", [](std::vector<uint8_t>& d, const OggWavInfo&) { memset(d.data(), 0x5A, 64); },
     VORBIS_ERR_DAMAGED},
    {"garbage instead of audio",
     [](std::vector<uint8_t>& d, const OggWavInfo& i) {
         for (size_t k = i.extra.dwHeaderBytes + 1000; k < d.size() / 2; ++k)
             d[k] = (uint8_t)(k * 131 + 7);
     },
     VORBIS_OK},
    {"truncated", [](std::vector<uint8_t>& d, const OggWavInfo&) { d.resize(d.size() * 3 / 5); }, VORBIS_OK},
    {"headers only", [](std::vector<uint8_t>& d, const OggWavInfo& i) { d.resize(i.extra.dwHeaderBytes); },
     VORBIS_OK},
    {"half a header", [](std::vector<uint8_t>& d, const OggWavInfo& i) { d.resize(i.extra.dwHeaderBytes / 2); },
     VORBIS_OK},
};

TEST_P(StreamDamage, EndsWithoutCrash)
{
    const DamageCase& c = kDamage[GetParam()];
    Fixture f = Load("stereo44");
    std::vector<uint8_t> data = f.ogg;
    c.damage(data, f.info);
    auto stream = Open(f.info, HintsOf(f.info));
    VorbisResult last = VORBIS_OK;
    Stage stage = StageOf(stream.get(), &last);
    DriveRun run = DriveFrom(stage, data, 0, kBlock, 1000);
    // DriveFrom was given a limit of 1000 steps, so reaching it means the run didn't end by
    // itself.
    ASSERT_LT(run.steps.size(), 1000u) << c.what;
    EXPECT_EQ(last, c.expected) << c.what;
    EXPECT_EQ(run.failed, c.expected != VORBIS_OK) << c.what;
    EXPECT_LE(run.pcm.size(), f.pcm.size() + kBlock) << c.what;
    // Only shortened data must still match the reference, as a prefix of it. The garbage case
    // keeps its size and loses sound in the middle, so its samples can't be compared by position.
    if (c.expected == VORBIS_OK && run.pcm.size() > 0 && data.size() < f.ogg.size()) {
        EXPECT_LE(MaxSampleDiff(run.pcm, f.pcm), 1) << c.what << ": a prefix of the sound";
    }
}

// The parameter is an index into kDamage, and the range comes from the array's size, so a new row
// there is tested without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, StreamDamage, ::testing::Range(0, (int)(sizeof(kDamage) / sizeof(kDamage[0]))));

TEST(StreamFormat, RateOrChannelsOtherThanOpenedAreRefused)
{
    Fixture f = Load("stereo44");
    // Each pair differs from the file's 44100 Hz stereo in one value, so rate and channel count
    // are each shown to be checked. No PCM may come out before the refusal.
    for (auto rc : {std::pair<uint32_t, uint32_t>{22050, 2}, {44100, 1}}) {
        CVorbisStream stream(rc.first, rc.second, HintsOf(f.info));
        VorbisResult last = VORBIS_OK;
        Stage stage = StageOf(&stream, &last);
        DriveRun run = DriveFrom(stage, f.ogg, 0, kBlock, 100);
        EXPECT_TRUE(run.failed);
        EXPECT_EQ(last, VORBIS_ERR_FORMAT);
        EXPECT_TRUE(run.pcm.empty());
    }
}

} // namespace

namespace {

// A chained file plays its first stream and ends cleanly after it.
TEST(StreamEnd, ChainedStreamPlaysItsFirstPart)
{
    Fixture f = Load("stereo44");
    Fixture tail = Load("short44");
    std::vector<uint8_t> chained = f.ogg;
    // The hints still describe the first stream alone, and the expected length is that of its PCM,
    // so nothing of the second may be heard.
    chained.insert(chained.end(), tail.ogg.begin(), tail.ogg.end());
    auto stream = Open(f.info, HintsOf(f.info));
    VorbisResult last = VORBIS_OK;
    Stage stage = StageOf(stream.get(), &last);
    DriveRun run = DriveFrom(stage, chained, 0, kBlock);
    ASSERT_FALSE(run.failed) << last;
    ASSERT_EQ(run.pcm.size(), f.pcm.size());
    EXPECT_LE(MaxSampleDiff(run.pcm, f.pcm), 1);
}

// Bytes changed or cut anywhere: the run ends (with or without an error), never beyond the sound.
TEST(StreamDamage, RandomDamageEnds)
{
    Fixture f = Load("stereo44");
    uint32_t seed = 12345;
    auto next = [&seed]() {
        // A fixed seed makes every run use the same damage, so a failing round can be repeated.
        // The shift drops the low bits, which repeat after short periods in a generator of this
        // kind.
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> data = f.ogg;
        int changes = 1 + (int)(next() % 20);
        for (int i = 0; i < changes; ++i)
            data[next() % data.size()] = (uint8_t)next();
        // Every third round also cuts the data, 20 of the 60. The new length lies between 0 and
        // one byte less than the full size, so empty input is possible too.
        if (round % 3 == 0)
            data.resize(next() % data.size());
        auto stream = Open(f.info, HintsOf(f.info));
        VorbisResult last = VORBIS_OK;
        Stage stage = StageOf(stream.get(), &last);
        DriveRun run = DriveFrom(stage, data, 0, kBlock, 1000);
        ASSERT_LT(run.steps.size(), 1000u) << "round " << round;
        EXPECT_LE(run.pcm.size(), f.pcm.size() + kBlock) << "round " << round;
    }
}

} // namespace

namespace {

uint32_t Le32(const uint8_t* p)
{
    // The top byte is cast before its shift because 0x80 and above, shifted by 24 as an int, would
    // not fit. The bytes 1E 00 00 00 give 30.
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

// The WAVE layout that oggwav writes, field by field.
TEST(OggWav, WritesTheDocumentedLayout)
{
    Fixture f = Load("mono22");
    OggWavInfo info;
    std::string error;
    ASSERT_TRUE(OggWavDescribe(f.ogg.data(), f.ogg.size(), OGGWAVE_TAG_3P, &info, &error)) << error;
    std::vector<uint8_t> wav = OggWavBuild(info, f.ogg.data(), f.ogg.size());
    const size_t pad = f.ogg.size() & 1;
    // The RIFF header, the fmt chunk's header and its 30 bytes, the data chunk's header, then the
    // Ogg file. RIFF chunks start at even offsets, so an odd file gets one pad byte, which the
    // RIFF size counts and the data chunk's size leaves out.
    ASSERT_EQ(wav.size(), 12 + 8 + 30 + 8 + f.ogg.size() + pad);
    EXPECT_EQ(memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(Le32(&wav[4]), wav.size() - 8);
    EXPECT_EQ(memcmp(&wav[8], "WAVEfmt ", 8), 0);
    EXPECT_EQ(Le32(&wav[16]), 30u);
    const uint8_t* fmt = &wav[20];
    EXPECT_EQ(fmt[0] | fmt[1] << 8, 0x6771);
    EXPECT_EQ(fmt[2] | fmt[3] << 8, 1);
    EXPECT_EQ(Le32(fmt + 4), 22050u);
    const uint32_t frames = (uint32_t)(f.pcm.size() / 2);
    // Bytes per second, rounded up: 1001 bytes for 44100 frames at 22050 Hz are 500.5, which is
    // written as 501.
    EXPECT_EQ(Le32(fmt + 8), (uint32_t)((f.ogg.size() * 22050 + frames - 1) / frames));
    EXPECT_EQ(fmt[12] | fmt[13] << 8, 1);
    EXPECT_EQ(fmt[14] | fmt[15] << 8, 16);
    // The 12 extra bytes are the three 32-bit values at 18, 22 and 26: header length, frame count
    // and file size. With the 18 bytes before them they make up the chunk's 30.
    EXPECT_EQ(fmt[16] | fmt[17] << 8, 12);
    EXPECT_GT(Le32(fmt + 18), 0u);
    EXPECT_LT(Le32(fmt + 18), f.ogg.size());
    EXPECT_EQ(memcmp(&f.ogg[Le32(fmt + 18)], "OggS", 4), 0) << "the header bytes end on a page";
    EXPECT_EQ(Le32(fmt + 22), frames);
    EXPECT_EQ(Le32(fmt + 26), f.ogg.size());
    EXPECT_EQ(memcmp(&wav[50], "data", 4), 0);
    EXPECT_EQ(Le32(&wav[54]), f.ogg.size());
    EXPECT_EQ(memcmp(&wav[58], f.ogg.data(), f.ogg.size()), 0);
}

TEST(OggWav, RefusesWhatIsNoVorbisStream)
{
    Fixture f = Load("stereo44");
    OggWavInfo info;
    std::string error;
    std::vector<uint8_t> junk(4096, 0x33);
    EXPECT_FALSE(OggWavDescribe(junk.data(), junk.size(), OGGWAVE_TAG_1, &info, &error));
    // Half of the headers is still valid Ogg, but without the complete headers there is nothing to
    // describe.
    std::vector<uint8_t> cut(f.ogg.begin(), f.ogg.begin() + f.info.extra.dwHeaderBytes / 2);
    EXPECT_FALSE(OggWavDescribe(cut.data(), cut.size(), OGGWAVE_TAG_1, &info, &error));
    std::vector<uint8_t> damaged = f.ogg;
    damaged[f.info.extra.dwHeaderBytes - 200] ^= 0x55;
    EXPECT_FALSE(OggWavDescribe(damaged.data(), damaged.size(), OGGWAVE_TAG_1, &info, &error));
    EXPECT_FALSE(OggWavDescribe(f.ogg.data(), f.ogg.size(), 0x0001, &info, &error)) << "not an Ogg tag";
    // The same bytes pass with a tag that is known, so the refusal just before was due to the tag
    // alone.
    EXPECT_TRUE(OggWavDescribe(f.ogg.data(), f.ogg.size(), OGGWAVE_TAG_2, &info, &error)) << error;
}

} // namespace
