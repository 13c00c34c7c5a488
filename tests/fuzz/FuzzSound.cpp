// Fuzz readers of sound: the WAV source (PCM, descrambling, one or two conversion stages through
// the tests' codec), the MPEG source with its stage (a resampler here), both read whole as a stream channel reads
// them (cue loop, "xhdr" limit, restarts); the Ogg stream decoder and the oggwav tool's input.
#include "tests/fuzz/FuzzReaders.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>

#include "core/LittleEndian.h"
#include "sound/Descrambler.h"
#include "sound/MpaSource.h"
#include "sound/SoundMixer.h"
#include "sound/WavSource.h"
#include "tests/mpadec/MpaWriter.h"
#include "tests/sound/TestCodec.h"
#include "tools/mpadec/MpaFile.h"
#include "tools/oggwav/OggWav.h"
#include "tools/vorbisacm/VorbisStream.h"

#include <vorbis/vorbisenc.h>

namespace {

const uint32_t kBlock = 35280;       // one 200 ms block of the driver
const int kMaxReads = 24;            // blocks read from one input
const int kRestartAfter = 6;         // blocks read before a loop restart is forced

// Reads the open source block by block as a stream does: back to the loop start past the loop
// end (and once anyway), on to the end of the data or the block budget.
void readOut(SoundSource* s)
{
    int32_t loopStart = -1, loopEnd = -1;
    mixReadCueLoop(s, &loopStart, &loopEnd);
    mixReadXhdrLimit(s, 0);
    s->ops.GetLength(s);
    static uint8_t block[kBlock];
    int64_t position = 0;
    for (int i = 0; i < kMaxReads; ++i) {
        uint32_t consumed = 0, produced = 0;
        int rc = s->ops.Read(s, block, kBlock, &consumed, &produced);
        if (produced < kBlock)
            s->ops.FillSilence(s, block + produced, kBlock - produced, 16);
        position += kBlock;
        bool pastLoop = loopEnd != -1 && position >= loopEnd;
        if (pastLoop || i == kRestartAfter) {
            if (s->ops.RestartLoop(s) == SNDSRC_OK)
                position = loopStart < 0 ? 0 : loopStart;
        } else if (rc != SNDSRC_OK) {
            break;
        }
    }
}

// The tests' codec, and for the MPEG streams (48 and 24 kHz) a stage from 16-bit PCM at any rate
// to the output format that repeats or drops frames.
struct Resample {
    uint32_t rate, channels;
};
std::set<SndCodecStream>& resampling()
{
    static std::set<SndCodecStream> streams;
    return streams;
}
Resample* resampleOf(SndCodecStream s)
{
    return resampling().count(s) ? (Resample*)s : nullptr;
}

uint32_t rsSuggest(const SndWaveFormat* from, SndWaveFormat* pcm)
{
    return sndtest::TestCodec()->Suggest(from, pcm);
}

uint32_t rsOpen(SndCodecStream* out, const SndWaveFormat* from, const SndWaveFormat* to)
{
    if (sndtest::TestCodec()->Open(out, from, to) == 0)
        return 0;
    if (from->formatTag != 1 || from->bitsPerSample != 16 || (from->channels != 1 && from->channels != 2) ||
        from->samplesPerSec < 1000 || from->samplesPerSec > 96000 || to->formatTag != 1 || to->channels != 2 ||
        to->samplesPerSec != 44100 || to->bitsPerSample != 16)
        return SNDCODEC_ERR_NOTPOSSIBLE;
    Resample* r = new Resample{from->samplesPerSec, from->channels};
    *out = (SndCodecStream)r;
    resampling().insert(*out);
    return 0;
}

uint32_t rsClose(SndCodecStream s)
{
    Resample* r = resampleOf(s);
    if (!r)
        return sndtest::TestCodec()->Close(s);
    resampling().erase(s);
    delete r;
    return 0;
}

uint32_t rsSourceFor(SndCodecStream s, uint32_t out, uint32_t* in)
{
    Resample* r = resampleOf(s);
    if (!r)
        return sndtest::TestCodec()->SourceFor(s, out, in);
    *in = (uint32_t)(((uint64_t)out / 4 * r->rate + 44099) / 44100 * (2 * r->channels));
    return 0;
}

uint32_t rsOutputFor(SndCodecStream s, uint32_t in, uint32_t* out)
{
    Resample* r = resampleOf(s);
    if (!r)
        return sndtest::TestCodec()->OutputFor(s, in, out);
    *out = (uint32_t)((uint64_t)in / (2 * r->channels) * 44100 / r->rate * 4);
    return 0;
}

uint32_t rsConvert(SndCodecStream s, const void* src, uint32_t n, void* dst, uint32_t cap, int flags, uint32_t* used)
{
    Resample* r = resampleOf(s);
    if (!r)
        return sndtest::TestCodec()->Convert(s, src, n, dst, cap, flags, used);
    const int16_t* in = (const int16_t*)src;
    int16_t* out = (int16_t*)dst;
    const uint64_t framesIn = n / (2 * r->channels);
    uint64_t framesOut = framesIn * 44100 / r->rate;
    if (framesOut > cap / 4)
        framesOut = cap / 4;
    for (uint64_t j = 0; j < framesOut; ++j) {
        uint64_t i = j * r->rate / 44100;
        out[2 * j] = in[i * r->channels];
        out[2 * j + 1] = in[i * r->channels + r->channels - 1];
    }
    *used = (uint32_t)(framesOut * 4);
    return 0;
}

const SndCodec* fuzzCodec()
{
    static const SndCodec codec = {rsSuggest, rsOpen, rsClose, rsSourceFor, rsOutputFor, rsConvert};
    return &codec;
}

// The source opened on the input and read out; false when it did not open.
bool readSource(SoundSource* s, const Bytes& in)
{
    bool opened = s->ops.Open(s, in.data(), (uint32_t)in.size()) == SNDSRC_OK;
    if (opened)
        readOut(s);
    s->ops.Close(s);
    return opened;
}

bool wavOpens(const Bytes& in)
{
    WavSource w;
    return wavsrcInit(&w, fuzzCodec()) && readSource(&w.base, in);
}

bool mpegOpens(const Bytes& in)
{
    MpaSource m;
    return mp3srcInit(&m, fuzzCodec()) && readSource(&m.outer, in);
}

void readWavSource(const Bytes& in)
{
    wavOpens(in);
}

void readMpegSource(const Bytes& in)
{
    mpegOpens(in);
}

// A seed the source refuses tests little: reported as not made.
std::vector<Bytes> checked(std::vector<Bytes> seeds, bool (*opens)(const Bytes&))
{
    for (Bytes& s : seeds)
        if (!opens(s))
            s.clear();
    return seeds;
}

// ---- WAV seeds: PCM, looped and scrambled, 8-bit through the byte codec, 22050 Hz mono PCM
// through the upsampling stage, and the held codec's Ogg Vorbis tag.

std::vector<int16_t> ramp(size_t samples)
{
    std::vector<int16_t> pcm(samples);
    for (size_t i = 0; i < samples; ++i)
        pcm[i] = (int16_t)(i * 515);
    return pcm;
}

void put32(Bytes* b, size_t at, uint32_t v)
{
    leWrite32(b->data() + at, v);
}

void appendChunk(Bytes* b, const char* id, const Bytes& body)
{
    b->insert(b->end(), id, id + 4);
    size_t at = b->size();
    b->resize(at + 4);
    put32(b, at, (uint32_t)body.size());
    b->insert(b->end(), body.begin(), body.end());
    put32(b, 4, (uint32_t)b->size() - 8);
}

// The chunks of a WAVE file written by mpafileWav: "fmt " at 12, "data" at 36.
Bytes withChunksBeforeData(const Bytes& wav, const std::vector<std::pair<const char*, Bytes>>& chunks)
{
    Bytes out(wav.begin(), wav.begin() + 36);
    for (const auto& c : chunks)
        appendChunk(&out, c.first, c.second);
    out.insert(out.end(), wav.begin() + 36, wav.end());
    put32(&out, 4, (uint32_t)out.size() - 8);
    return out;
}

Bytes cue(uint32_t a, uint32_t b)
{
    Bytes c(4 + 2 * 24, 0);
    put32(&c, 0, 2);
    put32(&c, 4 + 4, a);
    put32(&c, 28 + 4, b);
    return c;
}

Bytes xhdr(uint32_t length, uint32_t scrambled, uint32_t seed)
{
    Bytes x(16, 0);
    put32(&x, 0, 16);
    put32(&x, 4, length);
    put32(&x, 8, scrambled);
    put32(&x, 12, seed);
    return x;
}

std::vector<Bytes> wavSeeds()
{
    Bytes stereo = mpafileWav(ramp(4000), 2, 44100);
    Bytes looped = withChunksBeforeData(stereo, {{"cue ", cue(200, 1800)}, {"xhdr", xhdr(8000, 0, 0)}});
    // Scrambled by the game's own generator, from the data's first byte on.
    const uint32_t seed = 0x1234567;
    Bytes scrambled = withChunksBeforeData(stereo, {{"cue ", cue(100, 1900)}, {"xhdr", xhdr(8000, 1, seed)}});
    size_t data = scrambled.size() - 8000;
    sndScramble(scrambled.data() + data, 8000, seed);
    Bytes mono = mpafileWav(ramp(3000), 1, 22050);
    // 8-bit mono through the byte codec: the format tag and the sample width changed.
    Bytes bytes = mpafileWav(ramp(3000), 1, 44100);
    bytes[20] = (uint8_t)sndtest::kByteTag;
    bytes[21] = (uint8_t)(sndtest::kByteTag >> 8);
    put32(&bytes, 28, 44100);
    bytes[32] = 1;
    bytes[34] = 8;
    // The held codec reads its stream length from two extra format bytes.
    Bytes held = bytes;
    held[20] = (uint8_t)sndtest::kHeldTag;
    held[21] = (uint8_t)(sndtest::kHeldTag >> 8);
    held.insert(held.begin() + 36, {4, 0, 0x70, 0x17, 0, 0});   // cbSize 4, length 6000
    put32(&held, 16, 22);
    put32(&held, 4, (uint32_t)held.size() - 8);
    return checked({stereo, looped, scrambled, mono, bytes, held}, wavOpens);
}

std::vector<Bytes> mpegSourceSeeds()
{
    Bytes mono = mpawrStream(MPAWR_LAYER1_MONO, 4, 11);
    // Behind an ID3 version 2 tag and with an ID3 version 1 trailer.
    Bytes tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
    tagged.resize(30, 0);
    Bytes stereo = mpawrStream(MPAWR_LAYER1_STEREO, 4, 12);
    tagged.insert(tagged.end(), stereo.begin(), stereo.end());
    Bytes trailer(128, 0);
    memcpy(trailer.data(), "TAG", 3);
    tagged.insert(tagged.end(), trailer.begin(), trailer.end());
    return checked({mono, tagged, mpawrStream(MPAWR_L3_INTENSITY, 4, 13), mpawrStream(MPAWR_L3_LSF_INTENSITY, 4, 14)},
                   mpegOpens);
}

// ---- Ogg Vorbis: a short tone encoded here by libvorbis.

Bytes encodeOgg(int channels, long rate, double seconds)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    Bytes out;
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.1f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 7);
    ogg_packet header, comments, codes;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codes);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codes);
    ogg_page page;
    auto take = [&](ogg_page* p) {
        out.insert(out.end(), p->header, p->header + p->header_len);
        out.insert(out.end(), p->body, p->body + p->body_len);
    };
    while (ogg_stream_flush(&os, &page))
        take(&page);
    const long frames = (long)(rate * seconds);
    for (long done = 0; done <= frames;) {
        long n = frames - done < 1024 ? frames - done : 1024;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, (int)n);
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = (float)(0.5 * sin((done + i) * 0.05 * (c + 1)));
        }
        vorbis_analysis_wrote(&vd, (int)n);
        done += n > 0 ? n : 1;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page))
                    take(&page);
            }
        }
    }
    while (ogg_stream_flush(&os, &page))
        take(&page);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<Bytes> oggSeeds()
{
    return {encodeOgg(1, 22050, 0.3), encodeOgg(2, 44100, 0.2)};
}

