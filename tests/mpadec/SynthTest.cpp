// The filter banks against direct implementations of the standard's formulas, and the Huffman
// tables against the code lists they were built from.
#include <gtest/gtest.h>

#include "mpadec/MpaState.h"
#include "tests/mpadec/MpaWriter.h"

#include <algorithm>
#include <math.h>
#include <string.h>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

struct Lcg {
    uint32_t s;
    double Next() { s = s * 1664525u + 1013904223u; return (s >> 8) / double(1 << 24) * 2.0 - 1.0; }
};

// The standard's synthesis: a 1024-value V shifted by 64 per block, U from V, W = U x D and
// 32 sums of 16 values.
struct DirectSynth {
    double v[1024] = {};
    void Block(const double* s, double* out)
    {
        memmove(v + 64, v, sizeof(double) * 960);
        for (int i = 0; i < 64; i++) {
            double acc = 0;
            for (int k = 0; k < 32; k++) acc += cos((16 + i) * (2 * k + 1) * kPi / 64) * s[k];
            v[i] = acc;
        }
        double u[512];
        for (int i = 0; i < 8; i++)
            for (int j = 0; j < 32; j++) {
                u[64 * i + j] = v[128 * i + j];
                u[64 * i + 32 + j] = v[128 * i + 96 + j];
            }
        for (int j = 0; j < 32; j++) {
            double acc = 0;
            for (int i = 0; i < 16; i++) acc += u[j + 32 * i] * mpaSynthWindowD[j + 32 * i] / 65536.0;
            out[j] = acc;
        }
    }
};

int16_t Truncate(double v)
{
    if (v >= 32767) return 32767;
    if (v <= -32768) return -32768;
    return int16_t(int(v));
}

TEST(MpaSynth, WindowTableComesFromTheStandardsD)
{
    // D[32] = -0.000442505, D[64] = +0.003250122, D[256] = +1.144989014.
    EXPECT_NEAR(mpaSynthWindowD[32] / 65536.0, -0.000442505, 1e-9);
    EXPECT_NEAR(mpaSynthWindowD[64] / 65536.0, 0.003250122, 1e-9);
    EXPECT_NEAR(mpaSynthWindowD[256] / 65536.0, 1.144989014, 1e-9);
}

// Every arithmetic path this build and processor have (the game's build: x87 and SSE).
std::vector<const MpaPaths*> AllPaths()
{
    std::vector<const MpaPaths*> paths = {&mpaPathsBuild};
    if (mpaHasPath(MPA_PATH_SSE)) paths.push_back(mpaPathsOf(MPA_PATH_SSE));
    return paths;
}

// One and two channels, within the 16-bit range and far beyond it (clipped), on every path:
// each channel of the output against the standard's synthesis of its own subband samples.
TEST(MpaSynth, FilterBankEqualsTheStandardsSynthesis)
{
    mpaTablesInit();
    const struct { int channels; double level; } cases[] = {{1, 3000}, {2, 3000}, {1, 60000}, {2, 60000}};
    const int kBlocks = 40;
    for (const MpaPaths* p : AllPaths())
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << p->name << ", " << c.channels << " channel(s), level " << c.level);
            mpaSynthReset();
            DirectSynth ref[2];
            Lcg rng{1};
            std::vector<float> input(64 * kBlocks, 0.0f);
            for (int b = 0; b < kBlocks; b++)
                for (int k = 0; k < 32; k++)
                    for (int ch = 0; ch < c.channels; ch++)
                        input[size_t(64 * b + c.channels * k + ch)] = float(rng.Next() * c.level / (1 + k / 4));
            std::vector<int16_t> pcm(size_t(32 * c.channels * kBlocks));
            if (c.channels == 1) p->synthMono(input.data(), pcm.data(), kBlocks);
            else p->synthDual(input.data(), pcm.data(), kBlocks);
            int off = 0;
            double sumAbs = 0;
            for (int ch = 0; ch < c.channels; ch++)
                for (int b = 0; b < kBlocks; b++) {
                    double s[32], out[32];
                    for (int k = 0; k < 32; k++) s[k] = input[size_t(64 * b + c.channels * k + ch)];
                    ref[ch].Block(s, out);
                    for (int j = 0; j < 32; j++) {
                        int got = pcm[size_t(c.channels * (32 * b + j) + ch)];
                        // Truncation of nearly equal values may land one step apart.
                        if (abs(got - Truncate(out[j])) > 1) off++;
                        sumAbs += fabs(got - std::max(-32768.0, std::min(32767.0, out[j])));
                    }
                }
            EXPECT_EQ(off, 0);
            EXPECT_LT(sumAbs / (kBlocks * 32 * c.channels), 0.75);   // truncation alone: about 0.5
            EXPECT_EQ(mpaState.offset[0], (512 - 32 * kBlocks % 512) % 512);
        }
}

