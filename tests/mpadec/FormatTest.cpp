// Interface, frame sizes, stream set-up, the bit reader and frame-level behaviour.
#include <gtest/gtest.h>

#include "mpadec/MpaState.h"
#include "tests/mpadec/MpaWriter.h"

#include <string.h>
#include <vector>

namespace {

// Checks the MPEG audio decoder from the outside in: frame sizes and rate tables, stream set-up,
// the bit reader, then whole frames, including corrupt ones. Headers are built from table indices
// or parsed from stream bytes, and mpaInit sets up the global mpaState from them before
// mpaDecodeFrame is called. The decoder returns the bytes consumed in the low 32 bits and the PCM
// bytes written in the high 32. State carries over from frame to frame, so tests that compare
// decodes call mpaInit before each one.
MpaFrameHeader MakeHeader(int id, int layerCode, int bitrateIndex, int rateIndex, int mode)
{
    MpaFrameHeader h;
    memset(&h, 0, sizeof h);
    h.id = id;
    h.layerCode = layerCode;
    h.protectionBit = 1;
    h.bitrateIndex = bitrateIndex;
    h.samplingRateIndex = rateIndex;
    h.mode = mode;
    MpaBitrateRows br;
    MpaRateRows sr;
    mpaGetRateTables(&br, &sr);
    // Layer codes run backwards: 1 is Layer III, 2 Layer II and 3 Layer I, stored in rows 0 to 2.
    // The code must be 1 to 3 and id 0 or 1 here, so tests put bad values in afterwards.
    h.bitrate = br[id][layerCode - 1][bitrateIndex];
    h.sampleRate = sr[id][rateIndex];
    return h;
}

TEST(MpaFormat, FrameSizesFollowTheLayerFormulas)
{
    struct Case { int id, layer, brIndex, rateIndex, mode, frameBytes, padded, pcmBytes; } cases[] = {
        {1, 1, 9, 0, 0, 417, 418, 4608},    // Layer III 128 kbit/s 44100 Hz stereo
        {0, 1, 8, 0, 1, 208, 209, 2304},    // Layer III MPEG-2 64 kbit/s 22050 Hz
        {1, 3, 12, 1, 0, 384, 388, 1536},   // Layer I 384 kbit/s 48000 Hz
        {1, 2, 10, 1, 3, 576, 577, 2304},   // Layer II 192 kbit/s 48000 Hz, one channel: 2 bytes a sample
        {1, 2, 10, 1, 2, 576, 577, 4608},   // dual channel: 4 bytes a sample
        {0, 2, 8, 0, 3, 417, 418, 2304},    // Layer II MPEG-2 keeps 1152 samples
        {1, 1, 14, 2, 0, 1440, 1441, 4608}, // the largest Layer III frame
    };
    for (const Case& c : cases) {
        MpaFrameHeader h = MakeHeader(c.id, c.layer, c.brIndex, c.rateIndex, c.mode);
        MpaOutputFormat f;
        ASSERT_EQ(mpaGetOutputFormat(&h, &f), 1);
        EXPECT_EQ(f.frameBytes, c.frameBytes) << c.layer << " " << h.bitrate;
        EXPECT_EQ(f.frameBytesPadded, c.padded);
        EXPECT_EQ(f.pcmBytesPerFrame, c.pcmBytes);
        EXPECT_EQ(f.channels, c.mode == 3 ? 1 : 2);
        EXPECT_EQ(f.bitsPerSample, 16);
        EXPECT_EQ(f.sampleRate, h.sampleRate);
    }
    MpaFrameHeader bad = MakeHeader(1, 1, 9, 0, 0);
    bad.layerCode = 0;
    MpaOutputFormat f;
    EXPECT_EQ(mpaGetOutputFormat(&bad, &f), 0);
    bad = MakeHeader(1, 1, 9, 0, 0);
    bad.sampleRate = 0;   // would divide by zero
    EXPECT_EQ(mpaGetOutputFormat(&bad, &f), 0);
}

TEST(MpaFormat, RateTablesHoldTheStandardsValues)
{
    MpaBitrateRows br = nullptr;
    MpaRateRows sr = nullptr;
    // Each table can be asked for alone, with null for the other.
    mpaGetRateTables(&br, nullptr);
    mpaGetRateTables(nullptr, &sr);
    ASSERT_TRUE(br && sr);
    EXPECT_EQ(br[1][0][9], 128);   // Layer III
    EXPECT_EQ(br[1][1][14], 384);  // Layer II
    EXPECT_EQ(br[1][2][14], 448);  // Layer I
    EXPECT_EQ(br[0][0][8], 64);
    EXPECT_EQ(br[0][2][14], 256);
    for (int id = 0; id < 2; id++)
        for (int l = 0; l < 3; l++) {
            // The first and last bitrate index carry no rate, so a header using them gets bitrate
            // 0.
            EXPECT_EQ(br[id][l][0], 0);
            EXPECT_EQ(br[id][l][15], 0);
        }
    EXPECT_EQ(sr[0][0], 22050);
    EXPECT_EQ(sr[1][2], 32000);
    EXPECT_EQ(sr[1][3], 0);
}

TEST(MpaFormat, InitRefusesWhatItCannotDecode)
{
    MpaFrameHeader h = MakeHeader(1, 2, 2, 1, 0);   // Layer II stereo 48 kbit/s: not allowed
    EXPECT_EQ(mpaInit(&h), 0);
    h = MakeHeader(1, 2, 2, 1, 3);                  // one channel at 48 kbit/s 48000 Hz: table 2
    ASSERT_EQ(mpaInit(&h), 1);
    EXPECT_EQ(mpaState.l2Table, 2);
    EXPECT_EQ(mpaState.l12Subbands, 8);
    h = MakeHeader(1, 2, 11, 0, 3);                 // one channel at 224 kbit/s: not allowed
    EXPECT_EQ(mpaInit(&h), 0);
    h = MakeHeader(1, 1, 9, 0, 0);
    // Set after MakeHeader, which uses id as a table index.
    h.id = 2;
    EXPECT_EQ(mpaInit(&h), 0);
    h = MakeHeader(1, 1, 9, 0, 0);
    h.layerCode = 0;
    EXPECT_EQ(mpaInit(&h), 0);
    h = MakeHeader(1, 1, 9, 0, 0);
    h.samplingRateIndex = 3;
    EXPECT_EQ(mpaInit(&h), 0);
    // The header bytes are valid, so the refused mpaInit calls must have dropped the stream set up
    // earlier in this test. The output pointer has room for a header only, so the call has to
    // return before writing samples.
    EXPECT_EQ(mpaDecodeFrame((const uint8_t*)"\xFF\xFB\x90\x00", (void*)&h), 0u);   // no stream set up
}

TEST(MpaFormat, Layer3LimitsFollowTheBandTables)
{
    MpaFrameHeader h = MakeHeader(1, 1, 9, 0, 0);
    ASSERT_EQ(mpaInit(&h), 1);
    EXPECT_EQ(mpaState.lineLimit, 558);
    EXPECT_EQ(mpaState.longLimit, 558);
    // A subband has 18 lines, so 558 lines fill exactly 31 of the 32 subbands.
    EXPECT_EQ(mpaState.hybridSubbands, 31);
    h = MakeHeader(0, 1, 8, 0, 0);
    ASSERT_EQ(mpaInit(&h), 1);
    EXPECT_EQ(mpaState.lineLimit, 530);
    EXPECT_EQ(mpaState.longLimit, 522);
    EXPECT_EQ(mpaState.shortLimit, 522);
    h = MakeHeader(0, 1, 8, 1, 0);
    ASSERT_EQ(mpaInit(&h), 1);
    EXPECT_EQ(mpaState.lineLimit, 548);
}

// ---- bit reader ---------------------------------------------------------------------------
TEST(MpaBits, OperationsFollowTheStream)
{
    static const uint8_t data[] = {0xA5, 0x3C, 0xF0, 0x0F, 0x81, 0x7E, 0xC3, 0x99, 0x55, 0xAA};
    mpaBitsInit(data, sizeof data);
    // The ops are g get, s skip, k peek one bit, u bits used and o overrun. After 20 bits, one
    // read and 3 skipped reach bit 24; the 9-bit read takes 0x0F and the top bit of 0x81, giving
    // 0x01F. The peek uses up nothing, so skipping 23 from bit 33 lands on 56.
    struct Step { char op; int n; uint32_t want; } script[] = {
        {'g', 4, 0xA}, {'g', 4, 0x5}, {'g', 12, 0x3CF}, {'u', 0, 20}, {'g', 1, 0},
        {'s', 3, 0}, {'u', 0, 24}, {'g', 9, 0x01F}, {'k', 0, 0x0}, {'s', 23, 0},
        {'u', 0, 56}, {'g', 16, 0x9955}, {'g', 8, 0xAA}, {'u', 0, 80},
        {'g', 24, 0}, {'o', 0, 1},   // past the data: zeros, and the overrun shows
    };
    for (const Step& st : script) {
        switch (st.op) {
        case 'g': EXPECT_EQ(mpaBitsGet(st.n), st.want) << "get " << st.n; break;
        case 's': mpaBitsSkip(st.n); break;
        case 'k': EXPECT_EQ(mpaBitsPeekFill(1), st.want); break;
        case 'u': EXPECT_EQ(mpaBitsUsed(), int(st.want)); break;
        case 'o': EXPECT_EQ(mpaBitsOverrun(), int(st.want)); break;
        }
        // The bit cache is one 32-bit word, so no operation may leave more in it.
        EXPECT_LE(mpaState.bits.bits, 32);
    }
}

TEST(MpaBits, RefillKeeps25To32BitsAndNoFillOpsTakeThem)
{
    static const uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    mpaBitsInit(data, sizeof data);
    mpaBitsFill(1);
    EXPECT_EQ(mpaState.bits.bits, 32);
    EXPECT_EQ(mpaBitsGetNoFill(4), 0x1u);
    EXPECT_EQ(mpaBitsPeekNoFill(8), 0x23u);
    EXPECT_EQ(mpaBitsGet1(), 0u);   // 0x2 = 0010
    mpaBitsSkipNoFill(3);
    EXPECT_EQ(mpaBitsGetNoFill(8), 0x34u);
    // 4 + 1 + 3 + 8 bits have been taken from the 32; the peek took none.
    EXPECT_EQ(mpaState.bits.bits, 16);
    mpaBitsFillHuff(16);   // 16 or fewer: refill
    EXPECT_GE(mpaState.bits.bits, 25);
    // The next 13 bits are all of 0x56 and the top five of 0x78.
    EXPECT_EQ(mpaBitsGetLinbits(13), 0x56u << 5 | 0x78u >> 3);
    // 29 bits are used by now, so pulling the end back behind the position shows as an overrun
    // without another read.
    mpaBitsSetEnd(2);
    EXPECT_EQ(mpaBitsOverrun(), 1);
}

// ---- frames ---------------------------------------------------------------------------------
std::vector<uint8_t> WithTail(const std::vector<uint8_t>& s, size_t tail = 2048)
{
    std::vector<uint8_t> v(s);
    // Zeros behind the last frame give the decoder room to look for a following header without
    // leaving the buffer.
    v.resize(s.size() + tail, 0);
    return v;
}

MpaFrameHeader HeaderOf(const uint8_t* b)
{
    // Takes the fields from their bit positions without checking the sync. FF FB 90 00 gives id 1,
    // layer code 1, bitrate index 9, rate index 0 and mode 0: Layer III, 128 kbit/s, 44100 Hz,
    // stereo.
    MpaFrameHeader h = MakeHeader((b[1] >> 3) & 1, (b[1] >> 1) & 3, b[2] >> 4, (b[2] >> 2) & 3, b[3] >> 6);
    h.protectionBit = b[1] & 1;
    h.paddingBit = (b[2] >> 1) & 1;
    h.modeExtension = (b[3] >> 4) & 3;
    return h;
}

TEST(MpaFrames, NoSyncDecodesNothing)
{
    std::vector<uint8_t> s = WithTail(mpawrStream(MPAWR_L3_MIXED, 2, 7));
    MpaFrameHeader h = HeaderOf(s.data());
    ASSERT_EQ(mpaInit(&h), 1);
    // The fill value shows below that a refused frame leaves the output alone.
    std::vector<int16_t> pcm(1152 * 2, 0x5555);
    EXPECT_EQ(mpaDecodeFrame(s.data() + 1, pcm.data()), 0u);
    uint8_t almost[8] = {0xFF, 0xEB, 0x90, 0x00};   // 0xE: no sync (the MPEG-2.5 pattern)
    EXPECT_EQ(mpaDecodeFrame(almost, pcm.data()), 0u);
    EXPECT_EQ(pcm[0], 0x5555);
}

TEST(MpaFrames, MissingMainDataGivesSilenceAndTheNextFrameDecodes)
{
    std::vector<uint8_t> s = WithTail(mpawrStream(MPAWR_L3_MIXED, 3, 9));
    // main_data_begin of the first frame points 100 bytes before the stream.
    s[4] = 100 >> 1;
    // The field has 9 bits here: the upper eight, 50, go into s[4] and the lowest into the top bit
    // of s[5], whose other bits are kept.
    s[5] = uint8_t((s[5] & 0x7F) | (100 & 1) << 7);
    MpaFrameHeader h = HeaderOf(s.data());
    ASSERT_EQ(mpaInit(&h), 1);
    std::vector<int16_t> pcm(1152 * 2, 0x1234);
    uint64_t r = mpaDecodeFrame(s.data(), pcm.data());
    // A silent frame still counts as a whole one, 960 bytes in and 1152 * 2 channels * 2 bytes =
    // 4608 out, so the caller stays in step with the stream.
    EXPECT_EQ(uint32_t(r), 960u);
    EXPECT_EQ(uint32_t(r >> 32), 4608u);
    for (int16_t v : pcm) ASSERT_EQ(v, 0);
    r = mpaDecodeFrame(s.data() + 960, pcm.data());
    EXPECT_EQ(uint32_t(r), 960u);
    int loud = 0;
    for (int16_t v : pcm) loud += v != 0;
    EXPECT_GT(loud, 100);
}

TEST(MpaFrames, Mpeg2SlotsSwitchAfterEveryFrameSilentOnesToo)
{
    std::vector<uint8_t> s = WithTail(mpawrStream(MPAWR_L3_LSF_INTENSITY, 3, 6));
    s[4] = 200;   // main_data_begin (8 bits) before anything held: the first frame is silent
    MpaFrameHeader h = HeaderOf(s.data());
    ASSERT_EQ(mpaInit(&h), 1);
    EXPECT_EQ(mpaState.l3Slot, 0);
    std::vector<int16_t> pcm(576 * 2, 1);
    ASSERT_EQ(uint32_t(mpaDecodeFrame(s.data(), pcm.data()) >> 32), 2304u);
    for (int16_t v : pcm) ASSERT_EQ(v, 0);
    EXPECT_EQ(mpaState.l3Slot, 1);
    ASSERT_EQ(uint32_t(mpaDecodeFrame(s.data() + 480, pcm.data())), 480u);
    EXPECT_EQ(mpaState.l3Slot, 0);
    EXPECT_GT(mpaState.nonzero[0][1], 0);   // the second frame was decoded into slot 1
}

TEST(MpaFrames, ReservoirIsCompactedAndDecodingGoesOn)
{
    std::vector<uint8_t> s = WithTail(mpawrStream(MPAWR_L3_INTENSITY, 20, 3));
    MpaFrameHeader h = HeaderOf(s.data());
    ASSERT_EQ(mpaInit(&h), 1);
    std::vector<int16_t> pcm(1152 * 2);
    int maxFill = 0, compactions = 0, last = 0;
    for (int f = 0; f < 20; f++) {
        uint64_t r = mpaDecodeFrame(s.data() + 960 * f, pcm.data());
        ASSERT_EQ(uint32_t(r), 960u);
        // The fill level can drop only when old bytes are moved out. Each frame must still be
        // loud, which shows that the data it needs survived the move.
        if (mpaState.resFill < last) compactions++;
        last = mpaState.resFill;
        maxFill = maxFill > last ? maxFill : last;
        int loud = 0;
        for (int16_t v : pcm) loud += v != 0;
        EXPECT_GT(loud, 100) << "frame " << f;
    }
    EXPECT_GE(compactions, 1);
    EXPECT_LE(maxFill, MPA_RESERVOIR_BYTES);
}

TEST(MpaFrames, Layer2PaddingFollowsTheNextSync)
{
    // Layer II 48 kHz 192 kbit/s: 576-byte frames of silence (all allocations 0).
    std::vector<uint8_t> s(4 * 576 + 1 + 64, 0);
    auto put = [&](size_t at) { s[at] = 0xFF; s[at + 1] = 0xFD; s[at + 2] = 0xA4; s[at + 3] = 0x00; };
    put(0);
    put(576);
    put(2 * 576 + 1);   // a stray byte before the third frame
    put(3 * 576 + 1);
    MpaFrameHeader h = HeaderOf(s.data());
    ASSERT_EQ(mpaInit(&h), 1);
    std::vector<int16_t> pcm(1152 * 2);
    EXPECT_EQ(uint32_t(mpaDecodeFrame(s.data(), pcm.data())), 576u);
    // The padding bit in this header is clear, yet the frame must take 577 bytes, because the next
    // sync lies one byte later than the nominal size. The third frame is therefore read from 576 +
    // 577 = 1153.
    EXPECT_EQ(uint32_t(mpaDecodeFrame(s.data() + 576, pcm.data())), 577u);
    EXPECT_EQ(uint32_t(mpaDecodeFrame(s.data() + 1153, pcm.data())), 576u);
}

TEST(MpaFrames, FrameOfTheOtherChannelLayoutIsSilence)
{
    std::vector<uint8_t> s = WithTail(mpawrStream(MPAWR_LAYER1_STEREO, 2, 5));
    MpaFrameHeader h = HeaderOf(s.data());
    ASSERT_EQ(mpaInit(&h), 1);
    // Mode 3 means one channel, but the stream was set up for two. The output keeps the stereo
    // size, 384 * 2 * 2 = 1536 bytes, so the PCM format never changes in mid-stream.
    s[384 + 3] |= 0xC0;   // the second frame claims one channel
    std::vector<int16_t> pcm(384 * 2, 7);
    uint64_t r = mpaDecodeFrame(s.data() + 384, pcm.data());
    EXPECT_EQ(uint32_t(r), 384u);
    EXPECT_EQ(uint32_t(r >> 32), 1536u);
    for (int16_t v : pcm) ASSERT_EQ(v, 0);
}

// Hostile frames: valid headers followed by corrupt side information or allocations, in a
// buffer holding exactly what the caller promises (so the address checker sees any over-read).
struct Hostile { const char* name; uint8_t header[4]; uint8_t fill; bool random; };

uint64_t DecodeExact(const MpaFrameHeader& h, const std::vector<uint8_t>& bytes, std::vector<int16_t>& pcm)
{
    MpaOutputFormat f;
    mpaGetOutputFormat(&h, &f);
    // The decoder may look at the padded frame and two bytes more. The copy ends exactly there, so
    // a memory checker can catch a read beyond it; bytes must be at least that long.
    std::vector<uint8_t> exact(bytes.begin(), bytes.begin() + f.frameBytesPadded + 2);
    pcm.assign(size_t(f.pcmBytesPerFrame) / 2, 0);
    return mpaDecodeFrame(exact.data(), pcm.data());
}

TEST(MpaFrames, HostileFramesStayInsideTheirBytes)
{
    const Hostile cases[] = {
        {"L3 all ones", {0xFF, 0xFB, 0x10, 0x40}, 0xFF, false},      // part2_3 4095, regions 15/7
        {"L3 MPEG-2 all ones", {0xFF, 0xF3, 0x10, 0x40}, 0xFF, false},
        {"L3 random", {0xFF, 0xFB, 0x90, 0x60}, 0, true},
        {"L3 CRC random", {0xFF, 0xFA, 0x50, 0x00}, 0, true},
        {"L2 class 17 everywhere", {0xFF, 0xFD, 0xA0, 0x00}, 0xFF, false},   // table 1, 30 subbands
        {"L2 random", {0xFF, 0xFD, 0x44, 0x70}, 0, true},
        {"L2 MPEG-2 all ones", {0xFF, 0xF5, 0x10, 0x00}, 0xFF, false},
        {"L1 all ones", {0xFF, 0xFF, 0x10, 0x00}, 0xFF, false},
        {"L1 random joint", {0xFF, 0xFF, 0x10, 0x50}, 0, true},
    };
    uint32_t seed = 99;
    for (const Hostile& c : cases) {
        std::vector<uint8_t> bytes(4096);
        for (size_t i = 0; i < bytes.size(); i++) {
            // The fixed start value makes the random cases repeatable.
            seed = seed * 1103515245u + 12345u;
            bytes[i] = c.random ? uint8_t(seed >> 16) : c.fill;
        }
        memcpy(bytes.data(), c.header, 4);
        if (((c.header[1] >> 1) & 3) == 1) {
            // Layer III: main data begins in this frame, so the parts are really read.
            int at = (c.header[1] & 1) ? 4 : 6;
            bytes[size_t(at)] = 0;
            // In MPEG-1 main_data_begin has a ninth bit at the top of the next byte; in MPEG-2 it
            // ends with the byte cleared above.
            if (c.header[1] & 8) bytes[size_t(at) + 1] &= 0x7F;
        }
        MpaFrameHeader h = HeaderOf(bytes.data());
        if (!mpaInit(&h)) {
            // A refused header would leave its case untested, so it counts as a failure, and the
            // remaining cases still run.
            ADD_FAILURE() << c.name << ": refused";
            continue;
        }
        std::vector<int16_t> first, second;
        // Decode the same frame twice from a fresh start: the result must not depend on
        // anything outside the frame.
        ASSERT_EQ(mpaInit(&h), 1);
        uint64_t r1 = DecodeExact(h, bytes, first);
        ASSERT_EQ(mpaInit(&h), 1);
        uint64_t r2 = DecodeExact(h, bytes, second);
        EXPECT_EQ(r1, r2) << c.name;
        EXPECT_EQ(first, second) << c.name;
        EXPECT_EQ(uint32_t(r1 >> 32), uint32_t(first.size() * 2)) << c.name;
        // The MPEG-1 Layer III cases are all at 44100 Hz, where the line limit is 558, so even
        // corrupt data must leave the lines above it zero.
        if (h.layerCode == 1 && h.id == 1) {
            for (int ch = 0; ch < 2; ch++)
                for (int i = 558; i < 576; i++) {
                    ASSERT_EQ(mpaState.quant[ch][i], 0) << c.name;
                }
        }
    }
}

// A Layer II frame whose samples run on past the bytes the caller promises (class 17 in every
// subband): those bits read as zero, whatever lies in memory behind them.
TEST(MpaFrames, Layer2SamplesPastTheBytesHeldReadAsZero)
{
    MpaFrameHeader h = {};
    std::vector<uint8_t> frame(4096, 0xFF);
    const uint8_t header[4] = {0xFF, 0xFD, 0xA0, 0x00};   // table 1, 30 subbands, stereo
    memcpy(frame.data(), header, 4);
    h = HeaderOf(frame.data());
    ASSERT_EQ(mpaInit(&h), 1);
    MpaOutputFormat f;
    mpaGetOutputFormat(&h, &f);
    const size_t held = size_t(f.frameBytesPadded) + 2;
    // At 192 kbit/s and 44100 Hz the frame has 626 bytes, or 627 padded, so 629 are held and these
    // three fill 626 to 628. With the sync inside the held bytes, the frame's length does not hang
    // on what lies behind them.
    memcpy(frame.data() + f.frameBytes, header, 3);   // the next frame's start, within the bytes held
    std::vector<int16_t> exact, behind[2];
    ASSERT_EQ(mpaInit(&h), 1);
    DecodeExact(h, frame, exact);
    for (int fill = 0; fill < 2; fill++) {
        std::vector<uint8_t> big(frame);
        for (size_t i = held; i < big.size(); i++) big[i] = fill ? 0xFF : 0x00;
        behind[fill].assign(size_t(f.pcmBytesPerFrame) / 2, 0);
        // Starts from fresh state, so just the bytes behind the frame differ between the decodes.
        ASSERT_EQ(mpaInit(&h), 1);
        mpaDecodeFrame(big.data(), behind[fill].data());
        EXPECT_EQ(behind[fill], exact) << "bytes behind: " << (fill ? "0xFF" : "0x00");
    }
}

}  // namespace
