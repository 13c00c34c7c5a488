// mpacompare: compares a 16-bit PCM WAV decode with a float32 reference decode.
// Prints RMS and largest difference (fractions of full scale) and PSNR; the exit code says
// whether the decode meets the asked accuracy class.
//   mpacompare NAME ours.wav reference.f32 CLASS [SKIP]   (CLASS: limited | full)
// SKIP leaves out that many leading sample values (interleaved) from the measure.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

static bool readAll(const char* path, std::vector<unsigned char>& out)
{
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(f);
    return true;
}

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        fprintf(stderr, "usage: mpacompare NAME ours.wav reference.f32 limited|full [SKIP]\n");
        return 2;
    }
    std::vector<unsigned char> wav, ref;
    if (!readAll(argv[2], wav) || !readAll(argv[3], ref) || wav.size() < 44) {
        fprintf(stderr, "%s: cannot read the decodes\n", argv[1]);
        return 1;
    }
    size_t ours = (wav.size() - 44) / 2, theirs = ref.size() / 4;
    size_t n = ours < theirs ? ours : theirs;
    if (n == 0) {
        printf("%-28s no samples (ours %zu, reference %zu)\n", argv[1], ours, theirs);
        return 1;
    }
    size_t skip = argc == 6 ? size_t(atol(argv[5])) : 0;
    if (skip >= n) skip = 0;
    double sum = 0, peak = 0, maxDiff = 0;
    for (size_t i = skip; i < n; i++) {
        short s;
        float r;
        memcpy(&s, &wav[44 + 2 * i], 2);
        memcpy(&r, &ref[4 * i], 4);
        double d = s / 32768.0 - r;
        sum += d * d;
        maxDiff = fabs(d) > maxDiff ? fabs(d) : maxDiff;
        peak = fabs(r) > peak ? fabs(r) : peak;
    }
    double rms = sqrt(sum / double(n - skip));
    double psnr = rms > 0 ? 20 * log10(1.0 / rms) : 999.0;
    const double limited = pow(2.0, -11) / sqrt(12.0), fullRms = pow(2.0, -15) / sqrt(12.0), fullMax = pow(2.0, -14);
    const char* cls = rms < fullRms && maxDiff <= fullMax ? "full" : rms < limited ? "limited" : "none";
    printf("%-26s samples %8zu (ref %8zu) peak %.2f  rms %.3e  max %.3e  PSNR %6.1f dB  class %s\n", argv[1], n, theirs, peak,
           rms, maxDiff, psnr, cls);
    bool want = strcmp(argv[4], "full") == 0;
    bool lengthOk = ours + 1152 * 2 >= theirs && theirs + 1152 * 2 >= ours;
    if (!lengthOk) printf("%-28s lengths differ too much\n", argv[1]);
    return (rms < limited && (!want || strcmp(cls, "full") == 0) && lengthOk) ? 0 : 1;
}