TEST(MpaSynth, DualChannelsAreIndependentAndZeroGivesZero)
{
    mpaTablesInit();
    mpaSynthReset();
    std::vector<float> input(64 * 16, 0.0f);
    for (int b = 0; b < 16; b++) input[size_t(64 * b + 2 * 3)] = 2000.0f;   // left only, subband 3
    std::vector<int16_t> pcm(64 * 16);
    mpaSynthDual(input.data(), pcm.data(), 16);
    int left = 0;
    for (int i = 0; i < 64 * 16; i += 2) {
        left += pcm[size_t(i)] != 0;
        ASSERT_EQ(pcm[size_t(i + 1)], 0);
    }
    EXPECT_GT(left, 100);
    EXPECT_EQ(mpaState.offset[0], 0);   // back where it started after 16 blocks
    EXPECT_EQ(mpaState.offset[1], 0);
}

// Layer III synthesises one channel at a time: channel 0 is held until channel 1's call writes
// both halves of every pair, and nothing beyond the granule is written.
TEST(MpaSynth, LayerThreeSecondChannelWritesBothHalvesOfEachPair)
{
    mpaTablesInit();
    Lcg rng{3};
    std::vector<float> in[2];
    std::vector<int16_t> alone[2];
    for (int ch = 0; ch < 2; ch++) {
        for (int i = 0; i < 18 * 32; i++) in[ch].push_back(float(rng.Next() * 20000.0 / (1 + i % 32)));
        alone[ch].resize(18 * 32);
        mpaSynthReset();
        mpaL3SynthMono(in[ch].data(), alone[ch].data());
    }
    const int16_t kMark = 0x1234;
    std::vector<int16_t> pcm(18 * 64 + 8, kMark);
    mpaSynthReset();
    mpaL3SynthDual(in[0].data(), pcm.data(), 0);
    for (size_t i = 0; i < pcm.size(); i++) ASSERT_EQ(pcm[i], kMark) << i;
    mpaL3SynthDual(in[1].data(), pcm.data(), 1);
    for (int i = 0; i < 18 * 32; i++) {
        ASSERT_EQ(pcm[size_t(2 * i)], alone[0][size_t(i)]) << i;
        ASSERT_EQ(pcm[size_t(2 * i + 1)], alone[1][size_t(i)]) << i;
    }
    for (size_t i = 18 * 64; i < pcm.size(); i++) EXPECT_EQ(pcm[i], kMark) << i;
    EXPECT_EQ(mpaState.offset[0], 512 - 18 * 32 % 512);
    EXPECT_EQ(mpaState.offset[1], 512 - 18 * 32 % 512);
}

