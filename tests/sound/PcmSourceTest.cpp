// The PCM base and the WAV source: reads of any size, the length limit, loop restarts, the
// descrambling, and the conversion stages (with the test codec).
#include "sound/WavSource.h"
#include "tests/sound/SoundFiles.h"
#include "tests/sound/TestCodec.h"

#include <gtest/gtest.h>

using namespace sndtest;

namespace {

// Our own scrambler, written from the rule of the sound files.
Bytes Scramble(Bytes b, uint32_t state)
{
    // The key byte depends only on the seed and the byte's position, and XOR undoes itself, so a
    // second run with the same seed gives the plain bytes back.
    for (uint8_t& x : b) {
        state = state * 1664525u + 1013904223u;
        x ^= (uint8_t)(state >> 24);
    }
    return b;
}

// A WAV source over its own copy of the file, with the open result checked in the constructor. s
// points into w, so the object must not be copied. The destructor closes it after a refused open
// as well.
struct Wav {
    WavSource w;
    Bytes file;
    SoundSource* s = &w.base;
    explicit Wav(Bytes f, const SndCodec* codec = nullptr, int expect = SNDSRC_OK) : file(std::move(f))
    {
        EXPECT_EQ(wavsrcInit(&w, codec), 1);
        EXPECT_EQ(s->ops.Open(s, file.data(), (uint32_t)file.size()), expect);
    }
    ~Wav() { s->ops.Close(s); }
    int Read(uint8_t* to, uint32_t n, uint32_t* produced)
    {
        uint32_t c = 0;
        return s->ops.Read(s, to, n, &c, produced);
    }
};

// Puts the extra chunks between the format and the data, so the source meets them before the
// payload.
Bytes PcmWave(const Bytes& pcm, std::vector<Chunk> extra = {})
{
    std::vector<Chunk> chunks = {{"fmt ", OutputFmt()}};
    chunks.insert(chunks.end(), extra.begin(), extra.end());
    chunks.push_back({"data", pcm});
    return Riff(chunks);
}

TEST(PcmSource, ReadsOfAnySizeServeTheDataThenSilence)
{
    Bytes pcm = Stereo16(31000);   // 3.5 blocks
    // The patterns mix whole blocks, requests of a few bytes, sizes that split a frame, and
    // requests larger than a block, so a read may have to start and end anywhere inside a decoded
    // block.
    const uint32_t patterns[][4] = {{kBlock, kBlock, kBlock, kBlock}, {1000, 7, 50001, 35283},
                                    {70560, 3, 4, 100000}, {12, 36000, 35280, 1}};
    for (const auto& sizes : patterns) {
        Wav f(PcmWave(pcm));
        Bytes got;
        Bytes buf(200000);
        // 99 shows whether the read of 0 bytes really writes the count.
        uint32_t p = 99;
        EXPECT_EQ(f.Read(buf.data(), 0, &p), SNDSRC_OK);
        EXPECT_EQ(p, 0u) << "a request of 0 bytes serves nothing";
        int rc = SNDSRC_OK;
        // The byte limit ends the loop if the source never reports its end; the pattern of four
        // sizes repeats until then.
        for (int i = 0; rc == SNDSRC_OK && got.size() < 400000; ++i) {
            rc = f.Read(buf.data(), sizes[i % 4], &p);
            ASSERT_EQ(p, sizes[i % 4]) << "every request is filled, with silence after the end";
            got.insert(got.end(), buf.begin(), buf.begin() + p);
        }
        EXPECT_EQ(rc, SNDSRC_END);
        EXPECT_TRUE(SameThenSilence(got, pcm)) << sizes[1];
        EXPECT_EQ(f.s->ops.GetLength(f.s), pcm.size());
    }
}

TEST(PcmSource, FormatsEqualInTheirFirst14BytesNeedNoStage)
{
    Bytes pcm = Stereo16(5000);
    Bytes fmt8 = OutputFmt();
    // Offset 14 is the first byte behind tag, channels, rate, byte rate and block size: 2 + 2 + 4
    // + 4 + 2. The comparison with the output format stops just before it, so this file plays
    // without conversion.
    fmt8[14] = 8;   // bits per sample only
    Wav f(Riff({{"fmt ", fmt8}, {"data", pcm}}));
    EXPECT_EQ(f.w.lastStage, 0u);
    EXPECT_TRUE(SameThenSilence(ReadAll(f.s), pcm));
    // An 8-bit file is silent with 0x80 bytes.
    uint8_t b[4];
    // 8-bit samples are unsigned, so their middle is 0x80 and not 0.
    f.s->ops.FillSilence(f.s, b, 4, 8);
    EXPECT_EQ(Bytes(b, b + 4), Bytes(4, 0x80));
}

TEST(PcmSource, FileInputGivesTheSameBytes)
{
    Bytes pcm = Stereo16(40000);
    Bytes file = PcmWave(pcm, {{"cue ", Cue({1, 2})}});
    ASSERT_TRUE(writeBytes("music.wav", file));
    WavSource w;
    wavsrcInit(&w, nullptr);
    // Swaps the memory input for a file one, which has to happen between wavsrcInit and Open.
    sndioInitFile(w.base.input);
    ASSERT_EQ(w.base.ops.Open(&w.base, "music.wav", 0), SNDSRC_OK);
    EXPECT_TRUE(SameThenSilence(ReadAll(&w.base, 10000), pcm));
    w.base.ops.Close(&w.base);
    EXPECT_EQ(w.base.input->handle, 0u);
}

TEST(PcmSource, LengthLimitEndsExactlyAtIt)
{
    Bytes pcm = Stereo16(40000);
    Wav f(PcmWave(pcm));
    // Cuts a sound of 160000 bytes. The limit is set after the open and before the first read.
    f.s->lengthLimit = 50000;
    Bytes buf(kBlock);
    uint32_t p = 0;
    EXPECT_EQ(f.Read(buf.data(), kBlock, &p), SNDSRC_OK);
    EXPECT_EQ(p, kBlock);
    EXPECT_EQ(f.Read(buf.data(), kBlock, &p), SNDSRC_END);
    // A read that meets the limit returns only the bytes up to it. That differs from the end of
    // the data, where the rest of the request is filled with silence.
    EXPECT_EQ(p, 50000u - kBlock);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + p), Bytes(pcm.begin() + kBlock, pcm.begin() + 50000));
    EXPECT_EQ(f.s->bytesProduced, 50000u);
    EXPECT_EQ(f.Read(buf.data(), kBlock, &p), SNDSRC_END);
    EXPECT_EQ(p, 0u);
    EXPECT_EQ(f.s->ops.GetLength(f.s), 50000u);

    // Looping music with a limit at its end: every pass plays from the loop start up to the
    // limit, not only the first one.
    Wav g(PcmWave(pcm));
    const uint32_t start = kBlock / 2;
    g.s->lengthLimit = 3 * kBlock;
    g.s->loopStart = start;
    for (int pass = 0; pass < 3; ++pass) {
        Bytes served;
        int rc = SNDSRC_OK;
        for (int i = 0; i < 10 && rc == SNDSRC_OK; ++i) {
            rc = g.Read(buf.data(), kBlock, &p);
            served.insert(served.end(), buf.begin(), buf.begin() + p);
        }
        ASSERT_EQ(rc, SNDSRC_END) << pass;
        // Only pass 0 starts at the beginning; the later ones start at the loop point, so they are
        // half a block shorter.
        EXPECT_EQ(served, Bytes(pcm.begin() + (pass ? start : 0), pcm.begin() + 3 * kBlock)) << pass;
        // The counter is a position in the sound, not a sum of bytes served: a restart sets it
        // back to the loop start, and each pass ends at the same value.
        EXPECT_EQ(g.s->bytesProduced, 3 * kBlock);
        ASSERT_EQ(g.s->ops.RestartLoop(g.s), SNDSRC_OK) << pass;
    }
}

