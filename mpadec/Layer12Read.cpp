// Layer II bitstream: bit allocation, scale-factor selection, scale factors and samples, with
// joint (intensity) stereo above the bound. Integer code only, built once for every arithmetic
// path: each sample goes to the sample buffer as the bit pattern of the float
// MPA_L12_BIAS + sample, which the path's requantisation turns into sample x factor.
// Reads never leave the frame (the reader supplies zeros).
#include "mpadec/MpaState.h"

#include <string.h>

namespace {

typedef uint32_t MpaBitsU32 __attribute__((may_alias));

// n = 1 to 25 bits at bit `pos` of `data`, whose bytes from `limit` on read as zero.
inline uint32_t mpaL2BitsAt(const uint8_t* data, uint32_t limit, uint32_t pos, int n, bool inside)
{
    uint32_t at = pos >> 3;
    uint32_t w;
    if (inside) {
        const uint8_t* q = data + at;
        w = mpaLoadBE32(q);
    } else {
        w = 0;
        for (uint32_t i = 0; i < 4; i++) w = w << 8 | (at + i < limit ? data[at + i] : 0u);
    }
    return (w << (pos & 7)) >> (32 - n);
}

// The side of the frame (bit allocation, scale-factor selection, scale factors) read by bit
// position in locals, not through the shared reader, whose fields would live in memory; at
// most this many bytes, so a frame holding them (and a word's slack) needs no bounds test.
const uint32_t kL2SideBytes = 192;

struct MpaL2Cursor {
    const uint8_t* data;
    uint32_t limit;
    uint32_t pos;   // bit position in data