// The decoder as the codec driver drives it: steps of the recommended size, one loop restart
// that feeds an earlier step's input again, and zero fill after the end.
void readOgg(const Bytes& in)
{
    OggWavInfo info;
    std::string error;
    VorbisHints hints;
    memset(&hints, 0, sizeof hints);
    uint32_t rate = 22050, channels = 1;
    if (OggWavDescribe(in.data(), in.size(), 0x674F, &info, &error)) {
        rate = info.format.nSamplesPerSec;
        channels = info.format.nChannels;
        hints.avgBytesPerSec = info.format.nAvgBytesPerSec;
        hints.extra = info.extra;
    }
    CVorbisStream stream(rate, channels, hints);
    static uint8_t pcm[kBlock];
    const uint32_t step = stream.SourceBytesFor(kBlock);
    if (step == 0)
        return;
    std::vector<uint8_t> zeros(step, 0);
    uint32_t at = 0;
    for (int i = 0; i < kMaxReads; ++i) {
        const uint8_t* src = at < in.size() ? in.data() + at : zeros.data();
        uint32_t n = at < in.size() ? (uint32_t)(in.size() - at) : step;
        if (n > step)
            n = step;
        uint32_t produced = 0;
        if (stream.Convert(src, n, pcm, kBlock, &produced) != VORBIS_OK)
            break;
        at = i == kRestartAfter ? 0 : at + n;
    }
    stream.OutputBytesFor((uint32_t)in.size());
}

void readOggWav(const Bytes& in)
{
    OggWavInfo info;
    std::string error;
    if (OggWavDescribe(in.data(), in.size(), 0x6750, &info, &error))
        OggWavBuild(info, in.data(), in.size());
}

} // namespace

void fuzzSoundReaders(std::vector<FuzzReader>* out)
{
    out->push_back({"wavsource", wavSeeds, readWavSource});
    out->push_back({"mpegsource", mpegSourceSeeds, readMpegSource});
    out->push_back({"ogg", oggSeeds, readOgg});
    out->push_back({"oggwav", oggSeeds, readOggWav});
}