// Reads past the loop start in requests of `request` bytes, restarts, and checks that what
// follows is the sound from the loop start on, twice.
void CheckLoop(SoundSource* s, const Bytes& pcm, uint32_t start, uint32_t request)
{
    s->loopStart = start;
    Bytes buf(request);
    uint32_t c = 0, p = 0;
    EXPECT_EQ(s->ops.RestartLoop(s), SNDSRC_NO_LOOP) << "no step has held the loop start yet";
    // Reads until the position is more than 8 bytes past the loop start, so a step has held that
    // point and the restart can return to it.
    while (s->bytesProduced <= start + 8)
        ASSERT_EQ(s->ops.Read(s, buf.data(), request, &c, &p), SNDSRC_OK);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(s->ops.RestartLoop(s), SNDSRC_OK) << start;
        Bytes again;
        // Serves more than two blocks after the restart, so the bytes kept for the loop start and
        // the newly decoded ones behind them are both compared. pcm must reach that far past
        // start, plus one request, because std::equal checks no end for it.
        while (again.size() < 2 * kBlock + 100) {
            ASSERT_EQ(s->ops.Read(s, buf.data(), request, &c, &p), SNDSRC_OK);
            again.insert(again.end(), buf.begin(), buf.begin() + p);
        }
        ASSERT_TRUE(std::equal(again.begin(), again.end(), pcm.begin() + start))
            << "loop start " << start << ", requests of " << request << ", pass " << pass;
    }
}

