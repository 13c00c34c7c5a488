// Layers I and II: bit allocation, scale-factor selection, scale factors, samples, with joint
// (intensity) stereo above the bound.  Reads never leave the frame (the reader supplies zeros).
#include "mpadec/MpaState.h"

#include <string.h>

MPA_PATH_BEGIN

static void mpaL12Common()
{
    MpaDecoder& s = mpaState;
    s.synth = s.format.channels == 1 ? s.paths->synthMono : s.paths->synthDual;
    memset(s.l12Samples, 0, sizeof s.l12Samples);
}

int mpaL1Init()
{
    mpaState.l12Subbands = 32;
    mpaState.l12Limit = 31;
    mpaL12Common();
    return 1;
}

int mpaL2Init()
{
    MpaDecoder& s = mpaState;
    const MpaFrameHeader& h = s.header;
    int table = 4;
    if (h.id == 1) {
        if (h.bitrateIndex < 0 || h.bitrateIndex > 15) return 0;
        table = mpaL2TableChoice[h.mode == 3 ? 1 : 0][h.samplingRateIndex][h.bitrateIndex];
    }
    if (table < 0) return 0;
    s.l2Table = table;
    int subbands = 0;
    for (int g = 0; g < 4; g++) subbands += mpaL2Tables[table][g].subbands;
    s.l12Subbands = subbands;
    s.l12Limit = subbands < 31 ? subbands : 31;
    mpaL12Common();
    return 1;
}

static int mpaL12Bound()
{
    const MpaDecoder& s = mpaState;
    if (s.format.channels == 1) return 32;
    return mpaJointBound[s.mode][s.modeExtension];
}

static inline float* mpaL12Slot(int block, int sb, int ch)
{
    return mpaState.l12Samples + 64 * block + (mpaState.format.channels == 1 ? sb : 2 * sb + ch);
}

// ---- Layer II ---------------------------------------------------------------------------
struct MpaL2Frame {
    int8_t cls[2][32];
    int8_t scfsi[2][32];
    float factor[2][32][3];
};

static void mpaL2ReadBitAlloc(MpaL2Frame& f, int nch, int bound)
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

static void mpaL2ReadScfsi(MpaL2Frame& f, int nch)
{
    for (int sb = 0; sb < mpaState.l12Subbands; sb++)
        for (int ch = 0; ch < nch; ch++)
            if (f.cls[ch][sb]) f.scfsi[ch][sb] = int8_t(mpaBitsGet(2));
}

static void mpaL2ReadScaleFactors(MpaL2Frame& f, int nch)
{
    for (int sb = 0; sb < mpaState.l12Subbands; sb++) {
        for (int ch = 0; ch < nch; ch++) {
            int c = f.cls[ch][sb];
            if (!c) continue;
            int idx[3];
            switch (f.scfsi[ch][sb]) {
            case 0: idx[0] = mpaBitsGet(6); idx[1] = mpaBitsGet(6); idx[2] = mpaBitsGet(6); break;
            case 1: idx[0] = idx[1] = mpaBitsGet(6); idx[2] = mpaBitsGet(6); break;
            case 2: idx[0] = idx[1] = idx[2] = mpaBitsGet(6); break;
            default: idx[0] = mpaBitsGet(6); idx[1] = idx[2] = mpaBitsGet(6); break;
            }
            for (int t = 0; t < 3; t++) f.factor[ch][sb][t] = mpaTab.l12Scale[idx[t]] * mpaTab.l2ClassFactor[c];
        }
    }
}

// One coded sample set of a frame: an entry, or both entries of a subband above the bound.
struct MpaL2Item {
    int cls;
    int slot, slot2;             // positions in a block of 64; slot2 -1 unless shared
    const float* k;              // the factors of the thirds
    const float* k2;
};

