// Internal state and shared routines of the MPEG audio decoder (one static instance).
#pragma once
#include "mpadec/mpadec.h"

enum {
    MPA_RESERVOIR_BYTES = 8192,
    MPA_RESERVOIR_COMPACT = 6692,
    MPA_L3_LINES = 576,
    MPA_L12_MAX_BLOCKS = 36,
    MPA_RING = 512,
    MPA_HUFF_POOL = 16384,
    MPA_HUFF_PAIR_BITS = 10,
    MPA_HUFF_PAIR_TABLES = 15,   // the distinct code tables of the big values
};

// ---- bit reader -------------------------------------------------------------------------
// The low `bits` bits of `buf` are unread, the most significant of them comes next.  Bytes at
// or beyond `limit` read as zero, so no read ever leaves the data the reader was given.
struct MpaBitReader {
    const uint8_t* data;
    uint32_t pos;     // next byte to load
    uint32_t start;
    uint32_t end;     // overrun mark
    uint32_t limit;   // bytes that may be loaded
    uint32_t buf;
    int bits;
};

struct MpaL3SideInfo {
    int32_t part23Length;
    int32_t bigValues;
    int32_t globalGain;
    int32_t scalefacCompress;
    int32_t windowSwitching;
    int32_t blockType;
    int32_t mixedBlock;
    int32_t tableSelect[3];
    int32_t subblockGain[3];
    int32_t region0Count;
    int32_t region1Count;
    int32_t preflag;
    int32_t scalefacScale;
    int32_t count1Table;
};
static_assert(sizeof(MpaL3SideInfo) == 18 * 4, "side information is 18 x int32");

struct MpaL3BandInfo {
    int32_t shortBands;      // 1 when short bands were processed
    int32_t lastBand;        // last band holding a non-zero value (-1: none)
    int32_t blockType;
    int32_t firstShortBand;  // 12: none
    int32_t longBands;
    int32_t lastShort[3];    // per window (-1: none)
};
static_assert(sizeof(MpaL3BandInfo) == 8 * 4, "band information is 8 x int32");

enum { MPA_SCF_LONG = 0, MPA_SCF_SHORT = 23, MPA_SCF_COUNT = 23 + 3 * 13 };

typedef uint64_t (*MpaFrameProc)(const uint8_t* frame, uint8_t* pcm);
typedef void (*MpaSynthProc)(const float* input, int16_t* pcm, int blocks);
typedef void (*MpaL3OutputProc)(int16_t* pcm, int slot);
struct MpaL3BandInfo;
typedef int (*MpaL3DequantizeProc)(const int32_t* quant, float* spectrum, int* nonzero, const int32_t* scalefac,
                                   const MpaL3SideInfo* si, MpaL3BandInfo* info, int mixedLongBands);
typedef void (*MpaL3StereoProc)(int slot, int granuleSideIndex);

// The float arithmetic (Layers I and II, synthesis and Layer III reconstruction) is built twice for the game's
// 32-bit build: for the x87 unit that every processor of the game has, and for SSE, which
// mpaInit chooses when the processor has it. Elsewhere the build's own arithmetic is the one path.
struct MpaPaths {
    const char* name;
    MpaFrameProc l1Frame, l2Frame;   // Layers I and II scale their samples as they read them
    MpaSynthProc synthMono, synthDual;
    MpaL3OutputProc l3OutputMono, l3OutputStereo;
    MpaL3DequantizeProc l3Dequantize;
    MpaL3StereoProc l3Stereo;
};
enum { MPA_PATH_BUILD = 0, MPA_PATH_SSE = 1 };
extern const MpaPaths mpaPathsBuild;
extern const MpaPaths mpaPathsSse;   // only where mpaHasPath(MPA_PATH_SSE)
int mpaHasPath(int path);
const MpaPaths* mpaPathsOf(int path);   // null when the processor or build has no such path
// Makes the next mpaInit choose path when the processor has it (else nothing changes); returns the
// path chosen before. For the tools, tests and benchmark, which check and time every path.
int mpaUsePath(int path);
const char* mpaPathName();
const MpaPaths* mpaChosenPaths();

