// The WAV and MPEG sources with the ACM's stages under Wine, the Ogg Vorbis ones through the
// game's own vorbis.acm: block sizes, the zero-filled blocks after the data, loops, scrambling,
// the PCM converter as a second stage, and a damaged stream.
#include "program/VorbisAcm.h"
#include "sound/win/AcmSource.h"
#include "tests/sound/SoundFiles.h"

#include <gtest/gtest.h>
#include <stdlib.h>

using namespace sndtest;

namespace {

// Reads the bytes as little-endian 16-bit samples and keeps the largest difference. It stops at
// the shorter of the two buffers, so missing data goes unnoticed here and the callers compare the
// sizes themselves.
int MaxSampleDiff(const Bytes& a, const Bytes& b, size_t count)
{
    int worst = 0;
    for (size_t i = 0; i + 1 < count && i + 1 < a.size() && i + 1 < b.size(); i += 2) {
        // The cast brings back the sign: bytes FF FF become -1 instead of 65535.
        int x = (int16_t)(a[i] | (a[i + 1] << 8)), y = (int16_t)(b[i] | (b[i + 1] << 8));
        worst = abs(x - y) > worst ? abs(x - y) : worst;
    }
    return worst;
}

// The "data" bytes of a WAVE file and where they start.
size_t DataOffset(const Bytes& file, uint32_t* size)
{
    // The chunks start after the 12-byte RIFF header; the condition keeps a cut chunk header at
    // the end from being read.
    for (size_t at = 12; at + 8 <= file.size();) {
        uint32_t n;
        memcpy(&n, &file[at + 4], 4);
        if (memcmp(&file[at], "data", 4) == 0) {
            *size = n;
            return at + 8;
        }
        // A chunk of odd length is followed by a pad byte: n = 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + n + (n & 1);
    }
    // 0 stands for "no data chunk", since a real one gives at least 12 + 8 = 20; *size is then
    // left as it was.
    return 0;
}

// Opens a WAV source over bytes it keeps itself. s points into the object's own w, so a copied Src
// would drive the source of the object it came from. The open result is stored instead of checked,
// which lets the damaged-stream test accept a refusal.
struct Src {
    WavSource w;
    Bytes file;
    SoundSource* s = &w.base;
    int opened;
    explicit Src(Bytes f) : file(std::move(f))
    {
        EXPECT_EQ(acmsrcInitWav(&w), 1);
        opened = s->ops.Open(s, file.data(), (uint32_t)file.size());
    }
    // Runs before the members are destroyed, so the source is closed while its bytes still exist.
    // It also runs after a failed open.
    ~Src() { s->ops.Close(s); }
};

class AcmSource : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InstallVorbisAcm()); }
    static void TearDownTestSuite() { RemoveVorbisAcm(); }
};

TEST_F(AcmSource, OggStepsFillEveryBlockThenTheZeroFilledBlocksDeliverTheRest)
{
    for (const char* name : {"ogg_s44", "ogg_short", "ogg_long"}) {
        Bytes ref = readBytes(std::string(name) + ".pcm");
        Src f(readBytes(std::string(name) + ".wav"));
        ASSERT_EQ(f.opened, SNDSRC_OK) << name;
        EXPECT_EQ(f.w.codecKind, WAVSRC_CODEC_OGG);
        EXPECT_NE(f.w.lastStage, 0u);
        EXPECT_EQ(f.w.firstStage, 0u);
        EXPECT_EQ(f.s->ops.GetLength(f.s), ref.size()) << name;
        // Decode steps as the base takes them: whole blocks until the sound's end.
        Bytes pcm, block(kBlock);
        uint32_t afterEnd = 0;
        int rc = SNDSRC_OK;
        // The bound only stops a source that keeps returning SNDSRC_OK; reaching it fails the
        // check for SNDSRC_END below.
        for (int i = 0; i < 1000; ++i) {
            uint32_t c = 0, p = 0;
            rc = f.s->ops.Decode(f.s, block.data(), kBlock, &c, &p);
            if (rc != SNDSRC_OK)
                break;
            pcm.insert(pcm.end(), block.begin(), block.begin() + p);
            // Tested after the append, so the step that completes the sound may be short, while an
            // earlier one has to fill its block.
            if (pcm.size() < ref.size()) {
                EXPECT_EQ(p, kBlock) << name << " step " << i;
            }
            // PCM from a step that consumed no input was still inside the codec when the data ran
            // out.
            afterEnd += c == 0 ? p : 0;
        }
        EXPECT_EQ(rc, SNDSRC_END) << name << ": a step that yields nothing ends the sound";
        EXPECT_EQ(pcm.size(), ref.size()) << name;
        EXPECT_LE(MaxSampleDiff(pcm, ref, ref.size()), 1) << name;
        if (ref.size() > 2 * (size_t)kBlock) {
            EXPECT_GT(afterEnd, 0u) << name << ": the codec still held PCM when the data ended";
        }
    }
}

