// Layer III bitstream: frame routines, side information, reservoir use, scale factors and the
// Huffman decoding of the quantised spectrum.
#include "mpadec/MpaState.h"

#include <string.h>

static inline int mpaMin(int a, int b) { return a < b ? a : b; }

int mpaL3Init()
{
    MpaDecoder& s = mpaState;
    int id = s.header.id, ri = s.header.samplingRateIndex;
    const int16_t* lb = mpaL3LongBands[id][ri];
    const int16_t* sbnd = mpaL3ShortBands[id][ri];
    for (int b = 0; b < 23; b++) s.longStart[b] = lb[b];
    for (int b = 0; b < 14; b++) s.shortStart[b] = sbnd[b];
    for (int b = 0; b < 22; b++) {
        s.longEnd[b] = lb[b + 1];
        s.longWidth[b] = lb[b + 1] - lb[b];
    }
    for (int b = 0; b < 13; b++) {
        s.shortEnd3[b] = 3 * sbnd[b + 1];
        s.shortWidth[b] = sbnd[b + 1] - sbnd[b];
    }
    int longBound = id ? 576 : lb[21];
    int shortBound = id ? 3 * sbnd[13] : 3 * sbnd[12];
    s.lineLimit = mpaMin(longBound + 8, 18 * 31);
    s.longLimit = mpaMin(longBound, s.lineLimit);
    s.shortLimit = mpaMin(shortBound, s.lineLimit);
    s.hybridSubbands = (s.lineLimit + 17) / 18;
    s.mixedLongBands = id ? 8 : 6;

    s.resFill = 0;
    s.resStart = 0;
    s.l3Slot = 0;
    s.l3Output = s.format.channels == 1 ? s.paths->l3OutputMono : s.paths->l3OutputStereo;
    memset(s.spectrum, 0, sizeof s.spectrum);
    memset(s.nonzero, 0, sizeof s.nonzero);
    memset(s.hybridOut, 0, sizeof s.hybridOut);
    memset(s.scalefac, 0, sizeof s.scalefac);
    memset(s.side, 0, sizeof s.side);
    return 1;
}

// ---- side information -------------------------------------------------------------------
static void mpaL3StereoSwitches()
{
    MpaDecoder& s = mpaState;
    s.msOn = s.mode == 1 && (s.modeExtension & 2);
    s.isOn = s.mode == 1 && (s.modeExtension & 1);
}

static void mpaL3ReadGranuleSide(MpaL3SideInfo& si, int lsf)
{
    MpaDecoder& s = mpaState;
    si.part23Length = mpaBitsGet(12);
    si.bigValues = mpaBitsGet(9);
    si.globalGain = int(mpaBitsGet(8)) - (s.msOn ? 2 : 0);
    si.scalefacCompress = mpaBitsGet(lsf ? 9 : 4);
    si.windowSwitching = mpaBitsGet(1);
    if (si.windowSwitching) {
        si.blockType = mpaBitsGet(2);
        si.mixedBlock = mpaBitsGet(1);
        si.tableSelect[0] = mpaBitsGet(5);
        si.tableSelect[1] = mpaBitsGet(5);
        si.tableSelect[2] = 0;
        for (int w = 0; w < 3; w++) si.subblockGain[w] = mpaBitsGet(3);
        if (lsf && si.blockType == 2) {
            si.region0Count = 5;
            si.region1Count = 15;
        } else {
            si.region0Count = 7;
            si.region1Count = 13;
        }
    } else {
        si.blockType = 0;
        si.mixedBlock = 0;
        for (int r = 0; r < 3; r++) si.tableSelect[r] = mpaBitsGet(5);
        for (int w = 0; w < 3; w++) si.subblockGain[w] = 0;
        si.region0Count = mpaBitsGet(4);
        si.region1Count = mpaBitsGet(3);
    }
    si.preflag = lsf ? 0 : mpaBitsGet(1);
    si.scalefacScale = mpaBitsGet(1);
    si.count1Table = mpaBitsGet(1);
}