// A second build of the float code wraps it in a namespace of its own (see SsePaths.cpp).
#ifndef MPA_PATH_BEGIN
#define MPA_PATH_BEGIN
#define MPA_PATH_END
#endif
// 1 in the float code of the 32-bit build's x87 path, where the compiler splits the vector types
// into scalars through memory: there the hot loops take a scalar form (the SSE build sets it to 0).
#if defined(__i386__) && !defined(__SSE_MATH__)
#define MPA_PATH_X87 1
#else
#define MPA_PATH_X87 0
#endif

struct MpaDecoder {
    MpaFrameHeader header;
    MpaOutputFormat format;
    MpaFrameProc frameProc;
    const MpaPaths* paths;
    MpaSynthProc synth;
    MpaBitReader bits;

    // this frame's header fields
    int protectionBit, paddingBit, mode, modeExtension;

    // Layer III bit reservoir
    uint8_t reservoir[MPA_RESERVOIR_BYTES];
    int resFill;
    int resStart;

    // Layers I and II
    float l12Samples[MPA_L12_MAX_BLOCKS * 64];
    int l2Table;
    int l12Subbands;   // subbands with an allocation field
    int l12Limit;      // subbands decoded (31 at most)

    // Layer III
    MpaL3OutputProc l3Output;
    MpaL3SideInfo side[2][2];
    int mainDataBegin;
    int scfsi[2];
    int32_t scalefac[2][2][MPA_SCF_COUNT];
    int isIllegal[2][MPA_SCF_COUNT];   // MPEG-2 intensity: illegal position per band
    int isScale;
    float spectrum[2][2][MPA_L3_LINES];   // [channel][slot]
    int nonzero[2][2];
    MpaL3BandInfo bandInfo[2];
    int longStart[23], shortStart[14];
    int longEnd[22], shortEnd3[13], longWidth[22], shortWidth[13];
    int lineLimit, longLimit, shortLimit, hybridSubbands, mixedLongBands;
    int l3Slot;
    int msOn, isOn;
    alignas(16) float hybridOut[MPA_L3_LINES];
    int32_t quant[2][MPA_L3_LINES];
    int l3Granule;
    int l3LastLong[2];   // last non-zero long band of each channel (-1: none)   // side-information index of the granule being decoded

    // synthesis: each ring is kept twice in a row so that the window never wraps; the vectors
    // read and written there and in hybridOut are 16-byte aligned, so none splits a cache line
    alignas(16) float ring[2][2 * MPA_RING];
    int offset[2];
    alignas(16) float l3FirstSums[MPA_L3_LINES];   // Layer III stereo: channel 0's window sums until channel 1's
};
extern MpaDecoder mpaState;

// Four floats handled together; plain GCC vector extensions, so the same code builds for
// every target (without SIMD units the compiler splits them into scalar operations).
typedef float MpaV4 __attribute__((vector_size(16), aligned(4), may_alias));
typedef int32_t MpaV4i __attribute__((vector_size(16), aligned(4), may_alias));
// (Macros, not functions: a function returning a vector has no fixed ABI without SSE.)
#define mpaLoad4(p) (*reinterpret_cast<const MpaV4*>(p))
#define mpaStore4(p, v) (*reinterpret_cast<MpaV4*>(p) = (v))

// Zeroes n 32-bit values (floats or integers) by a loop of its own: the short runs cleared per
// granule cost more through the C library's memset, which under Wine is a call into msvcrt.
__attribute__((optimize("no-tree-loop-distribute-patterns")))
inline void mpaZero32(void* p, int n)
{
    uint32_t* w = static_cast<uint32_t*>(p);
    int i = 0;
    for (; i + 4 <= n; i += 4) w[i] = w[i + 1] = w[i + 2] = w[i + 3] = 0;
    for (; i < n; i++) w[i] = 0;
}

