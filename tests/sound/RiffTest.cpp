// The sound input (memory and file), the RIFF chunk walk, the WAV source's refusal of damaged
// files (with its REPORT.log line), and the "cue " and "xhdr" rules.
#include "core/Log.h"
#include "sound/WavSource.h"
#include "tests/sound/SoundFiles.h"

#include <gtest/gtest.h>

using namespace sndtest;

namespace {

// Opens a memory input on a buffer the struct itself holds. The destructor body runs before the
// members are destroyed, so the input is closed while the bytes still exist. A constructor can't
// use ASSERT, so a failed open is recorded and the test goes on.
struct MemInput {
    SoundSourceIO io;
    Bytes bytes;
    explicit MemInput(Bytes b) : bytes(std::move(b))
    {
        sndioInitMemory(&io);
        EXPECT_EQ(io.Open(&io, bytes.data(), (uint32_t)bytes.size()), 1);
    }
    ~MemInput() { sndioClose(&io); }
};

TEST(SoundInput, MemoryReadsZeroFillPastTheEndAndSeeksClamp)
{
    Bytes block = {1, 2, 3, 4, 5, 6, 7, 8};
    // The constructor takes the bytes by value, so m reads its own copy. The refused Open with
    // block's address must leave that first buffer open, or the reads below would fail.
    MemInput m(block);
    SoundSourceIO* io = &m.io;
    EXPECT_EQ(io->Open(io, block.data(), 8), 0) << "already open";
    uint8_t out[8];
    uint32_t got = 99, at = 99;
    ASSERT_EQ(io->Read(io, out, 5, &got), 1);
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(io->IsEof(io), 0);
    // A read that ends exactly at the end copies all of it.
    ASSERT_EQ(io->Read(io, out, 3, &got), 1);
    // 5 + 3 reaches the size of 8, and the end is reported at once, without a short read first.
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(out[2], 8);
    EXPECT_EQ(io->IsEof(io), 1);
    // The 0xAA filling shows that the zeros expected below were written by Read and weren't there
    // before.
    memset(out, 0xAA, sizeof(out));
    // A read wholly past the end still returns 1; only got, which counts real bytes, tells that
    // nothing was left.
    ASSERT_EQ(io->Read(io, out, 4, &got), 1);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(Bytes(out, out + 4), Bytes(4, 0));
    // Partly past the end: the real bytes, then zeros.
    ASSERT_EQ(io->Seek(io, -2, SNDIO_SEEK_END, &at), 1);
    EXPECT_EQ(at, 6u);
    memset(out, 0xAA, sizeof(out));
    ASSERT_EQ(io->Read(io, out, 5, &got), 1);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{7, 8, 0, 0, 0}));
    ASSERT_EQ(io->Seek(io, -100, SNDIO_SEEK_CUR, &at), 1);
    EXPECT_EQ(at, 0u);
    ASSERT_EQ(io->Seek(io, 100, SNDIO_SEEK_SET, &at), 1);
    EXPECT_EQ(at, 8u);
    // A refused seek must not move the position, so Tell still gives the 8 from the clamped seek.
    EXPECT_EQ(io->Seek(io, 0, 3, &at), 0) << "no such origin";
    ASSERT_EQ(io->Tell(io, &at), 1);
    EXPECT_EQ(at, 8u);
    // Close reports success as 0, while Open, Read, Seek and Tell report it as 1.
    EXPECT_EQ(io->Close(io), 0);
    EXPECT_EQ(io->Read(io, out, 1, &got), 0) << "closed";
    EXPECT_EQ(io->Seek(io, 0, SNDIO_SEEK_SET, nullptr), 0);
    EXPECT_EQ(io->IsEof(io), 1);
}