TEST(PcmSource, RestartLoopServesFromTheLoopStart)
{
    Bytes pcm = Stereo16(100000);
    // The starts lie at the beginning, one frame before a block's end, on it and one frame after
    // it, and far inside the sound. Each pair gets a new source, because CheckLoop first expects
    // that no loop start is held.
    for (uint32_t request : {kBlock, 10000u, 50000u, 4u * kBlock + 4})
        for (uint32_t start : {0u, 4000u, kBlock - 4, kBlock, kBlock + 4, 123456u}) {
            Wav f(PcmWave(pcm));
            CheckLoop(f.s, pcm, start, request);
        }
}

TEST(PcmSource, ScrambledDataIsDescrambledAlsoAfterARestart)
{
    Bytes pcm = Stereo16(100000, 7);
    const uint32_t seed = 0x9E3779B9u;
    // Only the payload is scrambled. The xhdr chunk stays plain and tells the source both the
    // switch and the seed.
    Bytes file = PcmWave(Scramble(pcm, seed), {{"xhdr", Xhdr(0, 1, seed)}});
    {
        Wav f(file);
        EXPECT_EQ(f.w.scrambled, 1);
        EXPECT_TRUE(SameThenSilence(ReadAll(f.s, 30000), pcm));
    }
    // A restart has to take the descrambler back as well, because its state depends on how many
    // bytes came before: with the state of a later place the loop would come out as noise.
    for (uint32_t start : {0u, 5000u, 3 * kBlock + 100}) {
        Wav f(file);
        CheckLoop(f.s, pcm, start, kBlock);
    }
    // Switch 0 leaves the bytes as they are.
    Wav plain(PcmWave(pcm, {{"xhdr", Xhdr(0, 0, seed)}}));
    EXPECT_TRUE(SameThenSilence(ReadAll(plain.s), pcm));
}

// The expected output of a PCM conversion by repetition: each input frame is written factor times
// as 16-bit stereo. Mono samples A, B with factor 2 give A A A A B B B B. A cut frame at the end
// is dropped.
Bytes Upsample(const Bytes& pcm16, int channels, int factor)
{
    Bytes out;
    for (size_t i = 0; i + channels * 2 <= pcm16.size(); i += channels * 2)
        for (int k = 0; k < factor; ++k) {
            out.insert(out.end(), pcm16.begin() + i, pcm16.begin() + i + 2);
            // The right sample is the second one of a stereo frame; for mono the same sample is
            // used again.
            size_t r = channels == 2 ? i + 2 : i;
            out.insert(out.end(), pcm16.begin() + r, pcm16.begin() + r + 2);
        }
    return out;
}