TEST(MpaSynth, PositiveConstantInSubband0SettlesPositive)
{
    mpaTablesInit();
    mpaSynthReset();
    std::vector<float> input(64 * 24, 0.0f);
    for (int b = 0; b < 24; b++) input[size_t(64 * b)] = 10000.0f;
    std::vector<int16_t> pcm(32 * 24);
    mpaSynthMono(input.data(), pcm.data(), 24);
    for (int i = 32 * 20; i < 32 * 24; i++) EXPECT_GT(pcm[size_t(i)], 0) << i;
}

TEST(MpaSynth, OutputStepTruncatesAndClips)
{
    mpaTablesInit();
    for (const MpaPaths* p : AllPaths()) {
        SCOPED_TRACE(p->name);
        // A huge subband-0 value clips, even one beyond any 32-bit integer; the settled output of
        // a tiny negative one truncates to 0.
        const struct { float value; int16_t settled; } cases[] = {
            {1e7f, 32767}, {-1e7f, -32768}, {1e12f, 32767}, {-1e12f, -32768}, {-0.9f, 0},
        };
        for (const auto& c : cases) {
            std::vector<float> input(64 * 24, 0.0f);
            for (int b = 0; b < 24; b++) input[size_t(64 * b)] = c.value;
            std::vector<int16_t> pcm(32 * 24);
            mpaSynthReset();
            p->synthMono(input.data(), pcm.data(), 24);
            for (int i = 32 * 20; i < 32 * 24; i++) ASSERT_EQ(pcm[size_t(i)], c.settled) << c.value << " sample " << i;
        }
    }
}

// Truncation toward zero at fractions, halves and the range's ends: one ring value feeding one
// output through the largest tap of output 0.
TEST(MpaSynth, OutputStepTruncatesEveryFraction)
{
    mpaTablesInit();
    int best = 0;
    for (int k = 1; k < 8; k++)
        if (fabsf(mpaTab.synthTaps[0][k][0]) > fabsf(mpaTab.synthTaps[0][best][0])) best = k;
    const float tap = mpaTab.synthTaps[0][best][0];   // output 0 from ring position 16 + 64 best
    const struct { float value; int16_t pcm; } cases[] = {
        {2.7f, 2}, {-2.7f, -2}, {2.3f, 2}, {-2.3f, -2}, {5.5f, 5}, {-5.5f, -5}, {0.6f, 0}, {-0.6f, 0},
        {32766.6f, 32766}, {-32767.6f, -32767}, {32767.9f, 32767}, {-32768.9f, -32768}, {40000.0f, 32767},
    };
    for (const auto& c : cases) {
        float ring[2 * MPA_RING] = {};
        ring[16 + 64 * best] = c.value / tap;
        int16_t pcm[32];
        mpaWindow(ring, pcm);
        EXPECT_EQ(pcm[0], c.pcm) << c.value;
        for (int i = 1; i < 32; i++) EXPECT_EQ(pcm[i], 0) << c.value << " output " << i;
    }
}

TEST(MpaSynth, Dct32EqualsItsSum)
{
    mpaTablesInit();
    Lcg rng{5};
    float x[32], y[32];
    for (float& v : x) v = float(rng.Next());
    mpaDct32(x, y, nullptr);
    for (int k = 0; k < 32; k++) {
        double want = 0;
        for (int i = 0; i < 32; i++) want += x[i] * cos((2 * i + 1) * k * kPi / 64);
        EXPECT_NEAR(y[k], want, 1e-4) << k;
    }
}

TEST(MpaSynth, ImdctsEqualTheStandardsSums)
{
    mpaTablesInit();
    Lcg rng{11};
    float in[18], out[36];
    for (float& v : in) v = float(rng.Next());
    mpaImdct36(in, out);
    for (int i = 0; i < 36; i++) {
        double want = 0;
        for (int k = 0; k < 18; k++) want += in[k] * cos(kPi / 72 * (2 * i + 1 + 18) * (2 * k + 1));
        EXPECT_NEAR(out[i], want, 1e-4) << i;
    }
    // The short transform reads every third value (one window of the reordered lines).
    float lines[18], out12[12];
    for (float& v : lines) v = float(rng.Next());
    mpaImdct12(lines + 1, out12);
    for (int i = 0; i < 12; i++) {
        double want = 0;
        for (int k = 0; k < 6; k++) want += lines[1 + 3 * k] * cos(kPi / 24 * (2 * i + 1 + 6) * (2 * k + 1));
        EXPECT_NEAR(out12[i], want, 1e-4) << i;
    }
}