TEST(SoundInput, FileReadsWithoutZeroFillAndSeeksAsTheSystem)
{
    Bytes data = Stereo16(1000);
    ASSERT_TRUE(writeBytes("input.bin", data));
    SoundSourceIO io;
    sndioInitMemory(&io);
    sndioInitFile(&io);
    // The size argument is 0 for a file; the size comes from the file itself. A failed open leaves
    // the handle at 0, so the same struct can be opened again right after.
    EXPECT_EQ(io.Open(&io, "missing.bin", 0), 0);
    EXPECT_EQ(io.handle, 0u);
    ASSERT_EQ(io.Open(&io, "input.bin", 0), 1);
    EXPECT_EQ(io.size, data.size());
    EXPECT_EQ(io.Open(&io, "input.bin", 0), 0) << "already open";
    Bytes out(200, 0xAA);
    uint32_t got = 0, at = 0;
    ASSERT_EQ(io.Seek(&io, -100, SNDIO_SEEK_END, &at), 1);
    EXPECT_EQ(at, data.size() - 100);
    // Asks for 200 bytes with 100 left: the read succeeds, got says 100, and the second half of
    // the buffer keeps its 0xAA.
    ASSERT_EQ(io.Read(&io, out.data(), 200, &got), 1);
    EXPECT_EQ(got, 100u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 100), Bytes(data.end() - 100, data.end()));
    EXPECT_EQ(out[150], 0xAA) << "no zero fill";
    EXPECT_EQ(io.IsEof(&io), 1);
    ASSERT_EQ(io.Seek(&io, 10, SNDIO_SEEK_SET, &at), 1);
    ASSERT_EQ(io.Seek(&io, 5, SNDIO_SEEK_CUR, &at), 1);
    EXPECT_EQ(at, 15u);
    ASSERT_EQ(io.Read(&io, out.data(), 4, &got), 1);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), Bytes(data.begin() + 15, data.begin() + 19));
    // The memory input would clamp this to 0; here the seek fails.
    EXPECT_EQ(io.Seek(&io, -1000, SNDIO_SEEK_SET, &at), 0) << "before the start";
    EXPECT_EQ(io.Close(&io), 0);
    EXPECT_EQ(io.handle, 0u);
    EXPECT_EQ(io.Tell(&io, &at), 0);
}

TEST(RiffChunks, WalkSkipsStatedSizesExactlyInAnyOrder)
{
    Bytes odd = {1, 2, 3};
    // Without a pad byte the chunk after an odd size is found; with one it is not.
    for (bool pad : {false, true}) {
        Chunk junk{"junk", odd};
        junk.pad = pad;
        MemInput m(Riff({junk, {"data", {9, 9}}, {"fmt ", OutputFmt()}}));
        RiffChunkHeader h;
        // With the pad byte the walk reads its next header one byte early, at offset 23 instead of
        // 24. The id becomes a zero byte and "dat", and the size 0x261 = 609 leads past the end,
        // so neither later chunk is met.
        EXPECT_EQ(riffFindData(&m.io, &h), pad ? 0 : 1) << pad;
        if (!pad) {
            EXPECT_EQ(h.size, 2u);
            // In file order: 12 bytes of RIFF header, 8 of junk header, 3 of junk data and 8 of
            // data header make 31.
            EXPECT_EQ(m.io.position, 8u + 12u + 3u + 8u) << "at the chunk's first data byte";
            EXPECT_EQ(riffFindFmt(&m.io, &h), 1) << "each search starts from the beginning";
            EXPECT_EQ(h.size, 16u);
            EXPECT_EQ(riffFindCue(&m.io, nullptr), 0);
        }
    }
    // A size of 2 GB or more would walk backwards; the walk ends instead.
    Chunk huge{"junk", {}};
    // As a signed number this is -8, the length of a chunk header. Skipping by it from offset 20
    // would lead back to the same header at 12, without end.
    huge.statedSize = 0xFFFFFFF8;
    MemInput loop(Riff({huge, {"fmt ", OutputFmt()}}));
    EXPECT_EQ(riffFindFmt(&loop.io, nullptr), 0);
    MemInput avi(Riff({{"fmt ", OutputFmt()}}, "AVI "));
    // The check accepts a RIFF file of another form; the chunk search doesn't, though the "fmt "
    // chunk is there.
    EXPECT_EQ(riffCheck(&avi.io, nullptr), 1);
    EXPECT_EQ(riffFindFmt(&avi.io, nullptr), 0);
    // A 16-byte record has no extra-size field, so two more bytes are allotted for it. Longer
    // records keep their size.
    EXPECT_EQ(riffFmtAllocSize(16), 18u);
    EXPECT_EQ(riffFmtAllocSize(30), 30u);
}