// ---- tables (Tables.cpp) ------------------------------------------------------------------
extern const int32_t mpaBitrateTable[2][3][16];
extern const int32_t mpaRateTable[2][4];
extern const int32_t mpaSynthWindowD[512];
extern const uint32_t mpaHuffCodeList[];
struct MpaHuffDesc { int16_t codes; int8_t size; int8_t linbits; int8_t kind; int8_t rootWidth; };
extern const MpaHuffDesc mpaHuffDesc[34];
extern const uint8_t mpaCount1ACodes[16][2];   // {length, code} for value vwxy
extern const int16_t mpaL3LongBands[2][3][23];
extern const int16_t mpaL3ShortBands[2][3][14];
extern const int8_t mpaL3Pretab[22];
extern const int8_t mpaL3Slen[2][16];
extern const int8_t mpaL3LsfPartitions[6][3][4];
struct MpaL2Group { int8_t subbands; int8_t bits; int8_t classes[16]; };
extern const MpaL2Group mpaL2Tables[5][4];
extern const int8_t mpaL2TableChoice[2][3][16];
extern const int8_t mpaL2ClassBits[18];
extern const int8_t mpaJointBound[4][4];

// derived once by the standards' formulas
struct MpaDerived {
    // Window taps in the order the window reads them: each ring value at position 16 + i + 64k
    // (i = 8g + l) feeds output i through synthTaps[g][k][l] and output 32 - i through
    // synthTaps[g][k][8 + l]; position 48 + 64k feeds output 0 through synthTapEnd[k].
    alignas(16) float synthTaps[4][8][16];
    float synthTapEnd[8];
    alignas(16) float dct[5][16];   // butterfly factors 1 / (2 cos((2i+1) pi / 2N)), N = 32..2
    float l12Scale[64];
    float l2ClassFactor[18];
    int8_t group3[32][3], group5[128][3], group9[1024][3];
    float gain[258];             // global gain -2..255
    float scalefac[2][4][32];
    float subblock[8];
    float pow43[64];
    float imdctWindow[4][36];
    // The IMDCTs' DCT-IV (18 and 6 points) through a complex DFT of half the size: the cosine
    // and sine, each four times (for four lanes at once), of the pre-twiddle pi (4k+1) / 4N and
    // the post-twiddle pi m / N, and of the 9-point DFT's inner twiddles 2 pi j / 9, j = 1, 2, 4.
    enum { MPA_TURN = 8 };
    float dct4Pre18[9][MPA_TURN], dct4Post18[9][MPA_TURN];
    float dct4Pre6[3][MPA_TURN], dct4Post6[3][MPA_TURN];
    float dft9Twiddle[3][MPA_TURN];
    float aliasCs[8], aliasCa[8];
    float isRatio[7][2];         // MPEG-1 {kl, kr}
    float isRatioLsf[2][32][2];  // MPEG-2 {kl, kr}
    uint32_t huffLookup[MPA_HUFF_POOL];
    int huffStart[34];           // root level of each table in huffLookup
    // The pairs whose code and sign bits fit in the next MPA_HUFF_PAIR_BITS bits, by those bits,
    // one table for each code table, huffPairTable[table] (-1: none); packed in 16 bits (see
    // mpaHuffPairPack), so that the tables a granule uses stay in the data cache.
    uint16_t huffPairs[MPA_HUFF_PAIR_TABLES][1 << MPA_HUFF_PAIR_BITS];
    int8_t huffPairTable[34];
    uint8_t count1A[64][2];      // {length, value}
    // Count1 quadruples by table (A, B) and the next 10 bits, which hold a code and its sign
    // bits (one per non-zero value, v's first), packed in 16 bits (see mpaHuffQuadPack).
    uint16_t count1[2][1024];
    int8_t count1Values[256][4];   // the values of a count1 entry, by its bits 8-15
    int ready;
};
extern MpaDerived mpaTab;

// A pair table entry: the bits that code and signs take in bits 0-4 (0: walk the levels; also
// every pair of a linbits table with an escape), x + 15 in bits 5-9 and y + 15 in bits 10-14.
inline uint16_t mpaHuffPairPack(int x, int y, int bits)
{
    return uint16_t(bits | (x + 15) << 5 | (y + 15) << 10);
}
inline int mpaHuffPairBits(uint32_t e) { return int(e & 31); }
inline int mpaHuffPairX(uint32_t e) { return int((e >> 5) & 31) - 15; }
inline int mpaHuffPairY(uint32_t e) { return int(e >> 10) - 15; }
// A count1 entry: the bits that code and signs take in bits 0-4, in bits 5-7 the lines to the
// quadruple's last non-zero value pair (4 when x or y is non-zero, 2 for v or w alone, 0 for
// none), and the values v, w, x, y (-1, 0 or 1) in two bits each from bit 8 on.
inline uint16_t mpaHuffQuadPack(const int values[4], int bits, int extent)
{
    uint32_t e = uint32_t(bits | extent << 5);
    for (int k = 0; k < 4; k++) e |= uint32_t(values[k] & 3) << (8 + 2 * k);
    return uint16_t(e);
}
inline int mpaHuffQuadBits(uint32_t e) { return int(e & 31); }
inline int mpaHuffQuadExtent(uint32_t e) { return int(e >> 5) & 7; }
inline int32_t mpaHuffQuadValue(uint32_t e, int k) { return int32_t(e << (22 - 2 * k)) >> 30; }
void mpaTablesInit();
int mpaHuffBuild(uint32_t* pool, int poolSize, const uint32_t* codes, int count, int size, int rootWidth);