// The hybrid filter against the standard's IMDCTs, windows and overlap, with long parts that end
// inside a group of four subbands, short and overlap-only subbands after them, and lines beyond
// the parts that must not leak into the output or the next overlap.
TEST(MpaSynth, HybridFilterEqualsTheStandardsPerSubband)
{
    mpaTablesInit();
    struct Case { int blockType, longLines, lines, previous; };
    const Case cases[] = {
        {0, 7 * 18, 7 * 18, 10 * 18},   // long, then overlap only, then zero
        {2, 36, 5 * 18 + 3, 0},         // mixed: two long subbands, short ones to subband 5
        {1, 576, 576, 576},             // start window over every subband
        {3, 1, 1, 3 * 18},              // stop window on one subband
        {2, 0, 4 * 18, 9 * 18},         // short blocks only
        {0, 13 * 18, 13 * 18, 0},
        {0, 2 * 18, 2 * 18, 16 * 18},   // whole groups of the overlap alone
    };
    Lcg rng{23};
    int savedSubbands = mpaState.hybridSubbands;
    mpaState.hybridSubbands = 32;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "block type " << c.blockType << ", long lines " << c.longLines);
        float xr[576], overlap[576], out[576];
        for (float& v : xr) v = float(rng.Next());
        for (float& v : overlap) v = float(rng.Next());
        double wantOut[576], wantNext[576];
        int longSb = (c.longLines + 17) / 18;
        int allSb = std::max((c.lines + 17) / 18, longSb), prevSb = (c.previous + 17) / 18;
        int produced = std::max(allSb, prevSb);
        for (int sb = 0; sb < 32; sb++) {
            double z[36] = {};
            const float* x = xr + 18 * sb;
            if (sb < longSb) {
                int type = c.blockType == 2 ? 0 : c.blockType;
                for (int i = 0; i < 36; i++) {
                    double acc = 0;
                    for (int k = 0; k < 18; k++) acc += x[k] * cos(kPi / 72 * (2 * i + 1 + 18) * (2 * k + 1));
                    double w = sin(kPi / 36 * (i + 0.5));
                    if (type == 1) w = i < 18 ? w : i < 24 ? 1 : i < 30 ? sin(kPi / 12 * (i - 18 + 0.5)) : 0;
                    if (type == 3) w = i < 6 ? 0 : i < 12 ? sin(kPi / 12 * (i - 6 + 0.5)) : i < 18 ? 1 : w;
                    z[i] = acc * w;
                }
            } else if (sb < allSb) {
                for (int w = 0; w < 3; w++)
                    for (int i = 0; i < 12; i++) {
                        double acc = 0;
                        for (int k = 0; k < 6; k++) acc += x[3 * k + w] * cos(kPi / 24 * (2 * i + 1 + 6) * (2 * k + 1));
                        z[6 + 6 * w + i] += acc * sin(kPi / 12 * (i + 0.5));
                    }
            }
            // The overlaps lie four subbands side by side; a group the filter reaches gets zeros
            // past the last subband produced, a group it does not reach keeps its lines.
            for (int t = 0; t < 18; t++) {
                int at = mpaL3OverlapIndex(sb, t);
                wantOut[32 * t + sb] = sb < produced ? z[t] + overlap[at] : 0.0;
                wantNext[at] = sb < produced ? z[18 + t] : (sb & ~3) < produced ? 0.0 : xr[at];
            }
        }
        EXPECT_EQ(produced * 18, mpaL3Hybrid(xr, overlap, out, c.blockType, c.longLines, c.lines, c.previous));
        for (int i = 0; i < 576; i++) {
            ASSERT_NEAR(out[i], wantOut[i], 1e-4) << "output " << i;
            ASSERT_NEAR(xr[i], wantNext[i], 1e-4) << "next overlap " << i;
        }
    }
    mpaState.hybridSubbands = savedSubbands;
}