struct Damage {
    const char* name;
    Bytes file;
    int result;
    const char* logged;   // part of the REPORT.log line, or null for no line
};

// Each row goes through a fresh source. The last two rows are damaged but still playable: they
// must open and give the 400 bytes that are really there.
TEST(WavOpen, DamagedFilesFailWithALogLine)
{
    Bytes pcm = Stereo16(100);
    Chunk fmtBeyond{"fmt ", OutputFmt()};
    fmtBeyond.statedSize = 4000;
    Chunk dataBeyond{"data", pcm};
    // 1 GB is below the 2 GB where the walk gives up, so this chunk is found and cut to the file's
    // end.
    dataBeyond.statedSize = 1u << 30;
    Chunk huge{"LIST", {}};
    // The smallest size that ends the walk. The "fmt " chunk behind it is never reached, so the
    // log names it as absent.
    huge.statedSize = 0x80000000u;
    // The record ends right after its extra-size field, so the 40 bytes it claims can't be inside
    // the chunk. For PCM the field is ignored, even at 0xFFFF.
    Bytes extraTooBig = Fmt(0x0002, 2, 44100, 4, 18, 40);
    Bytes pcmGarbageExtra = Fmt(1, 2, 44100, 16, 18, 0xFFFF);
    Bytes cut = Riff({{"fmt ", OutputFmt()}, {"data", pcm}});
    // Ten bytes end inside the 12-byte RIFF header, in the middle of the form name.
    cut.resize(10);
    const Damage cases[] = {
        {"not RIFF", Bytes(64, 0x11), SNDSRC_BAD_FILE, nullptr},
        {"not WAVE", Riff({{"fmt ", OutputFmt()}, {"data", pcm}}, "AVI "), SNDSRC_BAD_FILE, nullptr},
        {"cut in the header", cut, SNDSRC_BAD_FILE, nullptr},
        {"no fmt", Riff({{"data", pcm}}), SNDSRC_BAD_FILE, "\"fmt \" チャンクがありません"},
        {"fmt of 12 bytes", Riff({{"fmt ", Bytes(12, 1)}, {"data", pcm}}), SNDSRC_BAD_FILE, "短すぎます"},
        {"fmt past the end", Riff({fmtBeyond}), SNDSRC_BAD_FILE, "ファイルの終わりで切れています"},
        {"fmt extra size beyond its chunk", Riff({{"fmt ", extraTooBig}, {"data", pcm}}), SNDSRC_BAD_FILE,
         "拡張サイズがチャンクに収まりません"},
        {"huge chunk before fmt", Riff({huge, {"fmt ", OutputFmt()}, {"data", pcm}}), SNDSRC_BAD_FILE,
         "\"fmt \" チャンクがありません"},
        {"no data", Riff({{"fmt ", OutputFmt()}}), SNDSRC_BAD_FILE, "\"data\" チャンクがありません"},
        {"codec format without a codec", Riff({{"fmt ", Fmt(0x0002, 2, 44100, 4, 20)}, {"data", pcm}}),
         SNDSRC_CODEC_ERROR + SNDCODEC_ERR_NOTPOSSIBLE, "形式 0x0002"},
        {"PCM with a stray extra size", Riff({{"fmt ", pcmGarbageExtra}, {"data", pcm}}), SNDSRC_OK, nullptr},
        {"data past the end", Riff({{"fmt ", OutputFmt()}, dataBeyond}), SNDSRC_OK,
         "\"data\" チャンクがファイルの終わりで切れています (400 / 1073741824 バイト)"},
    };
    for (const Damage& d : cases) {
        // Without this, a line from an earlier row could satisfy this one or spoil a row that
        // expects an empty log.
        ClearReportLog();
        WavSource w;
        ASSERT_EQ(wavsrcInit(&w, nullptr), 1);
        int rc = w.base.ops.Open(&w.base, d.file.data(), (uint32_t)d.file.size());
        EXPECT_EQ(rc, d.result) << d.name;
        std::string log = readText(ReportLogPath());
        if (d.logged) {
            EXPECT_NE(log.find(d.logged), std::string::npos) << d.name << ": " << log;
        } else {
            EXPECT_EQ(log, "") << d.name;
        }
        if (rc == SNDSRC_OK) {
            // The length comes from the bytes present, not from the stated size: 400 even where
            // the chunk claims 1 GB.
            EXPECT_EQ(w.base.ops.GetLength(&w.base), 400u) << d.name;
            EXPECT_TRUE(SameThenSilence(ReadAll(&w.base), pcm)) << d.name;
        } else {
            // A failed open goes back to the initialised state with its input closed, so the
            // source can be opened again, as the next test does.
            EXPECT_EQ(w.base.state, SNDSRC_INITIALISED) << d.name;
            EXPECT_EQ(w.base.input->handle, 0u) << d.name << ": the input is closed";
        }
        w.base.ops.Close(&w.base);
        EXPECT_EQ(w.base.state, SNDSRC_CLOSED);
    }
}