// ---- bit reader operations --------------------------------------------------------------
// A big-endian 32-bit word: the bit readers' refills take four stream bytes at once.
inline uint32_t mpaLoadBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The refill on any reader: the Huffman loops run on a copy in locals (see Layer3.cpp), so that
// their stores through the output pointer do not force the reader's fields to be reloaded.
inline void mpaBitsLoadInto(MpaBitReader& r)
{
    if (r.pos + 4 <= r.limit) {
        // Whole bytes until more than 24 bits are held, from one big-endian word.
        const uint8_t* p = r.data + r.pos;
        uint32_t w = mpaLoadBE32(p);
        int take = (32 - r.bits) >> 3;
        r.buf = take == 4 ? w : (r.buf << (8 * take)) | (w >> (32 - 8 * take));
        r.pos += uint32_t(take);
        r.bits += 8 * take;
        return;
    }
    while (r.bits <= 24) {
        uint32_t b = r.pos < r.limit ? r.data[r.pos] : 0;
        r.pos++;
        r.buf = (r.buf << 8) | b;
        r.bits += 8;
    }
}
inline void mpaBitsLoad() { mpaBitsLoadInto(mpaState.bits); }
// A 32-bit shift (a 64-bit one costs several instructions on the 32-bit build): the count is
// at most 31 whenever n > 0, and for n = 0, where it may be 32, the mask is 0.
inline uint32_t mpaBitsPeekIn(const MpaBitReader& r, int n)
{
    return (r.buf >> ((r.bits - n) & 31)) & ((1u << n) - 1);
}
inline uint32_t mpaBitsGetIn(MpaBitReader& r, int n)
{
    r.bits -= n;
    return (r.buf >> (r.bits & 31)) & ((1u << n) - 1);
}
inline void mpaBitsInitAt(const uint8_t* data, uint32_t pos, uint32_t limit)
{
    MpaBitReader& r = mpaState.bits;
    r.data = data; r.pos = r.start = pos; r.end = limit; r.limit = limit;
    r.buf = 0; r.bits = 0;
}
inline void mpaBitsInit(const uint8_t* p, uint32_t limitBytes) { mpaBitsInitAt(p, 0, limitBytes); }
inline void mpaBitsSetEnd(uint32_t endPos) { mpaState.bits.end = endPos; }
inline int mpaBitsOverrun() { return mpaState.bits.pos > mpaState.bits.end; }
// The next bit to read, counted from the start of the reader's data.
inline uint32_t mpaBitsPosition() { const MpaBitReader& r = mpaState.bits; return r.pos * 8 - uint32_t(r.bits); }
inline int mpaBitsUsed() { return int(mpaBitsPosition() - mpaState.bits.start * 8); }
inline void mpaBitsFill(int n) { if (mpaState.bits.bits < n) mpaBitsLoad(); }
inline void mpaBitsFillHuff(int n) { if (mpaState.bits.bits <= n) mpaBitsLoad(); }
inline uint32_t mpaBitsPeekNoFill(int n) { return mpaBitsPeekIn(mpaState.bits, n); }
inline uint32_t mpaBitsGetNoFill(int n) { return mpaBitsGetIn(mpaState.bits, n); }
inline uint32_t mpaBitsGet1() { MpaBitReader& r = mpaState.bits; r.bits--; return (r.buf >> r.bits) & 1; }
inline void mpaBitsSkipNoFill(int n) { mpaState.bits.bits -= n; }
inline uint32_t mpaBitsGet(int n)
{
    if (n <= 0) return 0;
    mpaBitsFill(n);
    return mpaBitsGetNoFill(n);
}
inline uint32_t mpaBitsGetLinbits(int n) { mpaBitsFill(n + 2); return mpaBitsGetNoFill(n); }
inline uint32_t mpaBitsPeekFill(int n) { mpaBitsFillHuff(10); return mpaBitsPeekNoFill(n); }
void mpaBitsSkip(int n);