// What the test codec should decode from b, as the reference for the first stage.
Bytes Expanded(const Bytes& b)
{
    std::vector<uint8_t> out;
    Expand(b.data(), (uint32_t)b.size(), &out);
    return out;
}

Bytes Mono16(uint32_t samples)
{
    // Stereo16 makes 4 bytes per frame, so half of its bytes are enough for this many 16-bit mono
    // samples.
    Bytes s = Stereo16(samples);
    s.resize(samples * 2);
    return s;
}

TEST(WavStages, OneStageConvertsPcmOfAnotherFormat)
{
    // 30001 samples are 60002 bytes, which become 240008 after the conversion: twice the rate and
    // two channels.
    Bytes mono = Mono16(30001);
    Wav f(Riff({{"fmt ", Fmt(1, 1, 22050, 16)}, {"data", mono}}), TestCodec());
    EXPECT_NE(f.w.lastStage, 0u);
    EXPECT_EQ(f.w.firstStage, 0u);
    Bytes want = Upsample(mono, 1, 2);
    EXPECT_EQ(f.s->ops.GetLength(f.s), want.size());
    int last = 0;
    EXPECT_TRUE(SameThenSilence(ReadAll(f.s, kBlock, &last), want));
    EXPECT_EQ(last, SNDSRC_END);
    // A loop in a converted file replays the converted bytes.
    Wav g(f.file, TestCodec());
    // The loop start counts output bytes, not bytes of the file, so it is checked against the
    // converted sound.
    CheckLoop(g.s, want, 2 * kBlock + 40, kBlock);
}

TEST(WavStages, TwoStagesAndTheOrdinaryCodecStopsAtTheDataEnd)
{
    Bytes codec = Stereo16(20000, 3);
    Bytes fmt = Fmt(kByteTag, 1, 11025, 8, 20);
    Wav f(Riff({{"fmt ", fmt}, {"data", codec}}), TestCodec());
    EXPECT_NE(f.w.firstStage, 0u);
    EXPECT_NE(f.w.lastStage, 0u);
    EXPECT_EQ(f.w.codecKind, WAVSRC_CODEC_ORDINARY);
    // The codec stage expands the data to 16-bit mono at 11025 Hz, and the PCM stage repeats each
    // sample 4 times to reach 44100 Hz in both channels.
    Bytes want = Upsample(Expanded(codec), 1, 4);
    EXPECT_EQ(f.s->ops.GetLength(f.s), want.size());
    EXPECT_TRUE(SameThenSilence(ReadAll(f.s), want));
    // Closed here so that the stream count can be checked; the destructor closes f once more, so
    // Close has to bear a second call.
    f.s->ops.Close(f.s);
    EXPECT_EQ(TestStreamsOpen(), 0);
}

TEST(WavStages, HeldCodecDeliversWhatItHoldsFromZeroFilledBlocks)
{
    // One sound runs over several blocks, while the other is so small that its 400 bytes of data
    // fit into one.
    for (uint32_t frames : {30000u, 100u}) {
        Bytes codec = Stereo16(frames, 5);
        Bytes fmt = Fmt(kHeldTag, 2, 44100, 8, 22);
        uint32_t total = (uint32_t)codec.size();
        // Writes the data size into the four extra bytes behind the 18-byte format record, which
        // is why this format chunk is 22 long.
        memcpy(&fmt[18], &total, 4);
        Wav f(Riff({{"fmt ", fmt}, {"data", codec}}), TestCodec());
        EXPECT_EQ(f.w.codecKind, WAVSRC_CODEC_OGG);
        EXPECT_EQ(f.w.firstStage, 0u) << "the codec's PCM is the output format";
        Bytes want = Expanded(codec);
        EXPECT_TRUE(SameThenSilence(ReadAll(f.s), want)) << frames;
    }
}