TEST(WavOpen, WrongStateAndUnopenableFile)
{
    WavSource w;
    wavsrcInit(&w, nullptr);
    // Replaces the memory input set up by wavsrcInit, and must come before Open, which then takes
    // a path.
    sndioInitFile(w.base.input);
    EXPECT_EQ(w.base.ops.Open(&w.base, "no-such.wav", 0), SNDSRC_OPEN_FAILED);
    Bytes file = Riff({{"fmt ", OutputFmt()}, {"data", Stereo16(10)}});
    ASSERT_TRUE(writeBytes("ten.wav", file));
    ASSERT_EQ(w.base.ops.Open(&w.base, "ten.wav", 0), SNDSRC_OK);
    EXPECT_EQ(w.base.ops.Open(&w.base, "ten.wav", 0), SNDSRC_WRONG_STATE);
    EXPECT_EQ(w.base.ops.Release(&w.base), SNDSRC_OK);
    EXPECT_EQ(w.base.ops.Release(&w.base), SNDSRC_WRONG_STATE);
    EXPECT_EQ(w.base.ops.RestartLoop(&w.base), SNDSRC_WRONG_STATE);
    w.base.ops.Close(&w.base);
}

TEST(RiffCue, TheFirstTwoPointsInEitherOrderMakeTheLoop)
{
    Bytes pcm = Stereo16(10);
    // Both the stated count and the bytes held must reach two points; either one falling short
    // means no loop.
    struct {
        const char* name;
        Bytes cue;
        int found;
    } cases[] = {
        {"in order", Cue({100, 5000}), 1},
        {"reversed", Cue({5000, 100}), 1},
        {"third ignored", Cue({5000, 100, 1}), 1},
        {"one point", Cue({100}), 0},
        {"count above the points held", Cue({100}, 2), 0},
        {"count 1 with two points", Cue({100, 5000}, 1), 0},
    };
    for (const auto& c : cases) {
        MemInput m(Riff({{"fmt ", OutputFmt()}, {"cue ", c.cue}, {"data", pcm}}));
        uint32_t a = 7, b = 7;
        EXPECT_EQ(riffReadCue(&m.io, &a, &b), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(a, 100u) << c.name;
            EXPECT_EQ(b, 5000u) << c.name;
        }
        RiffChunkHeader h;
        // A second input on the same bytes gives the expected position. The cue reader must return
        // to the first sample whether or not it found a loop, since the caller reads on from
        // there.
        MemInput again(m.bytes);
        riffFindData(&again.io, &h);
        EXPECT_EQ(m.io.position, again.io.position) << c.name << ": back at the samples";
    }
    MemInput none(Riff({{"fmt ", OutputFmt()}, {"data", pcm}}));
    uint32_t a = 0, b = 0;
    EXPECT_EQ(riffReadCue(&none.io, &a, &b), 0);

    SndWaveFormat out = {1, 2, 44100, 176400, 4, 16, 0};
    // 1000 frames of 4 bytes. At 22050 Hz each frame becomes two in the output, hence 8000.
    EXPECT_EQ(riffCueToOutput(1000, 44100, &out), 4000u);
    EXPECT_EQ(riffCueToOutput(1000, 22050, &out), 8000u);
    EXPECT_EQ(riffCueToOutput(1000, 11025, &out), 16000u);
    // 176400 / 48000 is 3.675 bytes per source frame, and the result matches a factor of 2; for
    // 32000 Hz, 5.5125 gives 4. The factor goes down to a multiple of 2 bytes.
    EXPECT_EQ(riffCueToOutput(1000, 48000, &out), 2000u) << "the factor is truncated";
    EXPECT_EQ(riffCueToOutput(1000, 32000, &out), 4000u);
    EXPECT_EQ(riffCueToOutput(1000, 0, &out), SNDSRC_NO_POSITION);
}

