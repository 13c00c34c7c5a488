#include "tests/mpadec/MpaWriter.h"

#include "mpadec/MpaState.h"

#include <string.h>

// Appends the low `bits` bits of value, most significant first, and ignores higher bits. On an
// empty writer, Put(5, 3) leaves one byte, 0xA0. A width of 0 writes nothing.
void MpaBitWriter::Put(uint32_t value, int bits)
{
    for (int i = bits - 1; i >= 0; i--) {
        // A new zero byte is opened only when the previous one is full, so bytes.back() is always
        // the byte being filled and a set bit only has to be ORed in.
        if ((bitCount & 7) == 0) bytes.push_back(0);
        if ((value >> i) & 1) bytes.back() |= uint8_t(0x80 >> (bitCount & 7));
        bitCount++;
    }
}

// Zero-fills up to totalBytes and moves bitCount to the end of the last byte. It never shortens: a
// longer buffer keeps its bytes and only has bitCount rounded up.
void MpaBitWriter::PadTo(int totalBytes)
{
    while (int(bytes.size()) < totalBytes) {
        bytes.push_back(0);
        bitCount = int(bytes.size()) * 8;
    }
    bitCount = int(bytes.size()) * 8;
}

namespace {

struct Rng {
    uint32_t s;
    // Xorshift step. A state of 0 would stay 0 for ever, which is why mpawrStream replaces a zero
    // seed.
    uint32_t Next() { s ^= s << 13; s ^= s >> 17; s ^= s << 5; return s; }
    // Both ends are inclusive, so hi must not be below lo: hi equal to lo - 1 would make the
    // divisor zero. Even a one-value range uses up a draw.
    int Range(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }
};

// Writes the 32-bit frame header. All arguments are raw field codes, not rates or layer numbers,
// and each caller must pick codes that agree with its own frameBytes and band table.
void PutHeader(MpaBitWriter& w, int id, int layerCode, int bitrateIndex, int rateIndex, int mode, int ext)
{
    w.Put(0xFFF, 12);
    w.Put(uint32_t(id), 1);
    w.Put(uint32_t(layerCode), 2);
    w.Put(1, 1);   // no CRC
    w.Put(uint32_t(bitrateIndex), 4);
    w.Put(uint32_t(rateIndex), 2);
    w.Put(0, 1);   // padding
    w.Put(0, 1);   // private
    w.Put(uint32_t(mode), 2);
    w.Put(uint32_t(ext), 2);
    w.Put(0, 1);
    w.Put(1, 1);
    w.Put(0, 2);
}

// ---- Layer I --------------------------------------------------------------------------------
void Layer1Frame(std::vector<uint8_t>& out, int mode, int ext, Rng& rng, int frame)
{
    // 48 kHz, 384 kbit/s: 384 bytes a frame.
    const int frameBytes = 384;
    MpaBitWriter w;
    PutHeader(w, 1, 3, 12, 1, mode, ext);
    int nch = mode == 3 ? 1 : 2;
    // First subband whose samples both channels share. In joint mode ext 0 to 3 gives 4, 8, 12 or
    // 16; otherwise 32 means that nothing is shared.
    int bound = mode == 1 ? 4 * (ext + 1) : 32;
    int alloc[2][32] = {};
    int scf[2][32] = {};
    for (int sb = 0; sb < 32; sb++) {
        for (int ch = 0; ch < nch; ch++) {
            // These ranges keep the frame within its 3072 bits without any check. The worst stereo
            // case is 32 header bits, 256 of allocation, 252 of scale factors and 12 * 2 * (12 * 6
            // + 8 * 3 + 4) = 2400 of samples, 2940 in all. Raise a range only after redoing this
            // sum.
            int a = sb < 12 ? rng.Range(2, 5) : sb < 20 ? rng.Range(0, 2) : 0;
            if (sb == 31) a = 3;   // the top subband is coded (as zeros) and skipped
            alloc[ch][sb] = a;
            scf[ch][sb] = rng.Range(sb < 4 ? 8 : 12, 30);
        }
        // Above the bound one allocation is sent for both channels, so the right one must equal
        // the left; the scale factor loop below tests it for each channel.
        if (sb >= bound && nch == 2) alloc[1][sb] = alloc[0][sb];
    }
    for (int sb = 0; sb < 32; sb++)
        for (int ch = 0; ch < (sb >= bound ? 1 : nch); ch++) w.Put(uint32_t(alloc[ch][sb]), 4);
    // Scale factors stay separate per channel even above the bound, unlike allocations and
    // samples. A subband with allocation 0 sends none.
    for (int sb = 0; sb < 32; sb++)
        for (int ch = 0; ch < nch; ch++)
            if (alloc[ch][sb]) w.Put(uint32_t(scf[ch][sb]), 6);
    for (int blk = 0; blk < 12; blk++)
        for (int sb = 0; sb < 32; sb++)
            for (int ch = 0; ch < (sb >= bound ? 1 : nch); ch++) {
                int a = alloc[ch][sb];
                if (!a) continue;
                int bits = a + 1;
                // A slow wave per subband plus noise, away from the forbidden all-ones code.
                int max = (1 << bits) - 2;
                int mid = max / 2;
                // With a = 3, bits is 4, max 14 and mid 7, so the wave adds -4, -2, 0 or 2 and the
                // noise -1 to 1, giving codes 2 to 10.
                int v = mid + ((blk + frame + sb) % 4 - 2) * (mid / 3) + rng.Range(-mid / 4, mid / 4);
                v = v < 0 ? 0 : v > max ? max : v;
                if (sb == 31) v = (1 << a) - 1;   // zero: the decoder leaves this subband silent
                w.Put(uint32_t(v), bits);
            }
    w.PadTo(frameBytes);
    out.insert(out.end(), w.bytes.begin(), w.bytes.begin() + frameBytes);
}

// ---- Layer III --------------------------------------------------------------------------------
struct Granule {
    MpaL3SideInfo si;
    // Long-block factors start at index 0; short-block ones sit at MPA_SCF_SHORT + 13 * window +
    // band.
    int scalefac[MPA_SCF_COUNT];
    int q[576];
    // Lines below bigEnd are coded in pairs, and those from there to count1End in quadruples whose
    // values must be -1, 0 or 1. Nothing is written for the lines above.
    int bigEnd;
    int count1End;
    // Scale factor bits followed directly by Huffman bits. Its bitCount becomes part23Length, so
    // nothing else may be put here.
    MpaBitWriter main;
};

// Code of table t for the pair (x, y), with escapes and signs.
void PutPair(MpaBitWriter& w, int table, int x, int y)
{
    const MpaHuffDesc& d = mpaHuffDesc[table];
    if (d.kind == 0) return;
    int ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    int cx = d.linbits && ax >= 15 ? 15 : ax, cy = d.linbits && ay >= 15 ? 15 : ay;
    // The list entry holds the code in its low 16 bits and the code length above them.
    uint32_t e = mpaHuffCodeList[d.codes + cx * d.size + cy];
    w.Put(e & 0xFFFF, int(e >> 16));
    // The order is fixed: escape bits of x, sign of x, then the same for y. With 4 linbits, (20,
    // -3) is sent as the code for (15, 3), then 5 in four bits, sign 0, sign 1. A magnitude of
    // exactly 15 still sends its escape bits, as 0.
    if (d.linbits && cx == 15) w.Put(uint32_t(ax - 15), d.linbits);
    if (ax) w.Put(x < 0, 1);
    if (d.linbits && cy == 15) w.Put(uint32_t(ay - 15), d.linbits);
    if (ay) w.Put(y < 0, 1);
}

int SlenBits(int sfc, int band, int shortPart)
{
    (void)shortPart;
    // The first width serves bands 0 to 5 of short blocks or 0 to 10 of long ones, the second the
    // bands above.
    return band < (shortPart ? 6 : 11) ? mpaL3Slen[0][sfc] : mpaL3Slen[1][sfc];
}

// Writes scale factors (MPEG-1) and the Huffman part; fills part2_3_length and big_values.
void EncodeMpeg1(Granule& g, const int16_t* longStart)
{
    MpaL3SideInfo& si = g.si;
    MpaBitWriter& w = g.main;
    int sfc = si.scalefacCompress;
    int shortBlock = si.windowSwitching && si.blockType == 2;
    if (shortBlock) {
        int first = 0;
        if (si.mixedBlock) {
            // A mixed granule sends eight long factors and then short bands from 3 up, 8 + 27 = 35
            // factors against 36 for a pure short one.
            for (int b = 0; b < 8; b++) w.Put(uint32_t(g.scalefac[b]), mpaL3Slen[0][sfc]);
            first = 3;
        }
        for (int b = first; b < 12; b++)
            for (int win = 0; win < 3; win++)
                w.Put(uint32_t(g.scalefac[MPA_SCF_SHORT + 13 * win + b]), SlenBits(sfc, b, 1));
    } else {
        for (int b = 0; b < 21; b++) w.Put(uint32_t(g.scalefac[b]), SlenBits(sfc, b, 0));
    }
    si.bigValues = g.bigEnd / 2;
    int r1, r2;
    // With window switching the side information carries no region counts, so the split is fixed
    // at long band 8, and r2 = 576 leaves the third region empty.
    if (si.windowSwitching) {
        r1 = longStart[8];
        r2 = 576;
    } else {
        r1 = longStart[si.region0Count + 1];
        r2 = longStart[si.region0Count + si.region1Count + 2];
    }
    r1 = r1 < g.bigEnd ? r1 : g.bigEnd;
    r2 = r2 < g.bigEnd ? r2 : g.bigEnd;
    for (int i = 0; i < g.bigEnd; i += 2) {
        int region = i < r1 ? 0 : i < r2 ? 1 : 2;
        PutPair(w, si.tableSelect[region], g.q[i], g.q[i + 1]);
    }
    for (int i = g.bigEnd; i < g.count1End; i += 4) {
        int v = 0;
        // v marks the nonzero lines, first line in the top bit. For 0, -1, 1, 0 it is 6; the
        // count1Table branch sends 6 ^ 15 = 9, and sign bits 1 and 0 follow for the two nonzero
        // lines.
        for (int k = 0; k < 4; k++) v = v << 1 | (g.q[i + k] != 0);
        if (si.count1Table) w.Put(uint32_t(v ^ 15), 4);
        else w.Put(mpaCount1ACodes[v][1], mpaCount1ACodes[v][0]);
        for (int k = 0; k < 4; k++)
            if (g.q[i + k]) w.Put(g.q[i + k] < 0, 1);
    }
    si.part23Length = w.bitCount;
}

// Random spectrum: large values low, smaller above, zeros from `zeroFrom`.
void FillSpectrum(Granule& g, Rng& rng, int bigEnd, int count1End, int maxBig, int zeroFrom)
{
    memset(g.q, 0, sizeof g.q);
    for (int i = 0; i < bigEnd; i++) {
        int m = i < 16 ? maxBig : i < 60 ? (maxBig > 6 ? 6 : maxBig) : 2;
        int v = rng.Range(-m, m);
        // About a quarter of the values are forced to zero, on top of the zeros the range itself
        // yields.
        if (rng.Range(0, 3) == 0) v = 0;
        g.q[i] = i < zeroFrom ? v : 0;
    }
    for (int i = bigEnd; i < count1End; i++) g.q[i] = i < zeroFrom && rng.Range(0, 2) == 0 ? rng.Range(-1, 1) : 0;
    g.bigEnd = bigEnd;
    g.count1End = count1End;
}

// Clears the whole structure, so it has to run before the caller sets any field of its own. The
// defaults describe a long block.
void SideDefaults(MpaL3SideInfo& si, Rng& rng)
{
    memset(&si, 0, sizeof si);
    si.globalGain = 164 + rng.Range(0, 6);
    si.scalefacCompress = 15;   // slen 4 and 3
    si.tableSelect[0] = 24;      // escapes, linbits 4
    si.tableSelect[1] = 15;
    si.tableSelect[2] = 7;
    si.region0Count = 5;
    si.region1Count = 3;
    si.count1Table = rng.Range(0, 1);
}

// Call after EncodeMpeg1, which fills in part23Length and bigValues. Both branches write 22 bits,
// so every granule takes 59 and the side information of a frame is 9 + 3 + 8 + 4 * 59 = 256 bits.
void PutSideMpeg1(MpaBitWriter& w, const MpaL3SideInfo& si)
{
    w.Put(uint32_t(si.part23Length), 12);
    w.Put(uint32_t(si.bigValues), 9);
    w.Put(uint32_t(si.globalGain), 8);
    w.Put(uint32_t(si.scalefacCompress), 4);
    w.Put(uint32_t(si.windowSwitching), 1);
    if (si.windowSwitching) {
        w.Put(uint32_t(si.blockType), 2);
        w.Put(uint32_t(si.mixedBlock), 1);
        w.Put(uint32_t(si.tableSelect[0]), 5);
        w.Put(uint32_t(si.tableSelect[1]), 5);
        for (int k = 0; k < 3; k++) w.Put(uint32_t(si.subblockGain[k]), 3);
    } else {
        for (int k = 0; k < 3; k++) w.Put(uint32_t(si.tableSelect[k]), 5);
        w.Put(uint32_t(si.region0Count), 4);
        w.Put(uint32_t(si.region1Count), 3);
    }
    w.Put(uint32_t(si.preflag), 1);
    w.Put(uint32_t(si.scalefacScale), 1);
    w.Put(uint32_t(si.count1Table), 1);
}

// MPEG-1 Layer III at 48 kHz, 320 kbit/s (960 bytes a frame, no padding), main data in
// the frame itself (main_data_begin 0).
// Returns false when the four parts do not fit the frame (the caller retries).
bool Layer3Frame(std::vector<uint8_t>& out, MpaWriterKind kind, Rng& rng, int frame, int shrink)
{
    const int frameBytes = 960;
    const int16_t* longStart = mpaL3LongBands[1][1];
    int intensity = kind == MPAWR_L3_INTENSITY;
    int mode = intensity ? 1 : 0;
    int ext = intensity ? (frame % 2 ? 3 : 1) : 0;
    Granule g[2][2];
    // Pairs of block type and mixed flag, one per granule. The cycle spans three frames: long and
    // start, mixed short and pure short, stop and long. Both channels take the same step.
    static const int blockCycle[6][2] = {{0, 0}, {1, 0}, {2, 1}, {2, 0}, {3, 0}, {0, 0}};
    for (int gr = 0; gr < 2; gr++) {
        int step = (frame * 2 + gr) % 6;
        for (int ch = 0; ch < 2; ch++) {
            Granule& x = g[gr][ch];
            SideDefaults(x.si, rng);
            memset(x.scalefac, 0, sizeof x.scalefac);
            if (!intensity && blockCycle[step][0]) {
                x.si.windowSwitching = 1;
                x.si.blockType = blockCycle[step][0];
                x.si.mixedBlock = blockCycle[step][1];
                x.si.tableSelect[0] = 15;
                x.si.tableSelect[1] = 9;
                for (int k = 0; k < 3; k++) x.si.subblockGain[k] = rng.Range(0, 2);
                x.si.region0Count = 7;
                x.si.region1Count = 13;
            }
            // Values must fit the widths chosen by scalefacCompress 15: up to 3 in four bits, up
            // to 2 in three. The top band has no transmitted factor and keeps the zero from the
            // memset.
            for (int b = 0; b < 21; b++) x.scalefac[b] = rng.Range(0, b < 11 ? 3 : 2);
            for (int win = 0; win < 3; win++)
                for (int b = 0; b < 12; b++) x.scalefac[MPA_SCF_SHORT + 13 * win + b] = rng.Range(0, 2);
            int zeroFrom = 576;
            if (intensity && ch == 1) {
                // The right channel stops early; the bands above carry intensity positions,
                // a few of them the illegal 7.
                int band = rng.Range(4, 12);
                zeroFrom = longStart[band];
                for (int b = band; b < 21; b++) x.scalefac[b] = rng.Range(0, 7);
            }
            // In the intensity stream the left channel reaches into the top band (from line
            // 384 at 48 kHz), which takes the intensity position of the band below.
            int bigEnd = 2 * (intensity && ch == 0 ? rng.Range(150, 205) : rng.Range(60, 110)) / shrink;
            FillSpectrum(x, rng, bigEnd, bigEnd + 4 * rng.Range(4, 16), 20, zeroFrom);
            if (intensity && ch == 1 && zeroFrom < bigEnd) {
                // Keep the Huffman part short where the right channel is zero (two zero
                // quadruples close it).
                x.bigEnd = zeroFrom & ~1;
                x.count1End = x.bigEnd + 8;
            }
            EncodeMpeg1(x, longStart);
        }
    }
    MpaBitWriter w;
    PutHeader(w, 1, 1, 14, 1, mode, ext);
    w.Put(0, 9);   // main_data_begin
    w.Put(0, 3);
    w.Put(0, 8);   // scfsi
    for (int gr = 0; gr < 2; gr++)
        for (int ch = 0; ch < 2; ch++) PutSideMpeg1(w, g[gr][ch].si);
    for (int gr = 0; gr < 2; gr++)
        for (int ch = 0; ch < 2; ch++) {
            const MpaBitWriter& m = g[gr][ch].main;
            // Copied bit by bit because a part may end inside a byte and the next one follows
            // without alignment, in the same granule and channel order as the side information.
            for (int i = 0; i < m.bitCount; i++) w.Put((m.bytes[size_t(i >> 3)] >> (7 - (i & 7))) & 1, 1);
        }
    // Tested before padding and before out is touched, so a rejected attempt leaves no trace in
    // the stream; only the generator has moved on.
    if (int(w.bytes.size()) > frameBytes) return false;
    w.PadTo(frameBytes);
    out.insert(out.end(), w.bytes.begin(), w.bytes.begin() + frameBytes);
    return true;
}

// MPEG-2 Layer III at 24 kHz, 160 kbit/s (480 bytes), joint stereo with intensity.
bool Layer3LsfFrame(std::vector<uint8_t>& out, Rng& rng, int frame, int shrink)
{
    const int frameBytes = 480;
    const int16_t* longStart = mpaL3LongBands[0][1];
    Granule g[2];
    for (int ch = 0; ch < 2; ch++) {
        Granule& x = g[ch];
        SideDefaults(x.si, rng);
        memset(x.scalefac, 0, sizeof x.scalefac);
        MpaBitWriter& w = x.main;
        int zeroFrom = 576;
        // The left channel packs its widths as 12 << 4 | 2 << 2 | 1 = 201, and its four groups of
        // 6, 5, 5 and 5 bands make up the 21 factors.
        if (ch == 0) {
            // scalefac_compress 0..399: slen (sfc >> 4) / 5, (sfc >> 4) % 5, (sfc % 16) >> 2, sfc % 4
            x.si.scalefacCompress = (2 * 5 + 2) << 4 | 2 << 2 | 1;   // slen 2, 2, 2, 1
            static const int counts[4] = {6, 5, 5, 5};
            static const int slen[4] = {2, 2, 2, 1};
            for (int p = 0, b = 0; p < 4; p++)
                for (int n = 0; n < counts[p]; n++, b++) {
                    x.scalefac[b] = rng.Range(0, (1 << slen[p]) - 1);
                    w.Put(uint32_t(x.scalefac[b]), slen[p]);
                }
        } else {
            // Intensity variant, isc < 180: slen isc / 36, (isc % 36) / 6, isc % 6; counts 7, 7, 7.
            int isc = 3 * 36 + 3 * 6 + 3;   // slen 3, 3, 3
            // isc is 129, so the field is 258 on even frames and 259 on odd ones; the low bit lies
            // outside isc and leaves the widths alone.
            x.si.scalefacCompress = isc << 1 | (frame & 1);
            int band = rng.Range(4, 12);
            zeroFrom = longStart[band];
            for (int b = 0; b < 21; b++) {
                // From `band` up, where the right spectrum is zero, the factors are intensity
                // positions using all of the three bits; below it they are ordinary scale factors.
                x.scalefac[b] = b >= band ? rng.Range(0, 7) : rng.Range(0, 3);
                w.Put(uint32_t(x.scalefac[b]), 3);
            }
        }
        int bigEnd = 2 * rng.Range(50, 90) / shrink;
        FillSpectrum(x, rng, bigEnd, bigEnd + 4 * rng.Range(2, 8), 15, zeroFrom);
        if (ch == 1 && zeroFrom < bigEnd) {
            // The zero tail of the right channel is cut off entirely, with no quadruples after the
            // pairs.
            x.bigEnd = zeroFrom & ~1;
            x.count1End = x.bigEnd;
        }
        // Huffman part (the scale factors are already in `w`).
        MpaL3SideInfo& si = x.si;
        si.bigValues = x.bigEnd / 2;
        int r1 = longStart[si.region0Count + 1], r2 = longStart[si.region0Count + si.region1Count + 2];
        r1 = r1 < x.bigEnd ? r1 : x.bigEnd;
        r2 = r2 < x.bigEnd ? r2 : x.bigEnd;
        for (int i = 0; i < x.bigEnd; i += 2) PutPair(w, si.tableSelect[i < r1 ? 0 : i < r2 ? 1 : 2], x.q[i], x.q[i + 1]);
        for (int i = x.bigEnd; i < x.count1End; i += 4) {
            int v = 0;
            for (int k = 0; k < 4; k++) v = v << 1 | (x.q[i + k] != 0);
            if (si.count1Table) w.Put(uint32_t(v ^ 15), 4);
            else w.Put(mpaCount1ACodes[v][1], mpaCount1ACodes[v][0]);
            for (int k = 0; k < 4; k++)
                if (x.q[i + k]) w.Put(x.q[i + k] < 0, 1);
        }
        // Taken after the Huffman loops, since w already held the scale factors and the length
        // covers both.
        si.part23Length = w.bitCount;
    }
    MpaBitWriter w;
    PutHeader(w, 0, 1, 14, 1, 1, 1);
    w.Put(0, 8);   // main_data_begin
    w.Put(0, 2);
    for (int ch = 0; ch < 2; ch++) {
        const MpaL3SideInfo& si = g[ch].si;
        w.Put(uint32_t(si.part23Length), 12);
        w.Put(uint32_t(si.bigValues), 9);
        w.Put(uint32_t(si.globalGain), 8);
        w.Put(uint32_t(si.scalefacCompress), 9);
        w.Put(0, 1);
        for (int k = 0; k < 3; k++) w.Put(uint32_t(si.tableSelect[k]), 5);
        w.Put(uint32_t(si.region0Count), 4);
        w.Put(uint32_t(si.region1Count), 3);
        w.Put(uint32_t(si.scalefacScale), 1);
        w.Put(uint32_t(si.count1Table), 1);
    }
    for (int ch = 0; ch < 2; ch++) {
        const MpaBitWriter& m = g[ch].main;
        for (int i = 0; i < m.bitCount; i++) w.Put((m.bytes[size_t(i >> 3)] >> (7 - (i & 7))) & 1, 1);
    }
    if (int(w.bytes.size()) > frameBytes) return false;
    w.PadTo(frameBytes);
    out.insert(out.end(), w.bytes.begin(), w.bytes.begin() + frameBytes);
    return true;
}

}  // namespace