TEST(WavStages, OrghReplacesTheSourceFormatOnlyWhenAConversionIsNeeded)
{
    Bytes codec = Stereo16(8000, 9);
    Bytes orgh = Fmt(1, 2, 22050, 16, 24);   // 24 bytes: only 18 are the record
    Wav f(Riff({{"fmt ", Fmt(kByteTag, 1, 44100, 8, 18)}, {"orgh", orgh}, {"data", codec}}), TestCodec());
    // Rate and channels come from the orgh chunk, although the fmt chunk says 44100 Hz mono.
    EXPECT_EQ((uint32_t)f.s->sourceFormat.samplesPerSec, 22050u);
    EXPECT_EQ((uint32_t)f.s->sourceFormat.channels, 2u);
    EXPECT_EQ((uint32_t)f.s->sourceFormat.extraSize, 0u);
    // The last stage converts from the "orgh" format: 22050 Hz stereo, each frame twice.
    EXPECT_NE(f.w.firstStage, 0u);
    Bytes want = Upsample(Expanded(codec), 2, 2);
    EXPECT_TRUE(SameThenSilence(ReadAll(f.s), want));

    Bytes pcm = Stereo16(1000);
    // The fmt chunk already matches the output, so the 8000 Hz mono record must have no effect.
    Wav same(Riff({{"fmt ", OutputFmt()}, {"orgh", Fmt(1, 1, 8000, 8)}, {"data", pcm}}), TestCodec());
    EXPECT_EQ((uint32_t)same.s->sourceFormat.samplesPerSec, 44100u) << "not read for the output format";
    Bytes bad = Fmt(0x0002, 1, 22050, 4, 18, 200);
    // Here the fmt chunk needs a conversion, so the orgh chunk is read, and its bad record fails
    // the whole open.
    Wav damaged(Riff({{"fmt ", Fmt(1, 1, 22050, 16)}, {"orgh", bad}, {"data", pcm}}), TestCodec(),
                SNDSRC_BAD_FILE);
}

TEST(WavStages, AFailedStageClosesTheOthers)
{
    Bytes codec = Stereo16(100);
    {
        // 12345 Hz has no PCM stage to the output format; the codec stage was opened first.
        Wav f(Riff({{"fmt ", Fmt(kByteTag, 1, 12345, 8, 18)}, {"data", codec}}), TestCodec(),
              SNDSRC_CODEC_ERROR + SNDCODEC_ERR_NOTPOSSIBLE);
        // Checked while f still exists, so the failed open itself must have released the codec
        // stage, and not the destructor.
        EXPECT_EQ(TestStreamsOpen(), 0);
        EXPECT_EQ(f.w.firstStage, 0u);
        EXPECT_EQ(f.w.lastStage, 0u);
        EXPECT_EQ(f.s->input->handle, 0u);
    }
    Wav g(Riff({{"fmt ", Fmt(kByteTag, 1, 22050, 8, 18)}}), TestCodec(), SNDSRC_BAD_FILE);
    EXPECT_EQ(TestStreamsOpen(), 0) << "no data chunk: the stages are closed again";
}

// The "xhdr" length sizes whole static buffers, so it counts only as far as the data can yield:
// plain PCM its own bytes, coded data a bounded multiple of them; a shorter length still holds.
TEST(WavStages, DeclaredLengthIsCappedByWhatTheDataCanYield)
{
    struct Case {
        const char* what;
        bool coded;
        uint32_t declared;
        uint32_t length;
    };
    // A coded byte counts for at most 256 output bytes, so 3000 of them allow 768000: the declared
    // 50000 stands, while the huge value is cut to 768000.
    const uint32_t pcmBytes = 4000, codedBytes = 3000;
    const Case cases[] = {
        {"PCM, huge", false, 0x7FFFFFF0u, pcmBytes},
        {"PCM, shorter", false, 1000, 1000},
        {"coded, huge", true, 0x7FFFFFF0u, codedBytes * 256},
        {"coded, longer than its bytes", true, 50000, 50000},
    };
    for (const Case& c : cases) {
        Bytes file = c.coded ? Riff({{"fmt ", Fmt(kByteTag, 2, 44100, 8, 18)}, {"xhdr", Xhdr(c.declared, 0, 0)},
                                     {"data", Bytes(codedBytes, 0x90)}})
                             : PcmWave(Stereo16(pcmBytes / 4), {{"xhdr", Xhdr(c.declared, 0, 0)}});
        Wav f(file, TestCodec());
        RiffXhdr x;
        ASSERT_EQ(riffReadXhdr(f.s->input, &x), 1) << c.what;
        // The limit is set by the caller, from the open source's own input, and GetLength then
        // caps it.
        f.s->lengthLimit = riffXhdrLengthLimit(&x, f.s->sourceFormat.channels);
        EXPECT_EQ(f.s->ops.GetLength(f.s), c.length) << c.what;
    }
}

