// mpadec_bench: decoding time of this decoder against mpg123 on the same streams, in one run.
//   mpadec_bench [stream ...]
// Without arguments it encodes a standard set (30 s each) into a temporary folder with sox, lame
// and twolame.  This decoder runs in-process into one frame buffer (the PCM goes nowhere);
// mpg123 runs single-threaded as "mpg123 -q --no-gapless -s STREAM > /dev/null".  Each figure is
// the best of five runs.  Built optimised and without the sanitizers.
#include "tools/mpadec/MpaFile.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <chrono>
#include <string>
#include <vector>

static double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

static bool ReadFile(const std::string& path, std::vector<uint8_t>& out)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(f);
    return true;
}

// Decodes the whole stream once; returns a checksum so that nothing is optimised away.
static long DecodeOnce(const std::vector<uint8_t>& file, int* frames)
{
    MpaFileInfo info;
    if (!mpafileFindFrame(file.data(), file.size(), &info) || !mpaInit(&info.header)) return -1;
    size_t bytes = info.dataEnd - info.dataStart;
    std::vector<uint8_t> buf(bytes + size_t(info.format.frameBytesPadded) + 16, 0);
    memcpy(buf.data(), file.data() + info.dataStart, bytes);
    std::vector<int16_t> pcm(size_t(info.format.pcmBytesPerFrame) / 2);
    long sum = 0;
    *frames = 0;
    size_t pos = 0;
    while (pos + size_t(info.format.frameBytes) <= bytes) {
        uint64_t r = mpaDecodeFrame(buf.data() + pos, pcm.data());
        if (!uint32_t(r)) { pos++; continue; }
        pos += uint32_t(r);
        sum += pcm[pcm.size() / 2];
        (*frames)++;
    }
    return sum;
}

int main(int argc, char** argv)
{
    std::vector<std::string> streams;
    for (int i = 1; i < argc; i++) streams.push_back(argv[i]);
    char dir[] = "/tmp/mpabenchXXXXXX";
    if (streams.empty()) {
        if (!mkdtemp(dir)) return 1;
        std::string d = dir;
        const char* make[][2] = {
            {"sox -n -r 44100 -c 2 -b 16 %s/a.wav synth 30 sine 30-12000 sine 440 remix 1,2 2 vol -8dB", ""},
            {"sox -n -r 22050 -c 2 -b 16 %s/b.wav synth 30 sine 30-9000 pinknoise remix 1,2 2 vol -10dB", ""},
            {"lame --quiet -t -b 128 -m j %s/a.wav %s/l3-128k-joint.mp3", "l3-128k-joint.mp3"},
            {"lame --quiet -t -b 256 -m s %s/a.wav %s/l3-256k-stereo.mp3", "l3-256k-stereo.mp3"},
            {"lame --quiet -t -b 64 -m m %s/a.wav %s/l3-64k-mono.mp3", "l3-64k-mono.mp3"},
            {"lame --quiet -t -b 64 -m j --lowpass 9 %s/b.wav %s/l3-mpeg2-64k.mp3", "l3-mpeg2-64k.mp3"},
            {"twolame --quiet -b 192 %s/a.wav %s/l2-192k-stereo.mp2", "l2-192k-stereo.mp2"},
            {"twolame --quiet -b 64 %s/b.wav %s/l2-mpeg2-64k.mp2", "l2-mpeg2-64k.mp2"},
        };
        for (auto& m : make) {
            char cmd[512];
            snprintf(cmd, sizeof cmd, m[0], d.c_str(), d.c_str());
            if (system(cmd) != 0) {
                fprintf(stderr, "mpadec_bench: cannot make the streams (%s)\n", cmd);
                return 1;
            }
            if (*m[1]) streams.push_back(d + "/" + m[1]);
        }
    }
    const int kRuns = 5;
    // mpg123's own start-up, measured on the first frames of the first stream.
    double startup = 1e9;
    {
        std::vector<uint8_t> file;
        if (!ReadFile(streams[0], file)) return 1;
        std::string tiny = std::string(dir[0] == '/' && argc == 1 ? dir : "/tmp") + "/mpabench-start.bin";
        FILE* f = fopen(tiny.c_str(), "wb");
        if (!f) return 1;
        fwrite(file.data(), 1, file.size() < 2048 ? file.size() : 2048, f);
        fclose(f);
        std::string cmd = "mpg123 -q --no-gapless -s '" + tiny + "' > /dev/null 2>&1";
        for (int r = 0; r < kRuns; r++) {
            double t0 = Now();
            if (system(cmd.c_str()) != 0) break;
            double t = Now() - t0;
            startup = t < startup ? t : startup;
        }
        remove(tiny.c_str());
    }
    double oursTotal = 0, refTotal = 0;
    printf("%-22s %7s %10s %10s %7s\n", "stream", "frames", "mpadec ms", "mpg123 ms", "ratio");
    for (const std::string& s : streams) {
        std::vector<uint8_t> file;
        if (!ReadFile(s, file)) {
            fprintf(stderr, "mpadec_bench: cannot read %s\n", s.c_str());
            return 1;
        }
        int frames = 0;
        double ours = 1e9, ref = 1e9;
        for (int r = 0; r < kRuns; r++) {
            double t0 = Now();
            if (DecodeOnce(file, &frames) == -1) {
                fprintf(stderr, "mpadec_bench: %s is not a stream this decoder plays\n", s.c_str());
                return 1;
            }
            double t1 = Now();
            ours = t1 - t0 < ours ? t1 - t0 : ours;
            std::string cmd = "mpg123 -q --no-gapless -s '" + s + "' > /dev/null 2>&1";
            t0 = Now();
            if (system(cmd.c_str()) != 0) {
                fprintf(stderr, "mpadec_bench: mpg123 failed on %s\n", s.c_str());
                return 1;
            }
            t1 = Now();
            ref = t1 - t0 < ref ? t1 - t0 : ref;
        }
        oursTotal += ours;
        refTotal += ref;
        const char* name = strrchr(s.c_str(), '/');
        printf("%-22s %7d %10.1f %10.1f %7.2f\n", name ? name + 1 : s.c_str(), frames, ours * 1e3, ref * 1e3, ours / ref);
    }
    printf("%-22s %7s %10.1f %10.1f %7.2f   (time ratio mpadec / mpg123; goal <= 1.0, limit 2.0)\n", "total", "",
           oursTotal * 1e3, refTotal * 1e3, oursTotal / refTotal);
    double refDecode = refTotal - startup * double(streams.size());
    if (startup < 1e9 && refDecode > 0)
        printf("mpg123 start-up %.1f ms a run; ratio with it taken out of mpg123's times: %.2f\n", startup * 1e3,
               oursTotal / refDecode);
    if (argc == 1) {
        std::string cmd = std::string("rm -rf '") + dir + "'";
        if (system(cmd.c_str()) != 0) return 1;
    }
    return 0;
}