int mpaL3ReadSideInfoMpeg1()
{
    MpaDecoder& s = mpaState;
    int nch = s.format.channels;
    mpaL3StereoSwitches();
    s.mainDataBegin = mpaBitsGet(9);
    mpaBitsGet(nch == 1 ? 5 : 3);
    for (int ch = 0; ch < nch; ch++) s.scfsi[ch] = mpaBitsGet(4);
    for (int gr = 0; gr < 2; gr++)
        for (int ch = 0; ch < nch; ch++) mpaL3ReadGranuleSide(s.side[gr][ch], 0);
    return nch == 1 ? 21 : 36;
}

int mpaL3ReadSideInfoMpeg2()
{
    MpaDecoder& s = mpaState;
    int nch = s.format.channels;
    mpaL3StereoSwitches();
    s.mainDataBegin = mpaBitsGet(8);
    mpaBitsGet(nch == 1 ? 1 : 2);
    for (int ch = 0; ch < nch; ch++) mpaL3ReadGranuleSide(s.side[0][ch], 1);
    return nch == 1 ? 13 : 21;
}

// ---- scale factors ----------------------------------------------------------------------
static void mpaL3ScaleFactorsMpeg1(int gr, int ch)
{
    MpaDecoder& s = mpaState;
    const MpaL3SideInfo& si = s.side[gr][ch];
    int32_t* sf = s.scalefac[gr][ch];
    int slen1 = mpaL3Slen[0][si.scalefacCompress], slen2 = mpaL3Slen[1][si.scalefacCompress];
    if (si.windowSwitching && si.blockType == 2) {
        memset(sf, 0, sizeof(int32_t) * MPA_SCF_COUNT);
        int firstShort = 0;
        if (si.mixedBlock) {
            for (int b = 0; b < 8; b++) sf[b] = mpaBitsGet(slen1);
            firstShort = 3;
        }
        for (int b = firstShort; b < 12; b++)
            for (int w = 0; w < 3; w++) sf[MPA_SCF_SHORT + 13 * w + b] = mpaBitsGet(b < 6 ? slen1 : slen2);
        return;
    }
    static const int groupStart[5] = {0, 6, 11, 16, 21};
    for (int g = 0; g < 4; g++) {
        int copy = gr == 1 && ((s.scfsi[ch] >> (3 - g)) & 1);
        for (int b = groupStart[g]; b < groupStart[g + 1]; b++)
            sf[b] = copy ? s.scalefac[0][ch][b] : int32_t(mpaBitsGet(g < 2 ? slen1 : slen2));
    }
    sf[21] = sf[22] = 0;
}

static void mpaL3ScaleFactorsMpeg2(int ch)
{
    MpaDecoder& s = mpaState;
    MpaL3SideInfo& si = s.side[0][ch];
    int32_t* sf = s.scalefac[0][ch];
    int* illegal = s.isIllegal[ch];
    int sfc = si.scalefacCompress;
    int slen[4] = {0, 0, 0, 0};
    int variant;
    si.preflag = 0;
    if (s.isOn && ch == 1) {
        s.isScale = sfc & 1;
        int isc = sfc >> 1;
        if (isc < 180) {
            slen[0] = isc / 36; slen[1] = (isc % 36) / 6; slen[2] = (isc % 36) % 6; variant = 3;
        } else if (isc < 244) {
            isc -= 180;
            slen[0] = (isc % 64) >> 4; slen[1] = (isc % 16) >> 2; slen[2] = isc % 4; variant = 4;
        } else {
            isc -= 244;
            slen[0] = isc / 3; slen[1] = isc % 3; variant = 5;
        }
    } else if (sfc < 400) {
        slen[0] = (sfc >> 4) / 5; slen[1] = (sfc >> 4) % 5; slen[2] = (sfc % 16) >> 2; slen[3] = sfc % 4;
        variant = 0;
    } else if (sfc < 500) {
        sfc -= 400;
        slen[0] = (sfc >> 2) / 5; slen[1] = (sfc >> 2) % 5; slen[2] = sfc % 4; variant = 1;
    } else {
        sfc -= 500;
        slen[0] = sfc / 3; slen[1] = sfc % 3; variant = 2;
        si.preflag = 1;
    }
    int shortBlock = si.windowSwitching && si.blockType == 2;
    int column = shortBlock ? (si.mixedBlock ? 2 : 1) : 0;
    const int8_t* counts = mpaL3LsfPartitions[variant][column];
    memset(sf, 0, sizeof(int32_t) * MPA_SCF_COUNT);
    for (int i = 0; i < MPA_SCF_COUNT; i++) illegal[i] = -1;
    int k = 0;
    int longValues = column == 2 ? 6 : column == 0 ? 1000 : 0;
    for (int part = 0; part < 4; part++) {
        for (int n = 0; n < counts[part]; n++, k++) {
            int index;
            if (k < longValues) {
                index = k;
            } else {
                int q = k - (column == 2 ? 6 : 0);
                int band = (column == 2 ? 3 : 0) + q / 3;
                index = MPA_SCF_SHORT + 13 * (q % 3) + band;
            }
            sf[index] = int32_t(mpaBitsGet(slen[part]));
            illegal[index] = (1 << slen[part]) - 1;
        }
    }
}