// The frame's dispatch list in reading order; returns its length.
static int mpaL2Dispatch(const MpaL2Frame& f, int nch, int bound, MpaL2Item* items)
{
    int n = 0;
    for (int sb = 0; sb < mpaState.l12Subbands; sb++) {
        int slot0 = nch == 1 ? sb : 2 * sb;
        if (sb >= bound) {
            items[n++] = {f.cls[0][sb], slot0, nch == 2 ? slot0 + 1 : -1, f.factor[0][sb], f.factor[1][sb]};
            continue;
        }
        for (int ch = 0; ch < nch; ch++) items[n++] = {f.cls[ch][sb], slot0 + ch, -1, f.factor[ch][sb], nullptr};
    }
    return n;
}

// Three samples of one class, as integers around zero, from a reader held in locals. The three
// codes of an ungrouped class come in one read when they fit the reader's 24 bits.
static inline void mpaL2ReadTriple(MpaBitReader& r, int c, int v[3])
{
    const int8_t* g;
    switch (c) {
    case 1:
        if (r.bits < 5) mpaBitsLoadInto(r);
        g = mpaTab.group3[mpaBitsGetIn(r, 5)];
        break;
    case 2:
        if (r.bits < 7) mpaBitsLoadInto(r);
        g = mpaTab.group5[mpaBitsGetIn(r, 7)];
        break;
    case 4:
        if (r.bits < 10) mpaBitsLoadInto(r);
        g = mpaTab.group9[mpaBitsGetIn(r, 10)];
        break;
    default: {
        int b = c == 3 ? 3 : c - 1;
        int mid = (1 << (b - 1)) - 1;
        if (3 * b <= 24) {
            if (r.bits < 3 * b) mpaBitsLoadInto(r);
            uint32_t w = mpaBitsGetIn(r, 3 * b), mask = (1u << b) - 1;
            v[0] = int(w >> (2 * b)) - mid;
            v[1] = int((w >> b) & mask) - mid;
            v[2] = int(w & mask) - mid;
            return;
        }
        for (int j = 0; j < 3; j++) {
            if (r.bits < b) mpaBitsLoadInto(r);
            v[j] = int(mpaBitsGetIn(r, b)) - mid;
        }
        return;
    }
    }
    v[0] = g[0]; v[1] = g[1]; v[2] = g[2];
}

static void mpaL2ReadSamples(const MpaL2Frame& f, int nch, int bound)
{
    MpaL2Item items[64];
    int count = mpaL2Dispatch(f, nch, bound, items);
    MpaBitReader r = mpaState.bits;   // in locals: the stores below cannot touch it
    for (int gr = 0; gr < 12; gr++) {
        int third = gr >> 2;
        float* block = mpaState.l12Samples + 64 * 3 * gr;
        for (int i = 0; i < count; i++) {
            const MpaL2Item& it = items[i];
            if (!it.cls) {
                for (int j = 0; j < 3; j++) block[64 * j + it.slot] = 0.0f;
                if (it.slot2 >= 0)
                    for (int j = 0; j < 3; j++) block[64 * j + it.slot2] = 0.0f;
                continue;
            }
            int v[3];
            mpaL2ReadTriple(r, it.cls, v);
            float k = it.k[third];
            for (int j = 0; j < 3; j++) block[64 * j + it.slot] = float(v[j]) * k;
            if (it.slot2 >= 0) {
                float k2 = it.k2[third];
                for (int j = 0; j < 3; j++) block[64 * j + it.slot2] = float(v[j]) * k2;
            }
        }
    }
    mpaState.bits = r;
}

