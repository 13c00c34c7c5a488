// A conversion stage for the native tests, so that the WAV and MPEG sources' stage logic runs
// without the ACM:
//   tag 0x7001 ("byte codec"): one unsigned byte per 16-bit sample, ((b - 128) << 8); ordinary.
//   tag 0x674F ("held codec", an Ogg Vorbis tag): the same bytes, but the last kHeld output bytes
//     of every conversion are held back until the stream's length (the 4 extra bytes of its
//     format) has come in; input past that length is zero fill and ignored.
//   PCM 16 bits, 1 or 2 channels, at a rate that divides 44100, to the output format: each frame
//     repeated 44100 / rate times, mono made stereo.
#pragma once

#include "sound/SoundCodec.h"

#include <string.h>
#include <vector>

namespace sndtest {

const uint16_t kByteTag = 0x7001;
const uint16_t kHeldTag = 0x674F;
const uint32_t kHeld = 1000;

struct TestStream {
    enum Kind { BYTES, HELD, UPSAMPLE } kind;
    uint32_t inAlign = 1;
    uint32_t factor = 1;
    uint32_t channels = 1;
    uint32_t total = 0;     // HELD: stream bytes
    uint32_t taken = 0;
    std::vector<uint8_t> queue;
};

inline int& TestStreamsOpen()
{
    static int open = 0;
    return open;
}

inline uint32_t TcSuggest(const SndWaveFormat* s, SndWaveFormat* pcm)
{
    if (s->formatTag != kByteTag && s->formatTag != kHeldTag)
        return SNDCODEC_ERR_NOTPOSSIBLE;
    SndWaveFormat f = {1, s->channels, s->samplesPerSec, s->samplesPerSec * s->channels * 2u,
                       (uint16_t)(s->channels * 2), 16, 0};
    *pcm = f;
    return 0;
}

inline uint32_t TcOpen(SndCodecStream* out, const SndWaveFormat* from, const SndWaveFormat* to)
{
    TestStream* t = new TestStream();
    if ((from->formatTag == kByteTag || from->formatTag == kHeldTag) && to->formatTag == 1 &&
        to->bitsPerSample == 16 && to->channels == from->channels && to->samplesPerSec == from->samplesPerSec) {
        t->kind = from->formatTag == kByteTag ? TestStream::BYTES : TestStream::HELD;
        if (t->kind == TestStream::HELD && from->extraSize >= 4)
            memcpy(&t->total, (const uint8_t*)from + sizeof(SndWaveFormat), 4);
    } else if (from->formatTag == 1 && from->bitsPerSample == 16 && (from->channels == 1 || from->channels == 2) &&
               from->samplesPerSec && 44100 % from->samplesPerSec == 0 && to->formatTag == 1 &&
               to->channels == 2 && to->samplesPerSec == 44100 && to->bitsPerSample == 16) {
        t->kind = TestStream::UPSAMPLE;
        t->channels = from->channels;
        t->inAlign = from->channels * 2u;
        t->factor = 44100 / from->samplesPerSec;
    } else {
        delete t;
        return SNDCODEC_ERR_NOTPOSSIBLE;
    }
    ++TestStreamsOpen();
    *out = (SndCodecStream)t;
    return 0;
}

inline uint32_t TcClose(SndCodecStream s)
{
    delete (TestStream*)s;
    --TestStreamsOpen();
    return 0;
}

inline uint32_t TcSourceFor(SndCodecStream s, uint32_t out, uint32_t* in)
{
    TestStream* t = (TestStream*)s;
    *in = t->kind == TestStream::UPSAMPLE ? out / (4 * t->factor) * t->inAlign : out / 2;
    return 0;
}

inline uint32_t TcOutputFor(SndCodecStream s, uint32_t in, uint32_t* out)
{
    TestStream* t = (TestStream*)s;
    *out = t->kind == TestStream::UPSAMPLE ? in / t->inAlign * t->factor * 4 : in * 2;
    return 0;
}

inline void Expand(const uint8_t* src, uint32_t n, std::vector<uint8_t>* to)
{
    for (uint32_t i = 0; i < n; ++i) {
        uint16_t v = (uint16_t)((src[i] - 128) * 256);
        to->push_back((uint8_t)v);
        to->push_back((uint8_t)(v >> 8));
    }
}

inline uint32_t TcConvert(SndCodecStream s, const void* srcv, uint32_t n, void* dstv, uint32_t cap, int, uint32_t* used)
{
    TestStream* t = (TestStream*)s;
    const uint8_t* src = (const uint8_t*)srcv;
    uint8_t* dst = (uint8_t*)dstv;
    std::vector<uint8_t> out;
    if (t->kind == TestStream::UPSAMPLE) {
        uint32_t frames = n / t->inAlign;
        if (frames > cap / (4 * t->factor))
            frames = cap / (4 * t->factor);
        for (uint32_t i = 0; i < frames; ++i) {
            const uint8_t* f = src + i * t->inAlign;
            for (uint32_t k = 0; k < t->factor; ++k) {
                out.insert(out.end(), f, f + 2);
                out.insert(out.end(), f + (t->channels == 2 ? 2 : 0), f + (t->channels == 2 ? 4 : 2));
            }
        }
    } else if (t->kind == TestStream::BYTES) {
        Expand(src, n < cap / 2 ? n : cap / 2, &out);
    } else {
        uint32_t real = t->total > t->taken ? t->total - t->taken : 0;
        if (real > n)
            real = n;
        Expand(src, real, &t->queue);
        t->taken += real;
        uint32_t give = (uint32_t)t->queue.size();
        if (t->taken < t->total)
            give = give > kHeld ? give - kHeld : 0;
        if (give > cap)
            give = cap;
        out.assign(t->queue.begin(), t->queue.begin() + give);
        t->queue.erase(t->queue.begin(), t->queue.begin() + give);
    }
    if (out.size() > cap)
        return 1;  // the stage never writes beyond its destination
    if (!out.empty())
        memcpy(dst, out.data(), out.size());
    *used = (uint32_t)out.size();
    return 0;
}

inline const SndCodec* TestCodec()
{
    static const SndCodec codec = {TcSuggest, TcOpen, TcClose, TcSourceFor, TcOutputFor, TcConvert};
    return &codec;
}

} // namespace sndtest
