// A seeded mutation run over a corpus of streams (the test writer's, plus encoder streams when
// the encoders are installed), bounded in iterations and time.  Run under AddressSanitizer and
// UBSan: any read outside the data, any undefined operation, ends the run.
#include <gtest/gtest.h>

#include "mpadec/MpaState.h"
#include "tests/mpadec/MpaWriter.h"
#include "tools/mpadec/MpaFile.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <chrono>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(f);
    return out;
}

std::vector<std::vector<uint8_t>> Corpus()
{
    std::vector<std::vector<uint8_t>> corpus;
    const MpaWriterKind kinds[] = {MPAWR_LAYER1_STEREO, MPAWR_LAYER1_JOINT, MPAWR_LAYER1_MONO,
                                   MPAWR_L3_INTENSITY, MPAWR_L3_MIXED, MPAWR_L3_LSF_INTENSITY};
    for (MpaWriterKind k : kinds) corpus.push_back(mpawrStream(k, 6, 77));
    // Encoder streams with the reservoir, short blocks, CRC and Layer II (0.3 s each).
    const char* cmds[] = {
        "sox -n -r 44100 -c 2 -b 16 fz.wav synth 0.3 noise vol -12dB",
        "lame --quiet -t -b 96 -m j -p fz.wav fz1.mp3",
        "lame --quiet -t -b 32 --resample 22.05 -m m fz.wav fz2.mp3",
        "twolame --quiet -b 128 -m j fz.wav fz3.mp2",
        "twolame --quiet -b 64 -m m -p fz.wav fz4.mp2",
        "ffmpeg -loglevel error -y -i fz.wav -ar 24000 -c:a mp2 -b:a 64k fz5.mp2",
    };
    bool ok = true;
    for (const char* c : cmds) ok = ok && system((std::string(c) + " >/dev/null 2>&1").c_str()) == 0;
    if (ok)
        for (const char* name : {"fz1.mp3", "fz2.mp3", "fz3.mp2", "fz4.mp2", "fz5.mp2"}) {
            std::vector<uint8_t> s = ReadFile(name);
            if (!s.empty()) corpus.push_back(s);
        }
    return corpus;
}

struct Rng {
    uint64_t s;
    uint32_t Next() { s = s * 6364136223846793005ull + 1442695040888963407ull; return uint32_t(s >> 33); }
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
};

void Mutate(std::vector<uint8_t>& d, Rng& rng)
{
    int edits = 1 + int(rng.Below(8));
    for (int e = 0; e < edits && !d.empty(); e++) {
        size_t at = rng.Below(uint32_t(d.size()));
        switch (rng.Below(7)) {
        case 0: d[at] ^= uint8_t(1u << rng.Below(8)); break;                      // bit flip
        case 1: d[at] = uint8_t(rng.Next()); break;                              // byte
        case 2: d.resize(at + 1); break;                                         // truncation
        case 3: for (size_t i = at; i < d.size() && i < at + 64; i++) d[i] = uint8_t(rng.Next()); break;
        case 4: d.insert(d.begin() + long(at), size_t(1 + rng.Below(300)), uint8_t(rng.Next())); break;
        case 5: {   // a wrong header: any field of the next frame header
            for (size_t i = at; i + 3 < d.size(); i++)
                if (d[i] == 0xFF && (d[i + 1] & 0xF0) == 0xF0) { d[i + 1 + rng.Below(3)] ^= uint8_t(rng.Next()); break; }
            break;
        }
        default: d[at] = 0xFF; if (at + 1 < d.size()) d[at + 1] = uint8_t(0xF0 | rng.Below(16)); break;   // false sync
        }
    }
}

TEST(MpaFuzz, MutatedStreamsNeverFault)
{
    std::vector<std::vector<uint8_t>> corpus = Corpus();
    ASSERT_GE(corpus.size(), 6u);
    Rng rng{20261218};
    const auto start = std::chrono::steady_clock::now();
    const int kIterations = 25000;
    const double kSeconds = 90.0;
    int runs = 0, decoded = 0;
    for (; runs < kIterations; runs++) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > kSeconds) break;
        std::vector<uint8_t> d = corpus[rng.Below(uint32_t(corpus.size()))];
        // Keep the runs short: at most 24 KB of each stream.
        if (d.size() > 24576) d.resize(24576);
        Mutate(d, rng);
        MpaFileInfo info;
        std::vector<int16_t> pcm;
        if (mpafileDecode(d.data(), d.size(), pcm, &info)) decoded++;
        // Every frame the decoder gives out is a whole number of PCM frames.
        if (info.format.pcmBytesPerFrame > 0) {
            ASSERT_EQ(pcm.size() * 2 % size_t(info.format.pcmBytesPerFrame), 0u);
        }
    }
    printf("fuzz: %d mutated streams, %d decoded, corpus of %zu\n", runs, decoded, corpus.size());
    EXPECT_GT(decoded, runs / 4);
}

TEST(MpaFuzz, RandomFramesInExactBuffers)
{
    // A random header and random bytes, in a heap block exactly as large as the caller's
    // promise (frame, padding unit, two bytes): the address checker sees any read beyond.
    mpaTablesInit();
    Rng rng{4242};
    int frames = 0;
    for (int i = 0; i < 3000; i++) {
        uint8_t h4[4] = {0xFF, uint8_t(0xF0 | rng.Below(16)), uint8_t(rng.Next()), uint8_t(rng.Next())};
        MpaFrameHeader h;
        memset(&h, 0, sizeof h);
        h.id = (h4[1] >> 3) & 1;
        h.layerCode = (h4[1] >> 1) & 3;
        h.protectionBit = h4[1] & 1;
        h.bitrateIndex = h4[2] >> 4;
        h.samplingRateIndex = (h4[2] >> 2) & 3;
        h.paddingBit = (h4[2] >> 1) & 1;
        h.mode = h4[3] >> 6;
        h.modeExtension = (h4[3] >> 4) & 3;
        if (h.layerCode == 0) continue;
        MpaBitrateRows br;
        MpaRateRows sr;
        mpaGetRateTables(&br, &sr);
        h.bitrate = br[h.id][h.layerCode - 1][h.bitrateIndex];
        h.sampleRate = sr[h.id][h.samplingRateIndex];
        if (!h.bitrate || !h.sampleRate || !mpaInit(&h)) continue;
        MpaOutputFormat f;
        ASSERT_EQ(mpaGetOutputFormat(&h, &f), 1);
        std::vector<int16_t> pcm(size_t(f.pcmBytesPerFrame) / 2);
        for (int k = 0; k < 3; k++) {
            std::vector<uint8_t> buf(size_t(f.frameBytesPadded + 2));
            for (uint8_t& b : buf) b = uint8_t(rng.Next());
            memcpy(buf.data(), h4, 4);
            uint64_t r = mpaDecodeFrame(buf.data(), pcm.data());
            ASSERT_EQ(uint32_t(r >> 32), uint32_t(f.pcmBytesPerFrame));
            frames++;
        }
    }
    printf("random frames: %d\n", frames);
    EXPECT_GT(frames, 1000);
}

}  // namespace