uint64_t mpaL2DecodeFrame(const uint8_t* frame, uint8_t* pcm)
{
    MpaDecoder& s = mpaState;
    int start = mpaFrameStart(frame);
    if (!start) return 0;
    int padding = s.paddingBit;
    // A next frame that does not start right here means this frame is padded.
    if (!padding) {
        const uint8_t* next = frame + s.format.frameBytes;
        if (!(next[0] == 0xFF && next[1] >= 0xF0)) padding = 1;
    }
    int consumed = s.format.frameBytes + padding;
    if (start < 0) return mpaSilentFrame(pcm, consumed);

    int nch = s.format.channels;
    int bound = mpaL12Bound();
    MpaL2Frame f;
    memset(&f, 0, sizeof f);
    mpaL2ReadBitAlloc(f, nch, bound);
    mpaL2ReadScfsi(f, nch);
    mpaL2ReadScaleFactors(f, nch);
    mpaL2ReadSamples(f, nch, bound);
    s.synth(s.l12Samples, reinterpret_cast<int16_t*>(pcm), 36);
    return uint64_t(uint32_t(consumed)) | (uint64_t(uint32_t(s.format.pcmBytesPerFrame)) << 32);
}

// ---- Layer I ----------------------------------------------------------------------------
static void mpaL1ReadBitAlloc(int8_t alloc[2][32], int nch, int bound)
{
    for (int sb = 0; sb < 32; sb++) {
        if (sb < bound) {
            for (int ch = 0; ch < nch; ch++) alloc[ch][sb] = int8_t(mpaBitsGet(4));
        } else {
            alloc[0][sb] = alloc[1][sb] = int8_t(mpaBitsGet(4));
        }
    }
    // 15 is not allowed; such a subband carries nothing.
    for (int ch = 0; ch < nch; ch++)
        for (int sb = 0; sb < 32; sb++)
            if (alloc[ch][sb] == 15) alloc[ch][sb] = 0;
}

static void mpaL1ReadScaleFactors(const int8_t alloc[2][32], float factor[2][32], int nch)
{
    for (int sb = 0; sb < 32; sb++)
        for (int ch = 0; ch < nch; ch++) {
            int a = alloc[ch][sb];
            if (!a) continue;
            int levels = (1 << (a + 1)) - 1;
            factor[ch][sb] = mpaTab.l12Scale[mpaBitsGet(6)] * float(32768.0 * 2.0 / levels);
        }
}

static void mpaL1ReadSamples(const int8_t alloc[2][32], const float factor[2][32], int nch, int bound)
{
    int limit = mpaState.l12Limit;
    for (int blk = 0; blk < 12; blk++) {
        for (int sb = 0; sb < 32; sb++) {
            int shared = sb >= bound;
            for (int ch = 0; ch < (shared ? 1 : nch); ch++) {
                int a = alloc[ch][sb];
                int v = a ? int(mpaBitsGet(a + 1)) - ((1 << a) - 1) : 0;
                if (sb >= limit) continue;   // the top subband is read and left silent
                for (int out = ch; out < (shared ? nch : ch + 1); out++)
                    *mpaL12Slot(blk, sb, out) = alloc[out][sb] ? float(v) * factor[out][sb] : 0.0f;
            }
        }
    }
}

uint64_t mpaL1DecodeFrame(const uint8_t* frame, uint8_t* pcm)
{
    MpaDecoder& s = mpaState;
    int start = mpaFrameStart(frame);
    if (!start) return 0;
    int consumed = s.format.frameBytes + s.paddingBit * 4;
    if (start < 0) return mpaSilentFrame(pcm, consumed);

    int nch = s.format.channels;
    int bound = mpaL12Bound();
    int8_t alloc[2][32];
    float factor[2][32];
    memset(alloc, 0, sizeof alloc);
    memset(factor, 0, sizeof factor);
    mpaL1ReadBitAlloc(alloc, nch, bound);
    mpaL1ReadScaleFactors(alloc, factor, nch);
    mpaL1ReadSamples(alloc, factor, nch, bound);
    s.synth(s.l12Samples, reinterpret_cast<int16_t*>(pcm), 12);
    return uint64_t(uint32_t(consumed)) | (uint64_t(uint32_t(s.format.pcmBytesPerFrame)) << 32);
}

MPA_PATH_END