    template <bool inside>
    uint32_t take(int n)
    {
        uint32_t v = mpaL2BitsAt(data, limit, pos, n, inside);
        pos += uint32_t(n);
        return v;
    }
};

template <bool inside>
void mpaL2ReadBitAlloc(MpaL2Frame& f, int nch, int bound, MpaL2Cursor& c)
{
    const MpaL2Group* groups = mpaL2Tables[mpaState.l2Table];
    int sb = 0;
    for (int g = 0; g < 4; g++) {
        const int8_t* classes = groups[g].classes;
        int bits = groups[g].bits;
        for (int i = 0; i < groups[g].subbands; i++, sb++) {
            if (sb < bound) {
                for (int ch = 0; ch < nch; ch++) f.cls[ch][sb] = classes[c.take<inside>(bits)];
            } else {
                f.cls[0][sb] = f.cls[1][sb] = classes[c.take<inside>(bits)];
            }
        }
    }
}

template <bool inside>
void mpaL2ReadScfsi(MpaL2Frame& f, int nch, MpaL2Cursor& c)
{
    for (int sb = 0; sb < mpaState.l12Subbands; sb++)
        for (int ch = 0; ch < nch; ch++)
            if (f.cls[ch][sb]) f.scfsi[ch][sb] = int8_t(c.take<inside>(2));
}

// The factors a selection codes (3, 2, 1 or 2 of them), read as one field and spread over the
// three thirds.
template <bool inside>
void mpaL2ReadScaleFactors(MpaL2Frame& f, int nch, MpaL2Cursor& c)
{
    static const int kCoded[4] = {3, 2, 1, 2};
    for (int sb = 0; sb < mpaState.l12Subbands; sb++) {
        for (int ch = 0; ch < nch; ch++) {
            if (!f.cls[ch][sb]) continue;
            uint8_t* idx = f.scale[ch][sb];
            int sel = f.scfsi[ch][sb] & 3;
            uint32_t w = c.take<inside>(6 * kCoded[sel]);
            switch (sel) {
            case 0: idx[0] = uint8_t(w >> 12); idx[1] = uint8_t((w >> 6) & 63); idx[2] = uint8_t(w & 63); break;
            case 1: idx[0] = idx[1] = uint8_t(w >> 6); idx[2] = uint8_t(w & 63); break;
            case 2: idx[0] = idx[1] = idx[2] = uint8_t(w); break;
            default: idx[0] = uint8_t(w >> 6); idx[1] = idx[2] = uint8_t(w & 63); break;
            }
        }
    }
}

template <bool inside>
void mpaL2ReadSide(MpaL2Frame& f, int nch, int bound, MpaL2Cursor& c)
{
    mpaL2ReadBitAlloc<inside>(f, nch, bound, c);
    mpaL2ReadScfsi<inside>(f, nch, c);
    mpaL2ReadScaleFactors<inside>(f, nch, c);
}

// The samples. Every class spends a fixed number of bits per granule, so each coded sample set
// sits at a fixed bit offset within its granule; the sets are read by kind, one loop each, at
// their offsets, without a branch on the class per set. Sets of class 0 are not written: their
// factor is 0, which turns whatever finite value their slots hold into 0.
struct MpaL2Set {
    uint16_t bit;                // offset within the granule
    uint16_t slot, slot2;        // positions in a block of 64; slot2 = slot unless shared
    uint8_t bits;                // bits of one code
    uint32_t base;               // float bits of the bias, less the class's midpoint code
};

struct MpaL2Sets {
    MpaL2Set group[3][64];       // grouped codes of 3, 5 and 9 levels
    MpaL2Set packed[64];         // three codes of at most 8 bits, read at once
    MpaL2Set wide[64];           // three codes of 9 to 16 bits
    int groups[3], packs, wides;
    int granuleBits;
};

void mpaL2Plan(const MpaL2Frame& f, int nch, int bound, MpaL2Sets& p)
{
    p.groups[0] = p.groups[1] = p.groups[2] = p.packs = p.wides = 0;
    int bit = 0;
    for (int sb = 0; sb < mpaState.l12Subbands; sb++) {
        int slot0 = nch == 1 ? sb : 2 * sb;
        int shared = sb >= bound;
        for (int ch = 0; ch < (shared ? 1 : nch); ch++) {
            int c = f.cls[ch][sb];
            if (!c) continue;
            MpaL2Set* set;
            int b = 0;
            if (c == 1 || c == 2 || c == 4) {
                int g = c == 4 ? 2 : c - 1;
                set = &p.group[g][p.groups[g]++];
            } else {
                b = c == 3 ? 3 : c - 1;
                set = 3 * b <= 24 ? &p.packed[p.packs++] : &p.wide[p.wides++];
            }
            set->bit = uint16_t(bit);
            set->slot = uint16_t(slot0 + ch);
            set->slot2 = uint16_t(shared && nch == 2 ? slot0 + 1 : slot0 + ch);
            set->bits = uint8_t(b);
            set->base = MPA_L12_BIAS_BITS - uint32_t(b ? (1 << (b - 1)) - 1 : 0);
            bit += mpaL2ClassBits[c];
        }
    }
    p.granuleBits = bit;
}

inline void mpaL2Put(MpaBitsU32* rows, const MpaL2Set& s, uint32_t v0, uint32_t v1, uint32_t v2)
{
    rows[s.slot] = v0, rows[64 + s.slot] = v1, rows[128 + s.slot] = v2;
    if (s.slot2 != s.slot) rows[s.slot2] = v0, rows[64 + s.slot2] = v1, rows[128 + s.slot2] = v2;
}

// The sets of one kind of grouped code (n bits for three values), the width and table fixed
// at compile time so that neither takes a register.
template <bool inside, int n>
inline void mpaL2ReadGroups(const MpaL2Set* set, int count, const int8_t (*table)[3], const uint8_t* data,
                            uint32_t limit, uint32_t start, MpaBitsU32* rows)
{
    for (const MpaL2Set* end = set + count; set != end; set++) {
        const int8_t* t = table[mpaL2BitsAt(data, limit, start + set->bit, n, inside)];
        uint32_t base = set->base;
        mpaL2Put(rows, *set, base + uint32_t(t[0]), base + uint32_t(t[1]), base + uint32_t(t[2]));
    }
}

// One granule's sets from bit `start`; `inside`: every 4-byte load of the granule is in bounds.
template <bool inside>
inline void mpaL2ReadGranule(const MpaL2Sets& p, const uint8_t* data, uint32_t limit, uint32_t start,
                             MpaBitsU32* rows)
{
    mpaL2ReadGroups<inside, 5>(p.group[0], p.groups[0], mpaTab.group3, data, limit, start, rows);
    mpaL2ReadGroups<inside, 7>(p.group[1], p.groups[1], mpaTab.group5, data, limit, start, rows);
    mpaL2ReadGroups<inside, 10>(p.group[2], p.groups[2], mpaTab.group9, data, limit, start, rows);
    for (const MpaL2Set *set = p.packed, *end = set + p.packs; set != end; set++) {
        int b = set->bits;
        uint32_t w = mpaL2BitsAt(data, limit, start + set->bit, 3 * b, inside), mask = (1u << b) - 1;
        uint32_t base = set->base;
        mpaL2Put(rows, *set, base + (w >> (2 * b)), base + ((w >> b) & mask), base + (w & mask));
    }
    for (const MpaL2Set *set = p.wide, *end = set + p.wides; set != end; set++) {
        int b = set->bits;
        uint32_t at = start + set->bit, base = set->base;
        mpaL2Put(rows, *set, base + mpaL2BitsAt(data, limit, at, b, inside),
                 base + mpaL2BitsAt(data, limit, at + uint32_t(b), b, inside),
                 base + mpaL2BitsAt(data, limit, at + 2 * uint32_t(b), b, inside));
    }
}

void mpaL2ReadSamples(const MpaL2Frame& f, int nch, int bound)
{
    MpaL2Sets p;
    mpaL2Plan(f, nch, bound, p);
    MpaBitReader& r = mpaState.bits;
    uint32_t start = mpaBitsPosition();
    MpaBitsU32* rows = reinterpret_cast<MpaBitsU32*>(mpaState.l12Samples);
    for (int gr = 0; gr < 12; gr++, rows += 3 * 64, start += uint32_t(p.granuleBits)) {
        // The last load of a granule starts at most 25 bits before its end.
        bool inside = ((start + uint32_t(p.granuleBits)) >> 3) + 4 <= r.limit;
        if (inside) mpaL2ReadGranule<true>(p, r.data, r.limit, start, rows);
        else mpaL2ReadGranule<false>(p, r.data, r.limit, start, rows);
    }
    mpaBitsSkip(12 * p.granuleBits);
}

}  // namespace

void mpaL2ReadFrame(MpaL2Frame& f, int nch, int bound)
{
    memset(&f, 0, sizeof f);
    const MpaBitReader& r = mpaState.bits;
    uint32_t start = mpaBitsPosition();
    MpaL2Cursor c = {r.data, r.limit, start};
    if ((start >> 3) + kL2SideBytes + 4 <= r.limit) mpaL2ReadSide<true>(f, nch, bound, c);
    else mpaL2ReadSide<false>(f, nch, bound, c);
    mpaBitsSkip(int(c.pos - start));
    mpaL2ReadSamples(f, nch, bound);
}