// The same kind, frame count and seed give the same bytes. The result is `frames` frames back to
// back, for instance 6 * 384 = 2304 bytes for Layer I, or empty if frames is not positive.
std::vector<uint8_t> mpawrStream(MpaWriterKind kind, int frames, uint32_t seed)
{
    // Comes first because the Layer III writers look up their codes, widths and band edges in the
    // mpadec tables.
    mpaTablesInit();
    Rng rng{seed ? seed : 1};
    std::vector<uint8_t> out;
    for (int f = 0; f < frames; f++) {
        switch (kind) {
        case MPAWR_LAYER1_STEREO: Layer1Frame(out, 0, 0, rng, f); break;
        case MPAWR_LAYER1_JOINT: Layer1Frame(out, 1, f % 4, rng, f); break;
        case MPAWR_LAYER1_MONO: Layer1Frame(out, 3, 0, rng, f); break;
        case MPAWR_L3_INTENSITY:
        case MPAWR_L3_MIXED:
            // Each retry redraws the whole frame and divides bigEnd by a larger shrink, so the
            // spectrum dwindles until the frame fits.
            for (int shrink = 1; !Layer3Frame(out, kind, rng, f, shrink); shrink++) {}
            break;
        case MPAWR_L3_LSF_INTENSITY:
            for (int shrink = 1; !Layer3LsfFrame(out, rng, f, shrink); shrink++) {}
            break;
        }
    }
    return out;
}