// ---- Huffman decoding -------------------------------------------------------------------
// The Huffman loops run on a copy of the reader in locals, its unread bits left-aligned in
// `cache` (the next bit in bit 31): a peek is one shift, and on the 32-bit build, with few
// registers, no 64-bit shift and no mask is needed. The copy loads the same bytes at the same
// points as the shared reader, so the overrun checks see the same positions; it is written
// back at the end of a region. Below the held bits the cache may hold the stream's next bits
// (a word load puts them there); every peek stays within the held bits.
namespace {

// The reader's moving part; its data, limit and end stay in the shared reader.
struct MpaHuffReader {
    uint32_t pos;
    uint32_t cache;
    int bits;
};

inline MpaHuffReader mpaHuffOpen()
{
    const MpaBitReader& b = mpaState.bits;
    MpaHuffReader r;
    r.pos = b.pos;
    r.bits = b.bits;
    r.cache = b.bits ? b.buf << (32 - b.bits) : 0;
    return r;
}

inline bool mpaHuffOverrun(const MpaHuffReader& r) { return r.pos > mpaState.bits.end; }

inline void mpaHuffClose(const MpaHuffReader& r)
{
    MpaBitReader& b = mpaState.bits;
    b.pos = r.pos;
    b.bits = r.bits;
    b.buf = r.bits ? r.cache >> (32 - r.bits) : 0;
}

// The last bytes before the limit, one at a time (bytes at or beyond it read as zero).
__attribute__((noinline)) void mpaHuffRefillBytes(MpaHuffReader& r)
{
    const MpaBitReader& src = mpaState.bits;
    while (r.bits <= 24) {
        uint32_t b = r.pos < src.limit ? src.data[r.pos] : 0;
        r.pos++;
        r.cache |= b << (24 - r.bits);
        r.bits += 8;
    }
}

// Whole bytes until more than 24 bits are held (called with at most 24). The whole word goes
// into the cache: the bits below the whole bytes are those the next load puts there again.
inline void mpaHuffRefill(MpaHuffReader& r)
{
    const MpaBitReader& src = mpaState.bits;
    if (r.pos + 4 > src.limit) {
        MpaHuffReader held = r;   // a copy, so that `r` can stay in registers
        mpaHuffRefillBytes(held);
        r = held;
        return;
    }
    r.cache |= mpaLoadBE32(src.data + r.pos) >> r.bits;
    int take = (32 - r.bits) >> 3;
    r.pos += uint32_t(take);
    r.bits += 8 * take;
}

// n bits, 1 to 31.
inline uint32_t mpaHuffPeek(const MpaHuffReader& r, int n) { return r.cache >> (32 - n); }
inline void mpaHuffSkip(MpaHuffReader& r, int n)
{
    r.cache <<= n;
    r.bits -= n;
}
inline uint32_t mpaHuffGet(MpaHuffReader& r, int n)
{
    uint32_t v = mpaHuffPeek(r, n);
    mpaHuffSkip(r, n);
    return v;
}
// Applies the next bit as a sign when `has` (0 or 1), consuming it only then.
inline int mpaHuffSign(MpaHuffReader& r, int v, int has)
{
    int neg = int(r.cache >> 31) & has;
    r.cache <<= has;
    r.bits -= has;
    return (v ^ -neg) + neg;
}

// Big values: kinds 1 and 2 refill below 11 bits, kind 3 at 10 or fewer: one rule for all.
const int kPairRefillAt = 11;

// The leaf of the next code: walks the levels from `level`.
inline uint32_t mpaHuffLeaf(MpaHuffReader& r, const uint32_t* level)
{
    for (;;) {
        if (r.bits < kPairRefillAt) mpaHuffRefill(r);
        int w = int(level[0] & 0xFF);
        uint32_t e = level[1 + mpaHuffPeek(r, w)];
        if (e >> 24) {
            mpaHuffSkip(r, int(e >> 24));
            return e;
        }
        mpaHuffSkip(r, w);
        level += e;
    }
}

// x or y of a linbits table: the escape's extra bits, then the sign.
inline int mpaHuffEscaped(MpaHuffReader& r, int v, int linbits)
{
    if (v == 15) {
        if (r.bits < linbits + 2) mpaHuffRefill(r);
        v += int(mpaHuffGet(r, linbits));
    }
    if (v && r.bits < 1) mpaHuffRefill(r);
    return mpaHuffSign(r, v, v != 0);
}

// A pair that the pair table does not hold: long codes and escapes, walked through the levels.
// Out of line, so that the loop over the common pairs keeps its state in registers. The pair
// goes to pairEnd[-2], pairEnd[-1].
__attribute__((noinline)) void mpaHuffLongPair(MpaHuffReader& r, int table, int32_t* pairEnd)
{
    uint32_t e = mpaHuffLeaf(r, mpaTab.huffLookup + mpaTab.huffStart[table]);
    int x = int((e >> 8) & 0xFF);
    int y = int((e >> 16) & 0xFF);
    int linbits = mpaHuffDesc[table].linbits;
    if (linbits && (x == 15 || y == 15)) {
        x = mpaHuffEscaped(r, x, linbits);
        y = mpaHuffEscaped(r, y, linbits);
    } else {
        // Both sign bits in the buffer (at least two bits are held after the code).
        x = mpaHuffSign(r, x, x != 0);
        y = mpaHuffSign(r, y, y != 0);
    }
    pairEnd[-2] = x;
    pairEnd[-1] = y;
}

}  // namespace

