// Layer II bitstream: bit allocation, scale-factor selection, scale factors and samples, with
// joint (intensity) stereo above the bound. Integer code only, built once for every arithmetic
// path: each sample goes to the sample buffer as the bit pattern of the float
// MPA_L12_BIAS + sample, which the path's requantisation turns into sample x factor.
// Reads never leave the frame (the reader supplies zeros).
#include "mpadec/MpaState.h"

#include <string.h>

namespace {

typedef uint32_t MpaBitsU32 __attribute__((may_alias));

void mpaL2ReadBitAlloc(MpaL2Frame& f, int nch, int bound)
{
    const MpaL2Group* groups = mpaL2Tables[mpaState.l2Table];
    int sb = 0;
    for (int g = 0; g < 4; g++) {
        for (int i = 0; i < groups[g].subbands; i++, sb++) {
            if (sb < bound) {
                for (int ch = 0; ch < nch; ch++) f.cls[ch][sb] = groups[g].classes[mpaBitsGet(groups[g].bits)];
            } else {
                f.cls[0][sb] = f.cls[1][sb] = groups[g].classes[mpaBitsGet(groups[g].bits)];
            }
        }
    }
}

void mpaL2ReadScfsi(MpaL2Frame& f, int nch)
{
    for (int sb = 0; sb < mpaState.l12Subbands; sb++)
        for (int ch = 0; ch < nch; ch++)
            if (f.cls[ch][sb]) f.scfsi[ch][sb] = int8_t(mpaBitsGet(2));
}

void mpaL2ReadScaleFactors(MpaL2Frame& f, int nch)
{
    for (int sb = 0; sb < mpaState.l12Subbands; sb++) {
        for (int ch = 0; ch < nch; ch++) {
            if (!f.cls[ch][sb]) continue;
            uint8_t* idx = f.scale[ch][sb];
            switch (f.scfsi[ch][sb]) {
            case 0: idx[0] = uint8_t(mpaBitsGet(6)); idx[1] = uint8_t(mpaBitsGet(6)); idx[2] = uint8_t(mpaBitsGet(6)); break;
            case 1: idx[0] = idx[1] = uint8_t(mpaBitsGet(6)); idx[2] = uint8_t(mpaBitsGet(6)); break;
            case 2: idx[0] = idx[1] = idx[2] = uint8_t(mpaBitsGet(6)); break;
            default: idx[0] = uint8_t(mpaBitsGet(6)); idx[1] = idx[2] = uint8_t(mpaBitsGet(6)); break;
            }
        }
    }
}

// How one coded sample set is read.
enum MpaL2Kind : uint8_t { MPA_L2_ZERO, MPA_L2_GROUP3, MPA_L2_GROUP5, MPA_L2_GROUP9, MPA_L2_PACKED, MPA_L2_WIDE };

// One coded sample set of a frame, in reading order: an entry, or both entries of a subband
// above the bound (slot2 the second; else slot2 = slot).
struct MpaL2Item {
    uint8_t kind, bits;
    uint16_t slot, slot2;        // positions in a block of 64
    uint32_t base;               // float bits of the bias, less the class's midpoint code
};

int mpaL2Dispatch(const MpaL2Frame& f, int nch, int bound, MpaL2Item* items)
{
    int n = 0;
    for (int sb = 0; sb < mpaState.l12Subbands; sb++) {
        int slot0 = nch == 1 ? sb : 2 * sb;
        int shared = sb >= bound;
        for (int ch = 0; ch < (shared ? 1 : nch); ch++) {
            MpaL2Item& it = items[n++];
            int c = f.cls[ch][sb];
            it.slot = uint16_t(slot0 + ch);
            it.slot2 = uint16_t(shared && nch == 2 ? slot0 + 1 : slot0 + ch);
            it.base = MPA_L12_BIAS_BITS;
            it.bits = 0;
            if (c == 0) it.kind = MPA_L2_ZERO;
            else if (c == 1) it.kind = MPA_L2_GROUP3;
            else if (c == 2) it.kind = MPA_L2_GROUP5;
            else if (c == 4) it.kind = MPA_L2_GROUP9;
            else {
                int b = c == 3 ? 3 : c - 1;
                it.kind = 3 * b <= 24 ? MPA_L2_PACKED : MPA_L2_WIDE;
                it.bits = uint8_t(b);
                it.base = MPA_L12_BIAS_BITS - uint32_t((1 << (b - 1)) - 1);
            }
        }
    }
    return n;
}

// n = 1 to 24 bits: with at most 31 bits left after the take, a 32-bit shift serves (the
// reader's own get allows n = 0 and so shifts 64 bits, dear on the 32-bit build).
inline uint32_t mpaL2Take(MpaBitReader& r, int n)
{
    if (r.bits < n) mpaBitsLoadInto(r);
    r.bits -= n;
    return (r.buf >> r.bits) & ((1u << n) - 1);
}

// 12 granules of three samples per item, from a reader held in locals (the stores into the
// sample buffer cannot touch it).
void mpaL2ReadSamples(const MpaL2Frame& f, int nch, int bound)
{
    MpaL2Item items[64];
    int count = mpaL2Dispatch(f, nch, bound, items);
    MpaBitReader r = mpaState.bits;
    MpaBitsU32* rows = reinterpret_cast<MpaBitsU32*>(mpaState.l12Samples);
    for (int gr = 0; gr < 12; gr++, rows += 3 * 64) {
        for (int i = 0; i < count; i++) {
            const MpaL2Item& it = items[i];
            uint32_t v0, v1, v2, base = it.base;
            switch (it.kind) {
            case MPA_L2_ZERO: v0 = v1 = v2 = base; break;
            case MPA_L2_GROUP3: {
                const int8_t* g = mpaTab.group3[mpaL2Take(r, 5)];
                v0 = base + uint32_t(g[0]), v1 = base + uint32_t(g[1]), v2 = base + uint32_t(g[2]);
                break;
            }
            case MPA_L2_GROUP5: {
                const int8_t* g = mpaTab.group5[mpaL2Take(r, 7)];
                v0 = base + uint32_t(g[0]), v1 = base + uint32_t(g[1]), v2 = base + uint32_t(g[2]);
                break;
            }
            case MPA_L2_GROUP9: {
                const int8_t* g = mpaTab.group9[mpaL2Take(r, 10)];
                v0 = base + uint32_t(g[0]), v1 = base + uint32_t(g[1]), v2 = base + uint32_t(g[2]);
                break;
            }
            case MPA_L2_PACKED: {
                // The three codes in one read: they fit the reader's 24 bits.
                int b = it.bits;
                uint32_t w = mpaL2Take(r, 3 * b), mask = (1u << b) - 1;
                v0 = base + (w >> (2 * b)), v1 = base + ((w >> b) & mask), v2 = base + (w & mask);
                break;
            }
            default: {
                int b = it.bits;
                v0 = base + mpaL2Take(r, b);
                v1 = base + mpaL2Take(r, b);
                v2 = base + mpaL2Take(r, b);
                break;
            }
            }
            rows[it.slot] = v0, rows[64 + it.slot] = v1, rows[128 + it.slot] = v2;
            if (it.slot2 != it.slot) rows[it.slot2] = v0, rows[64 + it.slot2] = v1, rows[128 + it.slot2] = v2;
        }
    }
    mpaState.bits = r;
}

}  // namespace

void mpaL2ReadFrame(MpaL2Frame& f, int nch, int bound)
{
    memset(&f, 0, sizeof f);
    mpaL2ReadBitAlloc(f, nch, bound);
    mpaL2ReadScfsi(f, nch);
    mpaL2ReadScaleFactors(f, nch);
    mpaL2ReadSamples(f, nch, bound);
}