TEST(MpaSynth, AliasReductionIsTheStandardsButterfly)
{
    mpaTablesInit();
    static const double ci[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    // One boundary (a mixed block), a few, and all 31: the butterflies run four at a time, so
    // every line of every boundary is checked and the lines between them stay as they were.
    for (int boundaries : {1, 2, 31}) {
        SCOPED_TRACE(boundaries);
        float x[MPA_L3_LINES];
        for (int i = 0; i < MPA_L3_LINES; i++) x[i] = float((i * 37) % 101 - 50);
        float y[MPA_L3_LINES];
        memcpy(y, x, sizeof x);
        mpaL3Antialias(y, boundaries);
        std::vector<bool> touched(MPA_L3_LINES, false);
        for (int b = 1; b <= boundaries; b++)
            for (int i = 0; i < 8; i++) {
                int lo = 18 * b - 1 - i, hi = 18 * b + i;
                double cs = 1 / sqrt(1 + ci[i] * ci[i]), ca = ci[i] / sqrt(1 + ci[i] * ci[i]);
                EXPECT_NEAR(y[lo], x[lo] * cs - x[hi] * ca, 1e-4) << lo;
                EXPECT_NEAR(y[hi], x[hi] * cs + x[lo] * ca, 1e-4) << hi;
                touched[lo] = touched[hi] = true;
            }
        for (int i = 0; i < MPA_L3_LINES; i++) {
            if (!touched[i]) {
                EXPECT_EQ(y[i], x[i]) << i;
            }
        }
    }
}

// Dequantisation of every magnitude a stream can code (15 + 8191 with linbits) on every arithmetic
// path: the table below 32, the inline cube root above (on the SSE path through a table of its
// values), each as close as float rounding allows.
TEST(MpaDequantize, PowerOfEveryMagnitudeOnEveryPath)
{
    MpaFrameHeader h = {};
    h.id = 1;
    h.layerCode = 1;
    h.protectionBit = 1;
    h.bitrateIndex = 9;
    h.bitrate = 128;
    h.sampleRate = 44100;
    ASSERT_EQ(1, mpaInit(&h));
    std::vector<const MpaPaths*> paths = AllPaths();
    MpaL3SideInfo si = {};
    si.globalGain = 210;   // gain factor 32768, scale factors 1
    int32_t sf[MPA_SCF_COUNT] = {};
    const int kTop = 15 + 8191;
    for (const MpaPaths* p : paths) {
        SCOPED_TRACE(p->name);
        double worst = 0;
        for (int first = -kTop; first <= kTop; first += MPA_L3_LINES) {
            int32_t q[MPA_L3_LINES];
            float xr[MPA_L3_LINES];
            for (int i = 0; i < MPA_L3_LINES; i++) q[i] = first + i <= kTop ? first + i : 0;
            int nonzero = MPA_L3_LINES;
            p->l3Dequantize(q, xr, &nonzero, sf, &si, &mpaState.bandInfo[0], 8);
            for (int i = 0; i < MPA_L3_LINES; i++) {
                double v = q[i], want = 32768.0 * v * cbrt(fabs(v));
                if (v == 0) {
                    ASSERT_EQ(0.0f, xr[i]);
                    continue;
                }
                double err = fabs(xr[i] - want) / fabs(want);
                worst = err > worst ? err : worst;
            }
        }
        EXPECT_LT(worst, 2.5e-7);   // about two float roundings
    }
}

// ---- Huffman --------------------------------------------------------------------------------
TEST(MpaHuffman, EveryCodeOfEveryTableDecodes)
{
    mpaTablesInit();
    // Each table at several bit offsets, so that codes meet every state of the bit buffer.
    for (int t = 1; t < 32; t++)
    for (int lead = 0; lead < 12; lead += 1 + (t & 1)) {
        const MpaHuffDesc& d = mpaHuffDesc[t];
        if (d.kind == 0) continue;
        ASSERT_GE(mpaTab.huffStart[t], 0) << t;
        // Every pair with random signs; with linbits also the largest escape.
        MpaBitWriter w;
        w.Put(0, lead);
        std::vector<int> want;
        uint32_t seed = uint32_t(t);
        for (int x = 0; x < d.size; x++)
            for (int y = 0; y < d.size; y++) {
                seed = seed * 1103515245u + 12345u;
                uint32_t span = 1u << d.linbits;   // escape values 15 .. 15 + span - 1
                int ex = d.linbits && x == 15 ? 15 + int(span - 1 - (seed >> 20) % (span < 3 ? span : 3)) : x;
                int ey = d.linbits && y == 15 ? 15 + int((seed >> 8) % (1u << d.linbits)) : y;
                int sx = (seed >> 28) & 1 ? -ex : ex, sy = (seed >> 29) & 1 ? -ey : ey;
                uint32_t e = mpaHuffCodeList[d.codes + x * d.size + y];
                w.Put(e & 0xFFFF, int(e >> 16));
                if (d.linbits && x == 15) w.Put(uint32_t(ex - 15), d.linbits);
                if (ex) w.Put(sx < 0, 1);
                if (d.linbits && y == 15) w.Put(uint32_t(ey - 15), d.linbits);
                if (ey) w.Put(sy < 0, 1);
                want.push_back(sx);
                want.push_back(sy);
            }
        int bits = w.bitCount;
        w.PadTo(int(w.bytes.size()) + 8);
        mpaBitsInit(w.bytes.data(), uint32_t(w.bytes.size()));
        mpaBitsGet(lead);
        std::vector<int32_t> got(want.size());
        EXPECT_EQ(mpaL3HuffBigValues(got.data(), 0, int(got.size()), t), 0);
        EXPECT_EQ(got, std::vector<int32_t>(want.begin(), want.end())) << "table " << t << " lead " << lead;
        EXPECT_EQ(mpaBitsUsed(), bits) << "table " << t << " lead " << lead;
    }
}

TEST(MpaHuffman, ZeroTablesReadNoBits)
{
    mpaTablesInit();
    static const uint8_t ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int t : {0, 4, 14}) {
        mpaBitsInit(ones, sizeof ones);
        int32_t q[16];
        for (int32_t& v : q) v = 5;
        EXPECT_EQ(mpaL3HuffBigValues(q, 0, 16, t), 0);
        for (int32_t v : q) EXPECT_EQ(v, 0) << t;
        EXPECT_EQ(mpaBitsUsed(), 0) << t;
    }
}