int mpaL3HuffBigValues(int32_t* q, int from, int to, int table)
{
    const MpaHuffDesc& d = mpaHuffDesc[table];
    if (d.kind == 0 || from >= to) {
        if (from < to) mpaZero32(q + from, to - from);
        return 0;
    }
    const uint16_t* pairs = mpaTab.huffPairs[mpaTab.huffPairTable[table]];
    MpaHuffReader r = mpaHuffOpen();
    int32_t* out = q + from;
    int32_t* const regionEnd = q + to;
    // The region ends after the pair during which the reader passed its end. Its position
    // moves only when it loads, so it is looked at there (and once before the first pair).
    int32_t* stop = mpaHuffOverrun(r) ? out + 2 : regionEnd;
    do {
        out += 2;   // this pair goes to out[-2], out[-1]
        // Most pairs in one look-up; the rest walk the levels (whose first refill is this one).
        if (r.bits < kPairRefillAt) {
            mpaHuffRefill(r);
            if (mpaHuffOverrun(r)) stop = out;
        }
        uint32_t pair = pairs[mpaHuffPeek(r, MPA_HUFF_PAIR_BITS)];
        if (mpaHuffPairBits(pair)) {
            mpaHuffSkip(r, mpaHuffPairBits(pair));
            out[-2] = mpaHuffPairX(pair);
            out[-1] = mpaHuffPairY(pair);
        } else {
            MpaHuffReader held = r;
            mpaHuffLongPair(held, table, out);
            r = held;
            if (mpaHuffOverrun(r)) stop = out;
        }
    } while (out < stop);
    mpaHuffClose(r);
    if (out < regionEnd) mpaZero32(out, int(regionEnd - out));
    return mpaHuffOverrun(r);
}

