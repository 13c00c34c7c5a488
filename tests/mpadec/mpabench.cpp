// mpadec_bench: decoding time of this decoder, measured inside the process, on a set of streams.
//   native:  mpadec_bench [-k DIR] [-o TIMES] [stream ...]
//   Windows: mpadec_bench.exe [-c TIMES] [-p x87|SSE] stream ...
// The native build compares with mpg123 ("mpg123 -q --no-gapless -s STREAM > /dev/null",
// single-threaded, its start-up measured apart). Without streams it encodes the standard set into
// DIR (-k; made once and kept) or a temporary folder with sox, lame and twolame: tonal 30 s
// streams and noise-rich 240 s ones. -o writes "stream milliseconds" lines; the Windows build
// reads them with -c and prints its own time against them. The decoder runs into one frame
// buffer (the PCM goes nowhere); each figure is the best of seven runs.
#include "tools/mpadec/MpaFile.h"
#include "mpadec/MpaState.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <chrono>
#include <map>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const int kRuns = 7;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(f);
    return true;
}

std::string BaseName(const std::string& s)
{
    size_t slash = s.find_last_of("/\\");
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

// A stream made ready for decoding: its frames copied into a padded buffer and the output
// frame, both touched, so that the timed decode pays no allocation, copy or first-touch fault.
struct Prepared {
    MpaFileInfo info;
    std::vector<uint8_t> buf;
    std::vector<int16_t> pcm;
    size_t bytes = 0;
};

bool Prepare(const std::vector<uint8_t>& file, Prepared& p)
{
    if (!mpafileFindFrame(file.data(), file.size(), &p.info)) return false;
    p.bytes = p.info.dataEnd - p.info.dataStart;
    p.buf.assign(p.bytes + size_t(p.info.format.frameBytesPadded) + 16, 0);
    memcpy(p.buf.data(), file.data() + p.info.dataStart, p.bytes);
    p.pcm.assign(size_t(p.info.format.pcmBytesPerFrame) / 2, 0);
    return true;
}

// Decodes the whole stream once; returns a checksum so that nothing is optimised away.
long DecodeOnce(Prepared& p, int* frames)
{
    long sum = 0;
    *frames = 0;
    size_t pos = 0;
    while (pos + size_t(p.info.format.frameBytes) <= p.bytes) {
        uint64_t r = mpaDecodeFrame(p.buf.data() + pos, p.pcm.data());
        if (!uint32_t(r)) { pos++; continue; }
        pos += uint32_t(r);
        sum += p.pcm[p.pcm.size() / 2];
        (*frames)++;
    }
    return sum;
}

volatile long g_sink;   // the checksums go here, so the decode cannot be left out

// Time of one decode in seconds (the decoder's start on the stream not counted); < 0 when the
// decoder refuses the stream.
double TimeOurs(Prepared& p, int* frames)
{
    if (!mpaInit(&p.info.header)) return -1;
    double t0 = Now();
    long sum = DecodeOnce(p, frames);
    double t = Now() - t0;
    g_sink = g_sink + sum;
    return t;
}

#ifndef _WIN32
// The standard set: {command, stream made}; %1$s is the folder. Commands whose stream is empty
// make a signal that later commands encode.
const char* const kMake[][2] = {
    {"sox -n -r 44100 -c 2 -b 16 %1$s/a.wav synth 30 sine 30-12000 sine 440 remix 1,2 2 vol -8dB", ""},
    {"sox -n -r 22050 -c 2 -b 16 %1$s/b.wav synth 30 sine 30-9000 pinknoise remix 1,2 2 vol -10dB", ""},
    {"lame --quiet -t -b 128 -m j %1$s/a.wav %1$s/l3-128k-joint.mp3", "l3-128k-joint.mp3"},
    {"lame --quiet -t -b 256 -m s %1$s/a.wav %1$s/l3-256k-stereo.mp3", "l3-256k-stereo.mp3"},
    {"lame --quiet -t -b 64 -m m %1$s/a.wav %1$s/l3-64k-mono.mp3", "l3-64k-mono.mp3"},
    {"lame --quiet -t -b 64 -m j --lowpass 9 %1$s/b.wav %1$s/l3-mpeg2-64k.mp3", "l3-mpeg2-64k.mp3"},
    {"twolame --quiet -b 192 %1$s/a.wav %1$s/l2-192k-stereo.mp2", "l2-192k-stereo.mp2"},
    {"twolame --quiet -b 64 %1$s/b.wav %1$s/l2-mpeg2-64k.mp2", "l2-mpeg2-64k.mp2"},
    // Noise-rich music-like signal: pink noise in both channels (partly shared), a sweep and
    // bursts, 240 s; the spectrum stays full, so most lines carry big values.
    {"sox -D -n -r 44100 -c 2 -b 16 %1$s/n.wav synth 240 pinknoise pinknoise synth 240 sine mix 60-9000 "
     "tremolo 3 60 remix 1v0.7,2v0.3 2v0.7,1v0.3 vol -6dB", ""},
    {"lame --quiet -t -b 128 -m j %1$s/n.wav %1$s/l3-noise-128k-joint.mp3", "l3-noise-128k-joint.mp3"},
    {"lame --quiet -t -b 128 -m s %1$s/n.wav %1$s/l3-noise-128k-stereo.mp3", "l3-noise-128k-stereo.mp3"},
    {"lame --quiet -t -b 256 -m j %1$s/n.wav %1$s/l3-noise-256k-joint.mp3", "l3-noise-256k-joint.mp3"},
    {"lame --quiet -t -b 256 -m s %1$s/n.wav %1$s/l3-noise-256k-stereo.mp3", "l3-noise-256k-stereo.mp3"},
    {"twolame --quiet -b 192 %1$s/n.wav %1$s/l2-noise-192k-stereo.mp2", "l2-noise-192k-stereo.mp2"},
    {"twolame --quiet -b 256 -m j %1$s/n.wav %1$s/l2-noise-256k-joint.mp2", "l2-noise-256k-joint.mp2"},
};

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Makes the standard set in dir (streams already there are kept); false on a failed command.
bool MakeStreams(const std::string& dir, std::vector<std::string>& streams)
{
    for (auto& m : kMake) {
        std::string out = *m[1] ? dir + "/" + m[1] : "";
        if (!out.empty() && Exists(out)) {
            streams.push_back(out);
            continue;
        }
        char cmd[768];
        snprintf(cmd, sizeof cmd, m[0], dir.c_str());
        if (system(cmd) != 0) {
            fprintf(stderr, "mpadec_bench: cannot make the streams (%s)\n", cmd);
            return false;
        }
        if (!out.empty()) streams.push_back(out);
    }
    std::string cleanup = "rm -f '" + dir + "'/*.wav";
    return system(cleanup.c_str()) == 0;
}

double TimeCommand(const std::string& cmd)
{
    double t0 = Now();
    if (system(cmd.c_str()) != 0) return -1;
    return Now() - t0;
}

// mpg123's own start-up, measured on the first frames of a stream.
double Mpg123Startup(const std::string& stream, const std::string& dir)
{
    std::vector<uint8_t> file;
    if (!ReadFile(stream, file)) return -1;
    std::string tiny = dir + "/mpabench-start.bin";
    FILE* f = fopen(tiny.c_str(), "wb");
    if (!f) return -1;
    fwrite(file.data(), 1, file.size() < 2048 ? file.size() : 2048, f);
    fclose(f);
    double t = 1e9;
    for (int r = 0; r < kRuns; r++) {
        double one = TimeCommand("mpg123 -q --no-gapless -s '" + tiny + "' > /dev/null 2>&1");
        t = one < t ? one : t;
    }
    remove(tiny.c_str());
    return t;
}
#endif

bool ReadTimes(const char* path, std::map<std::string, double>& times)
{
    FILE* f = fopen(path, "r");
    if (!f) return false;
    char name[256];
    double ms;
    while (fscanf(f, "%255s %lf", name, &ms) == 2) times[name] = ms;
    fclose(f);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> streams;
    const char* keep = nullptr;
    const char* timesOut = nullptr;
    const char* timesIn = nullptr;
    for (int i = 1; i < argc; i++) {
        if (i + 1 < argc && !strcmp(argv[i], "-k")) keep = argv[++i];
        else if (i + 1 < argc && !strcmp(argv[i], "-o")) timesOut = argv[++i];
        else if (i + 1 < argc && !strcmp(argv[i], "-c")) timesIn = argv[++i];
        else if (i + 1 < argc && !strcmp(argv[i], "-p")) {
            ++i;
            if (!strcmp(argv[i], "SSE") && mpaHasPath(MPA_PATH_SSE)) mpaUsePath(MPA_PATH_SSE);
            else if (!strcmp(argv[i], mpaPathsBuild.name)) mpaUsePath(MPA_PATH_BUILD);
            else {
                fprintf(stderr, "mpadec_bench: no %s arithmetic on this build or processor\n", argv[i]);
                return 2;
            }
        }
        else streams.push_back(argv[i]);
    }
    std::map<std::string, double> native;
    if (timesIn && !ReadTimes(timesIn, native)) {
        fprintf(stderr, "mpadec_bench: cannot read %s\n", timesIn);
        return 1;
    }
    printf("decoder paths: %s\n", mpaPathName());
#ifdef _WIN32
    if (streams.empty() || keep) {   // the streams are made by the native build only
        fprintf(stderr, "usage: mpadec_bench [-c TIMES] [-p x87|SSE] stream...\n");
        return 2;
    }
    const char* refName = "native ms";
#else
    std::string dir = keep ? keep : "";
    char tmp[] = "/tmp/mpabenchXXXXXX";
    if (!keep) {
        if (!mkdtemp(tmp)) return 1;
        dir = tmp;
    } else {
        mkdir(keep, 0755);
    }
    if (streams.empty() && !MakeStreams(dir, streams)) return 1;
    double startup = Mpg123Startup(streams[0], dir);
    const char* refName = "mpg123 ms";
#endif
    FILE* out = timesOut ? fopen(timesOut, "w") : nullptr;
    if (timesOut && !out) {
        fprintf(stderr, "mpadec_bench: cannot write %s\n", timesOut);
        return 1;
    }
    double oursTotal = 0, refTotal = 0;
    bool allRef = true;
    printf("%-26s %7s %10s %10s %7s\n", "stream", "frames", "mpadec ms", refName, "ratio");
    for (const std::string& s : streams) {
        std::vector<uint8_t> file;
        if (!ReadFile(s, file)) {
            fprintf(stderr, "mpadec_bench: cannot read %s\n", s.c_str());
            return 1;
        }
        Prepared prepared;
        if (!Prepare(file, prepared)) {
            fprintf(stderr, "mpadec_bench: %s is not a stream this decoder plays\n", s.c_str());
            return 1;
        }
        int frames = 0;
        std::string name = BaseName(s);
        // The two sides alternate run by run and each keeps its best, so that a busy machine
        // disturbs both alike.
        double ours = 1e9, ref = 1e9;
        for (int r = 0; r < kRuns; r++) {
            double t = TimeOurs(prepared, &frames);
            if (t < 0) {
                fprintf(stderr, "mpadec_bench: %s is not a stream this decoder plays\n", s.c_str());
                return 1;
            }
            ours = t < ours ? t : ours;
#ifndef _WIN32
            t = TimeCommand("mpg123 -q --no-gapless -s '" + s + "' > /dev/null 2>&1");
            if (t < 0) {
                fprintf(stderr, "mpadec_bench: mpg123 failed on %s\n", s.c_str());
                return 1;
            }
            ref = t < ref ? t : ref;
#endif
        }
#ifdef _WIN32
        ref = native.count(name) ? native[name] / 1e3 : -1;
#endif
        if (out) fprintf(out, "%s %.3f\n", name.c_str(), ours * 1e3);
        oursTotal += ours;
        if (ref > 0) {
            refTotal += ref;
            printf("%-26s %7d %10.1f %10.1f %7.2f\n", name.c_str(), frames, ours * 1e3, ref * 1e3, ours / ref);
        } else {
            allRef = false;
            printf("%-26s %7d %10.1f %10s %7s\n", name.c_str(), frames, ours * 1e3, "-", "-");
        }
    }
    if (out) fclose(out);
#ifdef _WIN32
    if (allRef && refTotal > 0)
        printf("%-26s %7s %10.1f %10.1f %7.2f   (time ratio game build / native build; goal <= 1.15)\n", "total", "",
               oursTotal * 1e3, refTotal * 1e3, oursTotal / refTotal);
#else
    (void)allRef;
    printf("%-26s %7s %10.1f %10.1f %7.2f   (time ratio mpadec / mpg123; goal <= 1.0)\n", "total", "",
           oursTotal * 1e3, refTotal * 1e3, oursTotal / refTotal);
    double refDecode = refTotal - startup * double(streams.size());
    if (startup > 0 && refDecode > 0)
        printf("mpg123 start-up %.1f ms a run; ratio with it taken out of mpg123's times: %.2f\n", startup * 1e3,
               oursTotal / refDecode);
    if (!keep) {
        std::string cmd = "rm -rf '" + dir + "'";
        if (system(cmd.c_str()) != 0) return 1;
    }
#endif
    return 0;
}
