// Finding the first frame the way the sound source does, and whole streams through the
// decoder's interface.
#include <gtest/gtest.h>

#include "tests/mpadec/MpaWriter.h"
#include "mpadec/MpaState.h"
#include "tools/mpadec/MpaFile.h"

#include <string.h>
#include <vector>

namespace {

// Builds a tag of totalBytes, header included, with a zero body. totalBytes must be at least 10,
// since the fixed header bytes are written without a check.
std::vector<uint8_t> Id3v2(int totalBytes)
{
    std::vector<uint8_t> tag(size_t(totalBytes), 0);
    memcpy(tag.data(), "ID3\x03\x00\x00", 6);
    // The stored size leaves out the 10-byte header and is split into four 7-bit groups, so no
    // size byte has its top bit set. For 1000 bytes it is 990 = 7 * 128 + 94, which gives 0, 0, 7,
    // 94.
    int size = totalBytes - 10;
    tag[6] = uint8_t((size >> 21) & 0x7F);
    tag[7] = uint8_t((size >> 14) & 0x7F);
    tag[8] = uint8_t((size >> 7) & 0x7F);
    tag[9] = uint8_t(size & 0x7F);
    return tag;
}

TEST(MpaStream, TagsAndGarbageAroundTheFrames)
{
    std::vector<uint8_t> frames = mpawrStream(MPAWR_LAYER1_STEREO, 4, 21);
    // start is the offset expected for the first frame. The two garbage cases bracket the search:
    // it must get past 100 bytes but give up before a frame at 1024.
    struct Case { const char* name; int id3v2; int garbage; bool id3v1; bool found; size_t start; } cases[] = {
        {"raw", 0, 0, false, true, 0},
        {"ID3v2 of 1000 bytes", 1000, 0, false, true, 1000},
        {"ID3v1 behind", 0, 0, true, true, 0},
        {"100 bytes of garbage", 0, 100, false, true, 100},
        {"1024 bytes of garbage", 0, 1024, false, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file;
        if (c.id3v2) file = Id3v2(c.id3v2);
        // 0x11 can't be taken for the 0xFF that begins a sync, so the garbage offers no false
        // start.
        file.insert(file.end(), size_t(c.garbage), 0x11);
        file.insert(file.end(), frames.begin(), frames.end());
        if (c.id3v1) {
            std::vector<uint8_t> tag(128, ' ');
            memcpy(tag.data(), "TAG", 3);
            file.insert(file.end(), tag.begin(), tag.end());
        }
        MpaFileInfo info;
        EXPECT_EQ(mpafileFindFrame(file.data(), file.size(), &info), c.found ? 1 : 0) << c.name;
        if (!c.found) continue;
        EXPECT_EQ(info.dataStart, c.start) << c.name;
        // An ID3v1 tag is the last 128 bytes of a file and must be left out of the audio range.
        EXPECT_EQ(info.dataEnd, file.size() - (c.id3v1 ? 128 : 0)) << c.name;
        std::vector<int16_t> pcm;
        ASSERT_EQ(mpafileDecode(file.data(), file.size(), pcm, &info), 1) << c.name;
        EXPECT_EQ(info.framesDecoded, 4) << c.name;
        EXPECT_EQ(pcm.size(), size_t(4 * 384 * 2)) << c.name;
    }
}

TEST(MpaStream, StraySyncInsideOtherDataIsPassedOver)
{
    std::vector<uint8_t> frames = mpawrStream(MPAWR_L3_MIXED, 3, 2);
    std::vector<uint8_t> file(300, 0x00);
    // Read as a header, these bytes give Layer II at 160 kbit/s and 48 kHz, a frame of 144 *
    // 160000 / 48000 = 480 bytes. The next header would have to be at 40 + 480 = 520, which is
    // inside the first real frame (it starts at 300).
    file[40] = 0xFF;   // looks like a Layer II header, but no frame follows it
    file[41] = 0xFD;
    file[42] = 0x94;
    file[43] = 0x00;
    file.insert(file.end(), frames.begin(), frames.end());
    MpaFileInfo info;
    ASSERT_EQ(mpafileFindFrame(file.data(), file.size(), &info), 1);
    EXPECT_EQ(info.dataStart, 300u);
    // Layer code 1 is Layer III; the stray header would have given 2.
    EXPECT_EQ(info.header.layerCode, 1);
}

TEST(MpaStream, RefusedStreams)
{
    std::vector<uint8_t> frames = mpawrStream(MPAWR_L3_MIXED, 2, 4);
    // The chosen header byte becomes (old & andMask) | orMask, so andMask clears the field under
    // test and orMask sets its new bits. Bitrate index 15, for example, keeps the low four bits
    // and sets the high four.
    struct Case { const char* name; int byte; uint8_t andMask, orMask; } cases[] = {
        {"MPEG-2.5 (no full sync)", 1, 0xE7, 0x00},
        {"layer code 0", 1, 0xF9, 0x00},
        {"free format", 2, 0x0F, 0x00},
        {"bitrate index 15", 2, 0x0F, 0xF0},
        {"reserved sample rate", 2, 0xF3, 0x0C},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so exactly one field is spoiled at a time.
        std::vector<uint8_t> f(frames);
        // Spoil every frame header so that no later sync is found either.
        for (size_t at = 0; at < f.size(); at += 960) f[at + size_t(c.byte)] = uint8_t((f[at + size_t(c.byte)] & c.andMask) | c.orMask);
        MpaFileInfo info;
        std::vector<int16_t> pcm;
        EXPECT_EQ(mpafileDecode(f.data(), f.size(), pcm, &info), 0) << c.name;
    }
}

TEST(MpaStream, TruncatedStreamDecodesWhatIsWhole)
{
    std::vector<uint8_t> frames = mpawrStream(MPAWR_L3_INTENSITY, 5, 8);
    // Frames are 960 bytes long. The first three cuts end inside frame one, 2897 bytes hold three
    // whole frames, and the last cut costs only the fifth.
    for (size_t cut : {size_t(4), size_t(100), size_t(959), size_t(960 * 3 + 17), frames.size() - 1}) {
        std::vector<uint8_t> f(frames.begin(), frames.begin() + long(cut));
        MpaFileInfo info;
        std::vector<int16_t> pcm;
        // The first frame counts only when the next one (or the end of the data) follows it.
        int ok = mpafileDecode(f.data(), f.size(), pcm, &info);
        EXPECT_EQ(ok, cut >= 962 ? 1 : 0) << cut;
        // This is checked for refused streams too, so a failed decode must still leave the count
        // at 0.
        EXPECT_EQ(info.framesDecoded, int(cut / 960)) << cut;
    }
}

void PutLE32(std::vector<uint8_t>* v, uint32_t x)
{
    for (int i = 0; i < 4; i++) v->push_back(uint8_t(x >> (8 * i)));
}

// Writes statedSize as given, whatever the body's real length, which lets a test forge it. No pad
// byte is added, so a body of odd length would leave the next chunk at an odd offset.
void PutChunk(std::vector<uint8_t>* v, const char id[4], uint32_t statedSize, const std::vector<uint8_t>& body)
{
    v->insert(v->end(), id, id + 4);
    PutLE32(v, statedSize);
    v->insert(v->end(), body.begin(), body.end());
}

TEST(MpaStream, RiffChunkSizesThatLieEndTheWalk)
{
    // The frames always begin at offset 38, close enough for a plain scan to find. The false cases
    // therefore also demand that a broken chunk walk does not fall back to scanning.
    std::vector<uint8_t> frames = mpawrStream(MPAWR_LAYER1_STEREO, 4, 22);
    const std::vector<uint8_t> list(10, 0x20);
    // stated: the LIST chunk's size field; found: whether the frames in "data" are reached.
    struct Case { const char* name; uint32_t stated; bool found; } cases[] = {
        {"honest chunk before data", 10, true},
        {"size that wraps back onto its own header", 0xFFFFFFF8u, false},
        {"size of 2 GB", 0x80000000u, false},
        {"size past the end", 100000, false},
    };
    for (const Case& c : cases) {
        // The RIFF size stays 0 and there is no "fmt " chunk, so the honest case passes only if
        // the walk depends on neither.
        std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
        PutChunk(&file, "LIST", c.stated, list);
        PutChunk(&file, "data", uint32_t(frames.size()), frames);
        MpaFileInfo info;
        EXPECT_EQ(mpafileFindFrame(file.data(), file.size(), &info), c.found ? 1 : 0) << c.name;
        if (c.found) {
            EXPECT_EQ(info.dataStart, 12u + 8u + 10u + 8u) << c.name;
            EXPECT_EQ(info.dataEnd, file.size()) << c.name;
        }
    }
}

TEST(MpaStream, WavImageDescribesThePcm)
{
    std::vector<int16_t> pcm = {1, -1, 2, -2};
    std::vector<uint8_t> wav = mpafileWav(pcm, 2, 22050);
    ASSERT_EQ(wav.size(), 44u + 8u);
    EXPECT_EQ(memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(wav[22], 2);
    EXPECT_EQ(wav[24] | wav[25] << 8, 22050);
    EXPECT_EQ(wav[34], 16);
    EXPECT_EQ(memcmp(wav.data() + 36, "data", 4), 0);
    // Byte 46 is the low byte of the second sample, -1, stored as FF FF after the 44-byte header.
    EXPECT_EQ(wav[46], 0xFF);
}

#if defined(__i386__)
// Windows promises a caller's stack only 4-byte alignment; the decoder must give the same output
// whichever of the four offsets from a 16-byte boundary it is entered at.
struct DecodeCall {
    // Borrowed from the caller, and must outlive the call.
    const std::vector<uint8_t>* stream;
    std::vector<int16_t> pcm;
    int ok = 0;
};

void DecodeInto(void* arg)
{
    DecodeCall* c = static_cast<DecodeCall*>(arg);
    MpaFileInfo info;
    c->ok = mpafileDecode(c->stream->data(), c->stream->size(), c->pcm, &info);
}

// Calls fn(arg) with the stack `Shift` bytes below a 16-byte boundary at the call.
template <int Shift>
void CallOffAlignment(void (*fn)(void*), void* arg)
{
    // edi keeps the old stack pointer because the callee must preserve it. The pointer is rounded
    // down to 16, then lowered by 16 + Shift, which leaves room for the one stack argument: a
    // Shift of 4 enters the call at 12 modulo 16. fn and arg must be in registers, since an
    // operand addressed through esp would move with it.
    __asm__ volatile("movl %%esp, %%edi\n\t"
                     "andl $-16, %%esp\n\t"
                     "subl $16 + %c[shift], %%esp\n\t"
                     "movl %[arg], (%%esp)\n\t"
                     "call *%[fn]\n\t"
                     "movl %%edi, %%esp"
                     :
                     : [fn] "r"(fn), [arg] "r"(arg), [shift] "i"(Shift)
                     : "eax", "ecx", "edx", "edi", "memory", "cc");
}

TEST(MpaStream, EveryPathDecodesAlikeAtAnyStackAlignment)
{
    // The shift is an immediate operand and must be known at compile time, hence one instantiation
    // per offset.
    void (*const calls[])(void (*)(void*), void*) = {CallOffAlignment<0>, CallOffAlignment<4>, CallOffAlignment<8>,
                                                     CallOffAlignment<12>};
    const MpaWriterKind kinds[] = {MPAWR_LAYER1_STEREO, MPAWR_L3_INTENSITY, MPAWR_L3_MIXED};
    for (int path : {MPA_PATH_BUILD, MPA_PATH_SSE}) {
        if (!mpaHasPath(path)) continue;
        int previous = mpaUsePath(path);
        for (MpaWriterKind kind : kinds) {
            std::vector<uint8_t> stream = mpawrStream(kind, 6, 77);
            DecodeCall plain;
            plain.stream = &stream;
            // The reference is an ordinary call on the same path. The arithmetic is then
            // identical, and the comparison below can be exact.
            DecodeInto(&plain);
            ASSERT_EQ(plain.ok, 1);
            for (int shift = 0; shift < 4; shift++) {
                SCOPED_TRACE(testing::Message() << mpaPathName() << ", kind " << kind << ", " << 4 * shift << " bytes off");
                DecodeCall c;
                c.stream = &stream;
                calls[shift](DecodeInto, &c);
                EXPECT_EQ(c.ok, 1);
                EXPECT_TRUE(c.pcm == plain.pcm);
            }
        }
        // The path is global to the decoder, so the earlier choice is put back for whatever runs
        // next.
        mpaUsePath(previous);
    }
}
#endif

}  // namespace