TEST_F(AcmSource, OggReadsServeTheReferenceAndLoopsRepeatExactly)
{
    Bytes ref = readBytes("ogg_long.pcm");
    Bytes file = readBytes("ogg_long.wav");
    {
        Src f(file);
        ASSERT_EQ(f.opened, SNDSRC_OK);
        int last = 0;
        Bytes got = ReadAll(f.s, 30000, &last);
        EXPECT_EQ(last, SNDSRC_END);
        ASSERT_GE(got.size(), ref.size());
        EXPECT_LE(MaxSampleDiff(got, ref, ref.size()), 1);
    }
    // 5 blocks and 1234 frames of 4 bytes, so 4936 bytes into the sixth block: the restart has to
    // find a place inside a block, not just the start of one.
    const uint32_t start = 5 * kBlock + 1234 * 4;
    Src f(file);
    ASSERT_EQ(f.opened, SNDSRC_OK);
    f.s->loopStart = start;
    // The loop start is set before the reads pass it. 9 blocks also cover the comparison below,
    // which ends 8 blocks and 4936 bytes into the sound.
    Bytes first = ReadAll(f.s, kBlock, nullptr, 9 * kBlock);
    ASSERT_GE(first.size(), 9u * kBlock);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(f.s->ops.RestartLoop(f.s), SNDSRC_OK);
        Bytes again = ReadAll(f.s, kBlock, nullptr, 3 * kBlock);
        ASSERT_GE(again.size(), 3u * kBlock);
        // Compared with the first pass and not with the reference, because the decoded samples may
        // differ from that by 1.
        EXPECT_TRUE(std::equal(again.begin(), again.begin() + 3 * kBlock, first.begin() + start)) << pass;
    }
}

// MPEG audio in a WAVE file carries decoder state from step to step: a loop, taken at the
// loop's end or after the data's end, serves the first pass's bytes again, through one stage
// (44100 Hz) and through the PCM converter behind it (22050 Hz).
TEST_F(AcmSource, MpegLoopsRepeatTheFirstPassExactly)
{
    // before is the number of bytes read ahead of the first restart; 0 reads to the sound's end,
    // so the loop is then taken after the last data.
    struct Case { const char* file; uint32_t loopStart; uint32_t before; } cases[] = {
        {"l3s44.wav", 0, 0},
        {"l3s44.wav", 0, 6 * kBlock},
        {"l3s44.wav", 2 * kBlock + 777 * 4, 9 * kBlock},
        {"l3m22.wav", kBlock + 5 * 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " from " << c.loopStart << " after " << c.before);
        Src f(readBytes(c.file));
        ASSERT_EQ(f.opened, SNDSRC_OK);
        EXPECT_EQ(f.w.codecKind, WAVSRC_CODEC_ORDINARY);
        f.s->loopStart = c.loopStart;
        int last = 0;
        Bytes first = c.before ? ReadAll(f.s, kBlock, &last, c.before) : ReadAll(f.s, kBlock, &last);
        // std::equal checks no end for its second range, so the first pass must reach 3 blocks
        // beyond the loop start.
        ASSERT_GE(first.size(), c.loopStart + 3 * kBlock);
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(f.s->ops.RestartLoop(f.s), SNDSRC_OK) << pass;
            Bytes again = ReadAll(f.s, kBlock, nullptr, 3 * kBlock);
            ASSERT_GE(again.size(), 3u * kBlock);
            EXPECT_TRUE(std::equal(again.begin(), again.begin() + 3 * kBlock, first.begin() + c.loopStart)) << pass;
        }
    }
}