TEST(RiffXhdr, ShortChunksReadAsZeroAndTheLimitScalesByChannels)
{
    Bytes pcm = Stereo16(10);
    // Cut to 8 bytes, the chunk keeps its first two fields and loses the flag 1 and the seed 99.
    // The 0xEE filling shows that the reader zeroes what the chunk lacks.
    MemInput eight(Riff({{"fmt ", OutputFmt()}, {"xhdr", Xhdr(123456, 1, 99, 8)}, {"data", pcm}}));
    RiffXhdr x;
    memset(&x, 0xEE, sizeof(x));
    ASSERT_EQ(riffReadXhdr(&eight.io, &x), 1);
    EXPECT_EQ(x.contentSize, 16u);
    EXPECT_EQ(x.decodedLength, 123456u);
    EXPECT_EQ(x.scrambled, 0u);
    EXPECT_EQ(x.scrambleSeed, 0u);
    // A chunk that claims 16 bytes at the very end of the file holds only what is there.
    Bytes cut = Riff({{"fmt ", OutputFmt()}, {"data", pcm}, {"xhdr", Xhdr(5, 1, 2)}});
    cut.resize(cut.size() - 8);
    MemInput tail(cut);
    ASSERT_EQ(riffReadXhdr(&tail.io, &x), 1);
    EXPECT_EQ(x.decodedLength, 5u);
    EXPECT_EQ(x.scrambled, 0u);
    MemInput none(Riff({{"fmt ", OutputFmt()}, {"data", pcm}}));
    // A marker value: a file without the chunk must leave the caller's struct untouched.
    x.decodedLength = 77;
    EXPECT_EQ(riffReadXhdr(&none.io, &x), 0);
    EXPECT_EQ(x.decodedLength, 77u);

    RiffXhdr l = {16, 1000000, 0, 0};
    // The stated length is doubled for mono and kept for stereo; other channel counts give 0.
    EXPECT_EQ(riffXhdrLengthLimit(&l, 1), 2000000u);
    EXPECT_EQ(riffXhdrLengthLimit(&l, 2), 1000000u);
    EXPECT_EQ(riffXhdrLengthLimit(&l, 0), 0u);
    EXPECT_EQ(riffXhdrLengthLimit(&l, 6), 0u);
    // Doubled, this is 0x120000000, which would wrap to 0x20000000 in 32 bits; the limit stops at
    // the highest value instead.
    RiffXhdr big = {16, 0x90000000u, 0, 0};
    EXPECT_EQ(riffXhdrLengthLimit(&big, 1), 0xFFFFFFFFu) << "no wrap to a short sound";
}

} // namespace