TEST(MpaHuffman, Count1TablesAndTheirEnd)
{
    mpaTablesInit();
    for (int tableB = 0; tableB < 2; tableB++) {
        MpaBitWriter w;
        std::vector<int32_t> want;
        for (int v = 15; v >= 0; v--) {
            if (tableB) w.Put(uint32_t(v ^ 15), 4);
            else w.Put(mpaCount1ACodes[v][1], mpaCount1ACodes[v][0]);
            for (int k = 0; k < 4; k++) {
                int on = (v >> (3 - k)) & 1;
                if (on) w.Put(k & 1, 1);
                want.push_back(on ? ((k & 1) ? -1 : 1) : 0);
            }
        }
        int bits = w.bitCount;
        w.PadTo(int(w.bytes.size()) + 8);
        mpaBitsInit(w.bytes.data(), uint32_t(w.bytes.size()));
        std::vector<int32_t> got(64, 99);
        // The last quadruple (0000) is zero, so the lines end with the one before it (0001: +2).
        EXPECT_EQ(mpaL3HuffCount1(got.data(), 64, bits, tableB), 4 * 14 + 4);
        EXPECT_EQ(got, want) << "table " << (tableB ? "B" : "A");
        // Three bits short of the last two quadruples: table A decodes quadruple 14 past the
        // part's end and clears it; table B stops before it.
        mpaBitsInit(w.bytes.data(), uint32_t(w.bytes.size()));
        std::vector<int32_t> cut(64, 99);
        int lines = mpaL3HuffCount1(cut.data(), 64, bits - (tableB ? 4 : 1) - 3, tableB);
        EXPECT_EQ(lines, 4 * 13 + 4);
        if (!tableB) {
            EXPECT_EQ(cut[56] | cut[57] | cut[58] | cut[59], 0);
        }
    }
}

