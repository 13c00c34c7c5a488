// Layers I and II: the stream set-up, Layer I's bitstream and the float side of Layer II (whose
// bitstream Layer12Read.cpp reads), with joint (intensity) stereo above the bound.  Reads never
// leave the frame (the reader supplies zeros).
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
    // Subband 31 is still parsed, to keep the bit position right, but its samples are not stored.
    mpaState.l12Limit = 31;
    mpaL12Common();
    return 1;
}

// Needs header, format and paths already in the state. Streams with id 1 choose their table by
// mono or not, sampling rate and bitrate; the others use table 4. A negative table entry marks a
// combination that is refused.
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
    // Mono has no shared subbands, so the bound lies past the last one, 31.
    if (s.format.channels == 1) return 32;
    return mpaJointBound[s.mode][s.modeExtension];
}

// A block is 64 floats, with stereo channels interleaved. Block 2, subband 5, channel 1 is at 128
// + 11 = 139; in mono the same subband is at 133.
static inline float* mpaL12Slot(int block, int sb, int ch)
{
    return mpaState.l12Samples + 64 * block + (mpaState.format.channels == 1 ? sb : 2 * sb + ch);
}

// ---- Layer II ----------------------------------------------------------------------------
// The frame's factors by third and slot of a block (0 where nothing is coded), then every
// block's samples from their biased form to sample x factor, four slots at a time.
static void mpaL2Requantize(const MpaL2Frame& f, int nch)
{
    alignas(16) float k[3][64];
    memset(k, 0, sizeof k);
    for (int sb = 0; sb < mpaState.l12Subbands; sb++)
        for (int ch = 0; ch < nch; ch++) {
            int c = f.cls[ch][sb];
            // The factor stays 0 here, which silences whatever value the reader left in the slot.
            if (!c) continue;
            int slot = nch == 1 ? sb : 2 * sb + ch;
            for (int t = 0; t < 3; t++) k[t][slot] = mpaTab.l12Scale[f.scale[ch][sb][t]] * mpaTab.l2ClassFactor[c];
        }
    int slots = 32 * nch;
    float* x = mpaState.l12Samples;
    for (int b = 0; b < 36; b++, x += 64) {
        // Each third covers 12 blocks: 0 to 11 use k[0], 12 to 23 k[1] and 24 to 35 k[2].
        const float* kb = k[b / 12];
#if MPA_PATH_X87
        for (int i = 0; i < slots; i++) x[i] = (x[i] - MPA_L12_BIAS) * kb[i];
#else
        const MpaV4 bias = {MPA_L12_BIAS, MPA_L12_BIAS, MPA_L12_BIAS, MPA_L12_BIAS};
        // slots is 32 or 64, so steps of four end exactly at the last one.
        for (int i = 0; i < slots; i += 4) mpaStore4(x + i, (mpaLoad4(x + i) - bias) * mpaLoad4(kb + i));
#endif
    }
}

uint64_t mpaL2DecodeFrame(const uint8_t* frame, uint8_t* pcm)
{
    MpaDecoder& s = mpaState;
    int start = mpaFrameStart(frame);
    if (!start) return 0;
    int padding = s.paddingBit;
    // A next frame that does not start right here means this frame is padded.
    if (!padding) {
        // This looks at two bytes past the unpadded frame, so the caller's buffer must reach that
        // far.
        const uint8_t* next = frame + s.format.frameBytes;
        if (!(next[0] == 0xFF && next[1] >= 0xF0)) padding = 1;
    }
    int consumed = s.format.frameBytes + padding;
    // A frame of the other channel layout still yields a full frame of silence and its size, so
    // the caller can go on to the next one.
    if (start < 0) return mpaSilentFrame(pcm, consumed);

    int nch = s.format.channels;
    // The bound depends on the mode bits that mpaFrameStart has just stored from this frame.
    int bound = mpaL12Bound();
    MpaL2Frame f;
    mpaL2ReadFrame(f, nch, bound);
    mpaL2Requantize(f, nch);
    // 36 blocks of 32 subbands make the 1152 samples per channel that the output format promises.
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
            // From the bound up, one allocation serves both channels. Mono never gets here, as its
            // bound is 32.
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
            // An uncoded subband has no scale factor in the stream, so reading one would shift
            // everything after it.
            if (!a) continue;
            // An allocation of 3 means 4-bit codes with 15 levels, so the factor is the scale
            // times 65536 / 15.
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
                // Codes are centred on zero: with a = 3, 7 is subtracted, so code 7 gives 0 and
                // code 14 gives 7.
                int v = a ? int(mpaBitsGet(a + 1)) - ((1 << a) - 1) : 0;
                if (sb >= limit) continue;   // the top subband is read and left silent
                // Above the bound the single code is written to both channels, each with its own
                // scale factor; below it the loop runs once.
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
    // The three reads share one bit position and must stay in this order; the allocation also
    // decides how many bits the next two take.
    mpaL1ReadBitAlloc(alloc, nch, bound);
    mpaL1ReadScaleFactors(alloc, factor, nch);
    mpaL1ReadSamples(alloc, factor, nch, bound);
    // 12 blocks of 32 subbands give 384 samples per channel.
    s.synth(s.l12Samples, reinterpret_cast<int16_t*>(pcm), 12);
    return uint64_t(uint32_t(consumed)) | (uint64_t(uint32_t(s.format.pcmBytesPerFrame)) << 32);
}

MPA_PATH_END