// Damage anywhere in the chunk headers, formats and points, or a cut file: the open fails or the
// reads end within the length, and nothing is touched outside the buffers (the sanitizers watch).
TEST(WavStages, RandomDamageNeverFaults)
{
    Bytes codec = Stereo16(3000, 11);
    Bytes fmt = Fmt(kByteTag, 1, 22050, 8, 20);
    const uint32_t seed = 77;
    Bytes file = Riff({{"fmt ", fmt}, {"orgh", Fmt(1, 1, 22050, 16, 18)}, {"cue ", Cue({10, 2000})},
                       {"xhdr", Xhdr(0, 1, seed)}, {"data", Scramble(codec, seed)}});
    uint32_t x = 2024;
    // Passes on the whole state; the callers take its upper bits for counts, places and values.
    // The fixed start value repeats the same damage in every run.
    auto next = [&x]() { return x = x * 1664525u + 1013904223u; };
    for (int round = 0; round < 1000; ++round) {
        Bytes bad = file;
        // The top three bits give 0 to 7, so a round changes between 1 and 8 bytes.
        int hits = 1 + (int)(next() >> 29);
        for (int k = 0; k < hits; ++k) {
            uint32_t r = next();
            // Mostly the first 160 bytes: the headers, formats and cue points.
            size_t at = (r & 3) ? (r >> 8) % 160 : (r >> 8) % bad.size();
            bad[at] = (uint8_t)(next() >> 24);
        }
        // Every fifth round also cuts the file at a random length, which may be 0.
        if (round % 5 == 0)
            bad.resize((next() >> 8) % bad.size());
        WavSource w;
        wavsrcInit(&w, TestCodec());
        SoundSource* s = &w.base;
        if (s->ops.Open(s, bad.data(), (uint32_t)bad.size()) == SNDSRC_OK) {
            uint32_t a = 0, b = 0;
            // The cue position counts samples at the source's rate, so it is converted to an
            // output byte offset first. Loop start and limit are both set before the first read,
            // as a player of the file would need them.
            if (riffReadCue(s->input, &a, &b))
                s->loopStart = riffCueToOutput(a, s->sourceFormat.samplesPerSec, &s->outputFormat);
            RiffXhdr xh;
            if (riffReadXhdr(s->input, &xh))
                s->lengthLimit = riffXhdrLengthLimit(&xh, s->sourceFormat.channels);
            uint32_t length = s->ops.GetLength(s);
            // The read limit lies three blocks past the reported length, so the loop ends even if
            // the source never reports its end.
            Bytes got = ReadAll(s, 10000, nullptr, (size_t)length + 3 * kBlock);
            // The result is ignored, since a damaged file may have no loop to return to; the reads
            // after it must still stay within bounds.
            s->ops.RestartLoop(s);
            ReadAll(s, 10000, nullptr, 2 * kBlock);
        }
        // Also closes after a failed open. The count below then has to be 0 in each round, so a
        // stage left open is tied to the damage that caused it.
        s->ops.Close(s);
        ASSERT_EQ(TestStreamsOpen(), 0) << round;
    }
}

} // namespace