TEST_F(AcmSource, ScrambledOggGivesTheSameBytes)
{
    Bytes file = readBytes("ogg_s44.wav");
    uint32_t size = 0;
    size_t at = DataOffset(file, &size);
    ASSERT_GT(at, 0u);
    Bytes plain;
    {
        Src f(file);
        ASSERT_EQ(f.opened, SNDSRC_OK);
        plain = ReadAll(f.s);
    }
    const uint32_t seed = 20061219;
    uint32_t state = seed;
    for (uint32_t i = 0; i < size; ++i) {
        // The state steps before its top byte is used, so the seed itself is not applied to a
        // byte. Only the payload of the data chunk changes; the chunk headers stay readable.
        state = state * 1664525u + 1013904223u;
        file[at + i] ^= (uint8_t)(state >> 24);
    }
    Bytes body(file.begin() + 12, file.end());
    Bytes scrambled = Riff({{"xhdr", Xhdr(0, 1, seed)}});
    scrambled.insert(scrambled.end(), body.begin(), body.end());
    // The old chunks were appended after Riff built its header, so the size field is written
    // again: the file's length without its first 8 bytes.
    uint32_t rest = (uint32_t)scrambled.size() - 8;
    memcpy(&scrambled[4], &rest, 4);
    Src f(scrambled);
    ASSERT_EQ(f.opened, SNDSRC_OK);
    EXPECT_EQ(f.w.scrambled, 1);
    EXPECT_EQ(ReadAll(f.s), plain);
}

TEST_F(AcmSource, OtherRatesTakeThePcmConverterAsSecondStage)
{
    Bytes ref = readBytes("ogg_m22.pcm");
    Src ogg(readBytes("ogg_m22.wav"));
    ASSERT_EQ(ogg.opened, SNDSRC_OK);
    EXPECT_NE(ogg.w.firstStage, 0u);
    EXPECT_NE(ogg.w.lastStage, 0u);
    uint32_t length = ogg.s->ops.GetLength(ogg.s);
    // The output takes four bytes for each byte of the reference; the tolerance is 4096 reference
    // bytes.
    EXPECT_NEAR((double)length, 4.0 * ref.size(), 4.0 * 4096);
    int last = 0;
    Bytes got = ReadAll(ogg.s, kBlock, &last);
    EXPECT_EQ(last, SNDSRC_END);
    EXPECT_NEAR((double)got.size(), (double)length, kBlock + 4.0 * 4096);

    Bytes mono = readBytes("m22.wav");
    Src pcm(mono);
    ASSERT_EQ(pcm.opened, SNDSRC_OK);
    // PCM input needs no codec stage. A single stage sits in lastStage, and firstStage is used
    // only when two are chained.
    EXPECT_EQ(pcm.w.firstStage, 0u);
    EXPECT_NE(pcm.w.lastStage, 0u);
    EXPECT_EQ(pcm.w.codecKind, 0);
    uint32_t data = 0;
    DataOffset(mono, &data);
    EXPECT_EQ(pcm.s->ops.GetLength(pcm.s), 4 * data);
    got = ReadAll(pcm.s);
    EXPECT_GE(got.size(), 4u * data - 4 * 64);
}

TEST_F(AcmSource, MpegAtAnotherRateThroughTheStage)
{
    MpaSource m;
    ASSERT_EQ(acmsrcInitMpa(&m), 1);
    Bytes file = readBytes("l3m22.mp3");
    ASSERT_EQ(m.outer.ops.Open(&m.outer, file.data(), (uint32_t)file.size()), SNDSRC_OK);
    EXPECT_NE(m.stage, 0u);
    uint32_t length = m.outer.ops.GetLength(&m.outer);
    EXPECT_GT(length, 4u * 80000);
    int last = 0;
    Bytes got = ReadAll(&m.outer, kBlock, &last);
    EXPECT_EQ(last, SNDSRC_END);
    EXPECT_NEAR((double)got.size(), (double)length, 2.0 * kBlock);
    m.outer.ops.Close(&m.outer);
    EXPECT_EQ(m.stage, 0u);
}

TEST_F(AcmSource, DamagedOggEndsWithACodecError)
{
    Bytes file = readBytes("ogg_s44.wav");
    uint32_t size = 0;
    size_t at = DataOffset(file, &size);
    // Changes every seventh byte from 100 on, at most 415 of them, and leaves the first 100 bytes
    // of the data whole. An XOR with a nonzero value is sure to change the byte.
    for (size_t i = 100; i < 3000 && i < size; i += 7)
        file[at + i] ^= 0x5A;
    Src f(file);
    // The damage may show at the open or only in a later read; either way the result has to be a
    // codec error, which lies above SNDSRC_CODEC_ERROR by the codec's own number.
    if (f.opened != SNDSRC_OK) {
        EXPECT_GT(f.opened, SNDSRC_CODEC_ERROR);
        return;
    }
    int last = 0;
    ReadAll(f.s, kBlock, &last);
    EXPECT_GT(last, SNDSRC_CODEC_ERROR) << "the codec's error, as 10 + n";
}

} // namespace