// Returns the lines up to the last non-zero quadruple.
int mpaL3HuffCount1(int32_t* q, int lines, int bitsLeft, int tableB)
{
    const int needed = tableB ? 4 : 1;   // table B's codes are 4 bits; table A's at least 1
    const uint16_t* table = mpaTab.count1[tableB ? 1 : 0];
    MpaHuffReader r = mpaHuffOpen();
    int32_t* out = q;
    int32_t* last = q;
    // As for the big values, the loop ends after the quadruple during which the reader passed
    // its end, which only a load can do.
    int32_t* stop = q + lines / 4 * 4;
    if (mpaHuffOverrun(r) && stop > q) stop = q + 4;
    // The bits left in the part less the bits held change only when the reader loads: the
    // part ends where the count of held bits reaches partEnd.
    int partEnd = r.bits - bitsLeft;
    for (; out < stop; out += 4) {
        if (r.bits < partEnd + needed) break;
        // Code and sign bits together: at most 6 + 4.
        if (r.bits < 10) {
            int held = r.bits;
            mpaHuffRefill(r);
            partEnd += r.bits - held;
            if (mpaHuffOverrun(r)) stop = out + 4;
        }
        uint32_t e = table[mpaHuffPeek(r, 10)];
        mpaHuffSkip(r, mpaHuffQuadBits(e));
        const int8_t* values = mpaTab.count1Values[e >> 8];
        out[0] = values[0], out[1] = values[1], out[2] = values[2], out[3] = values[3];
        if (r.bits < partEnd) {
            // The quadruple ran past the part: it is not part of the spectrum.
            out[0] = out[1] = out[2] = out[3] = 0;
            break;
        }
        int extent = mpaHuffQuadExtent(e);
        last = extent ? out + extent : last;
    }
    mpaHuffClose(r);
    return int(last - q);
}

// Bitstream steps of one channel of a granule; returns the channel's non-zero bound.
static int mpaL3ReadChannel(int gr, int ch, int& bitPos)
{
    MpaDecoder& s = mpaState;
    MpaL3SideInfo& si = s.side[gr][ch];
    int32_t* q = s.quant[ch];
    int partStart = bitPos;
    int partEnd = partStart + si.part23Length;
    bitPos = partEnd;

    mpaBitsInitAt(s.reservoir, uint32_t(partStart >> 3), uint32_t(s.resFill));
    mpaBitsGet(partStart & 7);
    mpaBitsSetEnd(uint32_t((partEnd + 39) >> 3));
    int base = partStart & ~7;

    if (s.header.id) mpaL3ScaleFactorsMpeg1(gr, ch);
    else mpaL3ScaleFactorsMpeg2(ch);

    int bigEnd = mpaMin(2 * si.bigValues, s.lineLimit);
    int r1, r2;
    r1 = s.longEnd[mpaMin(si.region0Count, 21)];
    r2 = s.longEnd[mpaMin(si.region0Count + si.region1Count + 1, 21)];
    r1 = mpaMin(r1, bigEnd);
    r2 = mpaMin(r2, bigEnd);
    int overrun = mpaL3HuffBigValues(q, 0, r1, si.tableSelect[0]);
    if (!overrun) overrun = mpaL3HuffBigValues(q, r1, r2, si.tableSelect[1]);
    if (!overrun) overrun = mpaL3HuffBigValues(q, r2, bigEnd, si.tableSelect[2]);
    int bound = bigEnd;
    if (!overrun) {
        int used = base + mpaBitsUsed() - partStart;
        bound += mpaL3HuffCount1(q + bigEnd, s.lineLimit - bigEnd, si.part23Length - used, si.count1Table);
    }
    int limit = (si.windowSwitching && si.blockType == 2) ? s.shortLimit : s.longLimit;
    if (bound > limit) bound = limit;
    mpaZero32(q + bound, MPA_L3_LINES - bound);
    // A part that runs past its end or past the bytes held is not decoded.
    if (mpaBitsOverrun() || partEnd > s.resFill * 8) {
        memset(q, 0, sizeof(int32_t) * MPA_L3_LINES);
        bound = 0;
    }
    return bound;
}

