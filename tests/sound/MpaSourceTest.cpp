// The MPEG audio source: the frame search behind tags and wrappers, the output against the
// decoder driven frame by frame, the conversion stage (test codec), and damaged streams.
#include "mpadec/mpadec.h"
#include "sound/MpaSource.h"
#include "tests/sound/SoundFiles.h"
#include "tests/mpadec/MpaWriter.h"
#include "tests/sound/TestCodec.h"

#include <gtest/gtest.h>

using namespace sndtest;

namespace {

// An input opened on bytes that are kept beside it, so they last as long as the input does.
struct Mem {
    SoundSourceIO io;
    Bytes b;
    explicit Mem(Bytes bytes) : b(std::move(bytes))
    {
        sndioInitMemory(&io);
        io.Open(&io, b.data(), (uint32_t)b.size());
    }
};

// An ID3v2 tag with a body of zeros, 10 + bodyBytes long. The size field holds 7 bits per byte,
// high group first, and leaves out the header: 990 = 7 * 128 + 94 is stored as 0, 0, 7, 94.
Bytes Id3v2(uint32_t bodyBytes)
{
    Bytes t = {'I', 'D', '3', 4, 0, 0};
    for (int shift : {21, 14, 7, 0})
        t.push_back((uint8_t)((bodyBytes >> shift) & 0x7F));
    t.resize(10 + bodyBytes, 0);
    return t;
}

Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The decoder driven directly over whole frames from `start`.
Bytes DirectDecode(const Bytes& file, uint32_t start, uint32_t end)
{
    // The search only supplies the header that sets up the decoder; decoding begins at the
    // caller's start. The decoder calls take no context object, so the tests finish a direct run
    // before they open a source to compare with it.
    Mem m(file);
    MpaFrameHeader h;
    uint32_t s = 0, size = 0;
    EXPECT_EQ(mp3srcFindFrame(&m.io, &h, &s, &size), 1);
    MpaOutputFormat f;
    EXPECT_EQ(mpaGetOutputFormat(&h, &f), 1);
    EXPECT_EQ(mpaInit(&h), 1);
    Bytes buf(file.begin(), file.begin() + end);
    // The zeros behind the last frame give the decoder room to look ahead without leaving the
    // buffer.
    buf.resize(end + 8192, 0);
    Bytes out;
    Bytes pcm(f.pcmBytesPerFrame);
    uint32_t at = start;
    while (at + (uint32_t)f.frameBytes <= end) {
        // The upper 32 bits of the result are the PCM bytes written, the lower 32 bits the stream
        // bytes used. No PCM ends the run, and the used bytes lead to the next frame.
        uint64_t r = mpaDecodeFrame(buf.data() + at, pcm.data());
        if ((r >> 32) == 0)
            break;
        out.insert(out.end(), pcm.begin(), pcm.begin() + (r >> 32));
        at += (uint32_t)r;
    }
    return out;
}

const int kAnyResult = -1;

// Opens an MPEG source over its own copy of the bytes and checks the open result at once, unless
// kAnyResult leaves that to the test. s points into m, so the object must stay where it was made.
struct Mpa {
    MpaSource m;
    Bytes file;
    SoundSource* s = &m.outer;
    explicit Mpa(Bytes f, const SndCodec* codec = nullptr, int expect = SNDSRC_OK) : file(std::move(f))
    {
        EXPECT_EQ(mp3srcInit(&m, codec), 1);
        opened = s->ops.Open(s, file.data(), (uint32_t)file.size());
        if (expect != kAnyResult) {
            EXPECT_EQ(opened, expect);
        }
    }
    // This initialiser runs before the constructor's body, so it does not wipe the result stored
    // there.
    int opened = 0;
    ~Mpa() { s->ops.Close(s); }
};

class MpaSourceFiles : public ::testing::Test {
protected:
    // The minimum sizes make a missing or empty data file fail here, and not later as a puzzling
    // mismatch.
    void SetUp() override
    {
        l3 = readBytes("l3s44.mp3");
        l2 = readBytes("l2s44.mp2");
        mono = readBytes("l3m22.mp3");
        ASSERT_GT(l3.size(), 10000u) << "fixtures.sh made the data";
        ASSERT_GT(l2.size(), 10000u);
        ASSERT_GT(mono.size(), 1000u);
    }
    Bytes l3, l2, mono;
};

TEST_F(MpaSourceFiles, FrameSearchBehindTagsAndWrappers)
{
    Bytes tag(128, 0);
    memcpy(tag.data(), "TAG", 3);
    // These three headers carry the sync bits but fail on one field each: bitrate index 0, layer
    // bits 00, and rate bits 11 (0x9C is 1001 1100).
    Bytes freeFormat = {0xFF, 0xFB, 0x00, 0x44};
    Bytes layer0 = {0xFF, 0xF9, 0x90, 0x44};
    Bytes rate3 = {0xFF, 0xFB, 0x9C, 0x44};
    const uint32_t n = (uint32_t)l3.size();
    // size is what remains after tags and wrappers are taken off, but skipped garbage still
    // counts: 100 zeros before the frames give start 100 and size n + 100. In the RIFF case the
    // data begins at 58: 12 for the header, 38 for the fmt chunk, 8 for the data chunk's header.
    const struct {
        const char* name;
        Bytes file;
        int found;
        uint32_t start, size;
    } cases[] = {
        {"raw", l3, 1, 0, n},
        {"ID3v2 of 1000 bytes", Cat(Id3v2(990), l3), 1, 1000, n},
        {"TAG trailer", Cat(l3, tag), 1, 0, n},
        {"both tags", Cat(Cat(Id3v2(990), l3), tag), 1, 1000, n},
        {"100 bytes of garbage", Cat(Bytes(100, 0), l3), 1, 100, n + 100},
        {"1023 bytes of garbage", Cat(Bytes(1023, 0), l3), 0, 0, 0},
        {"1024 bytes of garbage", Cat(Bytes(1024, 0), l3), 0, 0, 0},
        {"RIFF data chunk", Riff({{"fmt ", Fmt(0x55, 2, 44100, 0, 30)}, {"data", l3}}), 1, 12 + 38 + 8, n},
        {"RIFF without data", Riff({{"fmt ", Fmt(0x55, 2, 44100, 0, 30)}}), 0, 0, 0},
        {"ID3v2 larger than the file", Cat(Id3v2(0), Bytes(20, 0xFF)), 0, 0, 0},
        {"free format", Cat(freeFormat, Bytes(2000, 0)), 0, 0, 0},
        {"layer code 0", Cat(layer0, Bytes(2000, 0)), 0, 0, 0},
        {"reserved rate", Cat(rate3, Bytes(2000, 0)), 0, 0, 0},
        {"three bytes", Bytes{0xFF, 0xFB, 0x90}, 0, 0, 0},
        {"TAG alone", Bytes(tag.begin(), tag.begin() + 3), 0, 0, 0},
    };
    for (const auto& c : cases) {
        Bytes file = c.file;
        // The tag was built with an empty body; the last size byte now claims 127 bytes, while
        // only 20 follow the tag's header.
        if (std::string(c.name) == "ID3v2 larger than the file")
            file[9] = 0x7F;
        Mem m(file);
        MpaFrameHeader h;
        // 77 is not an expected value in the table, so a successful search must have written both
        // results.
        uint32_t start = 77, size = 77;
        ASSERT_EQ(mp3srcFindFrame(&m.io, &h, &start, &size), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(start, c.start) << c.name;
            EXPECT_EQ(size, c.size) << c.name;
            // The code is the header's own layer field, which counts backwards: 1 is Layer III, 3
            // is Layer I.
            EXPECT_EQ(h.layerCode, 1) << c.name;
            EXPECT_EQ(h.bitrate, 128) << c.name;
            EXPECT_EQ(h.sampleRate, 44100) << c.name;
        } else {
            // A failed search must also make the whole source refuse the file, with the inner
            // source back in its state before the open.
            Mpa src(file, nullptr, SNDSRC_BAD_FILE);
            EXPECT_EQ(src.m.inner.state, SNDSRC_INITIALISED) << c.name;
        }
    }
}

TEST_F(MpaSourceFiles, OutputMatchesTheDecoderFrameByFrame)
{
    for (const Bytes* f : {&l3, &l2}) {
        Bytes want = DirectDecode(*f, 0, (uint32_t)f->size());
        ASSERT_GT(want.size(), 400000u);
        // 4000 is less than the PCM of one frame and 100000 is not a multiple of it, so the reads
        // have to carry part of a frame over to the next request.
        for (uint32_t block : {kBlock, 4000u, 100000u}) {
            Mpa src(*f);
            EXPECT_EQ(src.m.stage, 0u) << "44100 Hz stereo needs no stage";
            // Without a stage the outer source keeps this state even though its Open succeeded;
            // with a stage it goes to SNDSRC_OPEN.
            EXPECT_EQ(src.s->state, SNDSRC_INITIALISED);
            int last = 0;
            EXPECT_TRUE(SameThenSilence(ReadAll(src.s, block, &last), want)) << block;
            EXPECT_EQ(last, SNDSRC_END);
        }
        Mpa src(*f);
        uint32_t length = src.s->ops.GetLength(src.s);
        EXPECT_NEAR((double)length, (double)want.size(), 2.0 * src.m.streamFormat.pcmBytesPerFrame);
        EXPECT_EQ(length % 4, 0u);
    }
    // Behind an ID3 tag, with a trailer, read from a file.
    Bytes tag(128, 0);
    memcpy(tag.data(), "TAG", 3);
    Bytes wrapped = Cat(Cat(Id3v2(990), l3), tag);
    ASSERT_TRUE(writeBytes("wrapped.mp3", wrapped));
    Bytes want = DirectDecode(l3, 0, (uint32_t)l3.size());
    MpaSource m;
    mp3srcInit(&m, nullptr);
    // Replaces the memory input that mp3srcInit set up, so it has to come after that call and
    // before Open, which then takes a file name instead of a buffer.
    sndioInitFile(m.outer.input);
    ASSERT_EQ(m.outer.ops.Open(&m.outer, "wrapped.mp3", 0), SNDSRC_OK);
    EXPECT_TRUE(SameThenSilence(ReadAll(&m.outer), want));
    m.outer.ops.Close(&m.outer);
    EXPECT_EQ(m.outer.input->handle, 0u);
}

TEST_F(MpaSourceFiles, ADecodeStepForFourFramesDecodesThreeAndStepsBack)
{
    Mpa src(l3);
    SoundSource* inner = &src.m.inner;
    const uint32_t pcm = (uint32_t)src.m.streamFormat.pcmBytesPerFrame;
    // 1152 samples of two channels with 2 bytes each: 1152 * 4 = 4608.
    EXPECT_EQ(pcm, 4608u);
    EXPECT_EQ(inner->workSize, 4 * pcm);
    Bytes out(4 * pcm);
    uint32_t c = 0, p = 0;
    ASSERT_EQ(inner->ops.Decode(inner, out.data(), 4 * pcm, &c, &p), SNDSRC_OK);
    EXPECT_EQ(p, 3 * pcm);
    // At 128 kbit/s and 44100 Hz a frame averages 144 * 128000 / 44100 = 417.96 bytes, so it is
    // 417 or 418 long and three of them take 1251 to 1254.
    EXPECT_GE(c, 3u * 417);
    EXPECT_LE(c, 3u * 418);
    EXPECT_EQ(inner->input->position, c) << "the input is back at the next frame";
}

TEST_F(MpaSourceFiles, OtherRatesGoThroughTheStage)
{
    Bytes want = DirectDecode(mono, 0, (uint32_t)mono.size());
    ASSERT_GT(want.size(), 50000u);
    {
        Mpa src(mono, TestCodec());
        EXPECT_NE(src.m.stage, 0u);
        EXPECT_EQ((uint32_t)src.m.inner.outputFormat.samplesPerSec, 22050u);
        EXPECT_EQ((uint32_t)src.m.inner.outputFormat.channels, 1u);
        EXPECT_EQ(src.s->state, SNDSRC_OPEN);
        Bytes up;
        // Each mono sample appears four times: twice for the doubled rate and twice for the two
        // channels.
        for (size_t i = 0; i + 2 <= want.size(); i += 2)
            for (int k = 0; k < 4; ++k)
                up.insert(up.end(), want.begin() + i, want.begin() + i + 2);
        EXPECT_TRUE(SameThenSilence(ReadAll(src.s), up)) << "the last frames too";
        // The length may be off by 18432 bytes, which is four frames: 576 mono samples are 1152
        // bytes, or 4608 after the conversion.
        EXPECT_NEAR((double)src.s->ops.GetLength(src.s), (double)up.size(), 8.0 * 2 * 576 * 2);
    }
    EXPECT_EQ(TestStreamsOpen(), 0) << "closing releases the stage";
    Mpa none(mono, nullptr, SNDSRC_CODEC_ERROR + SNDCODEC_ERR_NOTPOSSIBLE);
    EXPECT_EQ(none.m.inner.state, SNDSRC_INITIALISED);
}

// Frame starts of a stream, found by decoding it frame by frame.
std::vector<uint32_t> FrameStarts(const Bytes& file)
{
    Mem m(file);
    MpaFrameHeader h;
    uint32_t s = 0, size = 0;
    EXPECT_EQ(mp3srcFindFrame(&m.io, &h, &s, &size), 1);
    EXPECT_EQ(mpaInit(&h), 1);
    Bytes buf(file);
    buf.resize(file.size() + 8192, 0);
    Bytes pcm(8192);
    std::vector<uint32_t> starts;
    for (uint32_t at = s; at < file.size();) {
        // Stored before the decode, so the place where decoding stops is in the list too.
        starts.push_back(at);
        uint64_t r = mpaDecodeFrame(buf.data() + at, pcm.data());
        // A result that used no bytes would keep the loop at the same place for good.
        if ((r >> 32) == 0 || (uint32_t)r == 0)
            break;
        at += (uint32_t)r;
    }
    return starts;
}

Bytes Upsample22Mono(const Bytes& pcm)
{
    Bytes up;
    for (size_t i = 0; i + 2 <= pcm.size(); i += 2)
        for (int k = 0; k < 4; ++k)
            up.insert(up.end(), pcm.begin() + i, pcm.begin() + i + 2);
    return up;
}

// Converted sounds cut after every frame count from 1 to 64: the end of each comes out whole,
// whichever way its last frames fall across the inner work buffer and the output blocks.
TEST_F(MpaSourceFiles, ConvertedSoundsKeepTheirLastFramesAtEveryLength)
{
    std::vector<uint32_t> starts = FrameStarts(mono);
    ASSERT_GT(starts.size(), 65u);
    for (uint32_t frames = 1; frames <= 64; ++frames) {
        // starts[frames] is where the next frame begins, so the cut holds exactly that many
        // frames. The last round reads starts[64], which the size check above guarantees.
        Bytes cut(mono.begin(), mono.begin() + starts[frames]);
        Bytes want = Upsample22Mono(DirectDecode(cut, 0, (uint32_t)cut.size()));
        Mpa src(cut, TestCodec(), kAnyResult);
        ASSERT_EQ(src.opened, SNDSRC_OK) << frames << " frames";
        int last = 0;
        // The limit lies four blocks past the expected end, so a source that fails to end gives a
        // failed check instead of an endless read.
        Bytes got = ReadAll(src.s, kBlock, &last, want.size() + 4 * kBlock);
        EXPECT_TRUE(SameThenSilence(got, want)) << frames << " frames";
        EXPECT_EQ(last, SNDSRC_END) << frames << " frames";
    }
}

TEST_F(MpaSourceFiles, DamagedStreamsEndOrGoSilentWithoutFault)
{
    // Zeroed frames in the middle: the sound goes silent from there.
    Bytes holed = l3;
    std::fill(holed.begin() + 20000, holed.begin() + 22000, 0);
    // The reference stops 836 bytes before the hole, two frames' worth, because the frame that
    // crosses byte 20000 is already damaged.
    Bytes want = DirectDecode(l3, 0, 20000 - 418 * 2);
    {
        Mpa src(holed);
        uint32_t length = src.s->ops.GetLength(src.s);
        Bytes got = ReadAll(src.s, kBlock, nullptr, length);
        ASSERT_GE(got.size(), want.size());
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
    }
    // Random damage anywhere: every read ends or stays silent within the length.
    uint32_t x = 12345;
    for (int round = 0; round < 30; ++round) {
        Bytes bad = (round & 1) ? l2 : l3;
        for (int k = 0; k < 40; ++k) {
            x = x * 1664525u + 1013904223u;
            // One draw gives both the place, from bit 8 up, and the new value, from the low byte.
            // The fixed start value makes the same damage in every run.
            bad[(x >> 8) % bad.size()] = (uint8_t)x;
        }
        // The cut moves with the round number, so it falls at different places within a frame;
        // rounds 0, 6, 12 cut Layer III and 3, 9, 15 Layer II.
        if (round % 3 == 0)
            bad.resize(bad.size() / 2 + round);
        Mpa src(bad, nullptr, kAnyResult);
        if (src.opened != SNDSRC_OK)
            continue;
        uint32_t length = src.s->ops.GetLength(src.s);
        Bytes got = ReadAll(src.s, kBlock, nullptr, length + kBlock);
        // One block is the margin in the read limit, the second leaves room for a last request
        // that runs across that limit.
        EXPECT_LE(got.size(), (size_t)length + 2 * kBlock);
    }
}

// Layer I at 48000 Hz (made by the decoder tests' writer): the inner source walks its frames
// like the decoder driven directly.
TEST(MpaSourceInner, LayerOneFramesAsTheDecoderGivesThem)
{
    for (MpaWriterKind kind : {MPAWR_LAYER1_STEREO, MPAWR_LAYER1_MONO}) {
        Bytes stream = mpawrStream(kind, 60, 5);
        Bytes want = DirectDecode(stream, 0, (uint32_t)stream.size());
        ASSERT_GT(want.size(), 0u);
        MpaSource m;
        ASSERT_EQ(mp3srcInit(&m, nullptr), 1);
        // Opens the inner source alone, so the sound stays at 48000 Hz and no conversion comes
        // into play.
        ASSERT_EQ(m.inner.ops.Open(&m.inner, stream.data(), (uint32_t)stream.size()), SNDSRC_OK);
        EXPECT_EQ(m.header.layerCode, 3);
        EXPECT_EQ((uint32_t)m.inner.outputFormat.samplesPerSec, 48000u);
        EXPECT_TRUE(SameThenSilence(ReadAll(&m.inner, 5000), want)) << kind;
        m.inner.ops.Close(&m.inner);
        // Both sources share one input: closing the inner one releases the handle that is seen
        // through the outer.
        EXPECT_EQ(m.outer.input->handle, 0u);
    }
}

} // namespace