// ---- layers and synthesis ---------------------------------------------------------------
int mpaL1Init();
int mpaL2Init();
int mpaL3Init();
// The bitstream of a Layer II frame, read by integer code that every arithmetic path shares
// (Layer12Read.cpp): classes and scale-factor indexes into the record, samples into
// l12Samples as the bits of the float MPA_L12_BIAS + sample (exact: |sample| <= 2^15), which
// the path's requantisation turns into (value - MPA_L12_BIAS) x factor.
#define MPA_L12_BIAS 8421376.0f           // 2^23 + 2^15
#define MPA_L12_BIAS_BITS 0x4B008000u     // its bits; + n is the float of MPA_L12_BIAS + n
struct MpaL2Frame {
    int8_t cls[2][32];
    int8_t scfsi[2][32];
    uint8_t scale[2][32][3];   // scale-factor index of each third
};
void mpaL2ReadFrame(MpaL2Frame& f, int nch, int bound);
uint64_t mpaL1DecodeFrame(const uint8_t* frame, uint8_t* pcm);
uint64_t mpaL2DecodeFrame(const uint8_t* frame, uint8_t* pcm);
uint64_t mpaL3DecodeFrameMpeg1(const uint8_t* frame, uint8_t* pcm);
uint64_t mpaL3DecodeFrameMpeg2(const uint8_t* frame, uint8_t* pcm);
int mpaFrameStart(const uint8_t* frame);   // common steps 1-3; 0 no sync, -1 other channel layout
uint64_t mpaSilentFrame(uint8_t* pcm, int consumed);

void mpaSynthReset();
// 32 outputs to `out` and, when not null, the same to `out2` (the ring's second copy).
void mpaDct32(const float* in, float* out, float* out2);
void mpaDct32Dual(const float* block, int channel, float* out, float* out2);   // channel of an interleaved block
void mpaWindow(const float* ring, int16_t* pcm);                        // 32 samples in a row
void mpaSynthMono(const float* input, int16_t* pcm, int blocks);
void mpaSynthDual(const float* input, int16_t* pcm, int blocks);
void mpaL3SynthMono(const float* input, int16_t* pcm);
// Channel 0 is held as window sums and written with channel 1, as whole pairs, by the call for
// channel 1.
void mpaL3SynthDual(const float* input, int16_t* pcm, int channel);

// Layer III bitstream steps (on the static reader): a region of big-value pairs (1 when the
// reader overran its end) and the count1 quadruples (returns the lines up to the last non-zero one).
int mpaL3HuffBigValues(int32_t* q, int from, int to, int table);
int mpaL3HuffCount1(int32_t* q, int lines, int bitsLeft, int tableB);
void mpaL3DecodeGranule(int16_t* pcm, int gr, int slot, int& bitPos);

// Layer III reconstruction
int mpaL3Dequantize(const int32_t* quant, float* spectrum, int* nonzero, const int32_t* scalefac,
                    const MpaL3SideInfo* si, MpaL3BandInfo* info, int mixedLongBands);
void mpaL3Stereo(int slot, int granuleSideIndex);
void mpaL3Antialias(float* spectrum, int boundaries);
// The overlap that the hybrid filter keeps in a granule slot: slot t of subband sb, the
// subbands side by side in fours (the order the four-lane transforms make them in).
inline int mpaL3OverlapIndex(int sb, int t) { return 72 * (sb >> 2) + 4 * t + (sb & 3); }
int mpaL3Hybrid(float* spectrum, float* overlap, float* output, int blockType, int longLines,
                int lines, int previous);
void mpaImdct36(const float* in, float* out36);
void mpaImdct12(const float* in, float* out12);
void mpaL3InvertFrequencies(float* output, int lines);
void mpaL3OutputMono(int16_t* pcm, int slot);
void mpaL3OutputStereo(int16_t* pcm, int slot);