void mpaL3DecodeGranule(int16_t* pcm, int gr, int slot, int& bitPos)
{
    MpaDecoder& s = mpaState;
    s.l3Granule = gr;
    for (int ch = 0; ch < s.format.channels; ch++) {
        int bound = mpaL3ReadChannel(gr, ch, bitPos);
        s.nonzero[ch][slot] = bound;
        int nz = bound;
        s.paths->l3Dequantize(s.quant[ch], s.spectrum[ch][slot], &nz, s.scalefac[gr][ch], &s.side[gr][ch], &s.bandInfo[ch],
                        s.mixedLongBands);
        s.nonzero[ch][slot] = nz;
    }
    if (s.format.channels == 2) s.paths->l3Stereo(slot, gr);
    s.l3Output(pcm, slot);
}

// ---- frames -----------------------------------------------------------------------------
// Appends this frame's main data to the reservoir; returns the main data's start (< 0: not held).
static int mpaL3Reservoir(const uint8_t* mainData, int mainBytes)
{
    MpaDecoder& s = mpaState;
    int start = s.resFill - s.mainDataBegin;
    if (s.resFill > MPA_RESERVOIR_COMPACT) {
        int keep = mpaMin(s.mainDataBegin, s.resFill);
        memmove(s.reservoir, s.reservoir + s.resFill - keep, size_t(keep));
        start = keep - s.mainDataBegin;
        s.resFill = keep;
    }
    if (mainBytes < 0) mainBytes = 0;
    mainBytes = mpaMin(mainBytes, MPA_RESERVOIR_BYTES - s.resFill);
    memcpy(s.reservoir + s.resFill, mainData, size_t(mainBytes));
    s.resFill += mainBytes;
    s.resStart = start;
    return start;
}

static uint64_t mpaL3Frame(const uint8_t* frame, uint8_t* pcm, int granules)
{
    MpaDecoder& s = mpaState;
    int startCode = mpaFrameStart(frame);
    if (!startCode) return 0;
    int consumed = s.format.frameBytes + s.paddingBit;
    if (startCode < 0) return mpaSilentFrame(pcm, consumed);
    int headerBytes = granules == 2 ? mpaL3ReadSideInfoMpeg1() : mpaL3ReadSideInfoMpeg2();
    int skip = headerBytes + (s.protectionBit ? 0 : 2);
    int start = mpaL3Reservoir(frame + skip, consumed - skip);
    if (start < 0) return mpaSilentFrame(pcm, consumed);
    int bitPos = start * 8;
    int half = s.format.pcmBytesPerFrame / granules;
    for (int gr = 0; gr < granules; gr++) {
        int slot = granules == 2 ? gr : s.l3Slot;
        mpaL3DecodeGranule(reinterpret_cast<int16_t*>(pcm + half * gr), gr, slot, bitPos);
    }
    return uint64_t(uint32_t(consumed)) | (uint64_t(uint32_t(s.format.pcmBytesPerFrame)) << 32);
}

uint64_t mpaL3DecodeFrameMpeg1(const uint8_t* frame, uint8_t* pcm)
{
    return mpaL3Frame(frame, pcm, 2);
}

uint64_t mpaL3DecodeFrameMpeg2(const uint8_t* frame, uint8_t* pcm)
{
    uint64_t r = mpaL3Frame(frame, pcm, 1);
    // The slot switches after every frame, silent ones included.
    if (r) mpaState.l3Slot ^= 1;
    return r;
}