// A region whose codes run past the reader's end stops after the pair during which the reader
// passed it: the pairs before are decoded, the rest of the region is zero and the overrun shows;
// a reader already past its end decodes one pair. Pairs of the one-look-up table, of a long
// code and of an escape (the loop's two ways of reading a pair).
TEST(MpaHuffman, RegionStopsWhereTheReaderPassesItsEnd)
{
    mpaTablesInit();
    struct Case { int table, x, y; } cases[] = {{1, 1, 1}, {13, 9, 9}, {24, 15, 3}};
    const int kPairs = 64;
    for (const Case& c : cases)
    for (int endByte : {-1, 8, 21}) {
        SCOPED_TRACE(testing::Message() << "table " << c.table << " end " << endByte);
        const MpaHuffDesc& d = mpaHuffDesc[c.table];
        uint32_t e = mpaHuffCodeList[d.codes + c.x * d.size + c.y];
        const int escape = 5;   // x's extra bits with linbits: 15 + 5
        int pairBits = int(e >> 16) + 2 + (c.x == 15 ? d.linbits : 0);
        MpaBitWriter w;
        w.Put(1, 8);   // read first, so that the reader has loaded bytes
        for (int i = 0; i < kPairs; i++) {
            w.Put(e & 0xFFFF, int(e >> 16));
            if (c.x == 15) w.Put(escape, d.linbits);
            w.Put(1, 1);   // x negative
            w.Put(0, 1);
        }
        w.PadTo(int(w.bytes.size()) + 8);
        mpaBitsInit(w.bytes.data(), uint32_t(w.bytes.size()));
        mpaBitsGet(8);
        // -1: past the end from the start (4 bytes are loaded); else the end byte, counted from
        // the first pair's.
        mpaBitsSetEnd(endByte < 0 ? 2 : uint32_t(1 + endByte));
        std::vector<int32_t> got(2 * kPairs, 99);
        EXPECT_EQ(mpaL3HuffBigValues(got.data(), 0, 2 * kPairs, c.table), 1);
        EXPECT_EQ(mpaBitsOverrun(), 1);
        int decoded = 0;
        while (decoded < kPairs && got[size_t(2 * decoded)] != 0) decoded++;
        for (int i = 0; i < 2 * kPairs; i++) {
            int32_t want = i >= 2 * decoded ? 0 : (i & 1) ? c.y : -(c.x == 15 ? 15 + escape : c.x);
            ASSERT_EQ(got[size_t(i)], want) << "line " << i;
        }
        if (endByte < 0) {
            EXPECT_EQ(decoded, 1);
        } else {
            // The reader holds at most 32 bits and loads when fewer than 11 are held.
            EXPECT_GE(decoded * pairBits, 8 * endByte - 24);
            EXPECT_LE((decoded - 1) * pairBits, 8 * endByte);
            EXPECT_LT(decoded, kPairs);
        }
    }
}

}  // namespace
